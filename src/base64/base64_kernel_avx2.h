// The AVX2 kernels: eight groups per step, with the SSSE3 steps (in VEX
// form) for block edges and blocks with skipped bytes. Use only where the
// CPU and the operating system support AVX2 (platform/cpu_features.h).
#pragma once
#include "base64/base64_kernels.h"

namespace zrk::base64 {

extern const Kernels kAvx2Kernels;

}  // namespace zrk::base64
