// The 3-to-4 split and the 4-to-3 join of groups in 128-bit registers
// (SSSE3), written once for the Base64 and the uu kernels. A group is three
// bytes b0 b1 b2 and the four 6-bit fields of their 24 bits, most
// significant first; what the fields stand for is each codec's own.
//
// Kernel-only: included by kernel files, each compiled with its own CPU
// flags (the AVX2 files get the VEX forms of the same steps). Internal
// linkage on purpose, so the linker can never hand one kernel's copy to
// another (an AVX instruction reached on a CPU without AVX).
#pragma once
#include <tmmintrin.h>

namespace zrk::platform::simd {
namespace {

// The pshufb control that spreads four groups whose 12 bytes start at lane
// `first` (0 or 4) as SplitGroups128 wants them: each group's bytes as
// b1 b0 b2 b1, two big-endian pairs in its 32-bit lane.
template <int first>
inline __m128i SpreadControl128() {
  static_assert(first == 0 || first == 4, "input starts at lane 0 or 4");
  return _mm_setr_epi8(first + 1, first + 0, first + 2, first + 1, first + 4, first + 3,
                       first + 5, first + 4, first + 7, first + 6, first + 8, first + 7,
                       first + 10, first + 9, first + 11, first + 10);
}

// The 6-bit fields of four groups, one in each byte lane in order, from
// their bytes as SpreadControl128 spreads them. One multiply each cuts out
// the two outer and the two inner fields.
inline __m128i SplitGroups128(__m128i spread) {
  const __m128i outer = _mm_mulhi_epu16(_mm_and_si128(spread, _mm_set1_epi32(0x0FC0FC00)),
                                        _mm_set1_epi32(0x04000040));
  const __m128i inner = _mm_mullo_epi16(_mm_and_si128(spread, _mm_set1_epi32(0x003F03F0)),
                                        _mm_set1_epi32(0x01000010));
  return _mm_or_si128(outer, inner);
}

// Sixteen 6-bit fields (four groups, one in each byte lane in order) to the
// groups' twelve bytes in lanes 0..11; lanes 12..15 come out zero.
inline __m128i JoinGroups128(__m128i fields) {
  const __m128i pairs = _mm_maddubs_epi16(fields, _mm_set1_epi32(0x01400140));
  const __m128i triples = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
  return _mm_shuffle_epi8(triples,
                          _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
}

}  // namespace
}  // namespace zrk::platform::simd
