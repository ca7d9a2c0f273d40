// AVX-512 VBMI kernels: sixteen groups per step in 512-bit registers, the
// encoder as a byte permute, a multishift and a 64-entry look-up
// (platform/simd/groups_avx512vbmi.h), the decoder's classification as one
// 128-entry look-up that also marks every byte outside the alphabet.
// Opmask loads and stores do the ends of spans, so no step reads or writes
// a byte outside them. Compiled with the AVX-512 flags of
// cmake/SimdKernels.cmake (and nothing else here may be); chosen only where
// the CPU has AVX-512 F, BW, VL, VBMI and VBMI2 and the system saves the
// opmask and ZMM state (platform/cpu_features.h).
//
// 512-bit registers rather than the same steps in 256-bit ones (AVX-512
// VL), measured on a Zen 5 against the AVX2 table in the same runs, at 16
// KiB and 1 MiB: encoding 4.0 and 1.7 times the AVX2 speed against 2.1 and
// 1.7; clean decoding 2.2 and 2.2 against 1.0 and 1.0 (a 128-entry look-up
// takes two vpermi2b and a blend in 256 bits); 76 + CR LF decoding 1.34
// and 1.38 (a line at a time) against 1.04 and 1.01 (two lines a round).
//
// 32-bit code has eight vector and eight opmask registers: the loops keep
// their constants in registers and nothing else. No 64-byte value is kept
// on the stack across a call: 32-bit Windows only guarantees 4-byte stack
// alignment at entry, and the entry attribute makes the compiler realign
// the frame for whatever it does spill.
#include <immintrin.h>

#include <cstring>

#include "base64_codec/base64_kernel_decode_loops.h"
#include "base64_codec/base64_simd128.h"
#include "platform/simd/groups_avx512vbmi.h"

namespace zrk::base64 {
namespace {

using platform::simd::FirstLanes512;
using platform::simd::Lanes64;
using platform::simd::Load512;
using platform::simd::NoLanes;

inline __m512i LoadU512(const unsigned char* p) { return _mm512_loadu_si512(p); }
inline void StoreU512(unsigned char* p, __m512i v) { _mm512_storeu_si512(p, v); }

// ---- Prefetching ---------------------------------------------------------

// Spans whose input is past the second-level cache but inside the third run
// the loops that prefetch: the hardware's prefetchers alone left them
// waiting for the third-level cache (1 MiB, against memcpy in the same
// processes: encoding 0.83 and decoding 0.81, prefetching 0.93 and 0.91),
// and keep up better with memory than with the prefetches in the way (64
// MiB: decoding 16,800 MB/s against 15,000); in the first-level cache the
// prefetches only cost (16 KiB: encoding 107,800 against 96,300, decoding
// 79,000 against 69,900).
constexpr std::int32_t kAheadFrom = 128 << 10;
constexpr std::int32_t kAheadUpTo = 8 << 20;
inline bool PrefetchesPay(std::int32_t inputBytes) { return inputBytes >= kAheadFrom && inputBytes <= kAheadUpTo; }

// The `lines` 64-byte lines 1 KiB past `at`, into the first-level cache.
inline void PrefetchAhead(const unsigned char* at, int lines) {
  for (int line = 0; line < lines; ++line) {
    _mm_prefetch(reinterpret_cast<const char*>(at) + 1024 + 64 * line, _MM_HINT_T0);
  }
}

// ---- Encoding ----------------------------------------------------------

// The 64 characters of `alphabet`, for a vpermb look-up by value.
template <Alphabet alphabet>
constexpr Lanes64 CharacterLanes() {
  Lanes64 lanes{};
  for (int value = 0; value < 64; ++value) {
    lanes.bytes[value] = static_cast<std::uint8_t>(alphabet == Alphabet::kURLSafe ? kURLSafeCharacters[value]
                                                                                    : Base64Alphabet[value]);
  }
  return lanes;
}
template <Alphabet alphabet>
constexpr Lanes64 kCharacterLanes = CharacterLanes<alphabet>();

// Sixteen groups, their 48 bytes in lanes 0..47, to their 64 characters.
template <Alphabet alphabet>
inline __m512i EncodeBlock512(__m512i bytes) {
  return platform::simd::PermuteBytes512(platform::simd::SplitGroups512(bytes), Load512(kCharacterLanes<alphabet>));
}

// Groups [at, at + groups) (at most 16) with opmask loads and stores: reads
// and writes nothing outside their 3 * groups and 4 * groups bytes.
template <Alphabet alphabet>
inline void EncodeMasked(const unsigned char* src, unsigned char* dst, std::int32_t at, std::int32_t groups) {
  const __m512i bytes = _mm512_maskz_loadu_epi8(FirstLanes512(3 * static_cast<unsigned>(groups)), src + 3 * at);
  _mm512_mask_storeu_epi8(dst + 4 * at, FirstLanes512(4 * static_cast<unsigned>(groups)),
                          EncodeBlock512<alphabet>(bytes));
}

// A whole load takes 64 bytes for the 48 of its groups, so it stays inside
// the input while 22 groups (66 bytes) are left; the last groups go
// through opmask steps.
constexpr std::int32_t kWholeLoadGroups = 22;

template <Alphabet alphabet, bool kAhead = false>
inline void EncodeGroups512(const unsigned char* src, unsigned char* dst, std::int32_t groups) {
  std::int32_t at = 0;
  for (; groups - at >= kWholeLoadGroups + 16; at += 32) {
    if constexpr (kAhead) {
      PrefetchAhead(src + 3 * at, 2);
      PrefetchAhead(dst + 4 * at, 2);
    }
    StoreU512(dst + 4 * at, EncodeBlock512<alphabet>(LoadU512(src + 3 * at)));
    StoreU512(dst + 4 * at + 64, EncodeBlock512<alphabet>(LoadU512(src + 3 * at + 48)));
  }
  for (; groups - at >= kWholeLoadGroups; at += 16) {
    StoreU512(dst + 4 * at, EncodeBlock512<alphabet>(LoadU512(src + 3 * at)));
  }
  for (; at < groups; at += 16) EncodeMasked<alphabet>(src, dst, at, groups - at < 16 ? groups - at : 16);
}

template <Alphabet alphabet>
__attribute__((force_align_arg_pointer)) void EncodeGroupsAvx512Vbmi(const unsigned char* src, unsigned char* dst,
                                                                     std::int32_t groups) {
  if (PrefetchesPay(3 * groups)) {
    EncodeGroups512<alphabet, true>(src, dst, groups);
  } else {
    EncodeGroups512<alphabet>(src, dst, groups);
  }
}

// Whole lines of at least sixteen groups with a break string of at most 64
// bytes, a line at a time: its sixteen-group steps, one more that ends with
// the line for the groups left over (it encodes some groups again, with the
// same characters), then the break string, whose store the next line's
// first step overwrites past the break. Every line but the last loads 64
// bytes a step without asking whether that stays inside the input (the
// next line follows); the last line goes through the group encoder, which
// asks. With the groups left over through an opmask load and store, a
// whole call of 1 MiB, 76 + CR LF, ran at 0.93 of the AVX2 table's call
// (the store into a fresh block); as here at 1.04. kAhead: with
// prefetches ahead of the input and of the output, as the encoder without
// breaks has them (76 + CR LF and 64 + LF, 1 MiB: 1.11 and 1.06 times
// the speed without, 0.92 and 0.91 of the encoder without breaks).
template <Alphabet alphabet, std::int32_t kLineGroups, bool kWordBreak, bool kAhead>
inline void EncodeLines512(const unsigned char* src, unsigned char* dst, std::int32_t lines,
                           std::int32_t runtimeLineGroups, const unsigned char* breakBytes, std::int32_t L) {
  const std::int32_t lineGroups = kLineGroups != 0 ? kLineGroups : runtimeLineGroups;
  const BreakStore<64, kWordBreak> breakStore(breakBytes, L);
  const std::int32_t lineBytes = 3 * lineGroups;
  const std::int32_t lineStep = 4 * lineGroups + L;
  const std::int32_t wholeGroups = lineGroups / 16 * 16;
  const std::int32_t lastStep = lineGroups - 16;
  for (std::int32_t line = 0; line + 1 < lines; ++line) {
    if constexpr (kAhead) {
      // As many cache lines a line as the line takes, in and out.
      PrefetchAhead(src, (lineBytes + 63) / 64);
      PrefetchAhead(dst, (lineStep + 63) / 64);
    }
    for (std::int32_t at = 0; at < wholeGroups; at += 16) {
      StoreU512(dst + 4 * at, EncodeBlock512<alphabet>(LoadU512(src + 3 * at)));
    }
    if (wholeGroups < lineGroups) {
      StoreU512(dst + 4 * lastStep, EncodeBlock512<alphabet>(LoadU512(src + 3 * lastStep)));
    }
    breakStore.At(dst + 4 * lineGroups);
    src += lineBytes;
    dst += lineStep;
  }
  EncodeGroups512<alphabet>(src, dst, lineGroups);
  std::memcpy(dst + 4 * lineGroups, breakBytes, static_cast<std::size_t>(L));
}

template <Alphabet alphabet>
__attribute__((force_align_arg_pointer)) void EncodeLinesAvx512Vbmi(const unsigned char* src, unsigned char* dst,
                                                                    std::int32_t lines, std::int32_t lineGroups,
                                                                    const unsigned char* breakBytes,
                                                                    std::int32_t L) {
  if (lineGroups < 16 || L > 64 || lines < 2) {
    EncodeLinesWith(EncodeGroups512<alphabet>, src, dst, lines, lineGroups, breakBytes, L);
    return;
  }
  const bool ahead = PrefetchesPay(3 * lineGroups * lines);
  WithUsualLineForm(lineGroups, L, [&](auto kLineGroups, auto kWordBreak) {
    constexpr std::int32_t kGroups = decltype(kLineGroups)::value;
    constexpr bool kWord = decltype(kWordBreak)::value;
    if (ahead) {
      EncodeLines512<alphabet, kGroups, kWord, true>(src, dst, lines, lineGroups, breakBytes, L);
    } else {
      EncodeLines512<alphabet, kGroups, kWord, false>(src, dst, lines, lineGroups, breakBytes, L);
    }
  });
}

// ---- Decoding ----------------------------------------------------------

// The value of each byte below 0x80 that is an alphabet character, 0x80 for
// every other: one vpermi2b look-up over 128 entries classifies a block.
struct alignas(64) DecodeLanes {
  Lanes64 low, high;  // bytes 0x00..0x3F, 0x40..0x7F
};
constexpr DecodeLanes MakeDecodeLanes() {
  DecodeLanes lanes{};
  for (int byte = 0; byte < 128; ++byte) {
    const std::uint8_t value = IsAlphabetClass(kDecodeTable[byte]) ? kDecodeTable[byte] : 0x80;
    (byte < 64 ? lanes.low : lanes.high).bytes[byte % 64] = value;
  }
  return lanes;
}
constexpr DecodeLanes kDecodeLanes = MakeDecodeLanes();

// For pshufb after the join: each 128-bit lane's 12 bytes at its start,
// zeros after them.
constexpr Lanes64 PackWithinLanes() {
  Lanes64 lanes{};
  for (int lane = 0; lane < 64; ++lane) {
    const int k = lane % 16;
    lanes.bytes[lane] = static_cast<std::uint8_t>(k < 12 ? platform::simd::JoinedLane(k) : 0x80);
  }
  return lanes;
}
constexpr Lanes64 kPackWithinLanes = PackWithinLanes();

// The decoder's block steps at 64 bytes (base64_kernel_decode_loops.h).
struct Block512 {
  static constexpr std::int32_t kBytes = 64;
  using Vec = __m512i;
  struct Classes {
    __m512i values;     // 6-bit values in the alphabet lanes, 0x80 elsewhere below 0x80
    __mmask64 strange;  // bit per lane: not an alphabet character
  };
  static Vec Load(const unsigned char* at) { return LoadU512(at); }
  static Classes Classify(Vec text) {
    const __m512i values = _mm512_permutex2var_epi8(Load512(kDecodeLanes.low), text, Load512(kDecodeLanes.high));
    // Bit 7 of the value marks a byte below 0x80 outside the alphabet, bit
    // 7 of the text a byte above, which the look-up does not see.
    return {values, _mm512_movepi8_mask(_mm512_or_si512(values, text))};
  }
  static bool Clean(const Classes& block) { return NoLanes(block.strange); }
  static __mmask64 AlphabetLanes(const Classes& block) { return _knot_mask64(block.strange); }
  static __mmask64 PaddingLanes(const unsigned char* at) {
    return _mm512_cmpeq_epi8_mask(LoadU512(at), _mm512_set1_epi8('='));
  }
  // The lanes as a mask, which the compiler keeps in an opmask register
  // across the line loops: one vector register fewer there.
  static bool SameBytes(Vec bytes, Vec known, Vec lanes) {
    return NoLanes(_mm512_mask_cmpneq_epi8_mask(_mm512_movepi8_mask(lanes), bytes, known));
  }
  // Two stores, 32 and 16 bytes: one opmask store of 48 bytes, as fast in
  // the first-level cache, ran at 0.6 of their speed where the output
  // missed the caches (64 MiB).
  static void StoreExact(unsigned char* out, Vec values) {
    const __m512i packed = platform::simd::JoinGroups512(values);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), platform::simd::Low256(packed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm512_maskz_extracti32x4_epi32(0xF, packed, 2));
  }
  // 1 to 15 groups.
  static void StoreFirstGroups(unsigned char* out, Vec values, unsigned groups) {
    _mm512_mask_storeu_epi8(out, FirstLanes512(3 * groups), platform::simd::JoinGroups512(values));
  }
  // Four spans of 16 bytes, one a lane (the last groups of four lines).
  static Vec LoadLanes(const unsigned char* a, const unsigned char* b, const unsigned char* c,
                       const unsigned char* d) {
    const __m512i ab = _mm512_inserti32x4(_mm512_zextsi128_si512(LoadU128(a)), LoadU128(b), 1);
    return _mm512_inserti32x4(_mm512_inserti32x4(ab, LoadU128(c), 2), LoadU128(d), 3);
  }
  // Each lane's 12 bytes at its start: the join with a pshufb that packs
  // within the lanes.
  static Vec PackLanes(Vec values) {
    const __m512i pairs = _mm512_maddubs_epi16(values, _mm512_set1_epi32(platform::simd::kJoinPairs));
    const __m512i triples = _mm512_madd_epi16(pairs, _mm512_set1_epi32(platform::simd::kJoinTriples));
    return _mm512_shuffle_epi8(triples, Load512(kPackWithinLanes));
  }
  static void StoreLanesExact(unsigned char* out, std::int32_t step, Vec packed) {
    StoreGroups128(out, platform::simd::Low128(packed), 4);
    StoreGroups128(out + step, _mm512_maskz_extracti32x4_epi32(0xF, packed, 1), 4);
    StoreGroups128(out + 2 * step, _mm512_maskz_extracti32x4_epi32(0xF, packed, 2), 4);
    StoreGroups128(out + 3 * step, _mm512_maskz_extracti32x4_epi32(0xF, packed, 3), 4);
  }
  // VBMI2's vpcompressb packs the lanes in one instruction: into a
  // register, then a plain store (its form that stores to memory is many
  // times slower on some processors).
  // The lanes stay in opmask registers: as 64-bit integers they would go
  // through memory in 32-bit code, twice a block.
  static unsigned char* AppendAlphabet(unsigned char* at, const Classes& block, __mmask64 lanes) {
    StoreU512(at, _mm512_maskz_compress_epi8(lanes, block.values));
    const __mmask32 low = static_cast<__mmask32>(lanes);
    const __mmask32 high = static_cast<__mmask32>(_kshiftri_mask64(lanes, 32));
    return at + _mm_popcnt_u32(_cvtmask32_u32(low)) + _mm_popcnt_u32(_cvtmask32_u32(high));
  }
  static SkipLoopEnd DecodeSkipping(const unsigned char* text, std::int32_t count, unsigned char* dst,
                                    DecodeCursor128& cursor);
};

// The first lane of `bytes` that holds "=" (there is one), from the
// halves' byte masks in general registers.
inline unsigned FirstPaddingLane(__m512i bytes) {
  const __m256i padding = _mm256_set1_epi8('=');
  const unsigned low =
      static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(platform::simd::Low256(bytes), padding)));
  if (low != 0) return LowestLane(low);
  return 32 + LowestLane(static_cast<unsigned>(
                  _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm512_maskz_extracti64x4_epi64(0xF, bytes, 1), padding))));
}

// The alphabet characters of the block at `at` (its values, and bit 7 of
// `bad` set in every other lane) packed to `stage`; returns where they end
// (writes 64 bytes). The count comes from bit 7 of `bad` through vpmovmskb
// of its halves, straight into general registers: the lane mask would take
// two mask shifts more, or a way through the stack, before its popcounts.
inline unsigned char* AppendCharacters(unsigned char* stage, __m512i values, __m512i bad) {
  StoreU512(stage, _mm512_maskz_compress_epi8(_mm512_testn_epi8_mask(bad, _mm512_set1_epi8(-128)), values));
  const unsigned lowStrange = static_cast<unsigned>(_mm256_movemask_epi8(platform::simd::Low256(bad)));
  const unsigned highStrange = static_cast<unsigned>(_mm256_movemask_epi8(_mm512_maskz_extracti64x4_epi64(0xF, bad, 1)));
  return stage + 64 - _mm_popcnt_u32(lowStrange) - _mm_popcnt_u32(highStrange);
}

// DecodeScattered's loop for 64 lanes (the same ends, the same cursor):
// every block's characters packed to the staged values, which are decoded
// 2048 at a time inside the loop, not through a call (around each call
// the loop's constants went through the stack and the upper register
// halves were cleared). The lane masks stay in mask registers, "=" is
// found with one kortestq, and the counts come from the vector of classes
// (AppendCharacters). 1 MiB of each layout of the benchmark against
// DecodeScattered: 1.25 to 1.45 times its speed, decoding 512 values at a
// time; decoding 256, 1024, 2048 and 4096 at a time: 0.86, 1.15, 1.12 and
// 1.15 times the speed of 512 (the branch that starts a decode guesses
// wrong once a decode). As built, with the staged values moved by a copy
// of a fixed size and decoded eight steps a round: 1.5 to 1.7 times the
// speed of DecodeScattered at 1 MiB and 16 KiB.
SkipLoopEnd Block512::DecodeSkipping(const unsigned char* text, std::int32_t count, unsigned char* dst,
                                     DecodeCursor128& cursor) {
  using Staged = StagedValues<ScatteredSteps<Block512>, 2048>;
  Staged staged{};
  unsigned char* stage = staged.bytes;
  const unsigned char* decodeFrom = staged.bytes;
  const unsigned char* in = text + cursor.scan;
  const unsigned char* const last = text + count - kBytes;
  unsigned char* out = dst + cursor.written;
  Staged::Marks lastDecode{in, stage};
  SkipLoopEnd end = SkipLoopEnd::kTextEnd;
#pragma GCC unroll 2
  for (; in <= last; in += kBytes) {
    const __m512i bytes = LoadU512(in);
    const __m512i values = _mm512_permutex2var_epi8(Load512(kDecodeLanes.low), bytes, Load512(kDecodeLanes.high));
    const __m512i bad = _mm512_or_si512(values, bytes);
    const __mmask64 padding = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('='));
    if (!NoLanes(padding)) {
      // Only the characters in front of the first "=" are this loop's.
      const unsigned before = FirstPaddingLane(bytes);
      const __mmask64 characters = _mm512_testn_epi8_mask(bad, _mm512_set1_epi8(-128));
      stage = AppendAlphabet(stage, Classes{values, padding}, _kand_mask64(characters, FirstLanes512(before)));
      in += before;
      end = SkipLoopEnd::kPadding;
      break;
    }
    stage = AppendCharacters(stage, values, bad);
    if (staged.DecodeWhenDue<true>(out, stage, decodeFrom, in + kBytes, lastDecode)) {
      in += kBytes;
      end = SkipLoopEnd::kCleanRun;
      break;
    }
  }
  Staged::Finish(text, in, dst, out, decodeFrom, stage, cursor);
  return end;
}

// Four blocks decode to 192 bytes, three whole registers: register w takes
// bytes [64w, 64w + 64) of the four blocks' output, from the joined groups
// (b2 b1 b0 0 in each 32-bit lane) of the block that holds its first byte
// and of the next one, for a two-register byte permute.
constexpr Lanes64 PackFourBlocks(int w) {
  Lanes64 lanes{};
  const int firstBlock = 64 * w / 48;
  for (int lane = 0; lane < 64; ++lane) {
    const int at = 64 * w + lane;
    const int secondRegister = at / 48 - firstBlock;
    lanes.bytes[lane] = static_cast<std::uint8_t>(platform::simd::JoinedLane(at % 48) | secondRegister * 64);
  }
  return lanes;
}
constexpr Lanes64 kPackFourBlocks[3] = {PackFourBlocks(0), PackFourBlocks(1), PackFourBlocks(2)};

// Where a run of clean text stands: the next block and the next output byte.
struct CleanRun {
  const unsigned char* in;
  unsigned char* out;
};

// Text without a byte to skip, four blocks a step, their 192 bytes as three
// 64-byte stores; a step is stored only once all four blocks are found
// clean. Not inlined, so that its constants stay in registers. kAhead: with
// prefetches ahead of the text and of the output.
template <bool kAhead>
__attribute__((noinline)) CleanRun CleanSteps512(CleanRun run, const unsigned char* last) {
  const __m512i low = Load512(kDecodeLanes.low);
  const __m512i high = Load512(kDecodeLanes.high);
  for (; run.in <= last; run.in += 256, run.out += 192) {
    if constexpr (kAhead) {
      PrefetchAhead(run.in, 4);
      PrefetchAhead(run.out, 3);
    }
    const __m512i a = LoadU512(run.in);
    const __m512i b = LoadU512(run.in + 64);
    const __m512i c = LoadU512(run.in + 128);
    const __m512i d = LoadU512(run.in + 192);
    // Bit 7 of any text byte or looked-up value marks a byte to skip; the
    // text's own bits are gathered before the look-ups overwrite it.
    const __m512i textMarks = _mm512_ternarylogic_epi32(_mm512_or_si512(a, b), c, d, 0xFE);
    const __m512i va = _mm512_permutex2var_epi8(low, a, high);
    const __m512i vb = _mm512_permutex2var_epi8(low, b, high);
    const __m512i vc = _mm512_permutex2var_epi8(low, c, high);
    const __m512i vd = _mm512_permutex2var_epi8(low, d, high);
    const __m512i marks = _mm512_ternarylogic_epi32(_mm512_ternarylogic_epi32(textMarks, va, vb, 0xFE), vc, vd, 0xFE);
    if (!NoLanes(_mm512_movepi8_mask(marks))) break;
    const __m512i ta = platform::simd::JoinTriples512(va);
    const __m512i tb = platform::simd::JoinTriples512(vb);
    const __m512i tc = platform::simd::JoinTriples512(vc);
    const __m512i td = platform::simd::JoinTriples512(vd);
    StoreU512(run.out, _mm512_permutex2var_epi8(ta, Load512(kPackFourBlocks[0]), tb));
    StoreU512(run.out + 64, _mm512_permutex2var_epi8(tb, Load512(kPackFourBlocks[1]), tc));
    StoreU512(run.out + 128, _mm512_permutex2var_epi8(tc, Load512(kPackFourBlocks[2]), td));
  }
  return run;
}

// Clean text up to the wide steps: the groups up to the text's next 64-byte
// boundary, then single blocks up to the output's, which an output at a
// multiple of 16 reaches in at most three (each moves it by 48); stops at a
// block with a byte to skip. Loads that cross cache lines cost the steps
// more than stores that do: 16 KiB, the text 16 bytes past a line start and
// the output at one, 61,300 MB/s aligning the output only (the text as it
// is), 84,700 aligning the text (the output then 36 bytes past); both
// aligned, 89,000 to 90,000.
inline CleanRun AlignForSteps(CleanRun run, const unsigned char* end) {
  const unsigned textMisalign = reinterpret_cast<std::uintptr_t>(run.in) & 63;
  if (textMisalign % 4 == 0 && textMisalign != 0 && end - run.in >= 64) {
    const unsigned groups = (64 - textMisalign) / 4;
    const auto block = Block512::Classify(Block512::Load(run.in));
    if (!NoLanes(_kand_mask64(block.strange, FirstLanes512(4 * groups)))) return run;
    Block512::StoreFirstGroups(run.out, block.values, groups);
    run.in += 4 * groups;
    run.out += 3 * groups;
  }
  while ((reinterpret_cast<std::uintptr_t>(run.out) & 63) != 0 &&
         (reinterpret_cast<std::uintptr_t>(run.out) & 15) == 0 && end - run.in >= 64) {
    const auto block = Block512::Classify(Block512::Load(run.in));
    if (!Block512::Clean(block)) break;
    Block512::StoreExact(run.out, block.values);
    run.in += 64;
    run.out += 48;
  }
  return run;
}

// The wide steps over the clean text in front, then the decoder of every
// layout from where they stop.
__attribute__((force_align_arg_pointer)) DecodedGroups DecodeGroupsAvx512Vbmi(const unsigned char* text,
                                                                              std::int32_t count,
                                                                              unsigned char* dst) {
  const unsigned char* const end = text + count;
  CleanRun run = AlignForSteps({text, dst}, end);
  if (end - run.in >= 256) {
    run = PrefetchesPay(count) ? CleanSteps512<true>(run, end - 256) : CleanSteps512<false>(run, end - 256);
  }
  const auto read = static_cast<std::int32_t>(run.in - text);
  const auto written = static_cast<std::int32_t>(run.out - dst);
  const DecodedGroups rest = DecodeGroupsWith<Block512>(run.in, count - read, run.out);
  return {read + rest.read, written + rest.written};
}

// ---- The URL-safe rewrites ----------------------------------------------

// 64 bytes a step, the last ones through an opmask step.
template <Rewrite rewrite>
inline void RewriteBytes512(const unsigned char* src, unsigned char* dst, std::int32_t count) {
  using P = RewritePairs<rewrite>;
  const auto step = [](__m512i bytes) {
    const __mmask64 a = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(static_cast<char>(P::fromA)));
    const __mmask64 b = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(static_cast<char>(P::fromB)));
    bytes = _mm512_mask_mov_epi8(bytes, a, _mm512_set1_epi8(static_cast<char>(P::toA)));
    return _mm512_mask_mov_epi8(bytes, b, _mm512_set1_epi8(static_cast<char>(P::toB)));
  };
  std::int32_t at = 0;
  for (; count - at >= 64; at += 64) StoreU512(dst + at, step(LoadU512(src + at)));
  if (at < count) {
    const __mmask64 rest = FirstLanes512(static_cast<unsigned>(count - at));
    _mm512_mask_storeu_epi8(dst + at, rest, step(_mm512_maskz_loadu_epi8(rest, src + at)));
  }
}

__attribute__((force_align_arg_pointer)) void ToURLAvx512Vbmi(unsigned char* text, std::int32_t count) {
  RewriteBytes512<Rewrite::kToURL>(text, text, count);
}

__attribute__((force_align_arg_pointer)) void CopyFromURLAvx512Vbmi(const unsigned char* src, unsigned char* dst,
                                                                    std::int32_t count) {
  RewriteBytes512<Rewrite::kFromURL>(src, dst, count);
}

}  // namespace

const Kernels kAvx512VbmiKernels = {"avx512vbmi",
                                    EncodeGroupsAvx512Vbmi<Alphabet::kStandard>,
                                    DecodeGroupsAvx512Vbmi,
                                    EncodeLinesAvx512Vbmi<Alphabet::kStandard>,
                                    ToURLAvx512Vbmi,
                                    EncodeGroupsAvx512Vbmi<Alphabet::kURLSafe>,
                                    EncodeLinesAvx512Vbmi<Alphabet::kURLSafe>,
                                    CopyFromURLAvx512Vbmi};

}  // namespace zrk::base64
