// The tables of the x86 builds: AVX2, then SSSE3, the scalar kernels last.
#include "base64/base64_dispatch.h"
#include "base64/base64_kernel_avx2.h"
#include "base64/base64_kernel_ssse3.h"
#include "base64/base64_scalar.h"

namespace zrk::base64 {

KernelList KernelsFor(const platform::CpuFeatures& cpu) {
  return platform::ChooseKernels(cpu, kAvx2Kernels, kSsse3Kernels, kScalarKernels);
}

}  // namespace zrk::base64
