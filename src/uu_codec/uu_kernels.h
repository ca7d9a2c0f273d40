// Bulk kernels behind the uu codec: whole standard body lines only.
//
// A full body line is the length character "M", the 60 characters of 45
// bytes and a line end. The kernels do runs of such lines; the codec's
// scalar code keeps everything else: the header, short lines, other
// length characters, odd line ends and the reader's tolerance of them. A
// faster kernel therefore only has to agree with the scalar line code on
// full lines.
#pragma once
#include <cstdint>

#include "platform/kernel_sets.h"

namespace zrk::uu {

// Bytes of input a full body line carries, and its length as encoded text:
// the length character, 4 characters per group of 3 bytes and LF.
constexpr std::int32_t kLineBytes = 45;
constexpr std::int32_t kFullLineLength = 1 + kLineBytes / 3 * 4 + 1;
// The length character of a full line: (0x4D - 0x20) mod 64 is 45.
constexpr unsigned char kFullLineCharacter = 'M';
static_assert(((kFullLineCharacter - 0x20) & 0x3F) == kLineBytes);

// Encodes `lines` full lines: reads 45 * lines bytes at src, writes
// 62 * lines bytes at dst ("M", 60 characters and LF each). Reads and writes
// nothing outside those bytes.
using EncodeLinesFn = void (*)(const unsigned char* src, unsigned char* dst, std::int64_t lines);

struct DecodedLines {
  std::int64_t read = 0;     // text bytes consumed, line ends included
  std::int64_t written = 0;  // bytes stored, 45 per line
};

// Decodes at most `maxLines` full lines at the start of text[0, count):
// each "M", then 60 bytes that are neither CR nor LF, then CR or LF; the CR
// and LF bytes that follow a line (any number, up to count) are consumed
// with it, as the reader skips them. Stops before the first line of another
// form, so the caller resumes at a line start. Writes exactly `written`
// bytes at dst and reads nothing past count.
using DecodeLinesFn = DecodedLines (*)(const unsigned char* text, std::int64_t count, std::int64_t maxLines,
                                       unsigned char* dst);

struct uuKernels {
  const char* name;
  EncodeLinesFn encodeLines;
  DecodeLinesFn decodeLines;  // null: the line reader decodes every line
};

// The kernel tables: the scalar one always runs (it has no line decoder:
// the reader's own line code is the scalar one); those of this build's
// SIMD sets, k<Name>UuKernels for each row of platform/kernel_sets.h
// (uu_kernel_<set>.cpp), only where the CPU and the operating system
// support their instructions.
extern const uuKernels kScalarUuKernels;
#define ZRK_DECLARE_UU_KERNELS(Name, feature) extern const uuKernels k##Name##UuKernels;
ZRK_SIMD_KERNEL_SETS(ZRK_DECLARE_UU_KERNELS)
#undef ZRK_DECLARE_UU_KERNELS

}  // namespace zrk::uu
