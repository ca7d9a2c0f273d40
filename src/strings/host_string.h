// Building host strings from bytes, C strings and Unicode data.
#pragma once
#include <cstdint>
#include <exception>

#include "frame/host_types.h"

// A new host string (owned by the caller) from `count` bytes in `encoding`,
// or null (null data, count outside 1..0x7FFFFFFF, no memory). 7-bit data
// of the 8-bit encodings is built as ASCII; UTF-16 and UTF-32 data come
// back as UTF-8 strings. Runs inside the method guard: never throws.
REALstring REALBuildUnicodeString(const void* data, std::int64_t count, std::uint32_t encoding) noexcept;
// What a caller knows of the data it builds from: every byte is 7-bit
// except perhaps those of copies of these `count` bytes (an encoder's
// output is alphabet characters and copies of its break string; uuencoded
// text is 7-bit but for the file name). The builder then tests these few
// bytes in place of the data, and tests the data only when they are not
// all 7-bit, so the encoding chosen is the same. There is no default: data
// known to be all 7-bit says so with AllSevenBit, so a hint cannot be
// claimed by leaving it out.
struct SevenBitExceptCopiesOf {
  SevenBitExceptCopiesOf(const void* copiedBytes, std::int32_t copiedCount)
      : bytes(copiedBytes), count(copiedCount) {}
  // Every byte of the data is 7-bit: the builder takes it on trust.
  static SevenBitExceptCopiesOf AllSevenBit() { return {nullptr, 0}; }

  const void* bytes;  // may be null when count is 0
  std::int32_t count;
};
REALstring REALBuildUnicodeString(const void* data, std::int64_t count, std::uint32_t encoding,
                                  SevenBitExceptCopiesOf known) noexcept;
// UTF-8 strings from UTF-16 units / 32-bit code points in machine byte
// order; `byteCount` is at least 0 (UTF-32: trailing 1..3 bytes ignored).
REALstring REALBuildUnicodeStringUTF16(const void* units, std::int32_t byteCount);
REALstring REALBuildUnicodeStringUTF32(const void* codePoints, std::int32_t byteCount);
// Writes the UTF-16 form of n code points and a zero unit to `out`, which
// the caller sizes for 2n + 1 units. Surrogate codes are dropped, values
// above 0x10FFFF become 0xFFFD. `codePoints` need not be aligned. Returns
// the units written before the zero.
std::int32_t UTF32ToUTF16(const std::uint32_t* codePoints, std::int32_t n, std::uint16_t* out);
// A host string from a zero-terminated C string (null gives null).
REALstring CString2RB(const char* text, std::uint32_t encoding);
// For the ASCII identifier only: logs "Error: text is not ascii" and the
// text when a byte is above 0x7F.
void CheckAscii(const char* text, std::int32_t length, std::uint32_t encoding);

namespace zrk {
// Where an exception that leaves REALBuildUnicodeString goes: the method
// guard's two handlers. The exception bridge builds its messages with this
// builder, so it sits above the strings and installs its handlers at
// start-up (InstallStringBuilderGuard); until then such an exception only
// gives null (and, for one of no standard type, the log line).
struct BuilderFailureHandlers {
  void (*standard)(const std::exception& e) noexcept;
  void (*unnamed)() noexcept;
};
// `handlers` must outlive every later build; null removes them.
void SetBuilderFailureHandlers(const BuilderFailureHandlers* handlers) noexcept;
}  // namespace zrk
