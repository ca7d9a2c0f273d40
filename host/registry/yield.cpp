#include "registry/yield.h"

#include <mutex>

#include "registry/instances_events.h"
#include "resolver/entry_guard.h"
#include "resolver/entry_table.h"

namespace zrkhost {
namespace {

struct YieldState {
  std::mutex mutex;
  std::function<void()> callback;
  bool running = false;
  int count = 0;
};

YieldState& TheYield() {
  static YieldState state;
  return state;
}

// The running mark is cleared however the callback ends.
struct RunningMark {
  ~RunningMark() {
    std::lock_guard<std::mutex> lock(TheYield().mutex);
    TheYield().running = false;
  }
};

extern "C" void HostYieldToRB() {
  DoWithoutThrowing("REALYieldToRB", [] {
    RecordEvent({"Yield"});
    std::function<void()> callback;
    {
      std::lock_guard<std::mutex> lock(TheYield().mutex);
      ++TheYield().count;
      if (TheYield().running || !TheYield().callback) return;
      TheYield().running = true;
      callback = TheYield().callback;
    }
    RunningMark mark;
    callback();
  });
}

}  // namespace

void SetYieldCallback(std::function<void()> callback) {
  std::lock_guard<std::mutex> lock(TheYield().mutex);
  TheYield().callback = std::move(callback);
}

int YieldCount() {
  std::lock_guard<std::mutex> lock(TheYield().mutex);
  return TheYield().count;
}

void ResetYields() {
  std::lock_guard<std::mutex> lock(TheYield().mutex);
  TheYield().count = 0;
  TheYield().callback = nullptr;
}

void InstallYield() { Offer<entry::REALYieldToRB>(&HostYieldToRB); }

}  // namespace zrkhost
