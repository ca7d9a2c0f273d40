#include "resolver/entry_table.h"

#include "resolver/entry_guard.h"

#include <map>
#include <mutex>
#include <set>

namespace zrkhost {
namespace {

struct EntryTable {
  std::mutex mutex;
  std::map<std::string, void*> routines;
  std::set<std::string> missing;
  std::map<std::string, int> lookups;
};

EntryTable& Table() {
  static EntryTable table;
  return table;
}

}  // namespace

void AddEntryPoint(const std::string& name, void* routine) {
  std::lock_guard<std::mutex> lock(Table().mutex);
  Table().routines[name] = routine;
}

void SetMissing(const std::string& name, bool missing) {
  std::lock_guard<std::mutex> lock(Table().mutex);
  if (missing) {
    Table().missing.insert(name);
  } else {
    Table().missing.erase(name);
  }
}

void ClearMissing() {
  std::lock_guard<std::mutex> lock(Table().mutex);
  Table().missing.clear();
}

int LookupCount(const std::string& name) {
  std::lock_guard<std::mutex> lock(Table().mutex);
  auto it = Table().lookups.find(name);
  return it == Table().lookups.end() ? 0 : it->second;
}

void ResetLookupCounts() {
  std::lock_guard<std::mutex> lock(Table().mutex);
  Table().lookups.clear();
}

extern "C" void* HostResolve(const char* name) {
  if (name == nullptr) return nullptr;
  return AnswerWithoutThrowing("the resolver", static_cast<void*>(nullptr), [name]() -> void* {
    std::lock_guard<std::mutex> lock(Table().mutex);
    ++Table().lookups[name];
    if (Table().missing.count(name) != 0) return nullptr;
    auto it = Table().routines.find(name);
    return it == Table().routines.end() ? nullptr : it->second;
  });
}

}  // namespace zrkhost
