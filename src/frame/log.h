// The diagnostics log: one line per call to the system's debug output,
// at most 4095 bytes, built on the stack, no line end added.
#pragma once
#include <atomic>
#include <cstdint>

#include "frame/globals.h"
#include "frame/host_types.h"

extern const char* const gDebugPrefix;  // "ZRK Debug: "

// printf-style; never looks at gDebugging (the caller decides).
void LogLine(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// LogLine with a fixed format and gDebugPrefix first. The message and texts
// are arguments, never formats. A null text prints as "(null)".
void LogDebug(const char* message);
void LogDebug(const char* message, const char* text);
void LogDebug(const char* message, const char* text1, const char* text2);
void LogDebug(const char* message, std::uint32_t number);

// Texts passed to %s go through this: a null text prints as "(null)".
inline const char* LogText(const char* text) { return text != nullptr ? text : "(null)"; }

// The hidden module property Debugging (getter and setter, plain C).
extern "C" RBBoolean DebuggingGetter();
extern "C" void DebuggingSetter(RBBoolean value);

namespace zrk {
// The string and exception bridges write their lines only while Debugging is on.
inline bool DebugLogOn() { return gDebugging.load(std::memory_order_relaxed); }
}  // namespace zrk
