// The scalar Base64 kernels and the reference codec built on them. Faster
// kernels are checked against these, byte for byte.
#pragma once
#include <cstdint>

#include "base64/base64_kernels.h"

namespace zrk::base64 {

void EncodeGroupsScalar(const unsigned char* src, unsigned char* dst, std::int32_t groups);
void EncodeGroupsURLScalar(const unsigned char* src, unsigned char* dst, std::int32_t groups);
// Decodes runs of four alphabet characters; stops at the first group that
// holds any other byte.
DecodedGroups DecodeGroupsScalar(const unsigned char* text, std::int32_t count, unsigned char* dst);

// Copies count bytes from src to dst (src == dst: in place), `fromA`
// becoming `toA` and `fromB` becoming `toB`; the one byte loop behind the
// rewrites and the SIMD kernels' last few bytes.
template <unsigned char fromA, unsigned char toA, unsigned char fromB, unsigned char toB>
inline void RewriteBytesScalar(const unsigned char* src, unsigned char* dst, std::int32_t count) {
  for (std::int32_t k = 0; k < count; ++k) {
    const unsigned char c = src[k];
    dst[k] = c == fromA ? toA : c == fromB ? toB : c;
  }
}

void ToURLScalar(unsigned char* text, std::int32_t count);
void FromURLScalar(unsigned char* text, std::int32_t count);
void CopyFromURLScalar(const unsigned char* src, unsigned char* dst, std::int32_t count);

extern const Kernels kScalarKernels;

// The reference codec: the runs with the scalar kernels.
std::int32_t EncodeScalar(const unsigned char* src, unsigned char* dst, std::int32_t n,
                          std::int32_t breakposition, const unsigned char* breakBytes,
                          std::int32_t L);
std::int32_t DecodeScalar(const unsigned char* text, unsigned char* dst, std::int32_t n);

}  // namespace zrk::base64
