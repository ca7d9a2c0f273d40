// The tables of the ARM build: NEON, then the scalar kernels.
#include "base64/base64_dispatch.h"
#include "base64/base64_kernel_neon.h"
#include "base64/base64_scalar.h"

namespace zrk::base64 {

KernelList KernelsFor(const platform::CpuFeatures& cpu) {
  return platform::ChooseKernels(cpu, kNeonKernels, kScalarKernels);
}

}  // namespace zrk::base64
