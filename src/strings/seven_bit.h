// The 7-bit test of the string bridge: whether bytes can be built and read
// as ASCII.
#pragma once
#include <cstdint>

namespace zrk {
// True when none of the `count` bytes is above 0x7F (0 bytes: true).
bool IsSevenBit(const unsigned char* bytes, std::int32_t count);
}  // namespace zrk
