// The 3-to-4 split and the 4-to-3 join of groups with the byte permutes of
// AVX-512 VBMI, sixteen groups in a 512-bit register, written once for the
// Base64 and the uu kernels: a permute spreads each group's bytes over its
// 32-bit lane and vpmultishiftqb cuts out the four fields; vpmaddubsw and
// vpmaddwd join four fields back to 24 bits, and a permute packs the bytes.
//
// Kernel-only, for files compiled with the AVX-512 flags of
// cmake/SimdKernels.cmake; internal linkage on purpose (see
// groups_ssse3.h).
#pragma once
#include <immintrin.h>

#include <cstdint>

#include "platform/simd/groups_ssse3.h"

namespace zrk::platform::simd {
namespace {

// vpermb, vpmultishiftqb and the low lanes. GCC 12's plain intrinsics start from
// _mm512_undefined_epi32(), which -Wmaybe-uninitialized reports wherever
// they are inlined; the zero-masking forms with every lane kept compile to
// the same instructions.
inline __m512i PermuteBytes512(__m512i index, __m512i table) {
  return _mm512_maskz_permutexvar_epi8(~__mmask64{0}, index, table);
}
inline __m512i Multishift512(__m512i control, __m512i data) {
  return _mm512_maskz_multishift_epi64_epi8(~__mmask64{0}, control, data);
}
// The low 128 and 256 bits (_mm512_castsi512_si128 and _si256 have the
// same warning).
inline __m128i Low128(__m512i v) { return _mm512_maskz_extracti32x4_epi32(0xF, v, 0); }
inline __m256i Low256(__m512i v) { return _mm512_maskz_extracti64x4_epi64(0xF, v, 0); }

// A constant of 64 byte lanes, loaded whole.
struct alignas(64) Lanes64 {
  std::uint8_t bytes[64];
};
inline __m512i Load512(const Lanes64& lanes) { return _mm512_load_si512(lanes.bytes); }

// Each group's bytes b0 b1 b2 (at 3g) as b1 b0 b2 b1 in its 32-bit lane g.
constexpr Lanes64 SpreadGroupBytes() {
  Lanes64 lanes{};
  constexpr int kOrder[4] = {1, 0, 2, 1};
  for (int lane = 0; lane < 64; ++lane) lanes.bytes[lane] = static_cast<std::uint8_t>(3 * (lane / 4) + kOrder[lane % 4]);
  return lanes;
}
// The fields' first bits in such a lane (b1 b0 b2 b1, little-endian): f0 at
// bit 10, f1 at 4, f2 at 22, f3 at 16; the odd lane of each 64-bit word 32
// bits further.
constexpr Lanes64 FieldShifts() {
  Lanes64 lanes{};
  constexpr int kShift[4] = {10, 4, 22, 16};
  for (int lane = 0; lane < 64; ++lane) {
    lanes.bytes[lane] = static_cast<std::uint8_t>(kShift[lane % 4] + (lane % 8 >= 4 ? 32 : 0));
  }
  return lanes;
}
// After the join each 32-bit lane holds b2 b1 b0 0: the lane of the joined
// groups that holds byte k of their output.
constexpr int JoinedLane(int k) { return 4 * (k / 3) + 2 - k % 3; }
// The groups' bytes in order, then zeros (byte 3 of lane 0) from lane 48 on.
constexpr Lanes64 PackGroupBytes() {
  Lanes64 lanes{};
  for (int lane = 0; lane < 64; ++lane) lanes.bytes[lane] = static_cast<std::uint8_t>(lane < 48 ? JoinedLane(lane) : 3);
  return lanes;
}
constexpr Lanes64 kSpreadGroupBytes = SpreadGroupBytes();
constexpr Lanes64 kFieldShifts = FieldShifts();
constexpr Lanes64 kPackGroupBytes = PackGroupBytes();

// The 6-bit fields of the sixteen groups whose 48 bytes are lanes 0..47,
// one a lane in order: each lane's low six bits; its top two bits are
// other bits of the group, which a 64-entry permute (vpermb) ignores.
inline __m512i SplitGroups512(__m512i bytes) {
  return Multishift512(Load512(kFieldShifts), PermuteBytes512(Load512(kSpreadGroupBytes), bytes));
}

// 64 fields (values 0..63, sixteen groups) to each group's 24 bits in its
// 32-bit lane, as b2 b1 b0 0, for a permute to pack.
inline __m512i JoinTriples512(__m512i fields) {
  const __m512i pairs = _mm512_maddubs_epi16(fields, _mm512_set1_epi32(kJoinPairs));
  return _mm512_madd_epi16(pairs, _mm512_set1_epi32(kJoinTriples));
}

// 64 fields to the groups' 48 bytes in lanes 0..47; lanes 48..63 come out
// zero.
inline __m512i JoinGroups512(__m512i fields) {
  return PermuteBytes512(Load512(kPackGroupBytes), JoinTriples512(fields));
}

// No lane set. A test of a 64-bit mask as an integer takes it through the
// stack in 32-bit code; kortestq tests the mask register.
inline bool NoLanes(__mmask64 lanes) { return _kortestz_mask64_u8(lanes, lanes) != 0; }

// The first `count` lanes (1..64) as a mask. A 64-bit constant reaches a
// mask register through the stack in 32-bit code, as two 32-bit stores and
// a 64-bit load that store forwarding cannot serve (a stall of the whole
// loop: a uu line decoder with such a mask ran at a fifth of its speed);
// this one is shifted out of a mask of all lanes.
template <unsigned count>
inline __mmask64 FirstLanes() {
  static_assert(count >= 1 && count <= 64, "1 to 64 lanes");
  return _kshiftri_mask64(_kxnor_mask64(0, 0), 64 - count);
}

// The same for a count known at run time (0..64), joined from two 32-bit
// halves.
inline __mmask64 FirstLanes512(unsigned count) {
  const unsigned low = count >= 32 ? ~0u : (1u << count) - 1;
  const unsigned high = count <= 32 ? 0u : count >= 64 ? ~0u : (1u << (count - 32)) - 1;
  return _mm512_kunpackd(_cvtu32_mask32(high), _cvtu32_mask32(low));
}

}  // namespace
}  // namespace zrk::platform::simd
