// The scalar uu line code: the reference the SIMD kernels are held to, and
// what the codec writes its last, short line with.
#pragma once
#include <cstdint>

namespace zrk::uu {

// Writes one body line of `n` (1..45) bytes: the length character n + 0x20,
// 4 characters per group and LF; returns the place after the LF. Every
// group reads three bytes, so for n not a multiple of 3 the caller provides
// zero bytes after the n.
unsigned char* uuEncodeLineScalar(const unsigned char* bytes, std::int32_t n, unsigned char* out);

}  // namespace zrk::uu
