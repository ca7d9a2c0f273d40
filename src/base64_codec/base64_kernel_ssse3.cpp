// SSSE3 kernels: four groups per step. The decoder skips bytes that are
// not alphabet characters inside its blocks and hands back at "=" and at
// the last 16 bytes of the span. Compiled with -mssse3 (and nothing else
// here may be); chosen only where the CPU has SSSE3.
#include "base64_codec/base64_kernel_decode_loops.h"
#include "base64_codec/base64_simd128.h"

namespace zrk::base64 {
namespace {

// The kernels are entered straight from host code, whose stack may be
// aligned to 4 bytes only (32-bit Windows); the attribute realigns it for
// any 16-byte vector the compiler keeps there.
template <Alphabet alphabet>
__attribute__((force_align_arg_pointer)) void EncodeGroupsSsse3(const unsigned char* src,
                                                                unsigned char* dst,
                                                                std::int32_t groups) {
  EncodeGroups128<alphabet>(src, dst, groups);
}

// The decoder's block steps at 16 bytes (base64_kernel_decode_loops.h).
struct Block128 {
  static constexpr std::int32_t kBytes = 16;
  using Vec = __m128i;
  using Classes = Classes128;
  static Vec Load(const unsigned char* at) { return LoadU128(at); }
  static Classes Classify(Vec text) { return ClassifyLanes128(text); }
  static bool Clean(const Classes& block) { return AlphabetLanes128(block) == 0xFFFF; }
  static unsigned AlphabetLanes(const Classes& block) { return AlphabetLanes128(block); }
  static unsigned PaddingLanes(const unsigned char* at) { return PaddingLanes128(LoadU128(at)); }
  static bool SameBytes(Vec bytes, Vec known, Vec lanes) {
    return _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(bytes, known), lanes)) == 0;
  }
  static void StoreExact(unsigned char* out, Vec values) {
    StoreGroups128(out, JoinGroups128(values), 4);
  }
  static void StoreFirstGroups(unsigned char* out, Vec values, unsigned groups) {
    StoreGroups128(out, JoinGroups128(values), groups);
  }
  static unsigned char* AppendAlphabet(unsigned char* at, const Classes& block, unsigned lanes) {
    const unsigned low = lanes & 0xFF;
    const unsigned high = lanes >> 8;
    return StoreCompactedHalves128(at, CompactHalves128(block.values, low, high), low, high);
  }
};

__attribute__((force_align_arg_pointer)) DecodedGroups DecodeGroupsSsse3(const unsigned char* text,
                                                                         std::int32_t count,
                                                                         unsigned char* dst) {
  return DecodeGroupsWith<Block128>(text, count, dst);
}

// Whole lines of at least four groups with a break string of at most 16
// bytes (`kWordBreak`: at most kWordBreakBytes), after the first line (whose
// steps cannot load backwards): each line's four-group steps at fixed
// offsets, one more that ends with the line for the groups left over, then
// the break string. A step loads 16 bytes from its first byte, four past its
// own, so every line but the last goes through the loop without asking
// whether that load stays inside the input; on the last line the step that
// would read past the input loads up to its end instead, and the break
// string is copied exactly. `kLineGroups`, when not 0, is the line length
// known at compile time.
template <Alphabet alphabet, std::int32_t kLineGroups, bool kWordBreak>
inline void EncodeLines128(const unsigned char* src, unsigned char* dst, std::int32_t lines,
                           std::int32_t runtimeLineGroups, const unsigned char* breakBytes,
                           std::int32_t L) {
  const std::int32_t lineGroups = kLineGroups != 0 ? kLineGroups : runtimeLineGroups;
  const BreakStore<16, kWordBreak> breakStore(breakBytes, L);
  const std::int32_t lineBytes = 3 * lineGroups;
  const std::int32_t lineStep = 4 * lineGroups + L;
  EncodeGroups128<alphabet>(src, dst, lineGroups);
  breakStore.At(dst + 4 * lineGroups);
  const unsigned char* in = src + lineBytes;
  unsigned char* out = dst + lineStep;
  for (std::int32_t line = 1; lines - line >= 2; ++line) {
    std::int32_t at = 0;
    for (; lineGroups - at >= 4; at += 4) {
      StoreU128(out + 4 * at, EncodeBlock128<alphabet, 0>(LoadU128(in + 3 * at)));
    }
    if (at < lineGroups) EncodeFourEndingLoad<alphabet>(in, out, lineGroups - 4);
    breakStore.At(out + 4 * lineGroups);
    in += lineBytes;
    out += lineStep;
  }
  std::int32_t at = 0;
  for (; lineGroups - at >= 4; at += 4) {
    if (3 * at + 16 > lineBytes) EncodeFourEndingLoad<alphabet>(in, out, at);
    else StoreU128(out + 4 * at, EncodeBlock128<alphabet, 0>(LoadU128(in + 3 * at)));
  }
  if (at < lineGroups) EncodeFourEndingLoad<alphabet>(in, out, lineGroups - 4);
  std::memcpy(out + 4 * lineGroups, breakBytes, static_cast<std::size_t>(L));
}

// 76 characters + CR LF, 1 MiB: 0.84 of the plain encoder's speed a line at
// a time through the group encoder, and with LF alone 0.52 (a library call
// for each break). With the lines here, 76 + CR LF and 64 + LF: 0.87 and
// 0.73 asking on every line whether it is the last, each break a 16-byte
// store; 0.90 and 0.90 as here.
template <Alphabet alphabet>
__attribute__((force_align_arg_pointer)) void EncodeLinesSsse3(
    const unsigned char* src, unsigned char* dst, std::int32_t lines, std::int32_t lineGroups,
    const unsigned char* breakBytes, std::int32_t L) {
  if (lineGroups < 4 || L > 16 || lines < 2) {
    EncodeLinesWith(EncodeGroups128<alphabet>, src, dst, lines, lineGroups, breakBytes, L);
    return;
  }
  WithUsualLineForm(lineGroups, L, [&](auto kLineGroups, auto kWordBreak) {
    EncodeLines128<alphabet, decltype(kLineGroups)::value, decltype(kWordBreak)::value>(
        src, dst, lines, lineGroups, breakBytes, L);
  });
}

__attribute__((force_align_arg_pointer)) void ToURLSsse3(unsigned char* text, std::int32_t count) {
  RewriteBytes128<Rewrite::kToURL>(text, text, 0, count);
}

__attribute__((force_align_arg_pointer)) void CopyFromURLSsse3(const unsigned char* src,
                                                               unsigned char* dst,
                                                               std::int32_t count) {
  RewriteBytes128<Rewrite::kFromURL>(src, dst, 0, count);
}

}  // namespace

const Kernels kSsse3Kernels = {"ssse3",
                               EncodeGroupsSsse3<Alphabet::kStandard>,
                               DecodeGroupsSsse3,
                               EncodeLinesSsse3<Alphabet::kStandard>,
                               ToURLSsse3,
                               EncodeGroupsSsse3<Alphabet::kURLSafe>,
                               EncodeLinesSsse3<Alphabet::kURLSafe>,
                               CopyFromURLSsse3};

}  // namespace zrk::base64
