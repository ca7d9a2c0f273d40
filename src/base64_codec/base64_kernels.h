// Bulk kernels behind the Base64 codec, and the runs that drive them.
//
// A kernel does whole groups only; the runs (base64_encode.cpp,
// base64_decode.cpp) keep every rule that needs context: line ends, break
// strings, padding, "=" and skipped bytes at the edges, checkpoints. A faster
// kernel therefore only has to agree with the scalar one on whole groups.
#pragma once
#include <cstdint>

#include "base64_codec/base64_codec.h"
#include "platform/kernel_sets.h"

namespace zrk::base64 {

// The characters an encoder kernel writes for the values 62 and 63: "+" and
// "/", or the URL-safe form's "-" and "_"; the runs' choice of alphabet.
enum class Alphabet { kStandard, kURLSafe };

// Encodes `groups` whole groups: reads 3 * groups bytes at src, writes
// 4 * groups alphabet characters at dst. groups may be 0.
using EncodeGroupsFn = void (*)(const unsigned char* src, unsigned char* dst, std::int32_t groups);

struct DecodedGroups {
  std::int32_t read = 0;     // text bytes consumed
  std::int32_t written = 0;  // bytes stored, 3 per group
};

// Decodes whole groups from the start of a group in text[0, count) and
// stops when the next group cannot be finished inside that span. It may skip
// bytes other than "=" on the way (the scalar kernel skips none), never reads
// "=" or anything past count, and stops right after a group's fourth
// character, so the caller resumes at a group start. {0, 0} hands the next
// group to the tolerant scalar step.
using DecodeGroupsFn = DecodedGroups (*)(const unsigned char* text, std::int32_t count,
                                         unsigned char* dst);

// Encodes `lines` complete lines of `lineGroups` groups each, copying the L
// break bytes after every line: reads 3 * lineGroups * lines bytes, writes
// (4 * lineGroups + L) * lines. Optional (null: the run goes a line at a
// time through encodeGroups).
using EncodeLinesFn = void (*)(const unsigned char* src, unsigned char* dst, std::int32_t lines,
                               std::int32_t lineGroups, const unsigned char* breakBytes,
                               std::int32_t L);

// Rewrites count bytes in place: "+" becomes "-" and "/" becomes "_";
// every other byte stays.
using RewriteAlphabetFn = void (*)(unsigned char* text, std::int32_t count);

// The reverse rewrite ("-" to "+", "_" to "/") from `src` into `dst` in the
// same pass (src == dst rewrites in place; other overlaps are not allowed).
using CopyFromURLFn = void (*)(const unsigned char* src, unsigned char* dst, std::int32_t count);

struct Kernels {
  const char* name;
  EncodeGroupsFn encodeGroups;
  DecodeGroupsFn decodeGroups;
  EncodeLinesFn encodeLines;
  RewriteAlphabetFn toURL;
  // encodeGroups and encodeLines writing the URL-safe characters.
  EncodeGroupsFn encodeGroupsURL;
  EncodeLinesFn encodeLinesURL;
  CopyFromURLFn copyFromURL;
};

// The tables of this build's SIMD sets, k<Name>Kernels for each row of
// platform/kernel_sets.h (base64_kernel_<set>.cpp): to be run only where the
// CPU and the system allow the set (base64_dispatch.h).
#define ZRK_DECLARE_BASE64_KERNELS(Name, feature) extern const Kernels k##Name##Kernels;
ZRK_SIMD_KERNEL_SETS(ZRK_DECLARE_BASE64_KERNELS)
#undef ZRK_DECLARE_BASE64_KERNELS

// The table the public functions use, chosen once (base64_dispatch.cpp).
const Kernels& ActiveKernels();

// The codec runs with a given kernel table. Same contracts as
// Base64EncodeWithCheckpoints and Base64DecodeWithCheckpoints. With
// Alphabet::kURLSafe the encoder writes the bytes that Base64ToURLForm's
// rewrite would make of its output, copied break strings included (the
// padding stays: dropping it is the caller's), and the decoder reads "-"
// and "_" as "+" and "/" (Base64DecodeURLBuffer).
Base64RunResult EncodeRun(const Kernels& kernels, const unsigned char* src, unsigned char* dst,
                          std::int32_t n, std::int32_t breakposition,
                          const unsigned char* breakBytes, std::int32_t L,
                          Base64Checkpoint checkpoint, Alphabet alphabet = Alphabet::kStandard);
Base64RunResult DecodeRun(const Kernels& kernels, const unsigned char* text, unsigned char* dst,
                          std::int32_t n, Base64Checkpoint checkpoint, Alphabet alphabet = Alphabet::kStandard);

// Checkpoints come at input positions that are multiples of this.
constexpr std::int32_t kCheckpointSpacing = 4096;

}  // namespace zrk::base64
