// Reads an x86 machine's words. Built without any CPU-specific flags: it
// must run on every x86 CPU, so XGETBV is written as inline assembly rather
// than as an intrinsic that needs -mxsave.
#include <cpuid.h>

#include "platform/cpu_features.h"

namespace zrk::platform {
namespace {

std::uint32_t ReadXcr0() {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return low;
}

CpuIdentification ReadCpuIdentification() {
  CpuIdentification id;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  const unsigned maxLeaf = __get_cpuid_max(0, nullptr);
  if (maxLeaf < 1 || !__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return id;
  id.leaf1Ecx = ecx;
  if ((ecx & kOsxsaveBit) != 0) id.xcr0 = ReadXcr0();
  if (maxLeaf >= 7) {
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    id.leaf7Ebx = ebx;
    id.leaf7Ecx = ecx;
  }
  return id;
}

}  // namespace

CpuFeatures DetectCpuFeatures() { return FeaturesFrom(ReadCpuIdentification()); }

}  // namespace zrk::platform
