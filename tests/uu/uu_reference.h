// The uu codec written the plain way, a byte at a time: every output byte
// appended on its own, every character mapped by arithmetic, lines read a
// byte at a time. The benchmark measures the codec against these loops and
// the differential test holds the codec to their output.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "uu_codec/byte_buffer.h"
#include "uu_codec/byte_view.h"

namespace zrk::uu::reference {

inline void Put(ByteBuffer& out, unsigned char c) { out.Append(&c, 1); }

// 0 is the backquote, every other value v is v + 0x20.
inline unsigned char Character(unsigned value) {
  value &= 0x3F;
  return static_cast<unsigned char>(value == 0 ? '`' : value + 0x20);
}

// The body lines and the zero-length line, as uuEncodeBody writes them.
inline void EncodeBody(ByteView input, ByteBuffer& out) {
  std::int64_t position = 0;
  for (;;) {
    unsigned char chunk[45 + 4] = {};
    const std::int64_t n = input.length - position < 45 ? input.length - position : 45;
    for (std::int64_t k = 0; k < n; ++k) chunk[k] = input.data[position + k];
    position += n;
    if (n == 0) {
      Put(out, '`');
      Put(out, '\n');
      return;
    }
    Put(out, static_cast<unsigned char>(n + 0x20));
    for (std::int64_t i = 0; i < n; i += 3) {
      const unsigned b0 = chunk[i], b1 = chunk[i + 1], b2 = chunk[i + 2];
      Put(out, Character(b0 >> 2));
      Put(out, Character(((b0 & 0x03) << 4) | (b1 >> 4)));
      Put(out, Character(((b1 & 0x0F) << 2) | (b2 >> 6)));
      Put(out, Character(b2));
    }
    Put(out, '\n');
  }
}

// The next line (up to CR or LF, at most 511 bytes) into `line`, zero
// after it; position moves past it and every CR and LF after it.
inline bool ReadLine(unsigned char (&line)[512], std::int32_t& length, ByteView input, std::int64_t& position) {
  if (position >= input.length) return false;
  length = 0;
  while (position < input.length && length < 511 && input.data[position] != '\r' &&
         input.data[position] != '\n') {
    line[length++] = input.data[position++];
  }
  line[length] = 0;
  while (position < input.length && (input.data[position] == '\r' || input.data[position] == '\n')) ++position;
  return true;
}

// The first block's bytes; true when its zero-length line was reached.
// Characters a line lacks stand for 0. The header is read with the formatted
// input the text format was made for; only the mode is kept.
inline bool DecodeBody(ByteView input, ByteBuffer& data, std::int32_t& mode) {
  unsigned char line[512];
  std::int32_t length = 0;
  std::int64_t position = 0;
  do {
    if (!ReadLine(line, length, input, position)) return false;
  } while (length < 6 || std::memcmp(line, "begin ", 6) != 0);
  unsigned scanned = 0;
  if (std::sscanf(reinterpret_cast<const char*>(line), "begin %o", &scanned) == 1) {
    mode = static_cast<std::int32_t>(scanned);
  }
  while (ReadLine(line, length, input, position)) {
    std::int32_t n = (line[0] - 0x20) & 0x3F;
    if (n == 0) return true;
    for (std::int32_t at = 1; n > 0; n -= 3, at += 4) {
      unsigned s[4];
      for (int k = 0; k < 4; ++k) s[k] = at + k < length ? (line[at + k] - 0x20u) & 0x3Fu : 0u;
      Put(data, static_cast<unsigned char>((s[0] << 2) | (s[1] >> 4)));
      if (n >= 2) Put(data, static_cast<unsigned char>((s[1] << 4) | (s[2] >> 2)));
      if (n >= 3) Put(data, static_cast<unsigned char>((s[2] << 6) | s[3]));
    }
  }
  return false;
}

}  // namespace zrk::uu::reference
