// AVX2 kernels: eight groups per step, with the SSSE3 steps (in VEX form)
// for block edges and blocks with skipped bytes. Compiled with -mavx2 (and
// nothing else here may be); chosen only where the CPU and the operating
// system support AVX2 (platform/cpu_features.h).
//
// No 32-byte value is kept on the stack across a call: 32-bit Windows only
// guarantees 4-byte stack alignment at entry, and the entry attribute below
// makes the compiler realign the frame for whatever it does spill.
#include <immintrin.h>

#include <cstring>

#include "base64_codec/base64_kernel_decode_loops.h"
#include "base64_codec/base64_simd128.h"
#include "platform/simd/groups_avx2.h"

namespace zrk::base64 {
namespace {

// A 16-byte table in both 128-bit lanes, for pshufb on 32 bytes. Loaded
// whole rather than broadcast from 16 bytes, which costs a shuffle each
// time (clean decode, 1 MiB: 16.2 GB/s broadcasting the three tables, 17.3
// loading them).
struct alignas(32) BothLanes {
  std::int8_t bytes[32];
};
template <typename T>
constexpr BothLanes InBothLanes(const T (&table)[16]) {
  BothLanes lanes{};
  for (int k = 0; k < 32; ++k) lanes.bytes[k] = static_cast<std::int8_t>(table[k % 16]);
  return lanes;
}
constexpr BothLanes kValidLow256 = InBothLanes(kValidLow);
constexpr BothLanes kValidHigh256 = InBothLanes(kValidHigh);
constexpr BothLanes kValueOffset256 = InBothLanes(kValueOffset);

inline __m256i Load256(const BothLanes& table) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(table.bytes));
}

// Eight groups to 32 characters. The low 128-bit lane holds the first four
// groups' 12 bytes at lanes 4..15; the high lane the other four's at lanes
// `highFirst`.. (0: one 32-byte load from four bytes before the groups; 4:
// two loads, the second ending at the last group's last byte).
template <Alphabet alphabet, int highFirst>
inline __m256i EncodeBlock256(__m256i bytes) {
  const __m256i spread = _mm256_shuffle_epi8(
      bytes, _mm256_set_m128i(SpreadControl128<highFirst>(), SpreadControl128<4>()));
  const __m256i values = platform::simd::SplitGroups256(spread);
  // As in Characters128.
  const __m256i range = _mm256_sub_epi8(_mm256_subs_epu8(values, _mm256_set1_epi8(51)),
                                        _mm256_cmpgt_epi8(values, _mm256_set1_epi8(25)));
  const __m256i offsets = _mm256_set_m128i(CharacterOffsets128<alphabet>(), CharacterOffsets128<alphabet>());
  return _mm256_add_epi8(_mm256_shuffle_epi8(offsets, range), values);
}

inline void Store256(unsigned char* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
inline __m256i LoadU256(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Encodes the eight groups starting at group `at` (at >= 2) with one load
// of 32 bytes from four bytes before them: it reads the four bytes after
// them as well, so these must lie inside the input.
template <Alphabet alphabet>
inline void EncodeEight(const unsigned char* src, unsigned char* dst, std::int32_t at) {
  Store256(dst + 4 * at, EncodeBlock256<alphabet, 0>(LoadU256(src + 3 * at - 4)));
}

// The same with two loads, the second ending at the groups' last byte.
template <Alphabet alphabet>
inline void EncodeEightEndingLoad(const unsigned char* src, unsigned char* dst, std::int32_t at) {
  const __m256i bytes = _mm256_inserti128_si256(
      _mm256_castsi128_si256(LoadU128(src + 3 * at - 4)), LoadU128(src + 3 * at + 8), 1);
  Store256(dst + 4 * at, EncodeBlock256<alphabet, 4>(bytes));
}

// The 24 bytes of eight groups: bytes 0..7 at the start of the low lane,
// bytes 8..23 in the high lane, for two exact stores (not three).
inline __m256i PackEightGroups(__m256i values) {
  return _mm256_permutevar8x32_epi32(platform::simd::JoinGroups256(values), _mm256_setr_epi32(0, 1, 0, 0, 2, 4, 5, 6));
}

// The decoder's block steps at 32 bytes (base64_kernel_decode_loops.h).
struct Block256 {
  static constexpr std::int32_t kBytes = 32;
  using Vec = __m256i;
  // A byte is an alphabet character exactly when its two table entries
  // have no bit in common (see kValidLow).
  struct Classes {
    __m256i values;     // 6-bit values in the alphabet lanes, garbage elsewhere
    __m256i validLow;   // kValidLow of each byte's low nibble
    __m256i validHigh;  // kValidHigh of its high nibble
  };
  static Vec Load(const unsigned char* at) { return LoadU256(at); }
  static Classes Classify(Vec text) {
    // One constant for the nibble mask and the compare with "/" (0x2F): the
    // extra bit 0x20 that the mask keeps is one pshufb ignores, and bit 7,
    // which it must not see, is cleared (one register fewer in the loop).
    // The empty asm makes the three uses one value: the compiler otherwise
    // holds the constant twice, once on the stack (a reload every block).
    __m256i slashAndNibble = _mm256_set1_epi8('/');
    __asm__("" : "+x"(slashAndNibble));
    const __m256i high = _mm256_and_si256(_mm256_srli_epi32(text, 4), slashAndNibble);
    const __m256i low = _mm256_and_si256(text, slashAndNibble);
    const __m256i slash = _mm256_cmpeq_epi8(text, slashAndNibble);
    const __m256i offset =
        _mm256_shuffle_epi8(Load256(kValueOffset256), _mm256_add_epi8(high, slash));
    return {_mm256_add_epi8(text, offset), _mm256_shuffle_epi8(Load256(kValidLow256), low),
            _mm256_shuffle_epi8(Load256(kValidHigh256), high)};
  }
  // One vptest, which ands the two itself.
  static bool Clean(const Classes& block) {
    return _mm256_testz_si256(block.validLow, block.validHigh) != 0;
  }
  static unsigned AlphabetLanes(const Classes& block) {
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(
        _mm256_and_si256(block.validLow, block.validHigh), _mm256_setzero_si256())));
  }
  static unsigned PaddingLanes(const unsigned char* at) {
    return static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(LoadU256(at), _mm256_set1_epi8('='))));
  }
  // One vptest: no lane of `lanes` outside the equal ones.
  static bool SameBytes(Vec bytes, Vec known, Vec lanes) {
    return _mm256_testc_si256(_mm256_cmpeq_epi8(bytes, known), lanes) != 0;
  }
  static void StoreExact(unsigned char* out, Vec values) {
    const __m256i packed = PackEightGroups(values);
    // Through a double: the 64-bit integer store becomes two 32-bit ones here.
    const double low = _mm_cvtsd_f64(_mm_castsi128_pd(_mm256_castsi256_si128(packed)));
    std::memcpy(out, &low, sizeof low);
    StoreU128(out + 8, _mm256_extracti128_si256(packed, 1));
  }
  // Two spans of 16 bytes, one a lane (the last groups of two lines).
  static Vec LoadLanes(const unsigned char* a, const unsigned char* b) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(LoadU128(a)), LoadU128(b), 1);
  }
  // Each lane's 12 bytes at its start.
  static Vec PackLanes(Vec values) { return platform::simd::JoinGroups256(values); }
  // The low lane's 12 bytes and 4 more, which a later store overwrites.
  static void StoreLowLaneOverlapping(unsigned char* out, Vec packed) {
    StoreU128(out, _mm256_castsi256_si128(packed));
  }
  static void StoreHighLaneExact(unsigned char* out, Vec packed) {
    StoreGroups128(out, _mm256_extracti128_si256(packed, 1), 4);
  }
  // 1 to 7 groups.
  static void StoreFirstGroups(unsigned char* out, Vec values, unsigned groups) {
    const __m256i packed = platform::simd::JoinGroups256(values);
    StoreGroups128(out, _mm256_castsi256_si128(packed), groups < 4 ? groups : 4);
    if (groups > 4) StoreGroups128(out + 12, _mm256_extracti128_si256(packed, 1), groups - 4);
  }
  // CompactHalves128 a 128-bit lane at a time: doing both lanes in one
  // shuffle needs all four mask bytes at once, more than the general
  // registers of 32-bit code hold beside the loop's pointers.
  static unsigned char* AppendAlphabet(unsigned char* at, const Classes& block, unsigned lanes) {
    const unsigned m0 = lanes & 0xFF, m1 = (lanes >> 8) & 0xFF, m2 = (lanes >> 16) & 0xFF, m3 = lanes >> 24;
    at = StoreCompactedHalves128(at, CompactHalves128(_mm256_castsi256_si128(block.values), m0, m1), m0, m1);
    return StoreCompactedHalves128(at, CompactHalves128(_mm256_extracti128_si256(block.values, 1), m2, m3), m2, m3);
  }
};

// Below ten groups the eight-group step cannot load backwards at both ends.
// Four steps a round, then two, while the last load ends inside the input;
// then the last groups through steps whose loads end at their last byte.
// Four a round: 14.3 instructions a step against 15.5 with two, and 1.04 to
// 1.11 times the speed of two a round at 16 KiB and 1 MiB.
template <Alphabet alphabet>
inline void EncodeGroups256(const unsigned char* src, unsigned char* dst, std::int32_t groups) {
  if (groups < 10) {
    EncodeGroups128<alphabet>(src, dst, groups);
    return;
  }
  StoreU128(dst, EncodeBlock128<alphabet, 0>(LoadU128(src)));
  std::int32_t at = 4;
  for (; groups - at >= 34; at += 32) {
    EncodeEight<alphabet>(src, dst, at);
    EncodeEight<alphabet>(src, dst, at + 8);
    EncodeEight<alphabet>(src, dst, at + 16);
    EncodeEight<alphabet>(src, dst, at + 24);
  }
  for (; groups - at >= 18; at += 16) {
    EncodeEight<alphabet>(src, dst, at);
    EncodeEight<alphabet>(src, dst, at + 8);
  }
  if (groups - at >= 10) {
    EncodeEight<alphabet>(src, dst, at);
    at += 8;
  }
  if (groups - at >= 8) {
    EncodeEightEndingLoad<alphabet>(src, dst, at);
    at += 8;
  }
  if (groups - at > 4) {
    EncodeEightEndingLoad<alphabet>(src, dst, groups - 8);  // may encode a few groups again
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

// The eight-group steps over the first `bodyGroups` groups of a line that
// is neither the first nor the last: its loads start four bytes before their
// groups and end four bytes after them, inside the lines around it.
template <Alphabet alphabet>
__attribute__((always_inline)) inline void EncodeBody(const unsigned char* lineSrc, unsigned char* lineDst,
                                                      std::int32_t bodyGroups) {
  std::int32_t at = 0;
  for (; bodyGroups - at >= 8; at += 8) EncodeEight<alphabet>(lineSrc, lineDst, at);
  if (at < bodyGroups) EncodeEight<alphabet>(lineSrc, lineDst, bodyGroups - 8);  // may encode a few groups again
}

// The last line of a call: where nothing follows, the steps load up to
// their own end, and the break string is copied exactly.
template <Alphabet alphabet>
inline void EncodeLastLine(const unsigned char* lineSrc, unsigned char* lineDst, std::int32_t lineGroups,
                           std::int32_t bodyGroups, const unsigned char* breakBytes, std::int32_t L) {
  std::int32_t at = 0;
  for (; bodyGroups - at >= 8; at += 8) {
    if (3 * (at + 8) + 4 > 3 * lineGroups) EncodeEightEndingLoad<alphabet>(lineSrc, lineDst, at);
    else EncodeEight<alphabet>(lineSrc, lineDst, at);
  }
  if (at < bodyGroups) EncodeEightEndingLoad<alphabet>(lineSrc, lineDst, bodyGroups - 8);
  if (bodyGroups < lineGroups) EncodeFourEndingLoad<alphabet>(lineSrc, lineDst, lineGroups - 4);
  std::memcpy(lineDst + 4 * lineGroups, breakBytes, static_cast<std::size_t>(L));
}

// Whole lines of at least eight groups with a break string of at most 32
// bytes (`kWordBreak`: at most kWordBreakBytes). A line is eight-group
// steps; one to four groups left over are encoded for two lines at once (76
// characters: 2 + 1/2 steps a line instead of 3). `kLineGroups`, when not 0,
// is the line length known at compile time, so the usual lengths get their
// steps at fixed offsets.
//
// Lines go two a round while a line follows them, so that no step in the
// round asks whether its load ends inside the input; the last line comes on
// its own. 1 MiB against the plain encoder's speed, 76 characters + CR LF
// and 64 + LF: 0.78 and 0.84 with that question in every round, each break
// a 32-byte store and the shared groups through a step of their own
// constants; 0.86 and 0.94 as here.
template <Alphabet alphabet, std::int32_t kLineGroups, bool kWordBreak>
inline void EncodeLines256(const unsigned char* src, unsigned char* dst, std::int32_t lines,
                           std::int32_t runtimeLineGroups, const unsigned char* breakBytes,
                           std::int32_t L) {
  const std::int32_t lineGroups = kLineGroups != 0 ? kLineGroups : runtimeLineGroups;
  const BreakStore<32, kWordBreak> breakStore(breakBytes, L);
  const std::int32_t lineBytes = 3 * lineGroups;
  const std::int32_t lineStep = 4 * lineGroups + L;
  const std::int32_t leftOver = lineGroups % 8;
  const bool sharedTails = leftOver >= 1 && leftOver <= 4;
  const std::int32_t bodyGroups = sharedTails ? lineGroups - leftOver : lineGroups;
  const std::int32_t tailIn = 3 * (lineGroups - 4);
  const std::int32_t tailOut = 4 * (lineGroups - 4);
  // The first line has no bytes in front for the backward loads.
  EncodeGroups256<alphabet>(src, dst, lineGroups);
  breakStore.At(dst + 4 * lineGroups);
  const unsigned char* in = src + lineBytes;
  unsigned char* out = dst + lineStep;
  std::int32_t line = 1;
  for (; lines - line >= 3; line += 2) {
    const unsigned char* const inB = in + lineBytes;
    unsigned char* const outB = out + lineStep;
    EncodeBody<alphabet>(in, out, bodyGroups);
    breakStore.At(out + 4 * lineGroups);
    EncodeBody<alphabet>(inB, outB, bodyGroups);
    breakStore.At(outB + 4 * lineGroups);
    if (sharedTails) {
      // The last four groups of both lines, as the eight groups of one
      // step wants them: the first line's load starts four bytes before
      // its groups, the second line's at them (and reads four bytes of
      // the line after it).
      const __m256i tails = EncodeBlock256<alphabet, 0>(_mm256_inserti128_si256(
          _mm256_castsi128_si256(LoadU128(in + tailIn - 4)), LoadU128(inB + tailIn), 1));
      StoreU128(out + tailOut, _mm256_castsi256_si128(tails));
      StoreU128(outB + tailOut, _mm256_extracti128_si256(tails, 1));
    }
    in += 2 * lineBytes;
    out += 2 * lineStep;
  }
  if (lines - line == 2) {  // one more line before the last
    EncodeBody<alphabet>(in, out, bodyGroups);
    if (sharedTails) EncodeFourEndingLoad<alphabet>(in, out, lineGroups - 4);
    breakStore.At(out + 4 * lineGroups);
    in += lineBytes;
    out += lineStep;
  }
  EncodeLastLine<alphabet>(in, out, lineGroups, bodyGroups, breakBytes, L);
}

// 76 characters + CR LF, 1 MiB: 4.8 GB/s a line at a time through the
// group encoder, 8.0 with the lines here.
template <Alphabet alphabet>
__attribute__((force_align_arg_pointer)) void EncodeLinesAvx2(
    const unsigned char* src, unsigned char* dst, std::int32_t lines, std::int32_t lineGroups,
    const unsigned char* breakBytes, std::int32_t L) {
  if (lineGroups < 8 || L > 32 || lines < 2) {
    EncodeLinesWith(EncodeGroups256<alphabet>, src, dst, lines, lineGroups, breakBytes, L);
    return;
  }
  WithUsualLineForm(lineGroups, L, [&](auto kLineGroups, auto kWordBreak) {
    EncodeLines256<alphabet, decltype(kLineGroups)::value, decltype(kWordBreak)::value>(
        src, dst, lines, lineGroups, breakBytes, L);
  });
}

__attribute__((force_align_arg_pointer)) DecodedGroups DecodeGroupsAvx2(const unsigned char* text,
                                                                        std::int32_t count,
                                                                        unsigned char* dst) {
  return DecodeGroupsWith<Block256>(text, count, dst);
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
