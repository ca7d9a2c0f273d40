// Which kernel table the codec runs with. The choice is made once, on first
// use, from what the CPU supports: AVX2, then SSSE3, the scalar kernels last.
#pragma once
#include "base64/base64_kernels.h"

namespace zrk::base64 {

// Every kernel table this CPU can run, best first; the scalar table is
// always the last entry. `count` is at least 1.
struct KernelList {
  const Kernels* tables[3] = {};
  int count = 0;
};
KernelList SupportedKernels();

// Test seam: makes ActiveKernels return `kernels` (null goes back to the
// choice from the CPU). Only tests and benchmarks call this; it is not a
// setting of the plug-in.
void ForceKernelsForTesting(const Kernels* kernels);

}  // namespace zrk::base64
