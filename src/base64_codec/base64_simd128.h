// 128-bit building blocks of the SIMD kernels (SSSE3 instructions).
//
// Included only by kernel files, each compiled with its own CPU flags: the
// SSSE3 kernel gets legacy SSE encodings, the AVX2 kernel the VEX forms of
// the same steps. Everything here has internal linkage on purpose, so the
// linker can never hand one kernel's copy to the other (an AVX instruction
// reached on a CPU without AVX).
//
// Only eight vector registers exist in 32-bit mode: the steps load their
// constants where they use them and keep few values live across a loop.
#pragma once
#include <tmmintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "base64_codec/base64_kernel_shared.h"
#include "base64_codec/base64_kernels.h"
#include "base64_codec/base64_scalar.h"  // declarations only: the kernels call its functions
#include "base64_codec/base64_simd_tables.h"
#include "platform/simd/groups_ssse3.h"

namespace zrk::base64 {
namespace {

using platform::simd::JoinGroups128;
using platform::simd::SplitGroups128;
using platform::simd::SpreadControl128;

// ---- Classification of text bytes (base64_kernel_shared.h) -----------

inline __m128i Load128(const std::uint8_t (&table)[16]) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(table));
}
inline __m128i Load128(const std::int8_t (&table)[16]) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(table));
}

inline __m128i LoadU128(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void StoreU128(unsigned char* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// A block of 16 text bytes classified: the values, and `bad`, which is zero
// exactly in the alphabet lanes.
struct Classes128 {
  __m128i values;  // 6-bit values in the alphabet lanes, garbage elsewhere
  __m128i bad;
};

inline Classes128 ClassifyLanes128(__m128i text) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i high = _mm_and_si128(_mm_srli_epi32(text, 4), nibble);
  const __m128i low = _mm_and_si128(text, nibble);
  const __m128i bad = _mm_and_si128(_mm_shuffle_epi8(Load128(kValidLow), low),
                                    _mm_shuffle_epi8(Load128(kValidHigh), high));
  const __m128i slash = _mm_cmpeq_epi8(text, _mm_set1_epi8('/'));
  const __m128i offset = _mm_shuffle_epi8(Load128(kValueOffset), _mm_add_epi8(high, slash));
  return {_mm_add_epi8(text, offset), bad};
}

inline unsigned AlphabetLanes128(const Classes128& block) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block.bad, _mm_setzero_si128())));
}

inline unsigned PaddingLanes128(__m128i text) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(text, _mm_set1_epi8('='))));
}

struct Classified128 {
  __m128i values;       // 6-bit values in the alphabet lanes, garbage elsewhere
  unsigned alphabet;    // bit per lane: an alphabet character
  unsigned padding;     // bit per lane: "="
};

inline Classified128 Classify128(__m128i text) {
  const Classes128 block = ClassifyLanes128(text);
  return {block.values, AlphabetLanes128(block), PaddingLanes128(text)};
}

// The pshufb controls that move each 8-lane half's kept lanes (`low` and
// `high`, 8 bits each) to the start of that half, each in its own lane
// numbers: the high half's are 8 short, which the caller adds.
inline __m128i EightLaneControls(unsigned low, unsigned high) {
  const __m128i lowControl =
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kSimdTables.compactShuffle[low]));
  return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(lowControl),
                                       reinterpret_cast<const double*>(kSimdTables.compactShuffle[high])));
}

// The lanes set in `low` and `high` (8 bits each) moved to the start of
// their 8-lane half of `values`, in order.
inline __m128i CompactHalves128(__m128i values, unsigned low, unsigned high) {
  // The high half's lane numbers are 8 more; 0x80 + 8 still yields zero.
  return _mm_shuffle_epi8(values,
                          _mm_add_epi8(EightLaneControls(low, high), _mm_set_epi64x(0x0808080808080808, 0)));
}

// Stores the kept lanes of both halves that CompactHalves128 packed, one
// after the other, at `at`; returns where they end. Writes 8 bytes from
// where each half's lanes start.
inline unsigned char* StoreCompactedHalves128(unsigned char* at, __m128i halves, unsigned low, unsigned high) {
  // Through doubles: a 64-bit integer store becomes two 32-bit ones.
  const __m128d both = _mm_castsi128_pd(halves);
  const double lowHalf = _mm_cvtsd_f64(both);
  const double highHalf = _mm_cvtsd_f64(_mm_unpackhi_pd(both, both));
  std::memcpy(at, &lowHalf, sizeof lowHalf);
  at += kSimdTables.bitCount[low];
  std::memcpy(at, &highHalf, sizeof highHalf);
  return at + kSimdTables.bitCount[high];
}

// Moves the values of the lanes set in `kept` (16 bits) to the front, in
// order; the lanes after them come out zero.
inline __m128i Compact128(__m128i values, unsigned kept) {
  const unsigned low = kept & 0xFF;
  const __m128i halves = CompactHalves128(values, low, kept >> 8);
  return _mm_shuffle_epi8(
      halves, _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                  kSimdTables.closeGap[kSimdTables.bitCount[low]])));
}

inline unsigned BitCount16(unsigned mask) {
  return static_cast<unsigned>(kSimdTables.bitCount[mask & 0xFF]) + kSimdTables.bitCount[mask >> 8];
}

inline void Store32(std::uint8_t* dst, __m128i v) {
  const std::int32_t word = _mm_cvtsi128_si32(v);
  std::memcpy(dst, &word, 4);
}

// Stores exactly 3 * groups bytes (groups 1 to 4) of a packed register: the
// decoder writes only the bytes it counts.
inline void StoreGroups128(std::uint8_t* dst, __m128i bytes, unsigned groups) {
  switch (groups) {
    case 4:
      _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), bytes);
      Store32(dst + 8, _mm_srli_si128(bytes, 8));
      break;
    case 3:
      _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), bytes);
      dst[8] = static_cast<std::uint8_t>(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 8)));
      break;
    case 2: {
      Store32(dst, bytes);
      const std::uint16_t tail = static_cast<std::uint16_t>(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 4)));
      std::memcpy(dst + 4, &tail, 2);
      break;
    }
    default: {
      const std::int32_t word = _mm_cvtsi128_si32(bytes);
      std::memcpy(dst, &word, 3);
      break;
    }
  }
}

inline unsigned HighestBit(unsigned mask) { return 31u - static_cast<unsigned>(__builtin_clz(mask)); }

// ---- The decoder's block step ------------------------------------------
//
// Decoding state inside a kernel: `read` is the group start the caller
// resumes at (just after the last group's fourth character), `scan` the
// next byte to look at. Between them lie only skipped bytes, so `scan` is
// at group place 1 as well; `written` counts the bytes stored.
struct DecodeCursor128 {
  std::int32_t read = 0;
  std::int32_t scan = 0;
  std::int32_t written = 0;
};

// One block of 16 text bytes at cursor.scan, already classified. Decodes the
// whole groups the block holds and moves the cursor past them. Returns
// false when the kernel must hand back to the tolerant scalar step: the
// block holds "=" (the groups before it are done first), or it holds
// characters that cannot form a group inside it.
inline bool DecodeBlock128(const Classified128& block, DecodeCursor128& cursor, std::uint8_t* dst) {
  if (block.alphabet == 0xFFFF) {
    StoreGroups128(dst + cursor.written, JoinGroups128(block.values), 4);
    cursor.scan += 16;
    cursor.read = cursor.scan;
    cursor.written += 12;
    return true;
  }
  // Line breaks after whole groups (the usual case: lines of whole groups)
  // need no compaction: decode the groups in front of the first other byte
  // as they stand, then step over the run of skipped bytes.
  const unsigned first = static_cast<unsigned>(__builtin_ctz(~block.alphabet));
  if (first % 4 == 0) {
    if (first > 0) StoreGroups128(dst + cursor.written, JoinGroups128(block.values), first / 4);
    cursor.written += static_cast<std::int32_t>(3 * first / 4);
    cursor.read = cursor.scan + static_cast<std::int32_t>(first);
    if ((block.padding >> first) & 1u) {
      cursor.scan = cursor.read;
      return false;  // "=" at group place 1: the scalar step's
    }
    const unsigned runEnd = (block.alphabet | block.padding) >> first;
    cursor.scan = runEnd == 0 ? cursor.scan + 16
                              : cursor.read + static_cast<std::int32_t>(__builtin_ctz(runEnd));
    return true;
  }
  // Only the lanes before a "=" count here; what follows it is the scalar
  // step's, which knows the group place.
  unsigned kept = block.alphabet;
  unsigned lanes = 16;
  if (block.padding != 0) {
    lanes = static_cast<unsigned>(__builtin_ctz(block.padding));
    kept &= (1u << lanes) - 1;
  }
  const unsigned count = BitCount16(kept);
  const unsigned groups = count / 4;
  if (groups == 0) {
    if (kept == 0) {
      // Nothing but skipped bytes before any "=".
      cursor.scan += static_cast<std::int32_t>(lanes);
      return block.padding == 0;
    }
    // One to three characters: their group ends beyond this block. Start the
    // next block at the first of them, unless the block already starts there.
    const unsigned first = static_cast<unsigned>(__builtin_ctz(kept));
    if (first == 0 || block.padding != 0) return false;
    cursor.scan += static_cast<std::int32_t>(first);
    return true;
  }
  const __m128i packed = JoinGroups128(Compact128(block.values, kept));
  StoreGroups128(dst + cursor.written, packed, groups);
  cursor.written += static_cast<std::int32_t>(3 * groups);
  // The characters of an unfinished group stay for the next block.
  unsigned finished = kept;
  for (unsigned left = count % 4; left > 0; --left) finished &= ~(1u << HighestBit(finished));
  cursor.read = cursor.scan + static_cast<std::int32_t>(HighestBit(finished)) + 1;
  const unsigned unfinished = kept & ~finished;
  cursor.scan = unfinished != 0 ? cursor.scan + static_cast<std::int32_t>(__builtin_ctz(unfinished))
                                : cursor.scan + static_cast<std::int32_t>(lanes);
  return block.padding == 0;
}

// Ends a kernel call: whole clean groups that remain in text[read, count)
// go through the scalar kernel, the rest back to the caller.
inline DecodedGroups FinishDecode(const unsigned char* text, std::int32_t count,
                                  unsigned char* dst, const DecodeCursor128& cursor) {
  DecodedGroups done{cursor.read, cursor.written};
  const DecodedGroups tail =
      DecodeGroupsScalar(text + cursor.read, count - cursor.read, dst + cursor.written);
  done.read += tail.read;
  done.written += tail.written;
  return done;
}

// ---- The encoder's block step ------------------------------------------

// The offset added to a value to give its character, picked by value range:
// lane 0 for A-Z, 1 for a-z, 2..11 for 0-9, 12 and 13 for the two last
// characters of `alphabet` (CharacterRange gives a value's lane).
template <Alphabet alphabet>
struct CharacterOffsets {
  static constexpr char c62 = alphabet == Alphabet::kURLSafe ? '-' : '+';
  static constexpr char c63 = alphabet == Alphabet::kURLSafe ? '_' : '/';
  static constexpr std::int8_t lanes[16] = {'A',      'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                            '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                            c62 - 62, c63 - 63, 0,        0};
};

template <Alphabet alphabet>
inline __m128i CharacterOffsets128() {
  constexpr const std::int8_t (&t)[16] = CharacterOffsets<alphabet>::lanes;
  return _mm_setr_epi8(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10], t[11], t[12], t[13],
                       t[14], t[15]);
}

// The lane of CharacterOffsets for each value, in three steps: values
// 52..63 saturate down to 1..12, the others to 0, and every value from 26
// on gets one more (the compare yields -1 there).
constexpr int CharacterRange(int value) {
  return (value > 51 ? value - 51 : 0) + (value > 25 ? 1 : 0);
}
// The offsets the encoder loads, proved against both alphabets.
template <Alphabet alphabet>
constexpr bool CharacterRangesMatchAlphabet() {
  for (int value = 0; value < 64; ++value) {
    const char expected = alphabet == Alphabet::kURLSafe ? kURLSafeCharacters[value] : Base64Alphabet[value];
    if (value + CharacterOffsets<alphabet>::lanes[CharacterRange(value)] != expected) return false;
  }
  return true;
}
static_assert(CharacterRangesMatchAlphabet<Alphabet::kStandard>() &&
                  CharacterRangesMatchAlphabet<Alphabet::kURLSafe>(),
              "character ranges disagree with the alphabet");

template <Alphabet alphabet>
inline __m128i Characters128(__m128i values) {
  const __m128i range = _mm_sub_epi8(_mm_subs_epu8(values, _mm_set1_epi8(51)),
                                     _mm_cmpgt_epi8(values, _mm_set1_epi8(25)));
  return _mm_add_epi8(_mm_shuffle_epi8(CharacterOffsets128<alphabet>(), range), values);
}

// Four groups (12 input bytes) to sixteen characters. `bytes` holds the
// input at lanes `first`..first+11, first being 0 or 4.
template <Alphabet alphabet, int first>
inline __m128i EncodeBlock128(__m128i bytes) {
  return Characters128<alphabet>(SplitGroups128(_mm_shuffle_epi8(bytes, SpreadControl128<first>())));
}

// Encodes the four groups starting at group `at` with a load that ends at
// the group's last byte (the four bytes before it are read, not used).
// Needs at >= 2, so that those bytes lie inside the input.
template <Alphabet alphabet>
inline void EncodeFourEndingLoad(const unsigned char* src, unsigned char* dst, std::int32_t at) {
  StoreU128(dst + 4 * at, EncodeBlock128<alphabet, 4>(LoadU128(src + 3 * at - 4)));
}

// Encodes groups [at, groups) with 128-bit steps, where at >= 4 or the
// input has at least 16 bytes beyond 3 * at. Never reads or writes outside
// the 3 * groups input and 4 * groups output bytes: the steps near the end
// load backwards and may encode a group twice, with the same result.
template <Alphabet alphabet>
inline void EncodeTail128(const unsigned char* src, unsigned char* dst, std::int32_t at,
                          std::int32_t groups) {
  // A load of 16 bytes at 3 * at stays inside the input.
  for (; groups - at >= 6; at += 4) {
    StoreU128(dst + 4 * at, EncodeBlock128<alphabet, 0>(LoadU128(src + 3 * at)));
  }
  if (groups - at > 4) {
    EncodeFourEndingLoad<alphabet>(src, dst, at);
    at += 4;
  }
  if (at < groups) EncodeFourEndingLoad<alphabet>(src, dst, groups - 4);
}

// The whole 128-bit encoder: inputs below six groups are too short for
// one load of 16 bytes and go to the scalar kernel.
template <Alphabet alphabet>
inline void EncodeGroups128(const unsigned char* src, unsigned char* dst, std::int32_t groups) {
  if (groups < 6) {
    if constexpr (alphabet == Alphabet::kURLSafe) EncodeGroupsURLScalar(src, dst, groups);
    else EncodeGroupsScalar(src, dst, groups);
    return;
  }
  EncodeTail128<alphabet>(src, dst, 0, groups);
}

// A break string of at most this many bytes (CR LF, LF) is written as one
// word from a general register.
constexpr std::int32_t kWordBreakBytes = 4;

// The break string after a line that another line follows, written with
// one store whose tail the next line's first step overwrites: one of at
// most kWordBreakBytes (`kWord`) as a word from a general register, a
// longer one kWidth bytes wide from a copy padded with zeros.
template <std::size_t kWidth, bool kWord>
class BreakStore {
 public:
  BreakStore(const unsigned char* breakBytes, std::int32_t L) {
    std::memcpy(padded_, breakBytes, static_cast<std::size_t>(L));
    std::memcpy(&word_, padded_, sizeof word_);
  }
  void At(unsigned char* p) const {
    if constexpr (kWord) std::memcpy(p, &word_, sizeof word_);
    else std::memcpy(p, padded_, kWidth);
  }

 private:
  static_assert(kWidth >= kWordBreakBytes, "the padded copy holds the word");
  unsigned char padded_[kWidth] = {};
  std::uint32_t word_ = 0;
  static_assert(sizeof(word_) == kWordBreakBytes, "the word is one general register");
};

// Calls lines(kLineGroups) with the groups of a line as a compile-time
// constant for the usual lengths (76 and 64 characters), so that their
// steps come at fixed offsets; with 0 for any other length.
template <typename Lines>
inline void WithUsualLineGroups(std::int32_t lineGroups, Lines lines) {
  if (lineGroups == 19) lines(std::integral_constant<std::int32_t, 19>{});
  else if (lineGroups == 16) lines(std::integral_constant<std::int32_t, 16>{});
  else lines(std::integral_constant<std::int32_t, 0>{});
}

// lines(kLineGroups, kWordBreak): kLineGroups as WithUsualLineGroups gives
// it, kWordBreak a std::bool_constant, whether L is at most kWordBreakBytes.
template <typename Lines>
inline void WithUsualLineForm(std::int32_t lineGroups, std::int32_t L, Lines lines) {
  WithUsualLineGroups(lineGroups, [&](auto kLineGroups) {
    if (L <= kWordBreakBytes) lines(kLineGroups, std::true_type{});
    else lines(kLineGroups, std::false_type{});
  });
}

// Whole lines with a group encoder that inlines: the break string after
// each line, a two-byte one (CR LF) without a library call.
template <typename EncodeGroups>
inline void EncodeLinesWith(EncodeGroups encodeGroups, const unsigned char* src, unsigned char* dst,
                            std::int32_t lines, std::int32_t lineGroups,
                            const unsigned char* breakBytes, std::int32_t L) {
  for (std::int32_t line = 0; line < lines; ++line) {
    encodeGroups(src, dst, lineGroups);
    src += 3 * lineGroups;
    dst += 4 * lineGroups;
    if (L == 2) std::memcpy(dst, breakBytes, 2);
    else std::memcpy(dst, breakBytes, static_cast<std::size_t>(L));
    dst += L;
  }
}

// ---- The URL-safe rewrites ----------------------------------------------

// 16 bytes a step from `at` while 16 are left; returns where it stopped.
template <Rewrite rewrite>
inline std::int32_t RewriteBlocks128(const unsigned char* src, unsigned char* dst, std::int32_t at,
                                     std::int32_t count) {
  using P = RewritePairs<rewrite>;
  for (; count - at >= 16; at += 16) {
    const __m128i bytes = LoadU128(src + at);
    const __m128i a = _mm_and_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(P::fromA))),
                                    _mm_set1_epi8(static_cast<char>(P::toA - P::fromA)));
    const __m128i b = _mm_and_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(P::fromB))),
                                    _mm_set1_epi8(static_cast<char>(P::toB - P::fromB)));
    StoreU128(dst + at, _mm_add_epi8(bytes, _mm_or_si128(a, b)));
  }
  return at;
}

template <Rewrite rewrite>
inline void RewriteBytes128(const unsigned char* src, unsigned char* dst, std::int32_t at,
                            std::int32_t count) {
  RewriteTail<rewrite>(src, dst, RewriteBlocks128<rewrite>(src, dst, at, count), count);
}

}  // namespace
}  // namespace zrk::base64
