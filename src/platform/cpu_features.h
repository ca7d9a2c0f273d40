// What this CPU and operating system let vector code use. Reading the
// machine is kept apart from deciding, so the decision is a pure function
// that tests can give any machine's words.
#pragma once
#include <cstdint>

namespace zrk::platform {

// The words that say which vector instructions may run.
struct CpuIdentification {
  std::uint32_t leaf1Ecx = 0;  // CPUID 1, ECX: SSSE3, OSXSAVE, AVX
  std::uint32_t leaf7Ebx = 0;  // CPUID 7.0, EBX: AVX2; 0 when the CPU has no leaf 7
  std::uint32_t xcr0 = 0;      // XCR0, low word: the register state the system saves; 0 without OSXSAVE
};

struct CpuFeatures {
  bool ssse3 = false;
  // AVX2 instructions present, and the system saves both the XMM and the
  // YMM state (XCR0) of every thread, so they may run.
  bool avx2 = false;
};

// The features the words allow. Pure.
CpuFeatures FeaturesFrom(const CpuIdentification& id);

// This machine's words: CPUID, and XGETBV only when the system has
// enabled it (OSXSAVE).
CpuIdentification ReadCpuIdentification();

// FeaturesFrom(ReadCpuIdentification()): cheap enough for a one-time choice.
CpuFeatures DetectCpuFeatures();

}  // namespace zrk::platform
