// The scalar Base64 kernels and the reference codec built on them. Faster
// kernels are checked against these, byte for byte.
#pragma once
#include <cstdint>

#include "base64_codec/base64_kernels.h"

namespace zrk::base64 {

void EncodeGroupsScalar(const unsigned char* src, unsigned char* dst, std::int32_t groups);
void EncodeGroupsURLScalar(const unsigned char* src, unsigned char* dst, std::int32_t groups);
// Decodes runs of four alphabet characters; stops at the first group that
// holds any other byte.
DecodedGroups DecodeGroupsScalar(const unsigned char* text, std::int32_t count, unsigned char* dst);

void ToURLScalar(unsigned char* text, std::int32_t count);
// Also the SIMD kernels' last few bytes of a rewrite.
void CopyFromURLScalar(const unsigned char* src, unsigned char* dst, std::int32_t count);

extern const Kernels kScalarKernels;

// The reference codec: the runs with the scalar kernels.
std::int32_t EncodeScalar(const unsigned char* src, unsigned char* dst, std::int32_t n,
                          std::int32_t breakposition, const unsigned char* breakBytes,
                          std::int32_t L);
std::int32_t DecodeScalar(const unsigned char* text, unsigned char* dst, std::int32_t n);

}  // namespace zrk::base64
