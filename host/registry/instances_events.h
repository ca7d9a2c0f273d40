// Ready-made handlers for the events Start, Working(percent as double) as
// boolean and Finished(wascanceled as boolean), for tests and the CLI. They
// append to one event log, in the order the events come; the host's yields
// go into the same log, so the order of yields and events can be checked.
#pragma once
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "registry/instances.h"

namespace zrkhost {

struct HostEvent {
  std::string name;  // "Start", "Working", "Finished" or "Yield"
  HostInstance instance = nullptr;  // null for "Yield"
  double percent = 0.0;             // Working
  bool canceled = false;            // Finished
  bool operator==(const HostEvent& other) const {
    return name == other.name && instance == other.instance && percent == other.percent &&
           canceled == other.canceled;
  }
};

struct RecordingHandlers {
  bool start = true;
  bool working = true;
  bool finished = true;
  // Working answers true (cancel) on its n-th call; 0: never.
  int cancelAtWorking = 0;
  // Runs inside Working, before it answers, with the call's number (1 = first).
  std::function<void(HostInstance instance, int workingCall)> onWorking;
};

// Installs the chosen handlers on `instance` (and removes the others).
// False when the instance's class lacks one of the chosen events.
bool InstallRecordingHandlers(HostInstance instance, const RecordingHandlers& handlers);

// Appends to the log (and echoes it, see SetEventEcho).
void RecordEvent(const HostEvent& event);
// The log since the last take, emptied.
std::vector<HostEvent> TakeEvents();
// Each event is also written to `out` as one line when it comes; null: off.
void SetEventEcho(std::ostream* out);
// One line, such as "Working 0.48" or "Finished canceled=false".
std::string DescribeEvent(const HostEvent& event);

}  // namespace zrkhost
