// The string bridge writes its diagnostics lines only while Debugging is on.
#pragma once
#include <atomic>

#include "frame/globals.h"
#include "frame/log.h"

namespace zrk {
inline bool DebugLogOn() { return gDebugging.load(std::memory_order_relaxed); }
}  // namespace zrk
