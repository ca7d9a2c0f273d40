// SSSE3 kernels for full uu body lines. Compiled with -mssse3; everything
// here but the table has internal linkage, so no function built with these
// flags can stand in for another file's.
//
// A line's 15 groups go as four blocks of four groups, the last one moved
// back by a group so that it ends with the line: every load and store stays
// inside the line's 45 bytes and 62 characters, and the group done twice
// gives the same characters both times.
#include <tmmintrin.h>

#include <cstdint>

#include "platform/simd/groups_ssse3.h"
#include "uu_codec/uu_kernel_line_walk.h"
#include "uu_codec/uu_kernels.h"

namespace zrk::uu {
namespace {

namespace simd = platform::simd;

inline __m128i LoadU(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void StoreU(unsigned char* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// ---- Encoding ----------------------------------------------------------

// The 6-bit values of four groups, one per byte in character order, from
// the 12 bytes at lane `first` (0 or 4) of `bytes`.
template <int first>
inline __m128i Values(__m128i bytes) {
  return simd::SplitGroups128(_mm_shuffle_epi8(bytes, simd::SpreadControl128<first>()));
}

// v + 0x20, with 0 as the backquote: ((v - 1) mod 64) + 0x21.
inline __m128i Characters(__m128i values) {
  const __m128i wrapped = _mm_and_si128(_mm_sub_epi8(values, _mm_set1_epi8(1)), _mm_set1_epi8(0x3F));
  return _mm_add_epi8(wrapped, _mm_set1_epi8(0x21));
}

__attribute__((force_align_arg_pointer)) void EncodeLinesSsse3(const unsigned char* src, unsigned char* dst,
                                                               std::int64_t lines) {
  // Pointers, not 64-bit counts, in the loops: 32-bit code has few registers.
  const unsigned char* const srcEnd = src + lines * kLineBytes;
  for (; src != srcEnd; src += kLineBytes, dst += kFullLineLength) {
    dst[0] = kFullLineCharacter;
    StoreU(dst + 1, Characters(Values<0>(LoadU(src))));
    StoreU(dst + 17, Characters(Values<0>(LoadU(src + 12))));
    StoreU(dst + 33, Characters(Values<0>(LoadU(src + 24))));
    // Groups 11 to 14 (bytes 33 to 44) from the 16 bytes that end the line.
    StoreU(dst + 45, Characters(Values<4>(LoadU(src + 29))));
    dst[61] = '\n';
  }
}

// ---- Decoding ----------------------------------------------------------

// Lanes that hold CR or LF.
inline __m128i LineEnds(__m128i text) {
  return _mm_or_si128(_mm_cmpeq_epi8(text, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(text, _mm_set1_epi8('\n')));
}

// The 12 bytes of four groups of characters in the low lanes, zero above:
// each character stands for (c - 0x20) mod 64, which is (c ^ 0x20) mod 64.
inline __m128i Bytes(__m128i text) {
  return simd::JoinGroups128(_mm_and_si128(_mm_xor_si128(text, _mm_set1_epi8(0x20)), _mm_set1_epi8(0x3F)));
}

__attribute__((force_align_arg_pointer)) DecodedLines DecodeLinesSsse3(const unsigned char* text,
                                                                       std::int64_t count, std::int64_t maxLines,
                                                                       unsigned char* dst) {
  return WalkFullLines(text, count, maxLines, dst, [](const unsigned char* line, unsigned char* out) {
    const __m128i a = LoadU(line + 1);
    const __m128i b = LoadU(line + 17);
    const __m128i c = LoadU(line + 33);
    const __m128i d = LoadU(line + 45);  // characters 44 to 59
    const __m128i ends = _mm_or_si128(_mm_or_si128(LineEnds(a), LineEnds(b)), _mm_or_si128(LineEnds(c), LineEnds(d)));
    if (_mm_movemask_epi8(ends) != 0) return false;
    StoreU(out, Bytes(a));
    StoreU(out + 12, Bytes(b));
    StoreU(out + 24, Bytes(c));
    // Bytes 33 to 44 exactly: nothing past the line's 45.
    const __m128i last = Bytes(d);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 33), last);
    const int tail = _mm_cvtsi128_si32(_mm_srli_si128(last, 8));
    __builtin_memcpy(out + 41, &tail, 4);
    return true;
  });
}

}  // namespace

const uuKernels kSsse3UuKernels = {"ssse3", EncodeLinesSsse3, DecodeLinesSsse3};

}  // namespace zrk::uu
