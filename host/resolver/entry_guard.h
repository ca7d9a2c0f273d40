// The host is a C program to the plug-in: no C++ exception may leave a
// routine the plug-in calls, since it would unwind through the plug-in's
// frames, which do not expect one, and end the process. Every entry point
// of the host stand-in runs its body through one of these: when the host's
// own work fails (no memory for its books or for a string), the routine
// gives its failure answer instead (null, false, or nothing) and the
// failure is noted for HostFailures.
#pragma once
#include <cstddef>

namespace zrkhost {

// What the host could not do since the last TakeHostFailures: how often,
// and the first time, in which entry point and for how many bytes (0 when
// the size is not known). Noting one allocates nothing.
struct HostFailures {
  int count = 0;
  const char* entryPoint = nullptr;
  std::size_t bytes = 0;
};

void NoteHostFailure(const char* entryPoint, std::size_t bytes) noexcept;
HostFailures TakeHostFailures() noexcept;

template <typename Result, typename Body>
Result AnswerWithoutThrowing(const char* entryPoint, Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    NoteHostFailure(entryPoint, 0);
    return failure;
  }
}

template <typename Body>
void DoWithoutThrowing(const char* entryPoint, Body&& body) noexcept {
  try {
    body();
  } catch (...) {
    NoteHostFailure(entryPoint, 0);
  }
}

}  // namespace zrkhost
