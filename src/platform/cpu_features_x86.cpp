// Built without any CPU-specific flags: it must run on every x86 CPU, so
// XGETBV is written as inline assembly rather than as an intrinsic that
// needs -mxsave.
#include "platform/cpu_features.h"

#include <cpuid.h>

namespace zrk::platform {
namespace {

constexpr std::uint32_t kSsse3Bit = 1u << 9;     // CPUID 1, ECX
constexpr std::uint32_t kOsxsaveBit = 1u << 27;  // CPUID 1, ECX
constexpr std::uint32_t kAvxBit = 1u << 28;      // CPUID 1, ECX
constexpr std::uint32_t kAvx2Bit = 1u << 5;      // CPUID 7.0, EBX
constexpr std::uint32_t kXmmState = 1u << 1;     // XCR0: SSE registers saved
constexpr std::uint32_t kYmmState = 1u << 2;     // XCR0: upper halves of the AVX registers saved

std::uint32_t ReadXcr0() {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return low;
}

}  // namespace

CpuFeatures FeaturesFrom(const CpuIdentification& id) {
  CpuFeatures features;
  features.ssse3 = (id.leaf1Ecx & kSsse3Bit) != 0;
  const bool systemSavesYmm = (id.leaf1Ecx & kOsxsaveBit) != 0 && (id.leaf1Ecx & kAvxBit) != 0 &&
                              (id.xcr0 & (kXmmState | kYmmState)) == (kXmmState | kYmmState);
  features.avx2 = systemSavesYmm && (id.leaf7Ebx & kAvx2Bit) != 0;
  return features;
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
  }
  return id;
}

CpuFeatures DetectCpuFeatures() { return FeaturesFrom(ReadCpuIdentification()); }

}  // namespace zrk::platform
