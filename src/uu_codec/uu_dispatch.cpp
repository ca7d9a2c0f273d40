// Built without CPU-specific flags, so nothing here can execute an
// instruction the CPU lacks before the check has been made.
#include "uu_codec/uu_dispatch.h"

namespace zrk::uu {

uuKernelList uuKernelsFor(const platform::CpuFeatures& cpu) {
#define ZRK_UU_KERNEL_ROW(Name, feature) {&platform::CpuFeatures::feature, &k##Name##UuKernels},
  static constexpr platform::KernelRow<uuKernels> kRows[] = {ZRK_SIMD_KERNEL_SETS(ZRK_UU_KERNEL_ROW)};
#undef ZRK_UU_KERNEL_ROW
  return platform::ChooseKernels(cpu, kRows, kScalarUuKernels);
}

uuKernelList uuSupportedKernels() { return uuKernelsFor(platform::DetectCpuFeatures()); }

const uuKernels& uuActiveKernels() {
  // Initialised once, thread-safely, on the first call from any thread.
  static const uuKernels& chosen = *uuSupportedKernels().tables[0];
  return chosen;
}

}  // namespace zrk::uu
