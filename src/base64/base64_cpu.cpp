// CPU feature detection. Built without any CPU-specific flags: it must run
// on every x86 CPU, so XGETBV is written as inline assembly rather than as
// an intrinsic that needs -mxsave.
#include "base64/base64_cpu.h"

#include <cpuid.h>

namespace zrk::base64 {
namespace {

constexpr unsigned kSsse3Bit = 1u << 9;     // CPUID 1, ECX
constexpr unsigned kOsxsaveBit = 1u << 27;  // CPUID 1, ECX
constexpr unsigned kAvxBit = 1u << 28;      // CPUID 1, ECX
constexpr unsigned kAvx2Bit = 1u << 5;      // CPUID 7.0, EBX
constexpr unsigned kXmmYmmState = 0x6;      // XCR0: SSE and AVX state enabled

unsigned ReadXcr0() {
  unsigned low = 0;
  unsigned high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return low;
}

}  // namespace

CpuFeatures DetectCpuFeatures() {
  CpuFeatures features;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid_max(0, nullptr) < 1 || !__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return features;
  features.ssse3 = (ecx & kSsse3Bit) != 0;
  const bool osSavesYmm =
      (ecx & kOsxsaveBit) != 0 && (ecx & kAvxBit) != 0 && (ReadXcr0() & kXmmYmmState) == kXmmYmmState;
  if (osSavesYmm && __get_cpuid_max(0, nullptr) >= 7) {
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    features.avx2 = (ebx & kAvx2Bit) != 0;
  }
  return features;
}

}  // namespace zrk::base64
