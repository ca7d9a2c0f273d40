#include "uu/uu_encode.h"

#include <cstdio>
#include <cstring>

namespace zrk::uu {
namespace {

constexpr std::int64_t kLineBytes = 45;
// The length character, 4 x 15 data characters and LF.
constexpr std::int64_t kFullLineLength = 62;

// A 6-bit value v is written as v + 0x20, except that 0 is the backquote,
// never the blank (which trailing-space stripping would eat).
constexpr char kCharacters[] =
    "`!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_";
static_assert(sizeof(kCharacters) == 65);

inline unsigned char Character(unsigned value) { return static_cast<unsigned char>(kCharacters[value & 0x3F]); }

// Writes the four characters of the group b[0..2]; returns the next place.
inline unsigned char* EncodeGroup(const unsigned char* b, unsigned char* out) {
  out[0] = Character(b[0] >> 2);
  out[1] = Character(((b[0] & 0x03u) << 4) | (b[1] >> 4));
  out[2] = Character(((b[1] & 0x0Fu) << 2) | (b[2] >> 6));
  out[3] = Character(b[2]);
  return out + 4;
}

// Writes one body line of `n` (1..45) bytes, all of whose groups can read
// three bytes; returns the place after its LF.
unsigned char* EncodeLine(const unsigned char* bytes, std::int64_t n, unsigned char* out) {
  *out++ = static_cast<unsigned char>(n + 0x20);
  for (std::int64_t i = 0; i < n; i += 3) {
    out = EncodeGroup(bytes + i, out);
  }
  *out++ = '\n';
  return out;
}

// Bytes of the body for `count` input bytes, the zero-length line included.
std::int64_t BodyLength(std::int64_t count) {
  const std::int64_t rest = count % kLineBytes;
  const std::int64_t lastLine = rest == 0 ? 0 : 2 + 4 * ((rest + 2) / 3);
  return (count / kLineBytes) * kFullLineLength + lastLine + 2;
}

}  // namespace

std::int64_t uuEncodeReserve(std::int64_t count) { return count * 2 + 1024; }

void uuEncodeHeader(std::int32_t mode, const char* name, ByteBuffer& out) {
  // "begin " + at most 11 octal digits + a blank + the terminating zero.
  char prefix[30];
  const int length = std::snprintf(prefix, sizeof prefix, "begin %o ", static_cast<unsigned>(mode));
  out.Append(prefix, length);
  if (name != nullptr) {
    out.Append(name, static_cast<std::int64_t>(std::strlen(name)));
  }
  out.Append("\n", 1);
}

void uuEncodeBody(ByteView input, ByteBuffer& out) {
  // The whole body is sized up front and written through a pointer.
  unsigned char* const start = out.Extend(BodyLength(input.length));
  unsigned char* next = start;
  std::int64_t position = 0;
  for (; input.length - position >= kLineBytes; position += kLineBytes) {
    next = EncodeLine(input.data + position, kLineBytes, next);
  }
  if (position < input.length) {
    // The last, short line: its last group is filled up with zero bytes,
    // which the 4 zero bytes after the copied chunk provide.
    unsigned char chunk[kLineBytes + 4] = {};
    const std::int64_t n = input.length - position;
    std::memcpy(chunk, input.data + position, static_cast<std::size_t>(n));
    next = EncodeLine(chunk, n, next);
  }
  *next++ = '`';
  *next++ = '\n';
}

void uuEncodeText(ByteView input, const char* name, std::int32_t mode, ByteBuffer& out) {
  out.Reserve(uuEncodeReserve(input.length));
  uuEncodeHeader(mode, name, out);
  uuEncodeBody(input, out);
  out.Append("end\n", 4);
}

}  // namespace zrk::uu
