// The choice of kernel table on x86: a pure function of the CPUID and XCR0
// words, tried on a table of machines, and on this machine the best table
// that the CPU supports, read independently through the compiler's own CPU
// detection.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base64/base64_dispatch.h"
#include "base64/base64_kernels.h"
#include "base64/base64_scalar.h"
#include "platform/cpu_features.h"

namespace {

using zrk::base64::Kernels;
using zrk::base64::KernelsFor;
using zrk::platform::CpuIdentification;
using zrk::platform::FeaturesFrom;

constexpr std::uint32_t kSsse3 = 1u << 9;     // CPUID 1, ECX
constexpr std::uint32_t kOsxsave = 1u << 27;  // CPUID 1, ECX
constexpr std::uint32_t kAvx = 1u << 28;      // CPUID 1, ECX
constexpr std::uint32_t kAvx2 = 1u << 5;      // CPUID 7.0, EBX
constexpr std::uint32_t kAvxCpu = kSsse3 | kOsxsave | kAvx;
constexpr std::uint32_t kX87 = 1u << 0, kXmm = 1u << 1, kYmm = 1u << 2;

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
  const Kernels* avx2 = &zrk::base64::kAvx2Kernels;
  const Kernels* ssse3 = &zrk::base64::kSsse3Kernels;
  const Kernels* scalar = &zrk::base64::kScalarKernels;
  const Machine machines[] = {
      {"no vector features", {0, 0, 0}, {scalar}},
      {"SSSE3 only", {kSsse3, 0, 0}, {ssse3, scalar}},
      {"AVX2, the system saves x87, XMM and YMM", {kAvxCpu, kAvx2, kX87 | kXmm | kYmm}, {avx2, ssse3, scalar}},
      {"AVX2, the system saves exactly XMM and YMM", {kAvxCpu, kAvx2, kXmm | kYmm}, {avx2, ssse3, scalar}},
      {"AVX2, the system does not save YMM", {kAvxCpu, kAvx2, kX87 | kXmm}, {ssse3, scalar}},
      {"AVX2, the system saves YMM but not XMM", {kAvxCpu, kAvx2, kX87 | kYmm}, {ssse3, scalar}},
      {"AVX2, XCR0 with only the x87 bit", {kAvxCpu, kAvx2, kX87}, {ssse3, scalar}},
      {"AVX2, XCR0 of 0", {kAvxCpu, kAvx2, 0}, {ssse3, scalar}},
      {"AVX2 without OSXSAVE", {kSsse3 | kAvx, kAvx2, kX87 | kXmm | kYmm}, {ssse3, scalar}},
      {"AVX2 without the AVX bit", {kSsse3 | kOsxsave, kAvx2, kX87 | kXmm | kYmm}, {ssse3, scalar}},
      {"AVX without AVX2", {kAvxCpu, 0, kX87 | kXmm | kYmm}, {ssse3, scalar}},
      {"other leaf-7 bits without AVX2", {kAvxCpu, ~kAvx2, kX87 | kXmm | kYmm}, {ssse3, scalar}},
      {"AVX2 without SSSE3", {kOsxsave | kAvx, kAvx2, kXmm | kYmm}, {avx2, scalar}},
      {"every other bit set, no SSSE3 or AVX", {~(kSsse3 | kAvx), ~kAvx2, ~0u}, {scalar}},
  };
  for (const Machine& m : machines) {
    SCOPED_TRACE(m.what);
    const zrk::base64::KernelList list = KernelsFor(FeaturesFrom(m.id));
    EXPECT_EQ(Names({list.tables, list.tables + list.count}), Names(m.tables));
  }
}

// The compiler's runtime CPU detection (libgcc) reads CPUID and XCR0 on
// its own and counts AVX2 only when the system saves the YMM state.
const Kernels& BestForThisMachine() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return zrk::base64::kAvx2Kernels;
  if (__builtin_cpu_supports("ssse3")) return zrk::base64::kSsse3Kernels;
  return zrk::base64::kScalarKernels;
}

TEST(KernelDispatch, TheCodecRunsWithTheBestTableThisMachineSupports) {
  EXPECT_STREQ(zrk::base64::ActiveKernels().name, BestForThisMachine().name);
  EXPECT_EQ(&zrk::base64::ActiveKernels(), &BestForThisMachine());
}

}  // namespace
