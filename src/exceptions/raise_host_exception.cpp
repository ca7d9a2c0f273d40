#include "exceptions/host_exception.h"

#include "frame/entry_points.h"
#include "frame/host_types.h"
#include "strings/host_string.h"

namespace {
constexpr const char* kFallbackClass = "RuntimeException";
}  // namespace

namespace zrk {
const char* const kUnnamedExceptionMessage = "Sorry, but there was an unnamed C++ Exception.";

void RaiseUnnamedException() noexcept { RaiseHostException(kFallbackClass, kUnnamedExceptionMessage); }

void InstallStringBuilderGuard() noexcept {
  static const BuilderFailureHandlers kGuard = {&TranslateCppException, &RaiseUnnamedException};
  SetBuilderFailureHandlers(&kGuard);
}
}  // namespace zrk

void RaiseHostException(const char* className, const char* message) noexcept {
  // A message that cannot be built leaves Message empty; the exception is
  // raised all the same.
  REALstring messageString = CString2RB(message, zrk::encoding::kUTF8);

  REALobject exception = className != nullptr ? PluginNewInstance(className) : nullptr;
  if (exception == nullptr) exception = PluginNewInstance(kFallbackClass);
  if (exception != nullptr) {
    // The setters' answers change nothing: the raise goes ahead either way.
    REALSetPropValueString(exception, "Message", messageString);
    REALSetPropValueInteger(exception, "ErrorNumber", 0);
    RuntimeRaiseException(exception);
    REALUnlockObject(exception);
  }
  if (messageString != nullptr) REALUnlockString(messageString);
}
