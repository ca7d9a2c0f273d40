// Reading uuencoded text: lines, the header and the first block's body.
// The reader takes more than the encoder writes: text before the header,
// LF, CR LF or CR line ends, blank lines, the blank as well as the
// backquote for the value 0, and any byte by the modulo-64 rule.
#pragma once
#include <cstdint>

#include "uu_codec/byte_buffer.h"
#include "uu_codec/byte_view.h"
#include "uu_codec/uu_kernels.h"

namespace zrk::uu {

// One line of input: at most kLineCapacity - 1 bytes and a zero byte after
// them. Zero bytes inside the line are kept; `length` counts them.
struct uuLine {
  static constexpr std::int32_t kLineCapacity = 512;
  unsigned char text[kLineCapacity];
  std::int32_t length;
};

// Reads the next line from `position` on and moves `position` past it and
// past every CR and LF that follows, so blank lines vanish. A line longer
// than 511 bytes comes back in pieces of 511 bytes. False at the end of
// the input.
bool uuReadLine(uuLine& line, ByteView input, std::int64_t& position);

// What a header line "begin <octal mode> <name>" holds.
struct uuHeader {
  bool modeRead = false;   // false when no octal number follows "begin"
  std::uint32_t mode = 0;  // digits beyond 32 bits are taken modulo 2^32
  const unsigned char* name = nullptr;  // points into the line; not terminated
  std::int32_t nameLength = 0;          // 0 when there is no name
};

// Reads a line that begins with "begin " as the formatted input
// "begin %o %s" would, with the name bounded by the line: white space may
// stand between the fields, the mode may carry a sign, and the name is the
// first word after the mode. The text ends at the line's first zero byte.
uuHeader uuReadHeader(const uuLine& line);

// Decodes the first block of `input`: its bytes go to `data`, the header's
// name to `name`, the header's mode to `mode` (left alone when there is no
// header or its mode does not scan). True when the block's zero-length
// line was reached; false when the input ends before (the outputs may then
// hold partial results). Throws as ByteBuffer.
// Full body lines go through the dispatched kernel table (uuDecodeBodyWith:
// through `kernels`); every other line through the scalar line code.
bool uuDecodeBody(ByteView input, ByteBuffer& data, ByteBuffer& name, std::int32_t& mode);
bool uuDecodeBodyWith(const uuKernels& kernels, ByteView input, ByteBuffer& data, ByteBuffer& name,
                      std::int32_t& mode);

}  // namespace zrk::uu
