// The decoder run: whole groups of clean text through the kernel, and the
// tolerant group step wherever the kernel hands back (a skipped byte, "=",
// the end of the text, or the next checkpoint position). URL-safe text goes
// the same way, the kernels reading it through a rewritten window.
#include <algorithm>
#include <array>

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

using DecodeClasses = std::array<std::uint8_t, 256>;

// First position at or after `at` that holds an alphabet character, or n.
template <const DecodeClasses& classes>
std::int32_t SkipToCharacter(const unsigned char* text, std::int32_t n, std::int32_t at) {
  while (at < n && !IsAlphabetClass(classes[text[at]])) ++at;
  return at;
}

// First position at or after `at` that holds an alphabet character or "=",
// or n.
template <const DecodeClasses& classes>
std::int32_t SkipToCharacterOrPadding(const unsigned char* text, std::int32_t n, std::int32_t at) {
  while (at < n && classes[text[at]] == kClassSkipped) ++at;
  return at;
}

// One group of four places by the tolerant rules, the bytes read by
// `classes`. Returns false when the data ends in this group: the text runs
// out, or "=" comes at place 3 or 4. The table is a template argument, so
// that its address is a constant of the code and takes no register (a
// parameter cost the scalar table 0.94 of its speed on lines of 76 + CR
// LF, which come back here at every break).
template <const DecodeClasses& classes>
bool DecodeGroup(const unsigned char* text, std::int32_t n, DecodeCursor& cursor, unsigned char* dst) {
  // Four bytes with nothing to skip, the usual last group ("xx==", "xxx="
  // or whole): the same bytes without the skipping loops.
  if (n - cursor.read >= 4) {
    const unsigned char* in = text + cursor.read;
    const unsigned a = classes[in[0]];
    const unsigned b = classes[in[1]];
    const unsigned c = classes[in[2]];
    const unsigned d = classes[in[3]];
    if (IsAlphabetClass(a) && IsAlphabetClass(b) && c <= kClassPadding &&
        (c == kClassPadding || d <= kClassPadding)) {
      dst[cursor.written++] = static_cast<unsigned char>((a << 2) | (b >> 4));
      if (c == kClassPadding) return false;
      dst[cursor.written++] = static_cast<unsigned char>(((b & 0x0F) << 4) | (c >> 2));
      if (d == kClassPadding) return false;
      dst[cursor.written++] = static_cast<unsigned char>(((c & 0x03) << 6) | d);
      cursor.read += 4;
      return true;
    }
  }
  // Places 1 and 2 skip "=" like any other stray byte.
  std::int32_t at = SkipToCharacter<classes>(text, n, cursor.read);
  if (at >= n) return false;
  const unsigned a = classes[text[at++]];
  at = SkipToCharacter<classes>(text, n, at);
  if (at >= n) return false;  // a lone final character yields nothing
  const unsigned b = classes[text[at++]];
  dst[cursor.written++] = static_cast<unsigned char>((a << 2) | (b >> 4));

  // Places 3 and 4 stop at "=", also after skipped bytes.
  at = SkipToCharacterOrPadding<classes>(text, n, at);
  if (at >= n || text[at] == kPadding) return false;
  const unsigned c = classes[text[at++]];
  dst[cursor.written++] = static_cast<unsigned char>(((b & 0x0F) << 4) | (c >> 2));

  at = SkipToCharacterOrPadding<classes>(text, n, at);
  if (at >= n || text[at] == kPadding) return false;
  const unsigned d = classes[text[at++]];
  dst[cursor.written++] = static_cast<unsigned char>(((c & 0x03) << 6) | d);
  cursor.read = at;
  return true;
}

// The kernels read standard text where it lies.
struct TextInPlace {
  static constexpr const DecodeClasses& kClasses = kDecodeTable;
  const unsigned char* text;
  const unsigned char* At(std::int32_t at, std::int32_t& /*span*/) const { return text + at; }
};

// The kernels know the standard alphabet only: they read URL-safe text
// through a window, a stretch of it rewritten ("-" and "_" to "+" and "/")
// into a buffer on the stack, which stays in the first-level cache. So the
// text is read from memory once and never copied whole (a copy into a
// block of its own took 0.4 of the whole call's time at 1 MiB). The group
// step reads the text itself with the URL-safe classes, which give the
// same values. The "=" that a rewrite would append to complete the last
// group changes nothing: places 1 and 2 skip it and then meet the end of
// the text, and places 3 and 4 stop at it as they stop at the end.
class RewrittenWindow {
 public:
  static constexpr const DecodeClasses& kClasses = kURLDecodeTable;

  RewrittenWindow(const Kernels& kernels, const unsigned char* text, std::int32_t n)
      : kernels_(kernels), text_(text), n_(n) {}

  // The rewritten bytes of text[at, at + span), span cut to what the window
  // holds from `at` on. Positions only move forward. The window moves on
  // once less than half of it is left and the span wants more, so each
  // byte is rewritten at most twice, and a kernel that hands back often
  // (text dense with "=") costs no rewrite each time.
  const unsigned char* At(std::int32_t at, std::int32_t& span) {
    const std::int32_t held = end_ - at;
    if (held < span && held < kWindowBytes / 2) {
      start_ = at;
      end_ = at + std::min(n_ - at, kWindowBytes);
      kernels_.copyFromURL(text_ + at, window_, end_ - at);
    }
    span = std::min(span, end_ - at);
    return window_ + (at - start_);
  }

 private:
  // 1 MiB of data as URL-safe text on AVX-512 VBMI, against 41 GB/s for
  // the standard text in place: windows of 2 KiB 25 GB/s, 4 KiB 29, 8 KiB
  // 30.5, 16 KiB 30 (the rewritten bytes leave the first-level cache).
  static constexpr std::int32_t kWindowBytes = 8192;
  const Kernels& kernels_;
  const unsigned char* text_;
  std::int32_t n_;
  std::int32_t start_ = 0;  // the window holds text[start_, end_)
  std::int32_t end_ = 0;
  alignas(64) unsigned char window_[kWindowBytes];
};

// A kernel call that stops this close to where it started, before the end
// of its span, cost more to enter than it decoded: text dense with "=" at
// the first places of groups, which only the tolerant step reads. The
// scalar kernel then takes the next kScalarStretch bytes (all kernels give
// the same groups, so nothing else changes).
constexpr std::int32_t kShortKernelRun = 64;
constexpr std::int32_t kScalarStretch = 256;

// A span shorter than the narrowest kernel's block (16 bytes) costs more to
// enter a kernel than the group step takes for its few groups: the padded
// last group after the kernel stopped at its "=", a token of a few groups.
constexpr std::int32_t kKernelSpanMin = 16;

template <class KernelText>
Base64RunResult DecodeRunThrough(KernelText& kernelText, const Kernels& kernels, const unsigned char* text,
                                 unsigned char* dst, std::int32_t n, Base64Checkpoint checkpoint) {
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
    std::int32_t span =
        checkpoint.callback == nullptr
            ? n - cursor.read
            : std::min(n - cursor.read, kCheckpointSpacing - cursor.read % kCheckpointSpacing);
    if (span >= kKernelSpanMin) {
      const unsigned char* spanText = kernelText.At(cursor.read, span);
      const bool scalar = cursor.read < scalarUntil;
      const DecodedGroups bulk =
          (scalar ? kScalarKernels : kernels).decodeGroups(spanText, span, dst + cursor.written);
      if (!scalar && bulk.read < kShortKernelRun && bulk.read < span) {
        scalarUntil = cursor.read + kScalarStretch;
      }
      if (bulk.read > 0) {
        cursor.read += bulk.read;
        cursor.written += bulk.written;
        continue;
      }
    }
    if (!DecodeGroup<KernelText::kClasses>(text, n, cursor, dst)) break;
  }
  return Base64RunResult{cursor.written, false};
}

// A frame of its own: inlined into DecodeRun, the window's 8 KiB and the
// 64-byte realignment for it came into the frame of every standard run.
__attribute__((noinline)) Base64RunResult DecodeURLSafeRun(const Kernels& kernels, const unsigned char* text,
                                                           unsigned char* dst, std::int32_t n,
                                                           Base64Checkpoint checkpoint) {
  RewrittenWindow window(kernels, text, n);
  return DecodeRunThrough(window, kernels, text, dst, n, checkpoint);
}

}  // namespace

Base64RunResult DecodeRun(const Kernels& kernels, const unsigned char* text, unsigned char* dst,
                          std::int32_t n, Base64Checkpoint checkpoint, Alphabet alphabet) {
  if (alphabet == Alphabet::kURLSafe) return DecodeURLSafeRun(kernels, text, dst, n, checkpoint);
  TextInPlace inPlace{text};
  return DecodeRunThrough(inPlace, kernels, text, dst, n, checkpoint);
}

}  // namespace zrk::base64
