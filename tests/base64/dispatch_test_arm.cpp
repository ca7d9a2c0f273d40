// The choice of kernel table on ARM: a pure function of the kernel's
// hardware capability word, tried on a table of machines, and on this
// machine the table its word allows, read independently from the
// auxiliary vector the kernel passed the process (/proc/self/auxv).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "base64_codec/base64_dispatch.h"
#include "base64_codec/base64_kernels.h"
#include "base64_codec/base64_scalar.h"
#include "platform/cpu_features.h"

namespace {

using zrk::base64::Kernels;
using zrk::base64::KernelsFor;
using zrk::platform::ArmHardwareCapabilities;
using zrk::platform::FeaturesFrom;

// Bits of the ARM Linux kernel's HWCAP word.
constexpr std::uint32_t kSwp = 1u << 0, kHalf = 1u << 1, kThumb = 1u << 2, kFastMult = 1u << 4;
constexpr std::uint32_t kVfp = 1u << 6, kEdsp = 1u << 7, kTls = 1u << 15, kVfpv3 = 1u << 13;
constexpr std::uint32_t kVfpv3d16 = 1u << 14, kVfpv4 = 1u << 16, kIdiva = 1u << 17, kLpae = 1u << 20;
constexpr std::uint32_t kNeon = 1u << 12;
// What the kernel reports on a Cortex-A7 board (with NEON) and on a
// Cortex-A9 without NEON (the Tegra 2 kind): VFPv3-D16 only.
constexpr std::uint32_t kCortexA7 =
    kSwp | kHalf | kThumb | kFastMult | kVfp | kEdsp | kNeon | kVfpv3 | kTls | kVfpv4 | kIdiva | kLpae;
constexpr std::uint32_t kCortexA9WithoutNeon = kSwp | kHalf | kThumb | kFastMult | kVfp | kEdsp | kVfpv3 | kVfpv3d16 | kTls;

struct Machine {
  const char* what;
  std::uint32_t hwcap;
  std::vector<const Kernels*> tables;  // best first
};

std::vector<std::string> Names(const std::vector<const Kernels*>& tables) {
  std::vector<std::string> names;
  for (const Kernels* table : tables) names.emplace_back(table->name);
  return names;
}

TEST(KernelDispatch, TheTablesFollowTheNeonBitOfTheCapabilityWord) {
  const Kernels* neon = &zrk::base64::kNeonKernels;
  const Kernels* scalar = &zrk::base64::kScalarKernels;
  const Machine machines[] = {
      {"no capability bits", 0, {scalar}},
      {"NEON alone", kNeon, {neon, scalar}},
      {"a Cortex-A7 board", kCortexA7, {neon, scalar}},
      {"a Cortex-A9 without NEON", kCortexA9WithoutNeon, {scalar}},
      {"every bit but NEON", ~kNeon, {scalar}},
      {"every bit", ~0u, {neon, scalar}},
  };
  for (const Machine& m : machines) {
    SCOPED_TRACE(m.what);
    const zrk::base64::KernelList list = KernelsFor(FeaturesFrom(ArmHardwareCapabilities{m.hwcap}));
    EXPECT_EQ(Names({list.tables, list.tables + list.count}), Names(m.tables));
  }
}

// AT_HWCAP from the auxiliary vector: pairs of 32-bit words, type and
// value, up to AT_NULL.
std::uint32_t HwcapFromAuxv() {
  constexpr std::uint32_t kAtNull = 0, kAtHwcap = 16;
  std::ifstream auxv("/proc/self/auxv", std::ios::binary);
  std::uint32_t entry[2];
  while (auxv.read(reinterpret_cast<char*>(entry), sizeof entry) && entry[0] != kAtNull) {
    if (entry[0] == kAtHwcap) return entry[1];
  }
  ADD_FAILURE() << "no AT_HWCAP in /proc/self/auxv";
  return 0;
}

TEST(KernelDispatch, TheCodecRunsWithTheTableThisMachineAllows) {
  const Kernels& best =
      (HwcapFromAuxv() & kNeon) != 0 ? zrk::base64::kNeonKernels : zrk::base64::kScalarKernels;
  EXPECT_STREQ(zrk::base64::ActiveKernels().name, best.name);
  EXPECT_EQ(&zrk::base64::ActiveKernels(), &best);
}

}  // namespace
