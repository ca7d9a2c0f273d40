// Turning failures into host exceptions, and the method guard.
#pragma once
#include <exception>

// Raises an instance of the host class `className` (falling back to
// "RuntimeException") with Message = `message` (UTF-8) and ErrorNumber 0.
// Returns normally; when neither class can be created nothing is raised.
void RaiseHostException(const char* className, const char* message) noexcept;
// Maps a caught standard exception to a host class and message and raises
// it, exactly once. When the message text cannot be built (no memory) the
// class is raised with its fixed base text and ".".
void TranslateCppException(const std::exception& e) noexcept;

namespace zrk {

// The message for exceptions that do not derive from std::exception.
extern const char* const kUnnamedExceptionMessage;

// Raises "RuntimeException" with kUnnamedExceptionMessage.
void RaiseUnnamedException() noexcept;

// Puts REALBuildUnicodeString inside the method guard: an exception that
// leaves it is raised as the guard raises it. Start-up calls this before
// anything can build a string.
void InstallStringBuilderGuard() noexcept;

// The method guard. Runs `body` and returns its result; an exception that
// leaves the body becomes a host exception (standard ones through
// TranslateCppException, others as the unnamed RuntimeException, after
// `onUnnamed` when given) and `fallback` is returned instead. The body's
// locals are destroyed before either handler runs, and nothing escapes.
template <typename Result, typename Body>
Result GuardedCall(Result fallback, Body&& body, void (*onUnnamed)() = nullptr) noexcept {
  try {
    return body();
  } catch (const std::exception& e) {
    TranslateCppException(e);
  } catch (...) {
    if (onUnnamed != nullptr) onUnnamed();
    RaiseUnnamedException();
  }
  return fallback;
}

}  // namespace zrk
