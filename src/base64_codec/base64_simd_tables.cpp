// Compile-time construction of the SIMD lookup tables.
#include "base64_codec/base64_simd_tables.h"

namespace zrk::base64 {
namespace {

constexpr std::uint8_t kZeroLane = 0x80;

constexpr SimdTables MakeSimdTables() {
  SimdTables t{};
  for (int mask = 0; mask < 256; ++mask) {
    int kept = 0;
    for (int lane = 0; lane < 8; ++lane) {
      if (mask & (1 << lane)) t.compactShuffle[mask][kept++] = static_cast<std::uint8_t>(lane);
    }
    t.bitCount[mask] = static_cast<std::uint8_t>(kept);
    while (kept < 8) t.compactShuffle[mask][kept++] = kZeroLane;
  }
  for (int low = 0; low <= 8; ++low) {
    for (int lane = 0; lane < 16; ++lane) {
      const int from = lane < low ? lane : lane + (8 - low);
      t.closeGap[low][lane] = from < 16 ? static_cast<std::uint8_t>(from) : kZeroLane;
    }
  }
  return t;
}

}  // namespace

alignas(16) const SimdTables kSimdTables = MakeSimdTables();

}  // namespace zrk::base64
