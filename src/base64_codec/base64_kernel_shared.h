// What the SIMD kernels of every instruction set share: the byte classes
// as nibble tables, proved against the decoder's table, and the byte pairs
// of the URL-safe rewrites. Plain data and constant expressions, no vector
// type; internal linkage, like everything a kernel file includes.
#pragma once
#include <cstdint>

#include "base64_codec/base64_alphabet.h"
#include "base64_codec/base64_scalar.h"  // declarations only: the kernels call its functions

namespace zrk::base64 {
namespace {

// Classification of text bytes.
//
// A byte is an alphabet character exactly when (kValidLow[low nibble] &
// kValidHigh[high nibble]) is zero; its value is the byte plus
// kValueOffset[high nibble - (byte == '/')]. The compile-time check below
// proves both against the decoder's own table for all 256 bytes.
constexpr std::uint8_t kValidLow[16] = {0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                        0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A};
constexpr std::uint8_t kValidHigh[16] = {0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                                         0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10};
constexpr std::int8_t kValueOffset[16] = {0, 16, 19, 4, -65, -65, -71, -71,
                                          0, 0,  0,  0, 0,   0,   0,   0};

constexpr bool ClassificationMatchesTable() {
  for (int byte = 0; byte < 256; ++byte) {
    const int high = byte >> 4;
    const bool valid = (kValidLow[byte & 0x0F] & kValidHigh[high]) == 0;
    if (valid != IsAlphabetClass(kDecodeTable[byte])) return false;
    if (valid) {
      const int value = (byte + kValueOffset[high - (byte == '/' ? 1 : 0)]) & 0xFF;
      if (value != kDecodeTable[byte]) return false;
    }
  }
  return true;
}
static_assert(ClassificationMatchesTable(), "SIMD classification disagrees with the alphabet");

// The same classification one byte at a time, for the few bytes a kernel
// looks at outside its vectors.
inline bool IsAlphabet(std::uint8_t c) { return (kValidLow[c & 0x0F] & kValidHigh[c >> 4]) == 0; }
// A byte the tolerant decoder skips anywhere: neither alphabet nor "=".
inline bool IsSkipped(std::uint8_t c) { return !IsAlphabet(c) && c != kPadding; }

// ---- The URL-safe rewrites ----------------------------------------------

// The two rewrites between the alphabets: "+" and "/" to "-" and "_" (in
// place), and back (from src into dst, src == dst allowed).
enum class Rewrite { kToURL, kFromURL };

// The bytes a rewrite changes, and the difference it adds to them.
template <Rewrite rewrite>
struct RewritePairs {
  static constexpr unsigned char fromA = rewrite == Rewrite::kToURL ? '+' : '-';
  static constexpr unsigned char toA = rewrite == Rewrite::kToURL ? '-' : '+';
  static constexpr unsigned char fromB = rewrite == Rewrite::kToURL ? '/' : '_';
  static constexpr unsigned char toB = rewrite == Rewrite::kToURL ? '_' : '/';
};

// The bytes from `at` on that are fewer than a vector: the scalar kernel's
// out-of-line loop, so no copy of it is compiled with this file's flags.
template <Rewrite rewrite>
inline void RewriteTail(const unsigned char* src, unsigned char* dst, std::int32_t at,
                        std::int32_t count) {
  if constexpr (rewrite == Rewrite::kToURL) ToURLScalar(dst + at, count - at);
  else CopyFromURLScalar(src + at, dst + at, count - at);
}

}  // namespace
}  // namespace zrk::base64
