// The host stand-in's answer to entry-point look-ups: a name -> routine
// table that services fill and tests trim.
#pragma once
#include <string>

#include "resolver/host_abi.h"

namespace zrkhost {

// Adds (or replaces) the routine behind an entry-point name.
void AddEntryPoint(const std::string& name, void* routine);
// The same for one of the host's entry points: `routine` must have the
// type the host gives it (host_abi.h), or this does not compile.
template <typename EntryPoint>
void Offer(typename EntryPoint::Routine routine) {
  AddEntryPoint(EntryPoint::kName, reinterpret_cast<void*>(routine));
}
// A missing entry point answers null, as a host without it would.
void SetMissing(const std::string& name, bool missing);
void ClearMissing();
// How often the plug-in asked for `name` since the last ResetLookupCounts.
int LookupCount(const std::string& name);
void ResetLookupCounts();

// The resolver handed to REALPluginMain (plain C calling convention).
extern "C" void* HostResolve(const char* name);

}  // namespace zrkhost
