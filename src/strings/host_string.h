// Building host strings from bytes, C strings and Unicode data.
#pragma once
#include <cstdint>

#include "frame/host_types.h"

// A new host string (owned by the caller) from `count` bytes in `encoding`,
// or null. 7-bit data of the 8-bit encodings is built as ASCII; UTF-16 and
// UTF-32 data come back as UTF-8 strings. Runs inside the method guard.
REALstring REALBuildUnicodeString(const void* data, std::int64_t count, std::uint32_t encoding);
REALstring REALBuildUnicodeStringUTF16(const void* units, std::int32_t byteCount);
REALstring REALBuildUnicodeStringUTF32(const void* codePoints, std::int32_t byteCount);
// Writes the UTF-16 form of n code points and a zero unit to `out` (room for
// 2n + 1 units); returns the units written before the zero.
std::int32_t UTF32ToUTF16(const std::uint32_t* codePoints, std::int32_t n, std::uint16_t* out);
REALstring CString2RB(const char* text, std::uint32_t encoding);
void CheckAscii(const char* text, std::int32_t length, std::uint32_t encoding);
