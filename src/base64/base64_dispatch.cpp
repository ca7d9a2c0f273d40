// Chooses the kernel table once: the best one this CPU supports, the scalar
// one last. Built without CPU-specific flags, so nothing here can execute an
// instruction the CPU lacks before the check has been made.
#include "base64/base64_dispatch.h"

#include <atomic>

#include "base64/base64_cpu.h"
#include "base64/base64_kernel_avx2.h"
#include "base64/base64_kernel_ssse3.h"
#include "base64/base64_scalar.h"

namespace zrk::base64 {
namespace {

// Set only by tests; relaxed is enough, a test sets it before it calls.
std::atomic<const Kernels*> gForcedKernels{nullptr};

}  // namespace

KernelList SupportedKernels() {
  const CpuFeatures cpu = DetectCpuFeatures();
  KernelList list;
  if (cpu.avx2) list.tables[list.count++] = &kAvx2Kernels;
  if (cpu.ssse3) list.tables[list.count++] = &kSsse3Kernels;
  list.tables[list.count++] = &kScalarKernels;
  return list;
}

void ForceKernelsForTesting(const Kernels* kernels) {
  gForcedKernels.store(kernels, std::memory_order_relaxed);
}

const Kernels& ActiveKernels() {
  if (const Kernels* forced = gForcedKernels.load(std::memory_order_relaxed)) return *forced;
  // Initialised once, thread-safely, on the first call from any thread.
  static const Kernels& chosen = *SupportedKernels().tables[0];
  return chosen;
}

}  // namespace zrk::base64
