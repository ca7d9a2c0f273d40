#include "uu_codec/uu_encode.h"

#include <cstring>

#include "uu_codec/uu_dispatch.h"
#include "uu_codec/uu_kernel_scalar.h"

namespace zrk::uu {
namespace {

// Bytes of the body for `count` input bytes, the zero-length line included.
std::int64_t BodyLength(std::int64_t count) {
  const std::int64_t rest = count % kLineBytes;
  const std::int64_t lastLine = rest == 0 ? 0 : 2 + 4 * ((rest + 2) / 3);
  return (count / kLineBytes) * kFullLineLength + lastLine + 2;
}

}  // namespace

std::int64_t uuEncodeReserve(std::int64_t count) { return count * 2 + 1024; }

void uuEncodeHeader(std::int32_t mode, const char* name, ByteBuffer& out) {
  // "begin ", the mode's 32-bit pattern in octal (no leading zeros, "0"
  // for 0) and a blank, written backwards from the blank: snprintf's "%o"
  // took a fifth of the instructions of a whole uuEncodeZRK call of 64
  // bytes.
  constexpr char kBegin[] = "begin ";
  constexpr int kOctalDigits = 11;  // of 32 bits
  char prefix[sizeof kBegin - 1 + kOctalDigits + 1];
  char* first = prefix + sizeof prefix - 1;
  *first = ' ';
  auto pattern = static_cast<std::uint32_t>(mode);
  do {
    *--first = static_cast<char>('0' + (pattern & 7u));
    pattern >>= 3;
  } while (pattern != 0);
  first -= sizeof kBegin - 1;
  std::memcpy(first, kBegin, sizeof kBegin - 1);
  out.Append(first, prefix + sizeof prefix - first);
  if (name != nullptr) {
    out.Append(name, static_cast<std::int64_t>(std::strlen(name)));
  }
  out.Append("\n", 1);
}

void uuEncodeBody(ByteView input, ByteBuffer& out) { uuEncodeBodyWith(uuActiveKernels(), input, out); }

void uuEncodeBodyWith(const uuKernels& kernels, ByteView input, ByteBuffer& out) {
  // The whole body is sized up front and written through a pointer: the
  // full lines by the kernel, the last, short one here.
  unsigned char* next = out.Extend(BodyLength(input.length));
  const std::int64_t fullLines = input.length / kLineBytes;
  kernels.encodeLines(input.data, next, fullLines);
  next += fullLines * kFullLineLength;
  const std::int64_t position = fullLines * kLineBytes;
  if (position < input.length) {
    // Its last group is filled up with zero bytes, which the 4 zero bytes
    // after the copied chunk provide.
    unsigned char chunk[kLineBytes + 4] = {};
    const auto n = static_cast<std::int32_t>(input.length - position);
    std::memcpy(chunk, input.data + position, static_cast<std::size_t>(n));
    next = uuEncodeLineScalar(chunk, n, next);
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
