#include "frame/log.h"

#include <cstdarg>
#include <cstdio>

#include "frame/globals.h"
#include "platform/platform.h"

const char* const gDebugPrefix = "ZRK Debug: ";

namespace {
// A line is at most kLineLimit - 1 bytes; the rest of a longer one is cut.
constexpr int kLineLimit = 4096;
}  // namespace

void LogLine(const char* format, ...) {
  if (format == nullptr) return;
  // On the stack and zero-filled: nothing shared between calls, nothing
  // allocated, and the text ends with a zero byte whatever the C runtime's
  // formatter does at the limit.
  char line[kLineLimit] = {};
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, kLineLimit, format, arguments);
  va_end(arguments);
  line[kLineLimit - 1] = '\0';
  zrk::platform::DebugOutput(line);
}

void LogDebug(const char* message) { LogLine("%s%s", gDebugPrefix, LogText(message)); }

void LogDebug(const char* message, const char* text) {
  LogLine("%s%s %s", gDebugPrefix, LogText(message), LogText(text));
}

void LogDebug(const char* message, const char* text1, const char* text2) {
  LogLine("%s%s %s, %s", gDebugPrefix, LogText(message), LogText(text1), LogText(text2));
}

void LogDebug(const char* message, std::uint32_t number) {
  LogLine("%s%s %u", gDebugPrefix, LogText(message), static_cast<unsigned>(number));
}

extern "C" RBBoolean DebuggingGetter() { return gDebugging.load(std::memory_order_relaxed) ? 1 : 0; }

extern "C" void DebuggingSetter(RBBoolean value) { gDebugging.store(IsTrue(value), std::memory_order_relaxed); }
