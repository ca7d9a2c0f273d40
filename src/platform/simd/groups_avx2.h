// The 3-to-4 split and the 4-to-3 join of groups in 256-bit registers
// (AVX2), written once for the Base64 and the uu kernels: the steps of
// groups_ssse3.h in each 128-bit lane.
//
// Kernel-only, for files compiled with -mavx2; internal linkage on purpose
// (see groups_ssse3.h).
#pragma once
#include <immintrin.h>

#include "platform/simd/groups_ssse3.h"

namespace zrk::platform::simd {
namespace {

// The 6-bit fields of eight groups, one in each byte lane in order, from
// their bytes spread as b1 b0 b2 b1 in each 32-bit lane.
inline __m256i SplitGroups256(__m256i spread) {
  const __m256i outer = _mm256_mulhi_epu16(_mm256_and_si256(spread, _mm256_set1_epi32(kOuterFieldsMask)),
                                           _mm256_set1_epi32(kOuterFieldsShift));
  const __m256i inner = _mm256_mullo_epi16(_mm256_and_si256(spread, _mm256_set1_epi32(kInnerFieldsMask)),
                                           _mm256_set1_epi32(kInnerFieldsShift));
  return _mm256_or_si256(outer, inner);
}

// 32 fields (eight groups) to the groups' bytes: each 128-bit lane's twelve
// at its start, four zero bytes after them.
inline __m256i JoinGroups256(__m256i fields) {
  const __m256i pairs = _mm256_maddubs_epi16(fields, _mm256_set1_epi32(kJoinPairs));
  const __m256i triples = _mm256_madd_epi16(pairs, _mm256_set1_epi32(kJoinTriples));
  // 32 bytes rather than a broadcast 16: pshufb takes it as a memory operand.
  return _mm256_shuffle_epi8(
      triples, _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,  //
                                2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
}

}  // namespace
}  // namespace zrk::platform::simd
