// SSSE3 kernels. Compiled with -mssse3 (and nothing else here may be).
#include "base64/base64_kernel_ssse3.h"

#include "base64/base64_simd128.h"

namespace zrk::base64 {
namespace {

// The kernels are entered straight from host code, whose stack may be
// aligned to 4 bytes only (32-bit Windows); the attribute realigns it for
// any 16-byte vector the compiler keeps there.
template <Alphabet alphabet>
__attribute__((force_align_arg_pointer)) void EncodeGroupsSsse3(const unsigned char* src,
                                                                unsigned char* dst,
                                                                std::int32_t groups) {
  EncodeGroups128<alphabet>(src, dst, groups);
}

__attribute__((force_align_arg_pointer)) DecodedGroups DecodeGroupsSsse3(const unsigned char* text,
                                                                         std::int32_t count,
                                                                         unsigned char* dst) {
  DecodeCursor128 cursor;
  while (count - cursor.scan >= 16) {
    CleanBlocks128(text, count, dst, cursor);
    if (count - cursor.scan < 16) break;
    const Classified128 block = Classify128(LoadU128(text + cursor.scan));
    if (!DecodeBlock128(block, cursor, dst)) break;
  }
  return FinishDecode(text, count, dst, cursor);
}

template <Alphabet alphabet>
__attribute__((force_align_arg_pointer)) void EncodeLinesSsse3(
    const unsigned char* src, unsigned char* dst, std::int32_t lines, std::int32_t lineGroups,
    const unsigned char* breakBytes, std::int32_t L) {
  EncodeLinesWith(EncodeGroups128<alphabet>, src, dst, lines, lineGroups, breakBytes, L);
}

__attribute__((force_align_arg_pointer)) void ToURLSsse3(unsigned char* text, std::int32_t count) {
  RewriteBytes128<Rewrite::kToURL>(text, text, 0, count);
}

__attribute__((force_align_arg_pointer)) void CopyFromURLSsse3(const unsigned char* src,
                                                               unsigned char* dst,
                                                               std::int32_t count) {
  RewriteBytes128<Rewrite::kFromURL>(src, dst, 0, count);
}

}  // namespace

const Kernels kSsse3Kernels = {"ssse3",
                               EncodeGroupsSsse3<Alphabet::kStandard>,
                               DecodeGroupsSsse3,
                               EncodeLinesSsse3<Alphabet::kStandard>,
                               ToURLSsse3,
                               EncodeGroupsSsse3<Alphabet::kURLSafe>,
                               EncodeLinesSsse3<Alphabet::kURLSafe>,
                               CopyFromURLSsse3};

}  // namespace zrk::base64
