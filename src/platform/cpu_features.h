// What this CPU and operating system let vector code use. Reading the
// machine is kept apart from deciding, so each decision is a pure function
// that tests can give any machine's words. Both decisions are built on
// every target (cpu_features.cpp); each build reads only its own machine
// (cpu_features_x86.cpp or cpu_features_arm.cpp).
#pragma once
#include <cstdint>

namespace zrk::platform {

struct CpuFeatures {
  bool ssse3 = false;
  // AVX2 instructions present, and the system saves both the XMM and the
  // YMM state (XCR0) of every thread, so they may run.
  bool avx2 = false;
  // AVX2, and AVX-512 F, BW, VL, VBMI and VBMI2, with the system saving the
  // opmask registers and all of the ZMM state as well.
  bool avx512vbmi = false;
  // ARM: the Advanced SIMD (NEON) unit is present and the kernel saves its
  // registers.
  bool neon = false;
};

// x86: the words that say which vector instructions may run.
struct CpuIdentification {
  std::uint32_t leaf1Ecx = 0;  // CPUID 1, ECX: SSSE3, OSXSAVE, AVX
  std::uint32_t leaf7Ebx = 0;  // CPUID 7.0, EBX: AVX2, AVX-512 F, BW, VL; 0 when the CPU has no leaf 7
  std::uint32_t leaf7Ecx = 0;  // CPUID 7.0, ECX: AVX-512 VBMI, VBMI2; 0 when the CPU has no leaf 7
  std::uint32_t xcr0 = 0;      // XCR0, low word: the register state the system saves; 0 without OSXSAVE
};
// CPUID 1, ECX: the system has enabled XGETBV (the reader needs it too).
constexpr std::uint32_t kOsxsaveBit = 1u << 27;

// ARM Linux: the hardware capability word the kernel hands every process
// (getauxval(AT_HWCAP)).
struct ArmHardwareCapabilities {
  std::uint32_t hwcap = 0;
};
// HWCAP_NEON of the ARM Linux kernel's asm/hwcap.h (checked where it is
// included, on ARM builds).
constexpr std::uint32_t kHwcapNeonBit = 1u << 12;

// The features the words allow. Pure.
CpuFeatures FeaturesFrom(const CpuIdentification& id);
CpuFeatures FeaturesFrom(const ArmHardwareCapabilities& caps);

// This machine's features: FeaturesFrom of its own words (CPUID and, when
// the system has enabled it, XGETBV on x86; AT_HWCAP on ARM). Cheap enough
// for a one-time choice.
CpuFeatures DetectCpuFeatures();

}  // namespace zrk::platform
