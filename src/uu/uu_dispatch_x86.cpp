// The tables of the x86 builds: AVX2, then SSSE3, the scalar table last.
#include "uu/uu_dispatch.h"

namespace zrk::uu {

uuKernelList uuKernelsFor(const platform::CpuFeatures& cpu) {
  return platform::ChooseKernels(cpu, kAvx2UuKernels, kSsse3UuKernels, kScalarUuKernels);
}

}  // namespace zrk::uu
