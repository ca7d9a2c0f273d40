// The decisions from the machine's words, for both architectures: plain
// bit tests, built without CPU-specific flags on every target.
#include "platform/cpu_features.h"

namespace zrk::platform {
namespace {

constexpr std::uint32_t kSsse3Bit = 1u << 9;     // CPUID 1, ECX
constexpr std::uint32_t kPopcntBit = 1u << 23;   // CPUID 1, ECX
constexpr std::uint32_t kAvxBit = 1u << 28;      // CPUID 1, ECX
constexpr std::uint32_t kAvx2Bit = 1u << 5;      // CPUID 7.0, EBX
constexpr std::uint32_t kAvx512Bits = 1u << 16 | 1u << 30 | 1u << 31;  // CPUID 7.0, EBX: F, BW, VL
constexpr std::uint32_t kVbmiBits = 1u << 1 | 1u << 6;                 // CPUID 7.0, ECX: VBMI, VBMI2
constexpr std::uint32_t kXmmState = 1u << 1;     // XCR0: SSE registers saved
constexpr std::uint32_t kYmmState = 1u << 2;     // XCR0: upper halves of the AVX registers saved
// XCR0: the opmask registers, the upper halves of zmm0-15 and zmm16-31.
constexpr std::uint32_t kZmmState = 1u << 5 | 1u << 6 | 1u << 7;

constexpr bool AllSet(std::uint32_t word, std::uint32_t bits) { return (word & bits) == bits; }

}  // namespace

CpuFeatures FeaturesFrom(const CpuIdentification& id) {
  CpuFeatures features;
  features.ssse3 = (id.leaf1Ecx & kSsse3Bit) != 0;
  const bool systemSavesYmm =
      AllSet(id.leaf1Ecx, kOsxsaveBit | kAvxBit) && AllSet(id.xcr0, kXmmState | kYmmState);
  features.avx2 = systemSavesYmm && (id.leaf7Ebx & kAvx2Bit) != 0;
  // The AVX-512 kernels are built with flags that imply AVX2, so the
  // compiler may use AVX2 instructions there too; they count lanes with
  // POPCNT, which every processor with AVX-512 has.
  features.avx512vbmi = features.avx2 && AllSet(id.xcr0, kZmmState) && AllSet(id.leaf7Ebx, kAvx512Bits) &&
                        AllSet(id.leaf7Ecx, kVbmiBits) && (id.leaf1Ecx & kPopcntBit) != 0;
  return features;
}

CpuFeatures FeaturesFrom(const ArmHardwareCapabilities& caps) {
  CpuFeatures features;
  features.neon = (caps.hwcap & kHwcapNeonBit) != 0;
  return features;
}

}  // namespace zrk::platform
