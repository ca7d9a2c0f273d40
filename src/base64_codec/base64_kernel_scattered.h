// The decoder kernels' loop for text with skipped bytes at any place
// (inside groups, lines of any length), written once for every instruction
// set. Included only by kernel files, each compiled with its own CPU
// flags; internal linkage on purpose, as in base64_kernel_shared.h.
//
// A `Block` gives the steps of one instruction set (an object, so that it
// may hold what they load once, such as tables):
//   kBytes                        text bytes per step
//   Classes, Load(at), Classify(text)   as in base64_kernel_decode_loops.h
//   AlphabetLanes(classes)        bit per lane: an alphabet character (an
//                                 unsigned integer as wide as the lanes)
//   PaddingLanes(classes, at)     bit per lane: "=" (the classes are those
//                                 of the text at `at`)
//   AppendAlphabet(at, classes, lanes)  the values of the lanes set in
//                                 `lanes`, in order, from `at` on; returns
//                                 where they end (writes up to kBytes bytes)
//   kDecodeValues                 values per decoding step (a multiple of 4)
//   DecodeValues(out, from)       their 3/4 * kDecodeValues bytes, exactly
//   DecodeFirstGroups(out, from, groups)   exactly the first groups (fewer
//                                 than a step's); kDecodeValues bytes are
//                                 readable from `from`
// The cursor has `read`, `scan` and `written` as DecodeCursor128.
#pragma once
#include <cstdint>
#include <cstring>

#include "base64_codec/base64_kernel_shared.h"

namespace zrk::base64 {
namespace {

// How DecodeScattered ended.
enum class SkipLoopEnd {
  kPadding,   // at "=": the rest is the caller's tolerant step
  kTextEnd,   // fewer than a step of text left
  kCleanRun,  // clean text again, for the faster loops
};

// The lowest set bit of a lane mask (not 0) of up to 32 or of 64 lanes,
// and the lanes below a lane.
inline unsigned LowestLane(unsigned lanes) { return static_cast<unsigned>(__builtin_ctz(lanes)); }
inline unsigned LowestLane(std::uint64_t lanes) { return static_cast<unsigned>(__builtin_ctzll(lanes)); }
template <class Lanes>
inline Lanes LanesBelow(unsigned lane) {
  return static_cast<Lanes>((Lanes{1} << lane) - 1);
}

// Behind `at` (exclusive) stand `unfinished` characters of a group that the
// text has not completed, with skipped bytes around them; the alphabet
// character before them ends the last whole group. Returns the position
// after it and sets `firstUnfinished` to the first of them (`at` when none).
inline std::int32_t AfterLastWholeGroup(const unsigned char* text, std::int32_t at,
                                        std::int32_t unfinished, std::int32_t& firstUnfinished) {
  firstUnfinished = at;
  for (;;) {
    --at;
    if (!IsAlphabet(text[at])) continue;
    if (unfinished == 0) return at + 1;
    firstUnfinished = at;
    --unfinished;
  }
}

// The values DecodeScattered has packed and not yet decoded, in a buffer
// it appends to and decodes from, moving what is left to the front now and
// then. The positions stay with the caller, in locals: the buffer's byte
// stores could alias members.
template <class Block, std::int32_t kValuesPerDecode = 512>
struct StagedValues {
  static constexpr std::int32_t kStep = Block::kDecodeValues;
  // Steps decoded at a time, and how many values stay behind them: the
  // stores of the newest values are then older, so that the loads that
  // decode them need not wait for those stores. (512 values a time: AVX2,
  // 1 MiB, lines of 60 to 80 characters or a byte to skip 1 in 64, 1.15
  // to 1.2 times the speed of 256.)
  static constexpr std::int32_t kDecodeSteps = kValuesPerDecode / kStep;
  static constexpr std::int32_t kDecodeAt = kDecodeSteps * kStep + 64;
  // Decoding past this moves the rest to the front.
  static constexpr std::int32_t kMoveAt = 2048;
  // The rest is below kDecodeAt plus an append; an append writes up to a
  // step of text past what it counts.
  static constexpr std::int32_t kBufferBytes = kMoveAt + kDecodeAt + 2 * Block::kBytes;
  // What a decode leaves: below kDecodeAt plus an append, less what it
  // decoded. Copied whole from where a decode ends, it stays inside the
  // buffer, and it is shorter than kMoveAt, so the copy does not overlap.
  static constexpr std::int32_t kMostLeft = kDecodeAt + Block::kBytes - kDecodeSteps * kStep;
  static_assert(kMostLeft <= kMoveAt, "the rest moves without overlap");

  unsigned char bytes[kBufferBytes];

  // Decodes `steps` steps of values from `from` into out; returns the end
  // of their bytes. Not inlined: the loop that appends keeps its own
  // constants in the vector registers.
  static __attribute__((noinline)) unsigned char* Decode(unsigned char* out, const unsigned char* from,
                                                         std::int32_t steps) {
    return DecodeInLoop(out, from, steps);
  }
  // The same inlined, for a loop that holds its constants in memory.
  static unsigned char* DecodeInLoop(unsigned char* out, const unsigned char* from, std::int32_t steps) {
#pragma GCC unroll 8
    for (std::int32_t k = 0; k < steps; ++k, from += kStep) {
      Block::DecodeValues(out, from);
      out += kStep / 4 * 3;
    }
    return out;
  }
  // Once kDecodeAt values wait: decodes kDecodeSteps steps of them after
  // `out` (kInLoop: inlined, else through Decode), and past kMoveAt moves
  // the values left to the front of `bytes`. Returns whether every byte
  // scanned since the decode before was a character (the scan has reached
  // `scanned`): the loop then hands back. `since` notes both positions of
  // each decode.
  struct Marks {
    const unsigned char* scanned;  // the scan at the last decode
    const unsigned char* staged;   // and the staged values' end then
  };
  template <bool kInLoop>
  bool DecodeWhenDue(unsigned char*& out, unsigned char*& stage, const unsigned char*& decodeFrom,
                     const unsigned char* scanned, Marks& since) {
    if (stage - decodeFrom < kDecodeAt) return false;
    out = kInLoop ? DecodeInLoop(out, decodeFrom, kDecodeSteps) : Decode(out, decodeFrom, kDecodeSteps);
    decodeFrom += kDecodeSteps * kStep;
    const bool clean = scanned - since.scanned == stage - since.staged;
    if (decodeFrom >= bytes + kMoveAt) {
      const std::size_t rest = static_cast<std::size_t>(stage - decodeFrom);
      // A copy of a size known here, which compiles to a few vector moves
      // (a call to memmove took the loop's constants through the stack).
      std::memcpy(bytes, decodeFrom, kMostLeft);
      decodeFrom = bytes;
      stage = bytes + rest;
    }
    since = {scanned, stage};
    return clean;
  }
  // Ends a loop that has scanned up to `in`: the whole groups staged in
  // [decodeFrom, stage) decoded after `out`, and the cursor moved past
  // them (DecodeScattered tells how).
  template <class Cursor>
  static void Finish(const unsigned char* text, const unsigned char* in, unsigned char* dst, unsigned char* out,
                     const unsigned char* decodeFrom, const unsigned char* stage, Cursor& cursor) {
    out = DecodeGroups(out, decodeFrom, stage);
    if (out == dst + cursor.written) return;
    cursor.written = static_cast<std::int32_t>(out - dst);
    cursor.read = AfterLastWholeGroup(text, static_cast<std::int32_t>(in - text),
                                      static_cast<std::int32_t>(stage - decodeFrom) % 4, cursor.scan);
  }
  // The whole groups of values in [from, end).
  static unsigned char* DecodeGroups(unsigned char* out, const unsigned char* from,
                                     const unsigned char* end) {
    const std::int32_t steps = static_cast<std::int32_t>(end - from) / kStep;
    out = Decode(out, from, steps);
    from += steps * kStep;
    const unsigned groups = static_cast<unsigned>(end - from) / 4;
    if (groups == 0) return out;
    // Fewer than a step of values: copied out, so that no lane reads a byte
    // the loop has not written.
    unsigned char values[kStep] = {};
    std::memcpy(values, from, static_cast<std::size_t>(end - from));
    Block::DecodeFirstGroups(out, values, groups);
    return out + 3 * groups;
  }
};

// Each step's alphabet characters are packed to the front
// (Block::AppendAlphabet) and appended to the staged values, which are
// decoded a few hundred at a time. Every step takes the same instructions
// whatever it holds: on such text a branch on clean steps guesses wrong
// too often to pay. A stretch of clean text (all of it between two
// decodes) hands back to the caller's faster loops. Where the staged
// values end with the characters of a group that the text has not
// completed, cursor.read is worked out backwards from the scan once, when
// the loop ends; the caller resumes there, and cursor.scan is the first of
// those characters.
template <class Block, class Cursor>
__attribute__((noinline)) SkipLoopEnd DecodeScattered(const Block& steps, const unsigned char* text,
                                                      std::int32_t count, unsigned char* dst, Cursor& cursor) {
  using Staged = StagedValues<Block>;
  constexpr std::int32_t kBytes = Block::kBytes;
  // Zeroed, though only appended values are ever decoded: the compiler
  // cannot tell, and under 3 KB cost little beside the text of a call.
  Staged staged{};
  unsigned char* stage = staged.bytes;             // where the next values go
  const unsigned char* decodeFrom = staged.bytes;  // the first values not decoded
  const unsigned char* in = text + cursor.scan;
  const unsigned char* const last = text + count - kBytes;
  unsigned char* out = dst + cursor.written;
  typename Staged::Marks lastDecode{in, stage};
  SkipLoopEnd end = SkipLoopEnd::kTextEnd;
  // Two steps a round: AVX2, 1 MiB, lines of 60 to 80 characters or a
  // byte to skip 1 in 64: 1.16 to 1.18 times the speed of one a round
  // (four: no faster).
#pragma GCC unroll 2
  for (; in <= last; in += kBytes) {
    const auto block = steps.Classify(steps.Load(in));
    const auto alphabet = steps.AlphabetLanes(block);
    const auto padding = steps.PaddingLanes(block, in);
    if (padding != 0) {
      // Only the characters in front of the first "=" are this loop's.
      const unsigned before = LowestLane(padding);
      stage = steps.AppendAlphabet(stage, block, alphabet & LanesBelow<decltype(alphabet)>(before));
      in += before;
      end = SkipLoopEnd::kPadding;
      break;
    }
    stage = steps.AppendAlphabet(stage, block, alphabet);
    if (staged.template DecodeWhenDue<false>(out, stage, decodeFrom, in + kBytes, lastDecode)) {
      in += kBytes;
      end = SkipLoopEnd::kCleanRun;
      break;
    }
  }
  Staged::Finish(text, in, dst, out, decodeFrom, stage, cursor);
  return end;
}

}  // namespace
}  // namespace zrk::base64
