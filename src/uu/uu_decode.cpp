#include "uu/uu_decode.h"

#include <cstring>

namespace zrk::uu {
namespace {

constexpr char kBegin[] = "begin ";
constexpr std::size_t kBeginLength = sizeof kBegin - 1;

inline bool IsLineBreak(unsigned char c) { return c == '\r' || c == '\n'; }

// White space as the formatted input of the C locale knows it.
inline bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline bool IsOctalDigit(unsigned char c) { return c >= '0' && c <= '7'; }

// Every byte stands for a 6-bit value; the blank and the backquote both
// give 0.
inline unsigned SixBits(unsigned char c) { return (c - 0x20u) & 0x3Fu; }

// The most data characters a line can need: 63 bytes in 21 groups.
constexpr std::int32_t kMostDataCharacters = 84;
static_assert(1 + kMostDataCharacters < uuLine::kLineCapacity);

// Appends the `count` bytes that the data characters from `chars` on carry.
// The caller makes sure that every group the count needs is there.
void DecodeGroups(const unsigned char* chars, std::int32_t count, ByteBuffer& data) {
  unsigned char* out = data.Extend(count);
  for (; count > 0; count -= 3, chars += 4) {
    const unsigned s1 = SixBits(chars[0]);
    const unsigned s2 = SixBits(chars[1]);
    const unsigned s3 = SixBits(chars[2]);
    const unsigned s4 = SixBits(chars[3]);
    *out++ = static_cast<unsigned char>((s1 << 2) | (s2 >> 4));
    if (count >= 2) *out++ = static_cast<unsigned char>((s2 << 4) | (s3 >> 2));
    if (count >= 3) *out++ = static_cast<unsigned char>((s3 << 6) | s4);
  }
}

// A header line begins with the six bytes "begin ", compared exactly.
bool IsHeader(const uuLine& line) {
  return line.length >= static_cast<std::int32_t>(kBeginLength) &&
         std::memcmp(line.text, kBegin, kBeginLength) == 0;
}

}  // namespace

bool uuReadLine(uuLine& line, ByteView input, std::int64_t& position) {
  if (position >= input.length) {
    return false;
  }
  const unsigned char* start = input.data + position;
  const std::int64_t available = input.length - position;
  const std::int32_t limit = available < uuLine::kLineCapacity - 1 ? static_cast<std::int32_t>(available)
                                                                    : uuLine::kLineCapacity - 1;
  std::int32_t n = 0;
  while (n < limit && !IsLineBreak(start[n])) {
    ++n;
  }
  std::memcpy(line.text, start, static_cast<std::size_t>(n));
  line.text[n] = 0;
  line.length = n;
  position += n;
  while (position < input.length && IsLineBreak(input.data[position])) {
    ++position;
  }
  return true;
}

uuHeader uuReadHeader(const uuLine& line) {
  uuHeader header;
  // The text ends at the first zero byte, which the line always has.
  const unsigned char* p = line.text + kBeginLength;
  while (IsSpace(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (!IsOctalDigit(*p)) {
    return header;  // no mode, and the name is not looked for
  }
  std::uint32_t mode = 0;
  for (; IsOctalDigit(*p); ++p) {
    mode = (mode << 3) | static_cast<std::uint32_t>(*p - '0');  // wraps modulo 2^32
  }
  header.modeRead = true;
  header.mode = negative ? 0u - mode : mode;
  while (IsSpace(*p)) ++p;
  const unsigned char* name = p;
  while (*p != 0 && !IsSpace(*p)) ++p;
  header.name = name;
  header.nameLength = static_cast<std::int32_t>(p - name);
  return header;
}

bool uuDecodeBody(ByteView input, ByteBuffer& data, ByteBuffer& name, std::int32_t& mode) {
  std::int64_t position = 0;
  uuLine line;
  do {
    if (!uuReadLine(line, input, position)) {
      return false;
    }
  } while (!IsHeader(line));

  const uuHeader header = uuReadHeader(line);
  if (header.modeRead) {
    mode = static_cast<std::int32_t>(header.mode);
  }
  name.Append(header.name, header.nameLength);

  while (uuReadLine(line, input, position)) {
    const std::int32_t count = static_cast<std::int32_t>(SixBits(line.text[0]));
    if (count == 0) {
      return true;  // what follows, normally "end", is not looked at
    }
    // Characters the line lacks stand for 0, as a blank would; the line
    // buffer has room for the most a count can need.
    const std::int32_t needed = 1 + 4 * ((count + 2) / 3);
    if (line.length < needed) {
      std::memset(line.text + line.length, ' ', static_cast<std::size_t>(needed - line.length));
    }
    DecodeGroups(line.text + 1, count, data);
  }
  return false;
}

}  // namespace zrk::uu
