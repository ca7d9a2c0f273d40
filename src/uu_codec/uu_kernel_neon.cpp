// NEON kernels for full uu body lines. Compiled with -mfpu=neon; everything
// here but the table has internal linkage, so no function built with these
// flags can stand in for another file's.
//
// A line's 15 groups go as two steps of eight groups in D registers, the
// second moved back by a group so that it ends with the line: every load
// and store stays inside the line's 45 bytes and 62 characters, and the
// group done twice gives the same characters both times. The groups stay
// deinterleaved (platform/simd/groups_neon.h): vld3 and vst4 for the
// encoder, vld4 and vst3 for the decoder.
#include <arm_neon.h>

#include <cstdint>

#include "platform/simd/groups_neon.h"
#include "uu_codec/uu_kernel_line_walk.h"
#include "uu_codec/uu_kernels.h"

namespace zrk::uu {
namespace {

namespace simd = platform::simd;

// Groups 0 to 7, then 7 to 14: their first byte and character.
constexpr std::int32_t kSecondStep = 7;
static_assert(kSecondStep + 8 == kLineBytes / 3, "the second step ends with the line");

// ---- Encoding ----------------------------------------------------------

// v + 0x20, with 0 as the backquote: ((v - 1) mod 64) + 0x21.
inline uint8x8_t Characters(uint8x8_t values) {
  return vadd_u8(vand_u8(vsub_u8(values, vdup_n_u8(1)), vdup_n_u8(0x3F)), vdup_n_u8(0x21));
}

inline void EncodeEight(const unsigned char* src, unsigned char* dst) {
  uint8x8x4_t fields = simd::SplitGroups(vld3_u8(src));
  // Written out: a loop over the four keeps them in memory.
  fields.val[0] = Characters(fields.val[0]);
  fields.val[1] = Characters(fields.val[1]);
  fields.val[2] = Characters(fields.val[2]);
  fields.val[3] = Characters(fields.val[3]);
  vst4_u8(dst, fields);
}

void EncodeLinesNeon(const unsigned char* src, unsigned char* dst, std::int64_t lines) {
  // Pointers, not 64-bit counts, in the loop: 32-bit code has few registers.
  const unsigned char* const srcEnd = src + lines * kLineBytes;
  for (; src != srcEnd; src += kLineBytes, dst += kFullLineLength) {
    dst[0] = kFullLineCharacter;
    EncodeEight(src, dst + 1);
    EncodeEight(src + 3 * kSecondStep, dst + 1 + 4 * kSecondStep);
    dst[kFullLineLength - 1] = '\n';
  }
}

// ---- Decoding ----------------------------------------------------------

// Lanes that hold CR or LF.
inline uint8x8_t LineEnds(uint8x8_t text) {
  return vorr_u8(vceq_u8(text, vdup_n_u8('\r')), vceq_u8(text, vdup_n_u8('\n')));
}

// Eight groups of characters, deinterleaved, and their CR and LF lanes.
struct Characters8 {
  uint8x8x4_t text;
  uint8x8_t lineEnds;
};

inline Characters8 LoadEight(const unsigned char* at) {
  const uint8x8x4_t text = vld4_u8(at);
  return {text, vorr_u8(vorr_u8(LineEnds(text.val[0]), LineEnds(text.val[1])),
                        vorr_u8(LineEnds(text.val[2]), LineEnds(text.val[3])))};
}

// The 24 bytes of eight groups: each character stands for (c - 0x20) mod
// 64, which is (c ^ 0x20) mod 64.
inline uint8x8_t Value(uint8x8_t chars) { return vand_u8(veor_u8(chars, vdup_n_u8(0x20)), vdup_n_u8(0x3F)); }

inline void StoreEight(unsigned char* out, uint8x8x4_t text) {
  text.val[0] = Value(text.val[0]);
  text.val[1] = Value(text.val[1]);
  text.val[2] = Value(text.val[2]);
  text.val[3] = Value(text.val[3]);
  vst3_u8(out, simd::JoinGroups(text));
}

DecodedLines DecodeLinesNeon(const unsigned char* text, std::int64_t count, std::int64_t maxLines,
                             unsigned char* dst) {
  return WalkFullLines(text, count, maxLines, dst, [](const unsigned char* line, unsigned char* out) {
    const Characters8 first = LoadEight(line + 1);
    const Characters8 second = LoadEight(line + 1 + 4 * kSecondStep);
    if (vget_lane_u64(vreinterpret_u64_u8(vorr_u8(first.lineEnds, second.lineEnds)), 0) != 0) return false;
    StoreEight(out, first.text);
    StoreEight(out + 3 * kSecondStep, second.text);
    return true;
  });
}

}  // namespace

const uuKernels kNeonUuKernels = {"neon", EncodeLinesNeon, DecodeLinesNeon};

}  // namespace zrk::uu
