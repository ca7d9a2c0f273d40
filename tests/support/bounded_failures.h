// Keeps a failing test's output bounded: each failure message is cut to a
// few kilobytes, only the first failures of a test are printed, and a test
// that keeps failing (a check in a loop that no longer ends) stops the
// program instead of printing on until it runs out of memory or time.
#pragma once

namespace zrktest {

// Replaces GoogleTest's default printer with the bounded one. Call after
// InitGoogleTest.
void InstallBoundedFailurePrinter();

}  // namespace zrktest
