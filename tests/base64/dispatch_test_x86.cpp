// The choice of kernel table on x86: a pure function of the CPUID and XCR0
// words, tried on a table of machines, and on this machine the best table
// that the CPU supports, read independently through the compiler's own CPU
// detection.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base64_codec/base64_dispatch.h"
#include "base64_codec/base64_kernels.h"
#include "base64_codec/base64_scalar.h"
#include "platform/cpu_features.h"

namespace {

using zrk::base64::Kernels;
using zrk::base64::KernelsFor;
using zrk::platform::CpuIdentification;
using zrk::platform::FeaturesFrom;

constexpr std::uint32_t kSsse3 = 1u << 9;     // CPUID 1, ECX
constexpr std::uint32_t kOsxsave = 1u << 27;  // CPUID 1, ECX
constexpr std::uint32_t kAvx = 1u << 28;      // CPUID 1, ECX
constexpr std::uint32_t kPopcnt = 1u << 23;   // CPUID 1, ECX
constexpr std::uint32_t kAvx2 = 1u << 5;      // CPUID 7.0, EBX
constexpr std::uint32_t kAvx512F = 1u << 16, kAvx512Bw = 1u << 30, kAvx512Vl = 1u << 31;  // CPUID 7.0, EBX
constexpr std::uint32_t kVbmi = 1u << 1, kVbmi2 = 1u << 6;                               // CPUID 7.0, ECX
constexpr std::uint32_t kAvxCpu = kSsse3 | kPopcnt | kOsxsave | kAvx;
constexpr std::uint32_t kAvx512Cpu = kAvx2 | kAvx512F | kAvx512Bw | kAvx512Vl;
constexpr std::uint32_t kX87 = 1u << 0, kXmm = 1u << 1, kYmm = 1u << 2;
// XCR0: the opmask registers, the upper halves of zmm0-15, zmm16-31.
constexpr std::uint32_t kOpmask = 1u << 5, kZmmHigh256 = 1u << 6, kHigh16Zmm = 1u << 7;
constexpr std::uint32_t kZmmSaved = kX87 | kXmm | kYmm | kOpmask | kZmmHigh256 | kHigh16Zmm;  // 0xE7

struct Machine {
  const char* what;
  CpuIdentification id;
  std::vector<const Kernels*> tables;  // best first
};

std::vector<std::string> Names(const std::vector<const Kernels*>& tables) {
  std::vector<std::string> names;
  for (const Kernels* table : tables) names.emplace_back(table->name);
  return names;
}

TEST(KernelDispatch, TheTablesFollowTheFeaturesThatCpuAndSystemAllow) {
  const Kernels* avx512 = &zrk::base64::kAvx512VbmiKernels;
  const Kernels* avx2 = &zrk::base64::kAvx2Kernels;
  const Kernels* ssse3 = &zrk::base64::kSsse3Kernels;
  const Kernels* scalar = &zrk::base64::kScalarKernels;
  const Machine machines[] = {
      {"no vector features", {0, 0, 0, 0}, {scalar}},
      {"SSSE3 only", {kSsse3, 0, 0, 0}, {ssse3, scalar}},
      {"AVX2, the system saves x87, XMM and YMM", {kAvxCpu, kAvx2, 0, kX87 | kXmm | kYmm}, {avx2, ssse3, scalar}},
      {"AVX2, the system saves exactly XMM and YMM", {kAvxCpu, kAvx2, 0, kXmm | kYmm}, {avx2, ssse3, scalar}},
      {"AVX2, the system does not save YMM", {kAvxCpu, kAvx2, 0, kX87 | kXmm}, {ssse3, scalar}},
      {"AVX2, the system saves YMM but not XMM", {kAvxCpu, kAvx2, 0, kX87 | kYmm}, {ssse3, scalar}},
      {"AVX2, XCR0 with only the x87 bit", {kAvxCpu, kAvx2, 0, kX87}, {ssse3, scalar}},
      {"AVX2, XCR0 of 0", {kAvxCpu, kAvx2, 0, 0}, {ssse3, scalar}},
      {"AVX2 without OSXSAVE", {kSsse3 | kAvx, kAvx2, 0, kX87 | kXmm | kYmm}, {ssse3, scalar}},
      {"AVX2 without the AVX bit", {kSsse3 | kOsxsave, kAvx2, 0, kX87 | kXmm | kYmm}, {ssse3, scalar}},
      {"AVX without AVX2", {kAvxCpu, 0, 0, kX87 | kXmm | kYmm}, {ssse3, scalar}},
      {"other leaf-7 bits without AVX2", {kAvxCpu, ~kAvx2, 0, kX87 | kXmm | kYmm}, {ssse3, scalar}},
      {"AVX2 without SSSE3", {kOsxsave | kAvx, kAvx2, 0, kXmm | kYmm}, {avx2, scalar}},
      {"AVX-512 VBMI and VBMI2, the system saves the ZMM state (XCR0 0xE7)",
       {kAvxCpu, kAvx512Cpu, kVbmi | kVbmi2, kZmmSaved}, {avx512, avx2, ssse3, scalar}},
      {"AVX-512 VBMI and VBMI2 without POPCNT", {kAvxCpu & ~kPopcnt, kAvx512Cpu, kVbmi | kVbmi2, kZmmSaved},
       {avx2, ssse3, scalar}},
      {"AVX-512 F, BW and VL without VBMI (Skylake-X)", {kAvxCpu, kAvx512Cpu, 0, kZmmSaved}, {avx2, ssse3, scalar}},
      {"VBMI without VBMI2 (Cannon Lake)", {kAvxCpu, kAvx512Cpu, kVbmi, kZmmSaved}, {avx2, ssse3, scalar}},
      {"VBMI2 without VBMI", {kAvxCpu, kAvx512Cpu, kVbmi2, kZmmSaved}, {avx2, ssse3, scalar}},
      {"VBMI, the system does not save the ZMM state (XCR0 0x07, as Windows 7)",
       {kAvxCpu, kAvx512Cpu, kVbmi | kVbmi2, kX87 | kXmm | kYmm}, {avx2, ssse3, scalar}},
      {"VBMI, the system does not save the opmask registers",
       {kAvxCpu, kAvx512Cpu, kVbmi | kVbmi2, kZmmSaved & ~kOpmask}, {avx2, ssse3, scalar}},
      {"VBMI, the system does not save the upper halves of zmm0-15",
       {kAvxCpu, kAvx512Cpu, kVbmi | kVbmi2, kZmmSaved & ~kZmmHigh256}, {avx2, ssse3, scalar}},
      {"VBMI, the system does not save zmm16-31", {kAvxCpu, kAvx512Cpu, kVbmi | kVbmi2, kZmmSaved & ~kHigh16Zmm},
       {avx2, ssse3, scalar}},
      {"VBMI without AVX-512 F", {kAvxCpu, kAvx512Cpu & ~kAvx512F, kVbmi | kVbmi2, kZmmSaved}, {avx2, ssse3, scalar}},
      {"VBMI without AVX-512 BW", {kAvxCpu, kAvx512Cpu & ~kAvx512Bw, kVbmi | kVbmi2, kZmmSaved},
       {avx2, ssse3, scalar}},
      {"VBMI without AVX-512 VL", {kAvxCpu, kAvx512Cpu & ~kAvx512Vl, kVbmi | kVbmi2, kZmmSaved},
       {avx2, ssse3, scalar}},
      {"VBMI without the AVX2 bit", {kAvxCpu, kAvx512Cpu & ~kAvx2, kVbmi | kVbmi2, kZmmSaved}, {ssse3, scalar}},
      {"VBMI without OSXSAVE", {kSsse3 | kPopcnt | kAvx, kAvx512Cpu, kVbmi | kVbmi2, kZmmSaved}, {ssse3, scalar}},
      {"leaf 7 absent (its words read as 0)", {kAvxCpu, 0, 0, kZmmSaved}, {ssse3, scalar}},
      {"every other bit set, no SSSE3 or AVX", {~(kSsse3 | kAvx), ~kAvx2, ~0u, ~0u}, {scalar}},
  };
  for (const Machine& m : machines) {
    SCOPED_TRACE(m.what);
    const zrk::base64::KernelList list = KernelsFor(FeaturesFrom(m.id));
    EXPECT_EQ(Names({list.tables, list.tables + list.count}), Names(m.tables));
  }
}

// The compiler's runtime CPU detection (libgcc) reads CPUID and XCR0 on
// its own and counts AVX2 only when the system saves the YMM state, the
// AVX-512 features only when it saves the opmask and ZMM state.
const Kernels& BestForThisMachine() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
      __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("avx2")) {
    return zrk::base64::kAvx512VbmiKernels;
  }
  if (__builtin_cpu_supports("avx2")) return zrk::base64::kAvx2Kernels;
  if (__builtin_cpu_supports("ssse3")) return zrk::base64::kSsse3Kernels;
  return zrk::base64::kScalarKernels;
}

TEST(KernelDispatch, TheCodecRunsWithTheBestTableThisMachineSupports) {
  EXPECT_STREQ(zrk::base64::ActiveKernels().name, BestForThisMachine().name);
  EXPECT_EQ(&zrk::base64::ActiveKernels(), &BestForThisMachine());
}

}  // namespace
