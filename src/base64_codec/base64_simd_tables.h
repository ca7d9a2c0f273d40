// Lookup tables shared by the SIMD kernels. Plain data, built at compile
// time in a file without CPU-specific flags, so there is one copy whichever
// kernel runs.
#pragma once
#include <cstdint>

namespace zrk::base64 {

struct SimdTables {
  // For each 8-bit mask of kept lanes: the lane numbers of its set bits in
  // ascending order, then 0x80 (a pshufb or vtbl control that yields zero).
  std::uint8_t compactShuffle[256][8];
  // Number of set bits of each byte value (neither SSSE3 nor 32-bit ARM has
  // a popcount the kernels may use).
  std::uint8_t bitCount[256];
  // After both 8-lane halves of a register were compacted in place (the
  // low half's kept lanes at 0..c-1, the high half's from lane 8),
  // closeGap[c] moves the high half down to lane c; later lanes become zero.
  std::uint8_t closeGap[9][16];
};

extern const SimdTables kSimdTables;

}  // namespace zrk::base64
