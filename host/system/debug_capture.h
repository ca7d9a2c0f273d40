// Captures the plug-in's diagnostics lines, each as one line, the way a
// debugger watching the process would see them.
// Windows: a vectored exception handler catches the exception by which
// OutputDebugStringA reports to a debugger. POSIX: standard error is
// redirected to a datagram socket pair, so each write(2) arrives as one
// line even without a line end; a reader thread collects them.
#pragma once
#include <string>
#include <vector>

namespace zrkhost {

// Starts capturing (again a no-op when already capturing); earlier lines
// are dropped.
void StartDebugCapture();
// The lines written since the start or the last take, in order. Every line
// written before the call is included.
std::vector<std::string> TakeDebugLines();
// Stops capturing; on POSIX standard error is the original one again.
void StopDebugCapture();

// Writes to the process's original standard error, also while capturing
// (for error messages of the CLI and the tests).
void WriteOriginalStderr(const std::string& text);

// Scoped capture: starts in the constructor, stops in the destructor.
class DebugCapture {
 public:
  DebugCapture() { StartDebugCapture(); }
  ~DebugCapture() { StopDebugCapture(); }
  DebugCapture(const DebugCapture&) = delete;
  DebugCapture& operator=(const DebugCapture&) = delete;
  std::vector<std::string> Take() { return TakeDebugLines(); }
};

}  // namespace zrkhost
