// Case-insensitive comparison of texts in the ASCII range only: the
// answer never depends on the C library's locale.
#pragma once

namespace zrk {

constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// True when the zero-terminated texts are equal apart from the case of
// the letters A to Z.
inline bool EqualsIgnoringCase(const char* text, const char* other) {
  for (; *text != '\0' && *other != '\0'; ++text, ++other) {
    if (AsciiLower(*text) != AsciiLower(*other)) return false;
  }
  return *text == '\0' && *other == '\0';
}

}  // namespace zrk
