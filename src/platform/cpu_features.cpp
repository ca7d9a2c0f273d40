// The decisions from the machine's words, for both architectures: plain
// bit tests, built without CPU-specific flags on every target.
#include "platform/cpu_features.h"

namespace zrk::platform {
namespace {

constexpr std::uint32_t kSsse3Bit = 1u << 9;     // CPUID 1, ECX
constexpr std::uint32_t kAvxBit = 1u << 28;      // CPUID 1, ECX
constexpr std::uint32_t kAvx2Bit = 1u << 5;      // CPUID 7.0, EBX
constexpr std::uint32_t kXmmState = 1u << 1;     // XCR0: SSE registers saved
constexpr std::uint32_t kYmmState = 1u << 2;     // XCR0: upper halves of the AVX registers saved

}  // namespace

CpuFeatures FeaturesFrom(const CpuIdentification& id) {
  CpuFeatures features;
  features.ssse3 = (id.leaf1Ecx & kSsse3Bit) != 0;
  const bool systemSavesYmm = (id.leaf1Ecx & kOsxsaveBit) != 0 && (id.leaf1Ecx & kAvxBit) != 0 &&
                              (id.xcr0 & (kXmmState | kYmmState)) == (kXmmState | kYmmState);
  features.avx2 = systemSavesYmm && (id.leaf7Ebx & kAvx2Bit) != 0;
  return features;
}

CpuFeatures FeaturesFrom(const ArmHardwareCapabilities& caps) {
  CpuFeatures features;
  features.neon = (caps.hwcap & kHwcapNeonBit) != 0;
  return features;
}

}  // namespace zrk::platform
