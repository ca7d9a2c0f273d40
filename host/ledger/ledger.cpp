#include "ledger/ledger.h"

#include "exception_objects/exceptions.h"
#include "text/string_store.h"
#include "text/strings_service.h"

namespace zrkhost {

using Lock = std::lock_guard<std::mutex>;

LedgerSnapshot Ledger::Snapshot() {
  LedgerSnapshot snapshot;
  {
    StringState& state = Strings();
    Lock lock(state.mutex);
    for (const HostString* string : state.live) {
      snapshot.strings[string->serial] = {string->refCount, string->pluginRefs};
    }
    snapshot.stringFaults = state.faults.size();
    snapshot.openStringData = static_cast<int>(state.openRecords.size());
  }
  snapshot.objectFaults = ObjectFaults().size();
  snapshot.pluginObjectRefs = zrkhost::PluginObjectReferences();
  return snapshot;
}

std::vector<std::string> Ledger::Problems(const LedgerSnapshot& before) {
  std::vector<std::string> problems;
  {
    StringState& state = Strings();
    Lock lock(state.mutex);
    for (std::size_t i = before.stringFaults; i < state.faults.size(); ++i) problems.push_back(state.faults[i]);

    std::map<std::uint32_t, const HostString*> now;
    for (const HostString* string : state.live) now[string->serial] = string;
    for (const auto& [serial, entry] : before.strings) {
      auto it = now.find(serial);
      if (it == now.end()) {
        problems.push_back("string #" + std::to_string(serial) + " (count " + std::to_string(entry.refCount) +
                           ") was freed");
      } else if (it->second->refCount != entry.refCount) {
        problems.push_back(Describe(it->second) + ": count " + std::to_string(it->second->refCount) +
                           ", was " + std::to_string(entry.refCount));
      }
    }
    for (const auto& [serial, string] : now) {
      auto it = before.strings.find(serial);
      const int heldBefore = it != before.strings.end() ? it->second.pluginRefs : 0;
      if (string->pluginRefs > heldBefore) {
        problems.push_back("the plug-in still holds " + std::to_string(string->pluginRefs - heldBefore) +
                           " reference(s) to " + Describe(string));
      }
    }
    const int open = static_cast<int>(state.openRecords.size());
    if (open > before.openStringData) {
      problems.push_back(std::to_string(open - before.openStringData) + " string-data record(s) not disposed");
    }
  }
  const std::vector<std::string> objectFaults = ObjectFaults();
  for (std::size_t i = before.objectFaults; i < objectFaults.size(); ++i) problems.push_back(objectFaults[i]);
  const int objectRefs = zrkhost::PluginObjectReferences();
  if (objectRefs > before.pluginObjectRefs) {
    problems.push_back("the plug-in still holds " + std::to_string(objectRefs - before.pluginObjectRefs) +
                       " object reference(s)");
  }
  return problems;
}

std::vector<std::string> Ledger::Faults() {
  std::vector<std::string> faults;
  {
    Lock lock(Strings().mutex);
    faults = Strings().faults;
  }
  for (const std::string& fault : ObjectFaults()) faults.push_back(fault);
  return faults;
}

int Ledger::LiveStrings() {
  Lock lock(Strings().mutex);
  return static_cast<int>(Strings().live.size());
}

int Ledger::RefCount(REALstring text) { return zrkhost::RefCount(text); }

int Ledger::PluginStringReferences() {
  Lock lock(Strings().mutex);
  int total = 0;
  for (const HostString* string : Strings().live) total += string->pluginRefs;
  return total;
}

int Ledger::OpenStringData() {
  Lock lock(Strings().mutex);
  return static_cast<int>(Strings().openRecords.size());
}

int Ledger::PluginObjectReferences() { return zrkhost::PluginObjectReferences(); }

void Ledger::Reset() {
  // Objects first: they hold host references to their message strings.
  ResetExceptions();
  ResetStrings();
}

}  // namespace zrkhost
