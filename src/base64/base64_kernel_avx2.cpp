// AVX2 kernels. Compiled with -mavx2 (and nothing else here may be).
//
// No 32-byte value is kept on the stack across a call: 32-bit Windows only
// guarantees 4-byte stack alignment at entry, and the entry attribute below
// makes the compiler realign the frame for whatever it does spill.
#include "base64/base64_kernel_avx2.h"

#include <immintrin.h>

#include <cstring>

#include "base64/base64_simd128.h"

namespace zrk::base64 {
namespace {

inline __m256i Broadcast(const std::uint8_t (&table)[16]) {
  return _mm256_broadcastsi128_si256(Load128(table));
}
inline __m256i Broadcast(const std::int8_t (&table)[16]) {
  return _mm256_broadcastsi128_si256(Load128(table));
}

// Eight groups: each 128-bit lane holds its 12 input bytes at lanes 4..15,
// as EncodeBlock128<alphabet, 4> expects.
template <Alphabet alphabet>
inline __m256i EncodeBlock256(__m256i bytes) {
  const __m256i spread = _mm256_shuffle_epi8(
      bytes, _mm256_broadcastsi128_si256(
                 _mm_setr_epi8(5, 4, 6, 5, 8, 7, 9, 8, 11, 10, 12, 11, 14, 13, 15, 14)));
  const __m256i outer = _mm256_mulhi_epu16(
      _mm256_and_si256(spread, _mm256_set1_epi32(0x0FC0FC00)), _mm256_set1_epi32(0x04000040));
  const __m256i inner = _mm256_mullo_epi16(
      _mm256_and_si256(spread, _mm256_set1_epi32(0x003F03F0)), _mm256_set1_epi32(0x01000010));
  const __m256i indices = _mm256_or_si256(outer, inner);
  __m256i range = _mm256_subs_epu8(indices, _mm256_set1_epi8(51));
  range = _mm256_or_si256(range, _mm256_and_si256(_mm256_cmpgt_epi8(_mm256_set1_epi8(26), indices),
                                                  _mm256_set1_epi8(13)));
  const __m256i offsets = _mm256_broadcastsi128_si256(CharacterOffsets128<alphabet>());
  return _mm256_add_epi8(_mm256_shuffle_epi8(offsets, range), indices);
}

// Encodes the eight groups starting at group `at` (at >= 2: the load
// starts four bytes before them and ends at their last byte).
template <Alphabet alphabet>
inline void EncodeEight(const unsigned char* src, unsigned char* dst, std::int32_t at) {
  const __m256i bytes = _mm256_inserti128_si256(
      _mm256_castsi128_si256(LoadU128(src + 3 * at - 4)), LoadU128(src + 3 * at + 8), 1);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * at), EncodeBlock256<alphabet>(bytes));
}

struct Classified256 {
  __m256i values;     // 6-bit values in the alphabet lanes, garbage elsewhere
  unsigned alphabet;  // bit per lane: an alphabet character
};

inline Classified256 Classify256(__m256i text) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i high = _mm256_and_si256(_mm256_srli_epi32(text, 4), nibble);
  const __m256i low = _mm256_and_si256(text, nibble);
  const __m256i bad = _mm256_and_si256(_mm256_shuffle_epi8(Broadcast(kValidLow), low),
                                       _mm256_shuffle_epi8(Broadcast(kValidHigh), high));
  const __m256i slash = _mm256_cmpeq_epi8(text, _mm256_set1_epi8('/'));
  const __m256i offset =
      _mm256_shuffle_epi8(Broadcast(kValueOffset), _mm256_add_epi8(high, slash));
  Classified256 c;
  c.values = _mm256_add_epi8(text, offset);
  c.alphabet = static_cast<unsigned>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(bad, _mm256_setzero_si256())));
  return c;
}

// Lanes holding "=". Asked only of blocks that are not all alphabet, so the
// clean path keeps one register fewer busy.
inline unsigned PaddingLanes(const unsigned char* at) {
  return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), _mm256_set1_epi8('='))));
}

// 32 values (eight groups) to 12 bytes at the start of each 128-bit lane.
inline __m256i PackGroups256(__m256i values) {
  const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
  const __m256i triples = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
  return _mm256_shuffle_epi8(
      triples, _mm256_broadcastsi128_si256(
                   _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1)));
}

// All eight groups, 24 bytes.
inline void StoreEightGroups(unsigned char* dst, __m256i values) {
  const __m256i packed =
      _mm256_permutevar8x32_epi32(PackGroups256(values), _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
  StoreU128(dst, _mm256_castsi256_si128(packed));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 16), _mm256_extracti128_si256(packed, 1));
}

// The first `groups` (1 to 7) groups, exactly 3 * groups bytes.
inline void StoreFirstGroups(unsigned char* dst, __m256i values, unsigned groups) {
  const __m256i packed = PackGroups256(values);
  StoreGroups128(dst, _mm256_castsi256_si128(packed), groups < 4 ? groups : 4);
  if (groups > 4) StoreGroups128(dst + 12, _mm256_extracti128_si256(packed, 1), groups - 4);
}

// Blocks of 32 alphabet characters from cursor.scan on, with the positions
// in registers (the cursor lives in memory once the loop around needs it).
inline void CleanBlocks(const unsigned char* text, std::int32_t count, unsigned char* dst,
                        DecodeCursor128& cursor) {
  const unsigned char* in = text + cursor.scan;
  const unsigned char* const last = text + count - 32;
  unsigned char* out = dst + cursor.written;
  while (in <= last) {
    const Classified256 block = Classify256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)));
    if (block.alphabet != 0xFFFFFFFFu) break;
    StoreEightGroups(out, block.values);
    in += 32;
    out += 24;
  }
  if (in != text + cursor.scan) {
    cursor.scan = cursor.read = static_cast<std::int32_t>(in - text);
    cursor.written = static_cast<std::int32_t>(out - dst);
  }
}

// Text that keeps one line layout (lines of `chars` characters, a multiple
// of 4 and at least 32, each followed by `breakBytes` skipped bytes, 1 to
// 31): whole lines at a step whose start does not wait for the previous
// line's classification. cursor.scan is at a line start, right after a
// break found to hold skipped bytes only; a later break with the same
// bytes is skipped bytes as well, which one compare shows (76 characters +
// CR LF, 1 MiB: 4.3 GB/s classifying each break, 4.5 comparing). Every
// block is checked before its bytes are stored; at the first that does not
// fit the layout the cursor is left at a group start for the general loop.
// kChars, when not 0, is the line length known at compile time: the usual
// lengths get the blocks of a line unrolled at fixed offsets (the same
// text: 4.5 GB/s in a loop, 6.3 unrolled).
template <std::int32_t kChars>
inline void DecodeLines(const unsigned char* text, std::int32_t count, unsigned char* dst,
                        DecodeCursor128& cursor, std::int32_t lineChars, std::int32_t breakBytes) {
  const std::int32_t chars = kChars != 0 ? kChars : lineChars;
  const unsigned breakLanes = ~0u << (32 - breakBytes);
  // The 32 bytes that end with the break before cursor.scan (the line in
  // front is at least 32 characters long).
  const __m256i knownBreak =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + cursor.scan - 32));
  // Positions in locals: the byte stores below could alias the cursor.
  std::int32_t line = cursor.scan;
  unsigned char* out = dst + cursor.written;
  std::int32_t decoded = line;  // end of the characters decoded so far
  while (count - line >= chars + breakBytes) {
    const unsigned char* breakEnd = text + line + chars + breakBytes - 32;
    const unsigned sameBreak = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(breakEnd)), knownBreak)));
    if ((sameBreak & breakLanes) != breakLanes) break;
    std::int32_t at = 0;
    for (; at + 32 <= chars; at += 32) {
      const Classified256 block =
          Classify256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + line + at)));
      if (block.alphabet != 0xFFFFFFFFu) break;
      StoreEightGroups(out, block.values);
      out += 24;
      decoded = line + at + 32;
    }
    if (at + 32 <= chars) break;  // a block of the line was not clean
    if (at < chars) {
      // The rest of the line through a block that ends with it; the groups it
      // shares with the block before come out the same and are stored again.
      const Classified256 block = Classify256(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + line + chars - 32)));
      if (block.alphabet != 0xFFFFFFFFu) break;
      StoreEightGroups(out - 3 * (32 - (chars - at)) / 4, block.values);
      out += 3 * (chars - at) / 4;
      decoded = line + chars;
    }
    line += chars + breakBytes;
  }
  // Resume at a group start: after the last decoded character, and past the
  // break when the whole line was done.
  cursor.written = static_cast<std::int32_t>(out - dst);
  if (decoded == line - breakBytes) {
    cursor.read = decoded;
    cursor.scan = line;
  } else if (decoded > cursor.scan) {
    cursor.read = cursor.scan = decoded;
  }
}

// Below ten groups the eight-group step cannot load backwards at both ends.
template <Alphabet alphabet>
inline void EncodeGroups256(const unsigned char* src, unsigned char* dst, std::int32_t groups) {
  if (groups < 10) {
    EncodeGroups128<alphabet>(src, dst, groups);
    return;
  }
  StoreU128(dst, EncodeBlock128<alphabet, 0>(LoadU128(src)));
  std::int32_t at = 4;
  for (; groups - at >= 8; at += 8) EncodeEight<alphabet>(src, dst, at);
  if (groups - at > 4) {
    EncodeEight<alphabet>(src, dst, groups - 8);  // may encode a few groups again
  } else if (at < groups) {
    EncodeFourEndingLoad<alphabet>(src, dst, groups - 4);
  }
}

template <Alphabet alphabet>
__attribute__((force_align_arg_pointer)) void EncodeGroupsAvx2(const unsigned char* src,
                                                               unsigned char* dst,
                                                               std::int32_t groups) {
  EncodeGroups256<alphabet>(src, dst, groups);
}

// The last four groups of two lines in one register, a 128-bit lane each
// (each load starts four bytes before its groups, as EncodeBlock256 wants).
template <Alphabet alphabet>
inline void EncodeFourOfTwoLines(const unsigned char* srcA, unsigned char* dstA,
                                 const unsigned char* srcB, unsigned char* dstB) {
  const __m256i bytes = _mm256_inserti128_si256(_mm256_castsi128_si256(LoadU128(srcA - 4)),
                                                LoadU128(srcB - 4), 1);
  const __m256i chars = EncodeBlock256<alphabet>(bytes);
  StoreU128(dstA, _mm256_castsi256_si128(chars));
  StoreU128(dstB, _mm256_extracti128_si256(chars, 1));
}

// Whole lines of at least eight groups with a break string of at most 32
// bytes. A line is eight-group steps; one to four groups left over are
// encoded for two lines at once (76 characters: 2 + 1/2 steps a line
// instead of 3). The break string goes as one store of 32 bytes whose tail
// the next line's first step overwrites; only the last line's break is
// copied exactly. The lines after the first load four bytes of the line
// before. 76 characters + CR LF, 1 MiB: 4.8 GB/s a line at a time
// through the group encoder; 7.7 with the lines here, 8.0 with the tails
// paired (best of five rounds).
template <Alphabet alphabet>
inline void EncodeLines256(const unsigned char* src, unsigned char* dst, std::int32_t lines,
                           std::int32_t lineGroups, const unsigned char* breakBytes,
                           std::int32_t L) {
  if (lineGroups < 8 || L > 32 || lines < 2) {
    EncodeLinesWith(EncodeGroups256<alphabet>, src, dst, lines, lineGroups, breakBytes, L);
    return;
  }
  unsigned char padded[32] = {};
  std::memcpy(padded, breakBytes, static_cast<std::size_t>(L));
  const std::int32_t lineBytes = 3 * lineGroups;
  const std::int32_t lineChars = 4 * lineGroups;
  const std::int32_t lineStep = lineChars + L;
  const std::int32_t leftOver = lineGroups % 8;
  const bool pairedTails = leftOver >= 1 && leftOver <= 4;
  const std::int32_t bodyGroups = pairedTails ? lineGroups - leftOver : lineGroups;
  // Each line's steps (a last one that ends at the body's end), then its
  // break string.
  const auto body = [&](const unsigned char* lineSrc, unsigned char* lineDst, bool last) {
    std::int32_t at = 0;
    for (; bodyGroups - at >= 8; at += 8) EncodeEight<alphabet>(lineSrc, lineDst, at);
    if (at < bodyGroups) EncodeEight<alphabet>(lineSrc, lineDst, bodyGroups - 8);
    if (!last) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(lineDst + lineChars),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(padded)));
    } else {
      std::memcpy(lineDst + lineChars, breakBytes, static_cast<std::size_t>(L));
    }
  };
  const std::int32_t tailIn = 3 * (lineGroups - 4);
  const std::int32_t tailOut = 4 * (lineGroups - 4);
  EncodeGroups256<alphabet>(src, dst, lineGroups);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + lineChars),
                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(padded)));
  std::int32_t line = 1;
  if (pairedTails) {
    for (; lines - line >= 2; line += 2) {
      const unsigned char* srcA = src + line * lineBytes;
      unsigned char* dstA = dst + line * lineStep;
      body(srcA, dstA, false);
      body(srcA + lineBytes, dstA + lineStep, line + 2 == lines);
      EncodeFourOfTwoLines<alphabet>(srcA + tailIn, dstA + tailOut, srcA + lineBytes + tailIn,
                                     dstA + lineStep + tailOut);
    }
    if (line < lines) {
      body(src + line * lineBytes, dst + line * lineStep, true);
      EncodeFourEndingLoad<alphabet>(src + line * lineBytes, dst + line * lineStep,
                                     lineGroups - 4);
    }
    return;
  }
  for (; line < lines; ++line) body(src + line * lineBytes, dst + line * lineStep, line + 1 == lines);
}

template <Alphabet alphabet>
__attribute__((force_align_arg_pointer)) void EncodeLinesAvx2(
    const unsigned char* src, unsigned char* dst, std::int32_t lines, std::int32_t lineGroups,
    const unsigned char* breakBytes, std::int32_t L) {
  EncodeLines256<alphabet>(src, dst, lines, lineGroups, breakBytes, L);
}

__attribute__((force_align_arg_pointer)) DecodedGroups DecodeGroupsAvx2(const unsigned char* text,
                                                                        std::int32_t count,
                                                                        unsigned char* dst) {
  DecodeCursor128 cursor;
  // The layout of the last line seen: where it started, its characters and
  // the skipped bytes after them. Two lines alike switch to DecodeLines.
  std::int32_t lineStart = -1;
  std::int32_t lineChars = 0;
  std::int32_t breakBytes = 0;
  while (count - cursor.scan >= 32) {
    CleanBlocks(text, count, dst, cursor);
    if (count - cursor.scan < 32) break;
    const Classified256 block = Classify256(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + cursor.scan)));
    const unsigned padding = PaddingLanes(text + cursor.scan);
    // A line break after whole groups: the groups in front of it as they
    // stand, then over the run of skipped bytes (as in DecodeBlock128).
    const unsigned first = static_cast<unsigned>(__builtin_ctz(~block.alphabet));
    if (first % 4 == 0) {
      if (first > 0) StoreFirstGroups(dst + cursor.written, block.values, first / 4);
      cursor.written += static_cast<std::int32_t>(3 * first / 4);
      cursor.read = cursor.scan + static_cast<std::int32_t>(first);
      if ((padding >> first) & 1u) {
        cursor.scan = cursor.read;
        return FinishDecode(text, count, dst, cursor);
      }
      const unsigned runEnd = (block.alphabet | padding) >> first;
      if (runEnd == 0) {
        cursor.scan += 32;
        lineStart = -1;
        continue;
      }
      cursor.scan = cursor.read + static_cast<std::int32_t>(__builtin_ctz(runEnd));
      const std::int32_t chars = cursor.read - lineStart;
      const std::int32_t skipped = cursor.scan - cursor.read;
      if (lineStart >= 0 && chars == lineChars && skipped == breakBytes && chars >= 32 &&
          chars % 4 == 0) {
        if (lineChars == 76) DecodeLines<76>(text, count, dst, cursor, lineChars, breakBytes);
        else if (lineChars == 64) DecodeLines<64>(text, count, dst, cursor, lineChars, breakBytes);
        else DecodeLines<0>(text, count, dst, cursor, lineChars, breakBytes);
        lineStart = -1;
        continue;
      }
      lineChars = chars;
      breakBytes = skipped;
      lineStart = cursor.scan;
      continue;
    }
    lineStart = -1;  // what follows is no longer one plain line
    // Skipped bytes or "=": the low half takes the 128-bit step, and the
    // next 32 bytes are looked at from wherever that leaves the scan.
    const Classified128 low{_mm256_castsi256_si128(block.values), block.alphabet & 0xFFFF,
                            padding & 0xFFFF};
    if (!DecodeBlock128(low, cursor, dst)) return FinishDecode(text, count, dst, cursor);
  }
  while (count - cursor.scan >= 16) {
    if (!DecodeBlock128(Classify128(LoadU128(text + cursor.scan)), cursor, dst)) break;
  }
  return FinishDecode(text, count, dst, cursor);
}

// RewriteBytes128 at 32 bytes a step; the rest through the 128-bit form.
template <Rewrite rewrite>
inline void RewriteBytes256(const unsigned char* src, unsigned char* dst, std::int32_t count) {
  using P = RewritePairs<rewrite>;
  std::int32_t at = 0;
  for (; count - at >= 32; at += 32) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at));
    const __m256i a = _mm256_and_si256(
        _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(static_cast<char>(P::fromA))),
        _mm256_set1_epi8(static_cast<char>(P::toA - P::fromA)));
    const __m256i b = _mm256_and_si256(
        _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(static_cast<char>(P::fromB))),
        _mm256_set1_epi8(static_cast<char>(P::toB - P::fromB)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + at), _mm256_add_epi8(bytes, _mm256_or_si256(a, b)));
  }
  RewriteBytes128<rewrite>(src, dst, at, count);
}

__attribute__((force_align_arg_pointer)) void ToURLAvx2(unsigned char* text, std::int32_t count) {
  RewriteBytes256<Rewrite::kToURL>(text, text, count);
}

// The URL decoder's copy of its text and the rewrite in one pass: with the
// rewrite as a second pass over the copy, 1 MiB decoded at 0.60 of the
// standard decoder's speed, in one pass at 0.70 (the copy itself is what
// is left of the difference).
__attribute__((force_align_arg_pointer)) void CopyFromURLAvx2(const unsigned char* src,
                                                              unsigned char* dst,
                                                              std::int32_t count) {
  RewriteBytes256<Rewrite::kFromURL>(src, dst, count);
}

}  // namespace

const Kernels kAvx2Kernels = {"avx2",
                              EncodeGroupsAvx2<Alphabet::kStandard>,
                              DecodeGroupsAvx2,
                              EncodeLinesAvx2<Alphabet::kStandard>,
                              ToURLAvx2,
                              EncodeGroupsAvx2<Alphabet::kURLSafe>,
                              EncodeLinesAvx2<Alphabet::kURLSafe>,
                              CopyFromURLAvx2};

}  // namespace zrk::base64
