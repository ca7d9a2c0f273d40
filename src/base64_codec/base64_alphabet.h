// The one Base64 alphabet and the byte classes the decoder reads from it.
#pragma once
#include <array>
#include <cstdint>

// A 6-bit value v is written as Base64Alphabet[v]. Shared and read-only.
inline constexpr char Base64Alphabet[65] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace zrk::base64 {

constexpr unsigned char kPadding = '=';

// The URL-safe form's characters: Base64Alphabet with "-" for "+" and "_"
// for "/". The encoder's kernels use it to write the URL-safe form in the
// same pass, and the URL-safe decoder's table below is built from it; the
// form stays defined as the rewrite of the standard one.
constexpr std::array<char, 64> MakeURLSafeCharacters() {
  std::array<char, 64> characters{};
  for (int value = 0; value < 64; ++value) {
    const char c = Base64Alphabet[value];
    characters[value] = c == '+' ? '-' : c == '/' ? '_' : c;
  }
  return characters;
}

inline constexpr std::array<char, 64> kURLSafeCharacters = MakeURLSafeCharacters();

// Byte classes: 0..63 for an alphabet character (its value), then these two.
constexpr std::uint8_t kClassPadding = 64;
constexpr std::uint8_t kClassSkipped = 255;

// Built from the alphabet itself, so the table cannot disagree with it:
// "-", "_" and every byte above 0x7F are skipped like any other stranger.
constexpr std::array<std::uint8_t, 256> MakeDecodeTable() {
  std::array<std::uint8_t, 256> table{};
  for (auto& entry : table) entry = kClassSkipped;
  for (std::uint8_t value = 0; value < 64; ++value) {
    table[static_cast<unsigned char>(Base64Alphabet[value])] = value;
  }
  table[kPadding] = kClassPadding;
  return table;
}

inline constexpr std::array<std::uint8_t, 256> kDecodeTable = MakeDecodeTable();

// The URL-safe decoder's classes: "-" and "_" read as the values 62 and 63,
// and "+" and "/" still read as well, as they do once the URL-safe text is
// rewritten to the standard alphabet.
constexpr std::array<std::uint8_t, 256> MakeURLDecodeTable() {
  std::array<std::uint8_t, 256> table = MakeDecodeTable();
  for (std::uint8_t value = 62; value < 64; ++value) {
    table[static_cast<unsigned char>(kURLSafeCharacters[value])] = value;
  }
  return table;
}

inline constexpr std::array<std::uint8_t, 256> kURLDecodeTable = MakeURLDecodeTable();

constexpr bool IsAlphabetClass(std::uint8_t byteClass) { return byteClass < 64; }

}  // namespace zrk::base64
