// The decoder run: whole groups of clean text through the kernel, and the
// tolerant group step wherever the kernel hands back (a skipped byte, "=",
// the end of the text, or the next checkpoint position).
#include <algorithm>

#include "base64_codec/base64_kernels.h"
#include "base64_codec/base64_scalar.h"

namespace zrk::base64 {
namespace {

// Where decoding stands between groups: the next unread byte and the bytes
// written. Kernels and the group step both start and stop at group starts,
// so no partial group ever has to be carried across.
struct DecodeCursor {
  std::int32_t read = 0;
  std::int32_t written = 0;
};

// First position at or after `at` that holds an alphabet character, or n.
std::int32_t SkipToCharacter(const unsigned char* text, std::int32_t n, std::int32_t at) {
  while (at < n && !IsAlphabetClass(kDecodeTable[text[at]])) ++at;
  return at;
}

// First position at or after `at` that holds an alphabet character or "=",
// or n.
std::int32_t SkipToCharacterOrPadding(const unsigned char* text, std::int32_t n, std::int32_t at) {
  while (at < n && kDecodeTable[text[at]] == kClassSkipped) ++at;
  return at;
}

// One group of four places by the tolerant rules. Returns false when the
// data ends in this group: the text runs out, or "=" comes at place 3 or 4.
bool DecodeGroup(const unsigned char* text, std::int32_t n, DecodeCursor& cursor,
                 unsigned char* dst) {
  // Places 1 and 2 skip "=" like any other stray byte.
  std::int32_t at = SkipToCharacter(text, n, cursor.read);
  if (at >= n) return false;
  const unsigned a = kDecodeTable[text[at++]];
  at = SkipToCharacter(text, n, at);
  if (at >= n) return false;  // a lone final character yields nothing
  const unsigned b = kDecodeTable[text[at++]];
  dst[cursor.written++] = static_cast<unsigned char>((a << 2) | (b >> 4));

  // Places 3 and 4 stop at "=", also after skipped bytes.
  at = SkipToCharacterOrPadding(text, n, at);
  if (at >= n || text[at] == kPadding) return false;
  const unsigned c = kDecodeTable[text[at++]];
  dst[cursor.written++] = static_cast<unsigned char>(((b & 0x0F) << 4) | (c >> 2));

  at = SkipToCharacterOrPadding(text, n, at);
  if (at >= n || text[at] == kPadding) return false;
  const unsigned d = kDecodeTable[text[at++]];
  dst[cursor.written++] = static_cast<unsigned char>(((c & 0x03) << 6) | d);
  cursor.read = at;
  return true;
}

}  // namespace

// A kernel call that stops this close to where it started, before the end
// of its span, cost more to enter than it decoded: text dense with "=" at
// the first places of groups, which only the tolerant step reads. The
// scalar kernel then takes the next kScalarStretch bytes (all kernels give
// the same groups, so nothing else changes).
constexpr std::int32_t kShortKernelRun = 64;
constexpr std::int32_t kScalarStretch = 256;

Base64RunResult DecodeRun(const Kernels& kernels, const unsigned char* text, unsigned char* dst,
                          std::int32_t n, Base64Checkpoint checkpoint) {
  DecodeCursor cursor;
  std::int32_t scalarUntil = 0;  // the scalar kernel's stretch ends here
  while (cursor.read < n) {
    // Here cursor.read is a group start.
    if (cursor.read % kCheckpointSpacing == 0 && checkpoint.callback != nullptr &&
        checkpoint.callback(checkpoint.context, cursor.read)) {
      return Base64RunResult{0, true};
    }
    // The kernel's span ends at the next multiple of the spacing, so any
    // such position that is a group start comes back to the test above.
    // Without a hook the kernel takes the rest of the text: each new span
    // costs it a line or two before it knows the line layout again (76
    // characters + CR LF, 1 MiB: 3.6 GB/s in spans, 4.3 GB/s whole).
    const std::int32_t span =
        checkpoint.callback == nullptr
            ? n - cursor.read
            : std::min(n - cursor.read, kCheckpointSpacing - cursor.read % kCheckpointSpacing);
    const bool scalar = cursor.read < scalarUntil;
    const DecodedGroups bulk = (scalar ? kScalarKernels : kernels)
                                   .decodeGroups(text + cursor.read, span, dst + cursor.written);
    if (!scalar && bulk.read < kShortKernelRun && bulk.read < span) {
      scalarUntil = cursor.read + kScalarStretch;
    }
    if (bulk.read > 0) {
      cursor.read += bulk.read;
      cursor.written += bulk.written;
      continue;
    }
    if (!DecodeGroup(text, n, cursor, dst)) break;
  }
  return Base64RunResult{cursor.written, false};
}

}  // namespace zrk::base64
