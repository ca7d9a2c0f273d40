// Built without CPU-specific flags, so nothing here can execute an
// instruction the CPU lacks before the check has been made.
#include "uu/uu_dispatch.h"

namespace zrk::uu {

uuKernelList uuKernelsFor(const platform::CpuFeatures& cpu) {
  uuKernelList list;
  if (cpu.avx2) list.tables[list.count++] = &kAvx2UuKernels;
  if (cpu.ssse3) list.tables[list.count++] = &kSsse3UuKernels;
  list.tables[list.count++] = &kScalarUuKernels;
  return list;
}

uuKernelList uuSupportedKernels() { return uuKernelsFor(platform::DetectCpuFeatures()); }

const uuKernels& uuActiveKernels() {
  // Initialised once, thread-safely, on the first call from any thread.
  static const uuKernels& chosen = *uuSupportedKernels().tables[0];
  return chosen;
}

}  // namespace zrk::uu
