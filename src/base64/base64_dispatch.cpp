// Chooses the kernel table once. Built without CPU-specific flags, so
// nothing here can execute an instruction the CPU lacks before the check
// has been made.
#include "base64/base64_dispatch.h"

namespace zrk::base64 {

KernelList SupportedKernels() { return KernelsFor(platform::DetectCpuFeatures()); }

const Kernels& ActiveKernels() {
  // Initialised once, thread-safely, on the first call from any thread.
  static const Kernels& chosen = *SupportedKernels().tables[0];
  return chosen;
}

}  // namespace zrk::base64
