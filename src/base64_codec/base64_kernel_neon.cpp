// NEON kernels of the ARM build: sixteen groups per step, eight at the
// edges. The decoder takes clean blocks and lines of one layout and hands
// anything else back to the tolerant scalar step. Compiled with -mfpu=neon
// (and nothing else here may be), chosen only where the CPU has NEON;
// everything here but the table has internal linkage, so no function built
// with these flags can stand in for another file's.
//
// Groups stay deinterleaved (platform/simd/groups_neon.h): vld3 loads the
// bytes of sixteen groups and vst4 stores their characters, vld4 and vst3
// the other way, so no step shuffles lanes. A span's last groups take a
// step of eight groups moved back so that it ends with the span: the groups
// done twice give the same bytes both times, and no load or store leaves
// the span.
#include <arm_neon.h>

#include <cstdint>
#include <cstring>

#include "base64_codec/base64_kernel_scattered.h"
#include "base64_codec/base64_kernel_shared.h"
#include "base64_codec/base64_kernels.h"
#include "base64_codec/base64_simd_tables.h"
#include "platform/simd/groups_neon.h"

namespace zrk::base64 {
namespace {

namespace simd = platform::simd;

// The two step widths: sixteen groups in Q registers, eight in D registers.
// Sixteen groups are stored as two halves of eight: GCC builds the four or
// three Q registers of a vst4q or vst3q on the stack, while it keeps the
// D registers of their D forms in place.
inline uint8x8x4_t LowHalves(const uint8x16x4_t& v) {
  return {{vget_low_u8(v.val[0]), vget_low_u8(v.val[1]), vget_low_u8(v.val[2]), vget_low_u8(v.val[3])}};
}
inline uint8x8x4_t HighHalves(const uint8x16x4_t& v) {
  return {{vget_high_u8(v.val[0]), vget_high_u8(v.val[1]), vget_high_u8(v.val[2]), vget_high_u8(v.val[3])}};
}
inline uint8x8x3_t LowHalves(const uint8x16x3_t& v) {
  return {{vget_low_u8(v.val[0]), vget_low_u8(v.val[1]), vget_low_u8(v.val[2])}};
}
inline uint8x8x3_t HighHalves(const uint8x16x3_t& v) {
  return {{vget_high_u8(v.val[0]), vget_high_u8(v.val[1]), vget_high_u8(v.val[2])}};
}

struct Eight {
  static constexpr std::int32_t kGroups = 8;
  using Vec = uint8x8_t;
  using Bytes = uint8x8x3_t;
  using Fields = uint8x8x4_t;
  static Bytes LoadBytes(const unsigned char* p) { return vld3_u8(p); }
  static Fields LoadCharacters(const unsigned char* p) { return vld4_u8(p); }
  static void Store(unsigned char* p, const Bytes& v) { vst3_u8(p, v); }
  static void Store(unsigned char* p, const Fields& v) { vst4_u8(p, v); }
};
struct Sixteen {
  static constexpr std::int32_t kGroups = 16;
  using Vec = uint8x16_t;
  using Bytes = uint8x16x3_t;
  using Fields = uint8x16x4_t;
  static Bytes LoadBytes(const unsigned char* p) { return vld3q_u8(p); }
  static Fields LoadCharacters(const unsigned char* p) { return vld4q_u8(p); }
  static void Store(unsigned char* p, const Bytes& v) {
    Eight::Store(p, LowHalves(v));
    Eight::Store(p + 3 * Eight::kGroups, HighHalves(v));
  }
  static void Store(unsigned char* p, const Fields& v) {
    Eight::Store(p, LowHalves(v));
    Eight::Store(p + 4 * Eight::kGroups, HighHalves(v));
  }
};

inline bool AllZero(uint8x8_t v) { return vget_lane_u64(vreinterpret_u64_u8(v), 0) == 0; }
inline bool AllZero(uint8x16_t v) { return AllZero(vorr_u8(vget_low_u8(v), vget_high_u8(v))); }

// ---- Encoding ----------------------------------------------------------

// An alphabet's 64 characters as the two 32-byte tables that vtbl4 takes.
struct Characters64 {
  std::uint8_t bytes[64];
};
template <Alphabet alphabet>
constexpr Characters64 CharactersOf() {
  Characters64 table{};
  for (int value = 0; value < 64; ++value) {
    table.bytes[value] = static_cast<std::uint8_t>(alphabet == Alphabet::kURLSafe ? kURLSafeCharacters[value]
                                                                                 : Base64Alphabet[value]);
  }
  return table;
}
template <Alphabet alphabet>
constexpr Characters64 kCharacters = CharactersOf<alphabet>();

struct CharacterTables {
  uint8x8x4_t low;   // the characters of the values 0..31
  uint8x8x4_t high;  // of 32..63
};

inline uint8x8x4_t LoadTable32(const std::uint8_t* bytes) {
  return {{vld1_u8(bytes), vld1_u8(bytes + 8), vld1_u8(bytes + 16), vld1_u8(bytes + 24)}};
}

template <Alphabet alphabet>
inline CharacterTables LoadCharacterTables() {
  return {LoadTable32(kCharacters<alphabet>.bytes), LoadTable32(kCharacters<alphabet>.bytes + 32)};
}

// A value's character: vtbl4 gives the low table's entry or 0 from 32 on,
// where vtbx4 puts the high table's (below 32 the index wraps past 224,
// out of its range, and the first entry stays).
inline uint8x8_t Characters(uint8x8_t values, const CharacterTables& t) {
  return vtbx4_u8(vtbl4_u8(t.low, values), t.high, vsub_u8(values, vdup_n_u8(32)));
}
inline uint8x16_t Characters(uint8x16_t values, const CharacterTables& t) {
  return vcombine_u8(Characters(vget_low_u8(values), t), Characters(vget_high_u8(values), t));
}

// One step: W::kGroups groups from src to their characters at dst.
template <class W>
inline void EncodeStep(const unsigned char* src, unsigned char* dst, const CharacterTables& t) {
  typename W::Fields fields = simd::SplitGroups(W::LoadBytes(src));
  // Written out: a loop over the four keeps them in memory.
  fields.val[0] = Characters(fields.val[0], t);
  fields.val[1] = Characters(fields.val[1], t);
  fields.val[2] = Characters(fields.val[2], t);
  fields.val[3] = Characters(fields.val[3], t);
  W::Store(dst, fields);
}

// Encodes `groups` (at least 8) groups: steps of sixteen, one of eight,
// and a last one of eight that ends with the span.
inline void EncodeSpan(const unsigned char* src, unsigned char* dst, std::int32_t groups,
                       const CharacterTables& t) {
  std::int32_t at = 0;
  for (; groups - at >= Sixteen::kGroups; at += Sixteen::kGroups) EncodeStep<Sixteen>(src + 3 * at, dst + 4 * at, t);
  if (groups - at >= Eight::kGroups) {
    EncodeStep<Eight>(src + 3 * at, dst + 4 * at, t);
    at += Eight::kGroups;
  }
  if (at < groups) {
    const std::int32_t last = groups - Eight::kGroups;
    EncodeStep<Eight>(src + 3 * last, dst + 4 * last, t);
  }
}

// Fewer groups than a step: the scalar kernel's out-of-line loop.
template <Alphabet alphabet>
inline void EncodeFewGroups(const unsigned char* src, unsigned char* dst, std::int32_t groups) {
  if constexpr (alphabet == Alphabet::kURLSafe) EncodeGroupsURLScalar(src, dst, groups);
  else EncodeGroupsScalar(src, dst, groups);
}

template <Alphabet alphabet>
void EncodeGroupsNeon(const unsigned char* src, unsigned char* dst, std::int32_t groups) {
  if (groups < Eight::kGroups) {
    EncodeFewGroups<alphabet>(src, dst, groups);
    return;
  }
  EncodeSpan(src, dst, groups, LoadCharacterTables<alphabet>());
}

// Whole lines, each followed by the break string. A break string of at
// most 16 bytes goes as one store of 16 whose tail the next line's
// characters overwrite (exactly on the last line).
template <Alphabet alphabet>
void EncodeLinesNeon(const unsigned char* src, unsigned char* dst, std::int32_t lines, std::int32_t lineGroups,
                     const unsigned char* breakBytes, std::int32_t L) {
  const CharacterTables t = LoadCharacterTables<alphabet>();
  constexpr std::int32_t kPaddedBreak = 16;
  std::uint8_t padded[kPaddedBreak] = {};
  const bool storePadded = L <= kPaddedBreak && 4 * lineGroups >= kPaddedBreak;
  if (storePadded) std::memcpy(padded, breakBytes, static_cast<std::size_t>(L));
  const uint8x16_t paddedBreak = vld1q_u8(padded);
  for (std::int32_t line = 0; line < lines; ++line) {
    if (lineGroups >= Eight::kGroups) EncodeSpan(src, dst, lineGroups, t);
    else EncodeFewGroups<alphabet>(src, dst, lineGroups);
    src += 3 * lineGroups;
    dst += 4 * lineGroups;
    if (storePadded && line + 1 < lines) vst1q_u8(dst, paddedBreak);
    else std::memcpy(dst, breakBytes, static_cast<std::size_t>(L));
    dst += L;
  }
}

// ---- The URL-safe rewrites ----------------------------------------------

template <Rewrite rewrite>
inline void RewriteBytesNeon(const unsigned char* src, unsigned char* dst, std::int32_t count) {
  using P = RewritePairs<rewrite>;
  std::int32_t at = 0;
  for (; count - at >= 16; at += 16) {
    const uint8x16_t bytes = vld1q_u8(src + at);
    const uint8x16_t a = vandq_u8(vceqq_u8(bytes, vdupq_n_u8(P::fromA)), vdupq_n_u8(static_cast<std::uint8_t>(P::toA - P::fromA)));
    const uint8x16_t b = vandq_u8(vceqq_u8(bytes, vdupq_n_u8(P::fromB)), vdupq_n_u8(static_cast<std::uint8_t>(P::toB - P::fromB)));
    vst1q_u8(dst + at, vaddq_u8(bytes, vorrq_u8(a, b)));
  }
  RewriteTail<rewrite>(src, dst, at, count);
}

void ToURLNeon(unsigned char* text, std::int32_t count) { RewriteBytesNeon<Rewrite::kToURL>(text, text, count); }

void CopyFromURLNeon(const unsigned char* src, unsigned char* dst, std::int32_t count) {
  RewriteBytesNeon<Rewrite::kFromURL>(src, dst, count);
}

// ---- Decoding ----------------------------------------------------------

// The nibble tables of base64_kernel_shared.h, as vtbl2 takes them.
struct ClassTables {
  uint8x8x2_t validLow;
  uint8x8x2_t validHigh;
  uint8x8x2_t valueOffset;
};

inline uint8x8x2_t LoadTable16(const void* table) {
  const auto* bytes = static_cast<const std::uint8_t*>(table);
  return {{vld1_u8(bytes), vld1_u8(bytes + 8)}};
}

inline ClassTables LoadClassTables() {
  return {LoadTable16(kValidLow), LoadTable16(kValidHigh), LoadTable16(kValueOffset)};
}

inline uint8x8_t Lookup(const uint8x8x2_t& table, uint8x8_t index) { return vtbl2_u8(table, index); }
inline uint8x16_t Lookup(const uint8x8x2_t& table, uint8x16_t index) {
  return vcombine_u8(vtbl2_u8(table, vget_low_u8(index)), vtbl2_u8(table, vget_high_u8(index)));
}
inline uint8x8_t EqualLanes(uint8x8_t v, std::uint8_t byte) { return vceq_u8(v, vdup_n_u8(byte)); }
inline uint8x16_t EqualLanes(uint8x16_t v, std::uint8_t byte) { return vceqq_u8(v, vdupq_n_u8(byte)); }

// Text bytes to their values (garbage outside the alphabet); `bad` gets
// bits that are zero exactly in the alphabet lanes.
template <class Vec>
inline Vec ClassifyLanes(Vec text, const ClassTables& t, Vec& bad) {
  const Vec high = simd::ShiftRight<4>(text);
  bad = Lookup(t.validLow, text & 0x0F) & Lookup(t.validHigh, high);
  // "/" takes the offset one below its high nibble's (0xFF + 2 is 1).
  return text + Lookup(t.valueOffset, high + EqualLanes(text, '/'));
}

// W::kGroups groups of text classified: their values, deinterleaved, and
// whether every character is an alphabet character.
template <class W>
struct Block {
  typename W::Fields values;
  bool clean;
};

template <class W>
inline Block<W> ClassifyBlock(const unsigned char* text, const ClassTables& t) {
  Block<W> block{W::LoadCharacters(text), false};
  typename W::Vec bad0, bad1, bad2, bad3;
  // Written out, as in EncodeStep.
  block.values.val[0] = ClassifyLanes(block.values.val[0], t, bad0);
  block.values.val[1] = ClassifyLanes(block.values.val[1], t, bad1);
  block.values.val[2] = ClassifyLanes(block.values.val[2], t, bad2);
  block.values.val[3] = ClassifyLanes(block.values.val[3], t, bad3);
  block.clean = AllZero((bad0 | bad1) | (bad2 | bad3));
  return block;
}

template <class W>
constexpr std::int32_t kCharsOf = 4 * W::kGroups;
template <class W>
constexpr std::int32_t kBytesOf = 3 * W::kGroups;

// Decodes the block at text into out when it is clean. Always inlined, so
// that a loop keeps the tables in registers.
template <class W>
__attribute__((always_inline)) inline bool DecodeCleanBlock(const unsigned char* text, unsigned char* out,
                                                            const ClassTables& t) {
  const Block<W> block = ClassifyBlock<W>(text, t);
  if (block.clean) W::Store(out, simd::JoinGroups(block.values));
  return block.clean;
}

// Where decoding stands. `read` is where the caller resumes (just after the
// last group's fourth character), `scan` the next byte to look at; between
// them lie only skipped bytes. `runStart` is the first character of the
// run of alphabet characters that `scan` is in: a step that ends at `scan`
// may load from there on.
struct DecodeState {
  std::int32_t read = 0;
  std::int32_t scan = 0;
  std::int32_t written = 0;
  std::int32_t runStart = 0;
};

// Clean blocks of sixteen groups from `scan` on, then of eight, while the
// span has them. Not inlined: on its own the loop keeps the tables in
// registers.
__attribute__((noinline)) void DecodeCleanBlocks(const unsigned char* text, std::int32_t count, unsigned char* dst, DecodeState& s,
                              const ClassTables& t) {
  const unsigned char* in = text + s.scan;
  const unsigned char* const end = text + count;
  unsigned char* out = dst + s.written;
  for (;;) {
    while (end - in >= kCharsOf<Sixteen> && DecodeCleanBlock<Sixteen>(in, out, t)) {
      in += kCharsOf<Sixteen>;
      out += kBytesOf<Sixteen>;
    }
    if (end - in < kCharsOf<Eight> || !DecodeCleanBlock<Eight>(in, out, t)) break;
    in += kCharsOf<Eight>;
    out += kBytesOf<Eight>;
  }
  if (in == text + s.scan) return;
  s.read = s.scan = static_cast<std::int32_t>(in - text);
  s.written = static_cast<std::int32_t>(out - dst);
}

// The `groups` clean groups at `scan` that end the current run (fewer than
// eight): one step of eight that ends with them where the run is that long
// (the groups before them come out as they were stored), else the scalar
// kernel.
inline void DecodeRunEnd(const unsigned char* text, unsigned char* dst, DecodeState& s, std::int32_t groups,
                         const ClassTables& t) {
  const std::int32_t end = s.scan + 4 * groups;
  if (end - kCharsOf<Eight> >= s.runStart) {
    DecodeCleanBlock<Eight>(text + end - kCharsOf<Eight>, dst + s.written + 3 * groups - kBytesOf<Eight>, t);
  } else {
    DecodeGroupsScalar(text + s.scan, 4 * groups, dst + s.written);
  }
  s.read = s.scan = end;
  s.written += 3 * groups;
}

// A bit per lane of two registers whose lanes are all ones or all zeros:
// `low`'s in bits 0 to 15, `high`'s in bits 16 to 31, so that one move to
// a general register takes both.
inline std::uint32_t LaneBits(uint8x16_t low, uint8x16_t high) {
  static constexpr std::uint8_t kLaneBits[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  const uint8x16_t weights = vld1q_u8(kLaneBits);
  const uint8x16_t lowBits = vandq_u8(low, weights);
  const uint8x16_t highBits = vandq_u8(high, weights);
  const uint8x8_t pairs = vpadd_u8(vpadd_u8(vget_low_u8(lowBits), vget_high_u8(lowBits)),
                                   vpadd_u8(vget_low_u8(highBits), vget_high_u8(highBits)));
  return vget_lane_u32(vreinterpret_u32_u8(vpadd_u8(pairs, pairs)), 0);
}

// DecodeScattered's steps (base64_kernel_scattered.h): sixteen text bytes
// in lane order, each 8-lane half's characters packed with vtbl; the
// values decoded sixteen groups at a time, deinterleaved by vld4.
struct ScatteredNeon {
  const ClassTables& t;
  static constexpr std::int32_t kBytes = 16;
  static constexpr std::int32_t kDecodeValues = kCharsOf<Sixteen>;
  struct Classes {
    uint8x16_t values;
    std::uint32_t lanes;  // bits 0 to 15: alphabet characters; 16 to 31: "="
  };
  static uint8x16_t Load(const unsigned char* at) { return vld1q_u8(at); }
  Classes Classify(uint8x16_t text) const {
    uint8x16_t bad;
    const uint8x16_t values = ClassifyLanes(text, t, bad);
    return {values, LaneBits(vceqq_u8(bad, vdupq_n_u8(0)), EqualLanes(text, kPadding))};
  }
  static unsigned AlphabetLanes(const Classes& block) { return block.lanes & 0xFFFF; }
  static unsigned PaddingLanes(const Classes& block, const unsigned char*) { return block.lanes >> 16; }
  static unsigned char* AppendAlphabet(unsigned char* at, const Classes& block, unsigned lanes) {
    const unsigned low = lanes & 0xFF;
    const unsigned high = lanes >> 8;
    vst1_u8(at, vtbl1_u8(vget_low_u8(block.values), vld1_u8(kSimdTables.compactShuffle[low])));
    at += kSimdTables.bitCount[low];
    vst1_u8(at, vtbl1_u8(vget_high_u8(block.values), vld1_u8(kSimdTables.compactShuffle[high])));
    return at + kSimdTables.bitCount[high];
  }
  static void DecodeValues(unsigned char* out, const unsigned char* from) {
    Sixteen::Store(out, simd::JoinGroups(Sixteen::LoadCharacters(from)));
  }
  static void DecodeFirstGroups(unsigned char* out, const unsigned char* from, unsigned groups) {
    unsigned char bytes[kBytesOf<Sixteen>];
    DecodeValues(bytes, from);
    std::memcpy(out, bytes, 3 * groups);
  }
};

// The characters of a line and the skipped bytes after them.
struct LineLayout {
  std::int32_t chars = -1;
  std::int32_t breakBytes = 0;
  bool operator==(const LineLayout& other) const {
    return chars == other.chars && breakBytes == other.breakBytes;
  }
};

// One line of `chars` characters (a multiple of 4, at least 32): blocks of
// sixteen groups, then of eight, the last one moved back to end with the
// line. Returns the characters decoded from the line's start: all of them,
// or the start of the first block that is not clean.
inline std::int32_t DecodeLine(const unsigned char* line, std::int32_t chars, unsigned char* out,
                               const ClassTables& t) {
  std::int32_t at = 0;
  for (; chars - at >= kCharsOf<Sixteen>; at += kCharsOf<Sixteen>) {
    if (!DecodeCleanBlock<Sixteen>(line + at, out + at / 4 * 3, t)) return at;
  }
  if (chars - at > kCharsOf<Eight>) {
    if (!DecodeCleanBlock<Eight>(line + at, out + at / 4 * 3, t)) return at;
    at += kCharsOf<Eight>;
  }
  if (at < chars) {
    const std::int32_t last = chars - kCharsOf<Eight>;
    if (!DecodeCleanBlock<Eight>(line + last, out + last / 4 * 3, t)) return at;
  }
  return chars;
}

// Lines of one layout, from `scan` (a line start, after a break of that
// layout): each line's break is checked to hold skipped bytes only, then
// its blocks are decoded. Stops before a line that does not fit, or inside
// one at a block that is not clean, where the general loop goes on.
inline void DecodeLines(const unsigned char* text, std::int32_t count, unsigned char* dst, DecodeState& s,
                        const LineLayout& layout, const ClassTables& t) {
  const std::int32_t step = layout.chars + layout.breakBytes;
  std::int32_t line = s.scan;
  unsigned char* out = dst + s.written;
  while (count - line >= step) {
    const unsigned char* const lineBreak = text + line + layout.chars;
    bool skipped = true;
    for (std::int32_t k = 0; k < layout.breakBytes; ++k) skipped = skipped && IsSkipped(lineBreak[k]);
    if (!skipped) break;
    const std::int32_t done = DecodeLine(text + line, layout.chars, out, t);
    out += done / 4 * 3;
    if (done != layout.chars) {
      if (done > 0) s.read = s.scan = line + done;
      break;
    }
    s.read = line + layout.chars;
    line += step;
    s.scan = s.runStart = line;
  }
  s.written = static_cast<std::int32_t>(out - dst);
}

// The whole decoder kernel: clean blocks; at the end of a run of alphabet
// characters its last groups, then over a run of skipped bytes that starts
// at a group start (two lines alike switch to DecodeLines). A skipped byte
// inside a group, or runs shorter than a block, go to DecodeScattered;
// "=" and the end of the span back to the caller's tolerant scalar step.
DecodedGroups DecodeGroupsNeon(const unsigned char* text, std::int32_t count, unsigned char* dst) {
  const ClassTables t = LoadClassTables();
  DecodeState s;
  LineLayout previous;
  for (;;) {
    DecodeCleanBlocks(text, count, dst, s, t);
    // Fewer than eight groups of alphabet characters are left in the run.
    std::int32_t runEnd = s.scan;
    while (runEnd < count && IsAlphabet(text[runEnd])) ++runEnd;
    const std::int32_t groups = (runEnd - s.scan) / 4;
    if (groups > 0) DecodeRunEnd(text, dst, s, groups, t);
    if (runEnd == count) break;
    if (runEnd != s.scan || runEnd - s.runStart < kCharsOf<Eight>) {
      if (DecodeScattered(ScatteredNeon{t}, text, count, dst, s) != SkipLoopEnd::kCleanRun) break;
      s.runStart = s.scan;
      previous = LineLayout{};
      continue;
    }
    std::int32_t next = runEnd;
    while (next < count && IsSkipped(text[next])) ++next;
    if (next == count || text[next] == kPadding) break;
    // Runs start and end at group starts, so a line is whole groups.
    const LineLayout layout{runEnd - s.runStart, next - runEnd};
    s.scan = s.runStart = next;
    if (layout == previous) {
      DecodeLines(text, count, dst, s, layout, t);
      previous = LineLayout{};
    } else {
      previous = layout;
    }
  }
  return DecodedGroups{s.read, s.written};
}

}  // namespace

const Kernels kNeonKernels = {"neon",
                              EncodeGroupsNeon<Alphabet::kStandard>,
                              DecodeGroupsNeon,
                              EncodeLinesNeon<Alphabet::kStandard>,
                              ToURLNeon,
                              EncodeGroupsNeon<Alphabet::kURLSafe>,
                              EncodeLinesNeon<Alphabet::kURLSafe>,
                              CopyFromURLNeon};

}  // namespace zrk::base64
