// AVX-512 VBMI kernels for full uu body lines. Compiled with the AVX-512
// flags of cmake/SimdKernels.cmake; everything here but the table has
// internal linkage, so no function built with these flags can stand in for
// another file's.
//
// A line's 15 groups are one step of sixteen groups in a 512-bit register
// (platform/simd/groups_avx512vbmi.h), its 45 bytes and 60 characters
// loaded and stored through opmasks where a whole 64 bytes would leave the
// line: on encoding a permute from two registers places the characters
// after the length character and puts the line end after them, on decoding
// a permute gives each character's value.
#include <immintrin.h>

#include <cstdint>

#include "platform/simd/groups_avx512vbmi.h"
#include "uu_codec/uu_kernel_line_walk.h"
#include "uu_codec/uu_kernels.h"

namespace zrk::uu {
namespace {

namespace simd = platform::simd;

// The lanes of a full line's bytes, of its 60 characters and of the whole
// line with its length character and line end.
inline __mmask64 LineByteLanes() { return simd::FirstLanes<kLineBytes>(); }
inline __mmask64 CharacterLanes() { return simd::FirstLanes<kFullLineLength - 2>(); }
inline __mmask64 LineLanes() { return simd::FirstLanes<kFullLineLength>(); }

// ---- Encoding ----------------------------------------------------------

// The character of each 6-bit value: v + 0x20, with 0 as the backquote.
constexpr simd::Lanes64 Characters() {
  simd::Lanes64 lanes{};
  for (int v = 0; v < 64; ++v) lanes.bytes[v] = static_cast<std::uint8_t>(v == 0 ? 0x60 : v + 0x20);
  return lanes;
}
constexpr simd::Lanes64 kCharacters = Characters();

// A whole line from the 60 characters in lanes 0..59 of the first source
// and the two bytes of the second: "M", the characters, LF.
constexpr simd::Lanes64 LinePlaces() {
  simd::Lanes64 lanes{};
  for (int lane = 0; lane < 64; ++lane) lanes.bytes[lane] = static_cast<std::uint8_t>(lane - 1);
  lanes.bytes[0] = 64;                        // the second source's lane 0
  lanes.bytes[kFullLineLength - 1] = 64 + 1;  // its lane 1
  return lanes;
}
constexpr simd::Lanes64 kLinePlaces = LinePlaces();

inline __m512i EncodeLine(__m512i bytes) {
  const __m512i characters =
      simd::PermuteBytes512(simd::SplitGroups512(bytes), simd::Load512(kCharacters));
  const __m512i ends = _mm512_set1_epi16(static_cast<short>('\n' << 8 | kFullLineCharacter));
  return _mm512_permutex2var_epi8(characters, simd::Load512(kLinePlaces), ends);
}

__attribute__((force_align_arg_pointer)) void EncodeLinesAvx512Vbmi(const unsigned char* src, unsigned char* dst,
                                                                    std::int64_t lines) {
  // Pointers, not 64-bit counts, in the loops: 32-bit code has few registers.
  if (lines == 0) return;
  const unsigned char* const last = src + (lines - 1) * kLineBytes;
  // Every line but the last: a whole load and store each, the next line's
  // bytes and characters coming after them.
  for (; src != last; src += kLineBytes, dst += kFullLineLength) {
    _mm512_storeu_si512(dst, EncodeLine(_mm512_loadu_si512(src)));
  }
  _mm512_mask_storeu_epi8(dst, LineLanes(), EncodeLine(_mm512_maskz_loadu_epi8(LineByteLanes(), src)));
}

// ---- Decoding ----------------------------------------------------------

// The value each character stands for, (c - 0x20) mod 64, looked up by its
// low six bits, which alone decide it.
constexpr simd::Lanes64 Values() {
  simd::Lanes64 lanes{};
  for (int low = 0; low < 64; ++low) lanes.bytes[low] = static_cast<std::uint8_t>((low + 0x20) % 64);
  return lanes;
}
constexpr simd::Lanes64 kValues = Values();

// After the join, for two exact stores of a line's 45 bytes: bytes 0..31 in
// lanes 0..31, bytes 29..44 in lanes 32..47. With one opmask store of 45
// bytes, a body of 1 MiB decoded into a fresh block at 0.91 of the AVX2
// kernel's speed; with the two stores at 1.00.
constexpr simd::Lanes64 LineBytePlaces() {
  simd::Lanes64 lanes = simd::kPackGroupBytes;
  for (int lane = 32; lane < 48; ++lane) lanes.bytes[lane] = simd::kPackGroupBytes.bytes[lane - 3];
  return lanes;
}
constexpr simd::Lanes64 kLineBytePlaces = LineBytePlaces();

__attribute__((force_align_arg_pointer)) DecodedLines DecodeLinesAvx512Vbmi(const unsigned char* text,
                                                                            std::int64_t count,
                                                                            std::int64_t maxLines,
                                                                            unsigned char* dst) {
  const __mmask64 characterLanes = CharacterLanes();
  return WalkFullLines(text, count, maxLines, dst, [&](const unsigned char* line, unsigned char* out) {
    const __m512i characters = _mm512_maskz_loadu_epi8(characterLanes, line + 1);
    const __mmask64 ends = _kor_mask64(_mm512_cmpeq_epi8_mask(characters, _mm512_set1_epi8('\r')),
                                       _mm512_cmpeq_epi8_mask(characters, _mm512_set1_epi8('\n')));
    if (!simd::NoLanes(ends)) return false;
    const __m512i values = simd::PermuteBytes512(characters, simd::Load512(kValues));
    const __m512i bytes = simd::PermuteBytes512(simd::Load512(kLineBytePlaces), simd::JoinTriples512(values));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), simd::Low256(bytes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 29), _mm512_maskz_extracti32x4_epi32(0xF, bytes, 2));
    return true;
  });
}

}  // namespace

const uuKernels kAvx512VbmiUuKernels = {"avx512vbmi", EncodeLinesAvx512Vbmi, DecodeLinesAvx512Vbmi};

}  // namespace zrk::uu
