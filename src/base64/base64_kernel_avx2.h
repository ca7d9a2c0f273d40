// The AVX2 kernels: eight groups per step, with the SSSE3 steps (in VEX
// form) for block edges and blocks with skipped bytes. Use only where the
// CPU and the operating system support AVX2 (base64_cpu.h).
#pragma once
#include "base64/base64_kernels.h"

namespace zrk::base64 {

void EncodeGroupsAvx2(const unsigned char* src, unsigned char* dst, std::int32_t groups);
DecodedGroups DecodeGroupsAvx2(const unsigned char* text, std::int32_t count, unsigned char* dst);

void EncodeLinesAvx2(const unsigned char* src, unsigned char* dst, std::int32_t lines,
                      std::int32_t lineGroups, const unsigned char* breakBytes, std::int32_t L);
void ToURLAvx2(unsigned char* text, std::int32_t count);
void FromURLAvx2(unsigned char* text, std::int32_t count);

extern const Kernels kAvx2Kernels;

}  // namespace zrk::base64
