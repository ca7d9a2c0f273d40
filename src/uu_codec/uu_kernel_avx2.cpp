// AVX2 kernels for full uu body lines. Compiled with -mavx2; everything
// here but the table has internal linkage, so no function built with these
// flags can stand in for another file's (an AVX instruction reached on a
// CPU without AVX).
//
// A line's 15 groups go as two blocks of eight groups, the second moved
// back by a group so that it ends with the line: every load and store stays
// inside the line's 45 bytes and 62 characters, and the group done twice
// gives the same characters both times.
#include <immintrin.h>

#include <cstdint>

#include "platform/simd/groups_avx2.h"
#include "uu_codec/uu_kernel_line_walk.h"
#include "uu_codec/uu_kernels.h"

namespace zrk::uu {
namespace {

namespace simd = platform::simd;

inline __m256i LoadU(const unsigned char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void StoreU(unsigned char* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// ---- Encoding ----------------------------------------------------------

// The 6-bit values of eight groups, one per byte in character order. The
// 32 bytes loaded hold the 24 of the groups from dword `first` on: the
// permute gives each 128-bit lane its 12, the shuffle places each group's
// bytes as b1 b0 b2 b1 for the split.
inline __m256i Values(__m256i loaded, int first) {
  const __m256i lanes =
      _mm256_permutevar8x32_epi32(loaded, _mm256_setr_epi32(first, first + 1, first + 2, first + 2, first + 3,
                                                            first + 4, first + 5, first + 5));
  const __m256i in = _mm256_shuffle_epi8(
      lanes, _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10, 1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8,
                              7, 10, 9, 11, 10));
  return simd::SplitGroups256(in);
}

// v + 0x20, with 0 as the backquote: ((v - 1) mod 64) + 0x21.
inline __m256i Characters(__m256i values) {
  const __m256i wrapped = _mm256_and_si256(_mm256_sub_epi8(values, _mm256_set1_epi8(1)), _mm256_set1_epi8(0x3F));
  return _mm256_add_epi8(wrapped, _mm256_set1_epi8(0x21));
}

__attribute__((force_align_arg_pointer)) void EncodeLinesAvx2(const unsigned char* src, unsigned char* dst,
                                                              std::int64_t lines) {
  // Pointers, not 64-bit counts, in the loops: 32-bit code has few registers.
  const unsigned char* const srcEnd = src + lines * kLineBytes;
  for (; src != srcEnd; src += kLineBytes, dst += kFullLineLength) {
    dst[0] = kFullLineCharacter;
    // Groups 0 to 7 (bytes 0 to 23), then groups 7 to 14 (bytes 21 to 44)
    // from the 32 bytes that end the line, whose dword 2 is byte 21.
    StoreU(dst + 1, Characters(Values(LoadU(src), 0)));
    StoreU(dst + 29, Characters(Values(LoadU(src + 13), 2)));
    dst[61] = '\n';
  }
}

// ---- Decoding ----------------------------------------------------------

inline __m256i LineEnds(__m256i text) {
  return _mm256_or_si256(_mm256_cmpeq_epi8(text, _mm256_set1_epi8('\r')),
                         _mm256_cmpeq_epi8(text, _mm256_set1_epi8('\n')));
}

// The 24 bytes of eight groups of characters in the low lanes: each
// character stands for (c - 0x20) mod 64, which is (c ^ 0x20) mod 64.
inline __m256i Bytes(__m256i text) {
  const __m256i values = _mm256_and_si256(_mm256_xor_si256(text, _mm256_set1_epi8(0x20)), _mm256_set1_epi8(0x3F));
  const __m256i packed = simd::JoinGroups256(values);
  return _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
}

__attribute__((force_align_arg_pointer)) DecodedLines DecodeLinesAvx2(const unsigned char* text, std::int64_t count,
                                                                      std::int64_t maxLines, unsigned char* dst) {
  return WalkFullLines(text, count, maxLines, dst, [](const unsigned char* line, unsigned char* out) {
    const __m256i a = LoadU(line + 1);
    const __m256i b = LoadU(line + 29);  // characters 28 to 59
    if (!_mm256_testz_si256(_mm256_or_si256(LineEnds(a), LineEnds(b)), _mm256_set1_epi8(-1))) return false;
    // Bytes 0 to 23 with 8 zero bytes after, which the second block's
    // exact 24 bytes (21 to 44) overwrite.
    StoreU(out, Bytes(a));
    const __m256i last = Bytes(b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 21), _mm256_castsi256_si128(last));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 37), _mm256_extracti128_si256(last, 1));
    return true;
  });
}

}  // namespace

const uuKernels kAvx2UuKernels = {"avx2", EncodeLinesAvx2, DecodeLinesAvx2};

}  // namespace zrk::uu
