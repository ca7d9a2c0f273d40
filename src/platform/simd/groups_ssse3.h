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

// The split's and the join's multipliers and masks, per 32-bit lane (one
// group), the same in the 256-bit forms (groups_avx2.h).
constexpr int kOuterFieldsMask = 0x0FC0FC00;   // fields 0 and 2 of a spread group
constexpr int kOuterFieldsShift = 0x04000040;  // multiplied, high halves: >> 10 and >> 6
constexpr int kInnerFieldsMask = 0x003F03F0;   // fields 1 and 3
constexpr int kInnerFieldsShift = 0x01000010;  // multiplied, low halves: << 4 and << 8
constexpr int kJoinPairs = 0x01400140;         // two fields to 12 bits: f0 * 64 + f1
constexpr int kJoinTriples = 0x00011000;       // two pairs to 24 bits: p0 * 4096 + p1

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
  const __m128i outer = _mm_mulhi_epu16(_mm_and_si128(spread, _mm_set1_epi32(kOuterFieldsMask)),
                                        _mm_set1_epi32(kOuterFieldsShift));
  const __m128i inner = _mm_mullo_epi16(_mm_and_si128(spread, _mm_set1_epi32(kInnerFieldsMask)),
                                        _mm_set1_epi32(kInnerFieldsShift));
  return _mm_or_si128(outer, inner);
}

// Sixteen 6-bit fields (four groups, one in each byte lane in order) to the
// groups' twelve bytes in lanes 0..11; lanes 12..15 come out zero.
inline __m128i JoinGroups128(__m128i fields) {
  const __m128i pairs = _mm_maddubs_epi16(fields, _mm_set1_epi32(kJoinPairs));
  const __m128i triples = _mm_madd_epi16(pairs, _mm_set1_epi32(kJoinTriples));
  return _mm_shuffle_epi8(triples,
                          _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
}

}  // namespace
}  // namespace zrk::platform::simd
