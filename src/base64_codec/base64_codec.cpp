// The public codec functions: the runs with the chosen kernels, the lengths,
// the two URL-safe rewrites and the URL-safe runs.
#include "base64_codec/base64_codec.h"

#include "base64_codec/base64_kernels.h"

using zrk::base64::ActiveKernels;
using zrk::base64::kPadding;

namespace {

// Only the very end is looked at: at most two "=" go.
std::int32_t DropFinalPadding(const unsigned char* text, std::int32_t count) {
  for (int dropped = 0; dropped < 2 && count > 0 && text[count - 1] == kPadding; ++dropped) {
    --count;
  }
  return count;
}

// The padding follows the whole length, skipped bytes included: the
// decoder skips "=" at places 1 and 2 and stops at it at places 3 and 4.
std::int32_t PadToGroups(unsigned char* work, std::int32_t n) {
  while (n % 4 != 0) work[n++] = kPadding;
  return n;
}

}  // namespace

std::int64_t Base64EncodedLength(std::int32_t n, std::int32_t breakposition, std::int32_t L) {
  if (n <= 0) return 0;
  // The counts fit 32 unsigned bits (n + 2 and breakposition + 3 at most
  // 2^31 + 2), so the divisions are 32-bit ones, without the library call
  // a 64-bit division is in 32-bit code; only the length needs 64.
  const std::uint32_t groups = (static_cast<std::uint32_t>(n) + 2) / 3;
  std::int64_t length = 4 * static_cast<std::int64_t>(groups);
  if (L > 0 && breakposition > 0) {
    const std::uint32_t lineGroups = (static_cast<std::uint32_t>(breakposition) + 3) / 4;
    length += static_cast<std::int64_t>(L) * (groups / lineGroups);
  }
  return length;
}

std::int64_t Base64DecodeBound(std::int32_t n) {
  return static_cast<std::int64_t>(n > 0 ? n : 0) + 20;
}

std::int32_t Base64EncodeBuffer(const unsigned char* src, unsigned char* dst, std::int32_t n,
                                std::int32_t breakposition, const unsigned char* breakBytes,
                                std::int32_t L) {
  return Base64EncodeWithCheckpoints(src, dst, n, breakposition, breakBytes, L, {}).count;
}

std::int32_t Base64DecodeBuffer(const unsigned char* text, unsigned char* dst, std::int32_t n) {
  return Base64DecodeWithCheckpoints(text, dst, n, {}).count;
}

Base64RunResult Base64EncodeWithCheckpoints(const unsigned char* src, unsigned char* dst,
                                            std::int32_t n, std::int32_t breakposition,
                                            const unsigned char* breakBytes, std::int32_t L,
                                            Base64Checkpoint checkpoint) {
  return zrk::base64::EncodeRun(ActiveKernels(), src, dst, n, breakposition, breakBytes, L,
                                checkpoint);
}

Base64RunResult Base64DecodeWithCheckpoints(const unsigned char* text, unsigned char* dst,
                                            std::int32_t n, Base64Checkpoint checkpoint) {
  return zrk::base64::DecodeRun(ActiveKernels(), text, dst, n, checkpoint);
}

std::int32_t Base64ToURLForm(unsigned char* text, std::int32_t count) {
  if (count <= 0) return 0;
  ActiveKernels().toURL(text, count);
  return DropFinalPadding(text, count);
}

std::int32_t Base64EncodeURLBuffer(const unsigned char* src, unsigned char* dst, std::int32_t n,
                                   std::int32_t breakposition, const unsigned char* breakBytes,
                                   std::int32_t L) {
  const std::int32_t count = zrk::base64::EncodeRun(ActiveKernels(), src, dst, n, breakposition, breakBytes,
                                                    L, {}, zrk::base64::Alphabet::kURLSafe)
                                 .count;
  return DropFinalPadding(dst, count);
}

std::int32_t Base64FromURLForm(unsigned char* work, std::int32_t n) {
  if (n <= 0) return 0;
  ActiveKernels().copyFromURL(work, work, n);
  return PadToGroups(work, n);
}

std::int32_t Base64DecodeURLBuffer(const unsigned char* text, unsigned char* dst, std::int32_t n) {
  return zrk::base64::DecodeRun(ActiveKernels(), text, dst, n, {}, zrk::base64::Alphabet::kURLSafe).count;
}
