// The reference ledger: what a test asks after any call into the plug-in.
// It sees every host string and string-data record and every exception
// object, which references of them the plug-in holds, and the faults the
// host saw (an unlock of a string the plug-in does not hold, an unlock
// below zero, a dispose of a record that is not open, ...).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "resolver/host_abi.h"

namespace zrkhost {

struct LedgerSnapshot {
  struct Entry {
    int refCount;
    int pluginRefs;
  };
  std::map<std::uint32_t, Entry> strings;  // by the string's serial
  std::size_t stringFaults = 0;
  std::size_t objectFaults = 0;
  int openStringData = 0;
  int pluginObjectRefs = 0;
};

class Ledger {
 public:
  static LedgerSnapshot Snapshot();
  // Everything that went wrong since `before`, one line each; empty when
  // clean: every string alive then has its count back, the plug-in holds
  // no reference it did not hold then (every string it built was returned
  // with AdoptResult or released), no string-data record is left open, no
  // exception object is left with the plug-in, and no fault was seen.
  static std::vector<std::string> Problems(const LedgerSnapshot& before);
  // Every fault since the last Reset, strings' and objects' together.
  static std::vector<std::string> Faults();
  static int LiveStrings();
  static int RefCount(REALstring text);  // -1: not a live string
  static int PluginStringReferences();
  static int OpenStringData();
  static int PluginObjectReferences();
  // ResetStrings and ResetExceptions: nothing alive, no faults, switches off.
  static void Reset();
};

}  // namespace zrkhost
