// "REALYieldToRB": the host runs its pending work and returns. The pending
// work is a callback that a test or the CLI installs (another call of the
// plug-in, a change of a property); every yield is counted and logged.
#pragma once
#include <functional>

namespace zrkhost {

// The work each yield runs; empty: none. A yield that comes while the
// callback itself runs (a nested call that yields) is counted and logged
// but does not run the callback again.
void SetYieldCallback(std::function<void()> callback);
int YieldCount();
// Count to zero, callback removed.
void ResetYields();

// Puts "REALYieldToRB" into the entry table.
void InstallYield();

}  // namespace zrkhost
