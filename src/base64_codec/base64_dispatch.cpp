// Chooses the kernel table once. Built without CPU-specific flags, so
// nothing here can execute an instruction the CPU lacks before the check
// has been made.
#include "base64_codec/base64_dispatch.h"

#include "base64_codec/base64_scalar.h"

namespace zrk::base64 {

KernelList KernelsFor(const platform::CpuFeatures& cpu) {
#define ZRK_BASE64_KERNEL_ROW(Name, feature) {&platform::CpuFeatures::feature, &k##Name##Kernels},
  static constexpr platform::KernelRow<Kernels> kRows[] = {ZRK_SIMD_KERNEL_SETS(ZRK_BASE64_KERNEL_ROW)};
#undef ZRK_BASE64_KERNEL_ROW
  return platform::ChooseKernels(cpu, kRows, kScalarKernels);
}

KernelList SupportedKernels() { return KernelsFor(platform::DetectCpuFeatures()); }

const Kernels& ActiveKernels() {
  // Initialised once, thread-safely, on the first call from any thread.
  static const Kernels& chosen = *SupportedKernels().tables[0];
  return chosen;
}

}  // namespace zrk::base64
