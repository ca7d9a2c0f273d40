// The SSSE3 kernels: four groups per step. The decoder skips bytes that are
// not alphabet characters inside its blocks and hands back at "=" and at
// the last 16 bytes of the span. Use only where the CPU has SSSE3
// (platform/cpu_features.h).
#pragma once
#include "base64/base64_kernels.h"

namespace zrk::base64 {

extern const Kernels kSsse3Kernels;

}  // namespace zrk::base64
