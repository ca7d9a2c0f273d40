// The SSSE3 kernels: four groups per step. Use only where the CPU has SSSE3
// (base64_cpu.h).
#pragma once
#include "base64/base64_kernels.h"

namespace zrk::base64 {

void EncodeGroupsSsse3(const unsigned char* src, unsigned char* dst, std::int32_t groups);
// Skips bytes that are not alphabet characters inside its blocks; hands
// back at "=" and at the last 16 bytes of the span.
DecodedGroups DecodeGroupsSsse3(const unsigned char* text, std::int32_t count, unsigned char* dst);

void EncodeLinesSsse3(const unsigned char* src, unsigned char* dst, std::int32_t lines,
                      std::int32_t lineGroups, const unsigned char* breakBytes, std::int32_t L);
void ToURLSsse3(unsigned char* text, std::int32_t count);
void FromURLSsse3(unsigned char* text, std::int32_t count);

extern const Kernels kSsse3Kernels;

}  // namespace zrk::base64
