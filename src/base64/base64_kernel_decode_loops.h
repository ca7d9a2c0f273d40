// The SIMD decoder's loops, written once for blocks of 16 text bytes (the
// SSSE3 kernel) and of 32 (the AVX2 kernel). Included only by kernel files,
// each compiled with its own CPU flags; internal linkage on purpose, as in
// base64_simd128.h.
//
// A `Block` type gives the steps of one width:
//   kBytes                        text bytes per block
//   Vec, Classes                  a register; a classified block (`.values`)
//   Load(at), Classify(text)
//   Clean(classes)                all kBytes bytes are alphabet characters
//   AlphabetLanes(classes)        bit per lane: an alphabet character
//   PaddingLanes(at)              bit per lane: "="
//   SameBytes(bytes, known, lanes)  the bytes agree with `known` in every
//                                 lane where `lanes` has 0xFF (else 0)
//   StoreExact(out, values)       the 3/4 * kBytes decoded bytes, exactly
//   StoreFirstGroups(out, values, groups)   exactly the first groups
//   AppendAlphabet(at, classes, lanes)      the values of the lanes set
//                                 in `lanes`, in order, at `at`; returns
//                                 their count (writes up to kBytes bytes)
// and, at 32 bytes only, for two lines in one block:
//   LoadLanes(a, b)               16 bytes from each, a lane each
//   PackLanes(values)             each lane's 12 decoded bytes at its start
//   StoreLowLaneOverlapping(out, packed)    those of the low lane and 4 more
//   StoreHighLaneExact(out, packed)         those of the high lane, exactly
#pragma once
#include <cstdint>
#include <cstring>

#include "base64/base64_simd128.h"

namespace zrk::base64 {
namespace {

template <class Block>
constexpr std::int32_t kDecodedPerBlock = Block::kBytes / 4 * 3;

// Blocks of kBytes alphabet characters from cursor.scan on, with the
// positions in registers (byte stores may alias the cursor, so the compiler
// would otherwise keep it in memory across every block). Each block's bytes
// are stored exactly: one full-width store whose extra bytes the next
// block's store overwrites measured no faster (AVX2, clean text: 18.3 and
// 18.3 GB/s), nor did two blocks a round (18.3 and 15.9), and the exact
// store never writes past the counted output. Not inlined, like
// DecodeLines: on its own the loop keeps every constant in one of the 8
// vector registers of 32-bit code (AVX2, 22 instructions a block against 26
// inlined with its constants reloaded from the stack; 1.10 to 1.24 times the
// speed at 16 KiB and 1 MiB).
template <class Block>
__attribute__((noinline)) void CleanBlocks(const unsigned char* text, std::int32_t count,
                                           unsigned char* dst, DecodeCursor128& cursor) {
  constexpr std::int32_t kBytes = Block::kBytes;
  const unsigned char* in = text + cursor.scan;
  if (count - cursor.scan < kBytes) return;
  const unsigned char* const last = text + count - kBytes;
  unsigned char* out = dst + cursor.written;
  for (; in <= last; in += kBytes) {
    const auto block = Block::Classify(Block::Load(in));
    if (!Block::Clean(block)) break;
    Block::StoreExact(out, block.values);
    out += kDecodedPerBlock<Block>;
  }
  if (in == text + cursor.scan) return;
  cursor.scan = cursor.read = static_cast<std::int32_t>(in - text);
  cursor.written = static_cast<std::int32_t>(out - dst);
}

// The lanes of a break string of `breakBytes` bytes in the kBytes bytes
// that end with it: the mask a break compare keeps.
template <class Block>
class BreakLanes {
 public:
  explicit BreakLanes(std::int32_t breakBytes) {
    for (std::int32_t lane = 0; lane < Block::kBytes; ++lane) {
      mask_[lane] = static_cast<unsigned char>(lane >= Block::kBytes - breakBytes ? 0xFF : 0);
    }
  }
  typename Block::Vec Lanes() const { return Block::Load(mask_); }
  // The last 16 lanes in each lane of 16 (breaks of at most 16 bytes).
  typename Block::Vec LanesOfTwo() const {
    return Block::LoadLanes(mask_ + Block::kBytes - 16, mask_ + Block::kBytes - 16);
  }

 private:
  unsigned char mask_[Block::kBytes];
};

// Text that keeps one line layout (lines of `chars` characters, a multiple
// of 4 and at least kBytes, each followed by `breakBytes` skipped bytes, 1
// to kBytes - 1): whole lines at a step whose start does not wait for the
// previous line's classification. cursor.scan is at a line start, right
// after a break found to hold skipped bytes only; a later break with the
// same bytes is skipped bytes as well, which one compare shows (76
// characters + CR LF, 1 MiB, AVX2: 4.3 GB/s classifying each break, 4.5
// comparing). Every block is checked before its bytes are stored; at the
// first that does not fit the layout the cursor is left at a group start
// for the general loop. kChars, when not 0, is the line length known at
// compile time (WithUsualLineGroups): the usual lengths get the blocks of a
// line unrolled at fixed offsets (the same text: 4.5 GB/s in a loop, 6.3
// unrolled).
//
// The loops keep positions in locals (the byte stores could alias the
// cursor) and test them against limits worked out once; where decoding
// stands is worked out only where they stop. 1 MiB against the speed on
// text without breaks, 76 characters + CR LF and 64 + LF (AVX2): 0.84 and
// 0.85 keeping that up to date on every line, each break compared on its
// own and 64-character lines one a round; 0.89 and 0.94 as here.
template <class Block, std::int32_t kChars>
__attribute__((noinline)) void DecodeLines(const unsigned char* text, std::int32_t count,
                                           unsigned char* dst, DecodeCursor128& cursor,
                                           std::int32_t lineChars, std::int32_t breakBytes) {
  using Vec = typename Block::Vec;
  constexpr std::int32_t kBytes = Block::kBytes;
  constexpr std::int32_t kDecoded = kDecodedPerBlock<Block>;
  const std::int32_t chars = kChars != 0 ? kChars : lineChars;
  const std::int32_t lineStep = chars + breakBytes;
  // The kBytes bytes that end with the break before cursor.scan (the line in
  // front is at least kBytes characters long).
  const unsigned char* const knownEnd = text + cursor.scan;
  const Vec knownBreak = Block::Load(knownEnd - kBytes);
  const BreakLanes<Block> lanes(breakBytes);
  const Vec breakLanes = lanes.Lanes();
  const auto sameBreakAt = [&](std::int32_t lineAt) {
    return Block::SameBytes(Block::Load(text + lineAt + lineStep - kBytes), knownBreak, breakLanes);
  };
  std::int32_t line = cursor.scan;
  unsigned char* out = dst + cursor.written;
  if constexpr (kBytes == 32 && kChars != 0 && kChars % 32 <= 16) {
    // Two lines a round, both breaks in one compare, a lane each (a break
    // longer than 16 bytes goes a line a round). When a line's last groups
    // (at most 16 characters, past its whole blocks) are left, those of
    // both lines share one block, a lane each; the first line's share is
    // stored 16 bytes wide once the second line's first block is known
    // clean, and that block's store then overwrites the extra bytes.
    // Anything else in the pair goes to the loop below, which starts the
    // first line again.
    // 76 characters + CR LF: 2.5 blocks a line instead of 3, 1.38 to 1.41
    // times the speed of a line a round at 16 KiB and 1 MiB.
    constexpr std::int32_t kWhole = kChars / kBytes;      // whole blocks a line
    constexpr std::int32_t kLastAt = kChars - 16;         // start of the shared span
    constexpr std::int32_t kLineOut = kChars / 4 * 3;     // bytes a line
    constexpr bool kShared = kChars % kBytes != 0;
    // The whole blocks of a line from block `first` on, each stored once
    // found clean; false at one that is not.
    const auto wholeBlocks = [](const unsigned char* lineText, unsigned char* lineOut,
                                std::int32_t first) {
#pragma GCC unroll 8
      for (std::int32_t k = first; k < kWhole; ++k) {
        const auto block = Block::Classify(Block::Load(lineText + k * kBytes));
        if (!Block::Clean(block)) return false;
        Block::StoreExact(lineOut + k * kDecoded, block.values);
      }
      return true;
    };
    const Vec knownBreaks = Block::LoadLanes(knownEnd - 16, knownEnd - 16);
    const Vec breakLanesOfTwo = lanes.LanesOfTwo();
    const auto sameBreaksOfTwo = [&](std::int32_t lineAt) {
      const unsigned char* const endA = text + lineAt + lineStep;
      return Block::SameBytes(Block::LoadLanes(endA - 16, endA + lineStep - 16), knownBreaks,
                              breakLanesOfTwo);
    };
    const std::int32_t lastPair = breakBytes <= 16 ? count - 2 * lineStep : -1;
    for (; line <= lastPair; line += 2 * lineStep, out += 2 * kLineOut) {
      if (!sameBreaksOfTwo(line)) break;
      const unsigned char* const a = text + line;
      const unsigned char* const b = a + lineStep;
      if (!wholeBlocks(a, out, 0)) break;
      if constexpr (kShared) {
        const auto lasts = Block::Classify(Block::LoadLanes(a + kLastAt, b + kLastAt));
        if (!Block::Clean(lasts)) break;
        const auto bFirst = Block::Classify(Block::Load(b));
        if (!Block::Clean(bFirst)) break;
        const Vec packedLasts = Block::PackLanes(lasts.values);
        Block::StoreLowLaneOverlapping(out + kLastAt / 4 * 3, packedLasts);
        Block::StoreExact(out + kLineOut, bFirst.values);
        if (!wholeBlocks(b, out + kLineOut, 1)) break;
        Block::StoreHighLaneExact(out + kLineOut + kLastAt / 4 * 3, packedLasts);
      } else if (!wholeBlocks(b, out + kLineOut, 0)) {
        break;
      }
    }
  }
  // The blocks of the line at `lineText` while they are clean, each stored
  // and `out` moved past it; the characters done (chars: the whole line).
  const auto lineBlocks = [&](const unsigned char* lineText) {
    std::int32_t at = 0;
#pragma GCC unroll 8
    for (; at + kBytes <= chars; at += kBytes) {
      const auto block = Block::Classify(Block::Load(lineText + at));
      if (!Block::Clean(block)) return at;
      Block::StoreExact(out, block.values);
      out += kDecoded;
    }
    if (at < chars) {
      // The rest of the line through a block that ends with it; the groups it
      // shares with the block before come out the same and are stored again.
      const auto block = Block::Classify(Block::Load(lineText + chars - kBytes));
      if (!Block::Clean(block)) return at;
      Block::StoreExact(out - 3 * (kBytes - (chars - at)) / 4, block.values);
      out += 3 * (chars - at) / 4;
    }
    return chars;
  };
  const std::int32_t lastLine = count - lineStep;
  std::int32_t partial = 0;  // characters of the line at `line` done when it stopped inside it
  for (; line <= lastLine; line += lineStep) {
    if (!sameBreakAt(line)) break;
    const std::int32_t done = lineBlocks(text + line);
    if (done < chars) {
      partial = done;
      break;
    }
  }
  // Resume at a group start: after the last decoded character, and past the
  // break when the whole line was done (the caller left cursor.read at the
  // end of the line in front, breakBytes before cursor.scan).
  cursor.written = static_cast<std::int32_t>(out - dst);
  if (partial > 0) {
    cursor.read = cursor.scan = line + partial;
  } else {
    cursor.read = line - breakBytes;
    cursor.scan = line;
  }
}

// How the loop for scattered skipped bytes ended.
enum class SkipLoopEnd {
  kPadding,   // at "=": the rest is the caller's tolerant step
  kTextEnd,   // fewer than a block left
  kCleanRun,  // clean blocks again, for the faster loops
};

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
template <class Block>
struct StagedValues {
  // Blocks of values decoded at a time, and how many stay behind them: the
  // stores of the newest values are then older, so that the loads that
  // decode them need not wait for those stores.
  static constexpr std::int32_t kDecodeBlocks = 8;
  static constexpr std::int32_t kLagBlocks = 2;
  static constexpr std::int32_t kDecodeAt = (kDecodeBlocks + kLagBlocks) * Block::kBytes;
  // Decoding past this moves the rest to the front.
  static constexpr std::int32_t kMoveAt = 1024;
  // The rest is below kDecodeAt plus an append; an append writes up to a
  // block past what it counts.
  static constexpr std::int32_t kBufferBytes = kMoveAt + kDecodeAt + 2 * Block::kBytes;

  unsigned char bytes[kBufferBytes];

  // Decodes `blocks` blocks of values from `from` into out; returns the end
  // of their bytes. Not inlined: the loop that appends keeps its own
  // constants in the vector registers.
  static __attribute__((noinline)) unsigned char* DecodeBlocks(unsigned char* out, const unsigned char* from,
                                                               std::int32_t blocks) {
    for (std::int32_t k = 0; k < blocks; ++k, from += Block::kBytes) {
      Block::StoreExact(out, Block::Load(from));
      out += kDecodedPerBlock<Block>;
    }
    return out;
  }
  // The whole groups of values in [from, end).
  static unsigned char* DecodeGroups(unsigned char* out, const unsigned char* from, const unsigned char* end) {
    const std::int32_t blocks = static_cast<std::int32_t>(end - from) / Block::kBytes;
    out = DecodeBlocks(out, from, blocks);
    from += blocks * Block::kBytes;
    const unsigned groups = static_cast<unsigned>(end - from) / 4;
    if (groups == 0) return out;
    // Fewer than a block of values: copied out, so that no lane reads a byte
    // the loop has not written.
    unsigned char values[Block::kBytes] = {};
    std::memcpy(values, from, static_cast<std::size_t>(end - from));
    Block::StoreFirstGroups(out, Block::Load(values), groups);
    return out + 3 * groups;
  }
};

// Text with skipped bytes at any place (inside groups, lines of any
// length): each block's alphabet characters are packed to the front
// (Block::AppendAlphabet) and appended to the staged values, which are
// decoded whole blocks at a time with the clean loop's exact stores. Every
// block takes the same steps whatever it holds: on such text a branch on
// clean blocks guesses wrong too often to pay. A stretch of clean blocks
// (all the text between two decodes) hands back to the faster loops.
// Where the staged values hold the characters of a group that the text has
// not completed, cursor.read is worked out backwards from the scan once,
// when the loop ends; the caller resumes there.
template <class Block>
__attribute__((noinline)) SkipLoopEnd DecodeScattered(const unsigned char* text, std::int32_t count,
                                                      unsigned char* dst, DecodeCursor128& cursor) {
  using Staged = StagedValues<Block>;
  constexpr std::int32_t kBytes = Block::kBytes;
  // Zeroed, though only appended values are ever decoded: the compiler
  // cannot tell, and ~1.4 KB cost little beside the text of a call.
  Staged staged{};
  unsigned char* stage = staged.bytes;             // where the next values go
  const unsigned char* decodeFrom = staged.bytes;  // the first values not decoded
  const unsigned char* in = text + cursor.scan;
  const unsigned char* const last = text + count - kBytes;
  unsigned char* out = dst + cursor.written;
  const unsigned char* decodedIn = in;        // the scan at the last decode
  const unsigned char* stagedAtDecode = stage;  // and the staged values' end then
  SkipLoopEnd end = SkipLoopEnd::kTextEnd;
  for (; in <= last; in += kBytes) {
    const auto block = Block::Classify(Block::Load(in));
    const unsigned alphabet = Block::AlphabetLanes(block);
    const unsigned padding = Block::PaddingLanes(in);
    if (padding != 0) {
      // Only the characters in front of the first "=" are this loop's.
      const unsigned before = static_cast<unsigned>(__builtin_ctz(padding));
      stage = Block::AppendAlphabet(stage, block, alphabet & ((1u << before) - 1));
      in += before;
      end = SkipLoopEnd::kPadding;
      break;
    }
    stage = Block::AppendAlphabet(stage, block, alphabet);
    if (stage - decodeFrom >= Staged::kDecodeAt) {
      out = Staged::DecodeBlocks(out, decodeFrom, Staged::kDecodeBlocks);
      decodeFrom += Staged::kDecodeBlocks * kBytes;
      // Every byte scanned since the last decode was a character: clean text.
      const bool clean = in + kBytes - decodedIn == stage - stagedAtDecode;
      if (decodeFrom >= staged.bytes + Staged::kMoveAt) {
        const std::size_t rest = static_cast<std::size_t>(stage - decodeFrom);
        std::memmove(staged.bytes, decodeFrom, rest);
        decodeFrom = staged.bytes;
        stage = staged.bytes + rest;
      }
      decodedIn = in + kBytes;
      stagedAtDecode = stage;
      if (clean) {
        in += kBytes;
        end = SkipLoopEnd::kCleanRun;
        break;
      }
    }
  }
  out = Staged::DecodeGroups(out, decodeFrom, stage);
  if (out != dst + cursor.written) {
    cursor.written = static_cast<std::int32_t>(out - dst);
    cursor.read = AfterLastWholeGroup(text, static_cast<std::int32_t>(in - text),
                                      static_cast<std::int32_t>(stage - decodeFrom) % 4, cursor.scan);
  }
  return end;
}

// The whole decoder kernel: clean blocks; at a block with other bytes, the
// groups in front of a line break as they stand and a step over the break
// (two lines alike switch to DecodeLines); anything else through the
// 128-bit step; the end and "=" back to the caller's tolerant scalar step.
template <class Block>
inline DecodedGroups DecodeGroupsWith(const unsigned char* text, std::int32_t count,
                                      unsigned char* dst) {
  constexpr std::int32_t kBytes = Block::kBytes;
  DecodeCursor128 cursor;
  // The layout of the last line seen: where it started, its characters and
  // the skipped bytes after them.
  std::int32_t lineStart = -1;
  std::int32_t lineChars = 0;
  std::int32_t breakBytes = 0;
  while (count - cursor.scan >= kBytes) {
    CleanBlocks<Block>(text, count, dst, cursor);
    if (count - cursor.scan < kBytes) break;
    const auto block = Block::Classify(Block::Load(text + cursor.scan));
    const unsigned alphabet = Block::AlphabetLanes(block);
    const unsigned padding = Block::PaddingLanes(text + cursor.scan);
    // A line break after whole groups: the groups in front of it as they
    // stand, then over the run of skipped bytes (as in DecodeBlock128).
    // Runs of characters shorter than a block are no line layout: they go
    // to DecodeScattered.
    const unsigned first = static_cast<unsigned>(__builtin_ctz(~alphabet));
    const bool shortRun =
        lineStart >= 0 && cursor.scan + static_cast<std::int32_t>(first) - lineStart < kBytes;
    if (first % 4 == 0 && !shortRun) {
      if (first > 0) Block::StoreFirstGroups(dst + cursor.written, block.values, first / 4);
      cursor.written += static_cast<std::int32_t>(3 * first / 4);
      cursor.read = cursor.scan + static_cast<std::int32_t>(first);
      if ((padding >> first) & 1u) {
        cursor.scan = cursor.read;
        return FinishDecode(text, count, dst, cursor);
      }
      const unsigned runEnd = (alphabet | padding) >> first;
      if (runEnd == 0) {
        cursor.scan += kBytes;
        lineStart = -1;
        continue;
      }
      cursor.scan = cursor.read + static_cast<std::int32_t>(__builtin_ctz(runEnd));
      const std::int32_t chars = cursor.read - lineStart;
      const std::int32_t skipped = cursor.scan - cursor.read;
      if (lineStart >= 0 && chars == lineChars && skipped == breakBytes && chars >= kBytes &&
          chars % 4 == 0) {
        WithUsualLineGroups(lineChars / 4, [&](auto kLineGroups) {
          DecodeLines<Block, 4 * decltype(kLineGroups)::value>(text, count, dst, cursor, lineChars, breakBytes);
        });
        lineStart = -1;
        continue;
      }
      lineChars = chars;
      breakBytes = skipped;
      lineStart = cursor.scan;
      continue;
    }
    lineStart = -1;  // what follows is no longer one plain line
    const SkipLoopEnd end = DecodeScattered<Block>(text, count, dst, cursor);
    if (end == SkipLoopEnd::kPadding) return FinishDecode(text, count, dst, cursor);
    if (end == SkipLoopEnd::kTextEnd) break;
  }
  while (count - cursor.scan >= 16) {
    if (!DecodeBlock128(Classify128(LoadU128(text + cursor.scan)), cursor, dst)) break;
  }
  return FinishDecode(text, count, dst, cursor);
}

}  // namespace
}  // namespace zrk::base64
