// The NEON kernels of the ARM build: sixteen groups per step, eight at the
// edges. The decoder takes clean blocks and lines of one layout and hands
// anything else back to the tolerant scalar step. Use only where the CPU
// has NEON (platform/cpu_features.h).
#pragma once
#include "base64/base64_kernels.h"

namespace zrk::base64 {

extern const Kernels kNeonKernels;

}  // namespace zrk::base64
