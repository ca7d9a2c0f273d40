// The encoder run: whole groups through the kernel, a line at a time, the
// break string after every complete line, and the padded last group.
#include <algorithm>
#include <cstring>

#include "base64_codec/base64_kernels.h"
#include "base64_codec/base64_scalar.h"

namespace zrk::base64 {
namespace {

// Groups of a line: the line length (above 0) rounded up to whole groups
// of four characters. Unsigned, because breakposition + 3 overflows 31 bits
// at the top of the range; 32 bits, because a 64-bit division is a library
// call in 32-bit code.
std::int32_t GroupsPerLine(std::int32_t breakposition) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(breakposition) + 3) / 4);
}

// Fewer groups than the narrowest kernel's block (4 groups, 12 bytes) cost
// more to enter a kernel than the scalar loop takes for them: the end of a
// short last line, a token of a few bytes.
constexpr std::int32_t kKernelGroupsMin = 4;

// The last group when it has one or two bytes: "==" or "=" at its end.
// `characters` maps the 64 values (either alphabet).
void EncodeShortGroup(const unsigned char* src, std::int32_t bytes, unsigned char* dst,
                      const char* characters) {
  const unsigned b0 = src[0];
  const unsigned b1 = bytes > 1 ? src[1] : 0;
  dst[0] = static_cast<unsigned char>(characters[b0 >> 2]);
  dst[1] = static_cast<unsigned char>(characters[((b0 & 0x03) << 4) | (b1 >> 4)]);
  dst[2] = bytes > 1 ? static_cast<unsigned char>(characters[(b1 & 0x0F) << 2]) : kPadding;
  dst[3] = kPadding;
}

// A break string up to this long is rewritten to the URL-safe form once,
// into a buffer on the stack, and the kernels copy that; a longer one is
// rewritten where each copy of it landed.
constexpr std::int32_t kShortBreak = 64;

// The run in stretches: lines, checkpoints, or both.
Base64RunResult EncodeInStretches(const Kernels& kernels, const unsigned char* src, unsigned char* dst,
                                  std::int32_t n, std::int32_t breakposition, const unsigned char* breakBytes,
                                  std::int32_t L, Base64Checkpoint checkpoint, bool urlSafe) {
  Base64RunResult result;
  const bool breaking = L > 0 && breakposition > 0 && breakBytes != nullptr;
  const EncodeGroupsFn encodeGroups = urlSafe ? kernels.encodeGroupsURL : kernels.encodeGroups;
  const EncodeGroupsFn encodeFewGroups = urlSafe ? EncodeGroupsURLScalar : EncodeGroupsScalar;
  EncodeLinesFn encodeLines = urlSafe ? kernels.encodeLinesURL : kernels.encodeLines;
  const char* const characters = urlSafe ? kURLSafeCharacters.data() : Base64Alphabet;
  const std::int32_t wholeGroups = n / 3;
  const std::int32_t shortBytes = n % 3;
  unsigned char urlBreak[kShortBreak];
  bool rewriteCopiedBreaks = false;
  if (urlSafe && breaking) {
    if (L <= kShortBreak) {
      std::memcpy(urlBreak, breakBytes, static_cast<std::size_t>(L));
      kernels.toURL(urlBreak, L);
      breakBytes = urlBreak;
    } else {
      encodeLines = nullptr;  // the lines go one at a time, each break rewritten
      rewriteCopiedBreaks = true;
    }
  }
  const std::int32_t lineGroups = breaking ? GroupsPerLine(breakposition) : 0;
  const std::int32_t groups = wholeGroups + (shortBytes != 0 ? 1 : 0);

  std::int32_t group = 0;      // next group; its first byte is at 3 * group
  std::int32_t lineUsed = 0;   // groups already in the current line
  std::int32_t out = 0;
  while (group < groups) {
    // 3 * group is a multiple of 4096 exactly when group is (3 and 4096
    // share no factor).
    if (group % kCheckpointSpacing == 0 && checkpoint.callback != nullptr &&
        checkpoint.callback(checkpoint.context, 3 * group)) {
      return Base64RunResult{0, true};
    }
    // A stretch ends at the next checkpoint, the end of the line, or the
    // last whole group, whichever comes first. Without a hook there are no
    // checkpoints, and the kernel gets the rest in one call.
    std::int32_t stretch = wholeGroups - group;
    if (checkpoint.callback != nullptr) {
      stretch = std::min(stretch, kCheckpointSpacing - group % kCheckpointSpacing);
    }
    // Whole lines up to that point in one kernel call, where it has one.
    if (breaking && lineUsed == 0 && encodeLines != nullptr && stretch >= lineGroups) {
      const std::int32_t lines = stretch / lineGroups;
      encodeLines(src + 3 * group, dst + out, lines, lineGroups, breakBytes, L);
      group += lines * lineGroups;
      out += lines * (4 * lineGroups + L);
      continue;
    }
    if (breaking) stretch = std::min(stretch, lineGroups - lineUsed);
    if (stretch > 0) {
      (stretch < kKernelGroupsMin ? encodeFewGroups : encodeGroups)(src + 3 * group, dst + out, stretch);
    } else {
      stretch = 1;  // only the short last group is left
      EncodeShortGroup(src + 3 * group, n - 3 * group, dst + out, characters);
    }
    group += stretch;
    out += 4 * stretch;
    if (breaking) {
      lineUsed += stretch;
      // Every complete line gets the break string, the last line included.
      if (lineUsed == lineGroups) {
        std::memcpy(dst + out, breakBytes, static_cast<std::size_t>(L));
        if (rewriteCopiedBreaks) kernels.toURL(dst + out, L);
        out += L;
        lineUsed = 0;
      }
    }
  }
  result.count = out;
  return result;
}

}  // namespace

Base64RunResult EncodeRun(const Kernels& kernels, const unsigned char* src, unsigned char* dst,
                          std::int32_t n, std::int32_t breakposition,
                          const unsigned char* breakBytes, std::int32_t L,
                          Base64Checkpoint checkpoint, Alphabet alphabet) {
  if (n <= 0) return Base64RunResult{};
  // The URL-safe form straight from the kernels: rewritten afterwards in a
  // pass of its own, 1 MiB encoded at 0.66 of the standard form's speed; in
  // the same pass at 0.96.
  const bool urlSafe = alphabet == Alphabet::kURLSafe;
  const bool breaking = L > 0 && breakposition > 0 && breakBytes != nullptr;
  if (breaking || checkpoint.callback != nullptr) {
    return EncodeInStretches(kernels, src, dst, n, breakposition, breakBytes, L, checkpoint, urlSafe);
  }
  // Neither breaks nor checkpoints: the whole groups in one call and the
  // short last group, the bytes the stretches give, without their
  // bookkeeping (an eighth of the run's instructions for 64 bytes).
  const std::int32_t wholeGroups = n / 3;
  const std::int32_t shortBytes = n % 3;
  const EncodeGroupsFn encodeGroups =
      wholeGroups < kKernelGroupsMin ? (urlSafe ? EncodeGroupsURLScalar : EncodeGroupsScalar)
                                     : (urlSafe ? kernels.encodeGroupsURL : kernels.encodeGroups);
  encodeGroups(src, dst, wholeGroups);
  if (shortBytes != 0) {
    EncodeShortGroup(src + 3 * wholeGroups, shortBytes, dst + 4 * wholeGroups,
                     urlSafe ? kURLSafeCharacters.data() : Base64Alphabet);
  }
  return Base64RunResult{4 * (wholeGroups + (shortBytes != 0 ? 1 : 0)), false};
}

}  // namespace zrk::base64
