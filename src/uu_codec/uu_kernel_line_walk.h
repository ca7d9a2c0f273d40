// The SIMD line decoders' walk over full body lines, written once for the
// SSSE3 and the AVX2 kernel. Included only by kernel files, each compiled
// with its own CPU flags; internal linkage on purpose, so no copy built
// with one file's flags can stand in for the other's.
#pragma once
#include <cstdint>

#include "uu_codec/uu_kernels.h"

namespace zrk::uu {
namespace {

inline bool IsLineEnd(unsigned char c) { return c == '\r' || c == '\n'; }

// The DecodeLinesFn contract around one width's line step:
// decodeLine(line, out) checks that the 60 characters at line + 1 hold no
// CR or LF and, if so, stores the line's 45 bytes at out and gives true;
// false stops the walk before that line, with nothing stored.
template <class DecodeLine>
inline DecodedLines WalkFullLines(const unsigned char* text, std::int64_t count, std::int64_t maxLines,
                                  unsigned char* dst, DecodeLine decodeLine) {
  const unsigned char* line = text;
  const unsigned char* const end = text + count;
  unsigned char* out = dst;
  unsigned char* const outEnd = dst + maxLines * kLineBytes;
  for (; out != outEnd && end - line >= kFullLineLength; out += kLineBytes) {
    if (line[0] != kFullLineCharacter || !IsLineEnd(line[kFullLineLength - 1])) break;
    if (!decodeLine(line, out)) break;
    line += kFullLineLength;
    while (line != end && IsLineEnd(*line)) ++line;
  }
  DecodedLines done;
  done.read = line - text;
  done.written = out - dst;
  return done;
}

}  // namespace
}  // namespace zrk::uu
