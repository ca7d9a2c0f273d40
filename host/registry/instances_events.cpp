#include "registry/instances_events.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>

#include "resolver/entry_guard.h"
namespace zrkhost {
namespace {

struct HandlerState {
  RecordingHandlers handlers;
  int workingCalls = 0;
};

struct EventLog {
  std::mutex mutex;
  std::vector<HostEvent> events;
  std::ostream* echo = nullptr;
  std::map<HostInstance, HandlerState> states;
};

EventLog& TheLog() {
  static EventLog log;
  return log;
}

// The handlers are the host's routines too: nothing thrown leaves them.
extern "C" void RecordStart(void* instance) {
  DoWithoutThrowing("the Start handler", [instance] { RecordEvent({"Start", instance}); });
}

// Counts the call and decides on the answer under the lock; the hook runs
// outside it, since it may call the plug-in again.
extern "C" std::uint32_t RecordWorking(void* instance, double percent) {
  return AnswerWithoutThrowing("the Working handler", 0u, [&] {
    RecordEvent({"Working", instance, percent});
    int call = 0;
    RecordingHandlers handlers;
    {
      std::lock_guard<std::mutex> lock(TheLog().mutex);
      HandlerState& state = TheLog().states[instance];
      call = ++state.workingCalls;
      handlers = state.handlers;
    }
    if (handlers.onWorking) handlers.onWorking(instance, call);
    return handlers.cancelAtWorking == call ? 1u : 0u;
  });
}

extern "C" void RecordFinished(void* instance, std::uint32_t wascanceled) {
  // A Boolean from the plug-in counts by its low byte.
  DoWithoutThrowing("the Finished handler",
                    [&] { RecordEvent({"Finished", instance, 0.0, (wascanceled & 0xFFu) != 0}); });
}

template <typename Function>
void* Routine(Function* function) {
  return reinterpret_cast<void*>(function);
}

}  // namespace

bool InstallRecordingHandlers(HostInstance instance, const RecordingHandlers& handlers) {
  {
    std::lock_guard<std::mutex> lock(TheLog().mutex);
    TheLog().states[instance] = HandlerState{handlers, 0};
  }
  bool ok = SetEventHandler(instance, "Start", handlers.start ? Routine(&RecordStart) : nullptr);
  ok = SetEventHandler(instance, "Working", handlers.working ? Routine(&RecordWorking) : nullptr) && ok;
  ok = SetEventHandler(instance, "Finished", handlers.finished ? Routine(&RecordFinished) : nullptr) && ok;
  return ok;
}

void RecordEvent(const HostEvent& event) {
  std::lock_guard<std::mutex> lock(TheLog().mutex);
  TheLog().events.push_back(event);
  if (TheLog().echo != nullptr) *TheLog().echo << DescribeEvent(event) << "\n" << std::flush;
}

std::vector<HostEvent> TakeEvents() {
  std::lock_guard<std::mutex> lock(TheLog().mutex);
  std::vector<HostEvent> events;
  events.swap(TheLog().events);
  return events;
}

void SetEventEcho(std::ostream* out) {
  std::lock_guard<std::mutex> lock(TheLog().mutex);
  TheLog().echo = out;
}

std::string DescribeEvent(const HostEvent& event) {
  if (event.name == "Working") {
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.4f", event.percent);
    return "Working " + std::string(percent);
  }
  if (event.name == "Finished") return std::string("Finished canceled=") + (event.canceled ? "true" : "false");
  return event.name;
}

}  // namespace zrkhost
