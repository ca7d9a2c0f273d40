// The tables of the ARM build: NEON, then the scalar table.
#include "uu/uu_dispatch.h"

namespace zrk::uu {

uuKernelList uuKernelsFor(const platform::CpuFeatures& cpu) {
  return platform::ChooseKernels(cpu, kNeonUuKernels, kScalarUuKernels);
}

}  // namespace zrk::uu
