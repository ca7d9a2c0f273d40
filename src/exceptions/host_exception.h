// Turning failures into host exceptions, and the method guard.
#pragma once
#include <exception>

// Raises an instance of the host class `className` (falling back to
// "RuntimeException") with Message = `message` (UTF-8) and ErrorNumber 0.
// Returns normally.
void RaiseHostException(const char* className, const char* message);
// Maps a caught standard exception to a host class and message and raises it.
void TranslateCppException(const std::exception& e);

namespace zrk {
// Runs `body` and returns its result; any exception becomes a host
// exception (standard ones through TranslateCppException, others as the
// unnamed RuntimeException) and `fallback` is returned instead.
// `onUnnamed` runs first for exceptions not derived from std::exception.
template <typename Result, typename Body>
Result GuardedCall(Result fallback, Body&& body, void (*onUnnamed)() = nullptr) noexcept;
}  // namespace zrk

// The guard template is defined with the exception bridge.
