// The SIMD decoder's loops, written once for blocks of 16 text bytes (the
// SSSE3 kernel), of 32 (the AVX2 kernel) and of 64 (the AVX-512 kernel). Included only by kernel files,
// each compiled with its own CPU flags; internal linkage on purpose, as in
// base64_simd128.h.
//
// A `Block` type gives the steps of one width:
//   kBytes                        text bytes per block
//   Vec, Classes                  a register; a classified block (`.values`)
//   Load(at), Classify(text)
//   Clean(classes)                all kBytes bytes are alphabet characters
//   AlphabetLanes(classes)        bit per lane: an alphabet character
//   PaddingLanes(at)              bit per lane: "=" (both unsigned, or
//                                 std::uint64_t for 64 lanes)
//   SameBytes(bytes, known, lanes)  the bytes agree with `known` in every
//                                 lane where `lanes` has 0xFF (else 0)
//   StoreExact(out, values)       the 3/4 * kBytes decoded bytes, exactly
//   StoreFirstGroups(out, values, groups)   exactly the first groups
// and what DecodeScattered needs (base64_kernel_scattered.h).
// and, at 32 bytes only, for two lines in one block:
//   LoadLanes(a, b)               16 bytes from each, a lane each
//   PackLanes(values)             each lane's 12 decoded bytes at its start
//   StoreLowLaneOverlapping(out, packed)    those of the low lane and 4 more
//   StoreHighLaneExact(out, packed)         those of the high lane, exactly
// and, at 64 bytes only, for four lines in one block:
//   LoadLanes(a, b, c, d)         16 bytes from each, a lane each
//   PackLanes(values)             each lane's 12 decoded bytes at its start
//   StoreLanesExact(out, step, packed)      those of lane k at out + k * step
#pragma once
#include <cstdint>
#include <type_traits>

#include "base64_codec/base64_kernel_scattered.h"
#include "base64_codec/base64_simd128.h"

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
  typename Block::Vec LanesOfFour() const {
    const unsigned char* const last = mask_ + Block::kBytes - 16;
    return Block::LoadLanes(last, last, last, last);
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
  if constexpr (kBytes == 64 && kChars != 0 && kChars % 64 != 0 && kChars % 64 <= 16) {
    // Four lines a round, their breaks in one compare and their last groups
    // (at most 16 characters, past their whole blocks) in one block, a lane
    // each (a break longer than 16 bytes goes a line a round). The last
    // groups are checked first and stored last, exactly, once the whole
    // blocks of all four lines were found clean and stored in turn; so
    // nothing is stored past a block that is not clean, and anything else in
    // the four goes to the loop below, which starts the first line again.
    // 76 characters + CR LF: 1.25 blocks a line instead of 2.
    constexpr std::int32_t kWhole = kChars / kBytes;   // whole blocks a line
    constexpr std::int32_t kLastAt = kChars - 16;      // start of the shared span
    constexpr std::int32_t kLineOut = kChars / 4 * 3;  // bytes a line
    const auto lanesOfFour = [&](std::int32_t lineAt, std::int32_t offset) {
      const unsigned char* const first = text + lineAt + offset;
      return Block::LoadLanes(first, first + lineStep, first + 2 * lineStep, first + 3 * lineStep);
    };
    // The whole blocks of the four lines from `lineAt` on, in text order,
    // each stored once found clean; false at one that is not.
    const auto wholeBlocksOfFour = [&](std::int32_t lineAt) {
#pragma GCC unroll 32
      for (std::int32_t n = 0; n < 4 * kWhole; ++n) {
        const std::int32_t lineOf = n / kWhole;
        const std::int32_t blockOf = n % kWhole;
        const auto block = Block::Classify(Block::Load(text + lineAt + lineOf * lineStep + blockOf * kBytes));
        if (!Block::Clean(block)) return false;
        Block::StoreExact(out + lineOf * kLineOut + blockOf * kDecoded, block.values);
      }
      return true;
    };
    const Vec knownBreaks = Block::LoadLanes(knownEnd - 16, knownEnd - 16, knownEnd - 16, knownEnd - 16);
    const Vec breakLanesOfFour = lanes.LanesOfFour();
    const std::int32_t lastFour = breakBytes <= 16 ? count - 4 * lineStep : -1;
    for (; line <= lastFour; line += 4 * lineStep, out += 4 * kLineOut) {
      if (!Block::SameBytes(lanesOfFour(line, lineStep - 16), knownBreaks, breakLanesOfFour)) break;
      const auto lasts = Block::Classify(lanesOfFour(line, kLastAt));
      if (!Block::Clean(lasts)) break;
      if (!wholeBlocksOfFour(line)) break;
      Block::StoreLanesExact(out + kLastAt / 4 * 3, kLineOut, Block::PackLanes(lasts.values));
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

// DecodeScattered's steps for a Block of these loops: values are decoded a
// block at a time, with the clean loop's stores.
template <class Block>
struct ScatteredSteps : Block {
  static constexpr std::int32_t kDecodeValues = Block::kBytes;
  static auto PaddingLanes(const typename Block::Classes&, const unsigned char* at) {
    return Block::PaddingLanes(at);
  }
  static void DecodeValues(unsigned char* out, const unsigned char* from) {
    Block::StoreExact(out, Block::Load(from));
  }
  static void DecodeFirstGroups(unsigned char* out, const unsigned char* from, unsigned groups) {
    Block::StoreFirstGroups(out, Block::Load(from), groups);
  }
};

// The loop for text with skipped bytes: DecodeScattered over the Block's
// steps, or the Block's own DecodeSkipping where it has one.
template <class Block, class = void>
struct SkipLoop {
  static SkipLoopEnd Run(const unsigned char* text, std::int32_t count, unsigned char* dst,
                         DecodeCursor128& cursor) {
    return DecodeScattered(ScatteredSteps<Block>{}, text, count, dst, cursor);
  }
};
template <class Block>
struct SkipLoop<Block, std::void_t<decltype(&Block::DecodeSkipping)>> {
  static SkipLoopEnd Run(const unsigned char* text, std::int32_t count, unsigned char* dst,
                         DecodeCursor128& cursor) {
    return Block::DecodeSkipping(text, count, dst, cursor);
  }
};

// The whole decoder kernel: clean blocks; at a block with other bytes, the
// groups in front of a line break as they stand and a step over the break
// (two lines alike switch to DecodeLines); anything else (a skipped byte
// inside a group, lines shorter than a block) through SkipLoop;
// the last bytes through the 128-bit step; the end and "=" back to the
// caller's tolerant scalar step.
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
    const auto alphabet = Block::AlphabetLanes(block);
    const auto padding = Block::PaddingLanes(text + cursor.scan);
    // A line break after whole groups: the groups in front of it as they
    // stand, then over the run of skipped bytes (as in DecodeBlock128).
    // Runs of characters shorter than a block are no line layout: they go
    // to DecodeScattered.
    const unsigned first = LowestLane(~alphabet);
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
      const auto runEnd = (alphabet | padding) >> first;
      if (runEnd == 0) {
        cursor.scan += kBytes;
        lineStart = -1;
        continue;
      }
      cursor.scan = cursor.read + static_cast<std::int32_t>(LowestLane(runEnd));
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
    const SkipLoopEnd end = SkipLoop<Block>::Run(text, count, dst, cursor);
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
