// Scalar kernels: one group at a time, by table.
#include "base64_codec/base64_scalar.h"

namespace zrk::base64 {
namespace {

// `characters` maps the 64 values: either alphabet.
inline void EncodeGroupsWith(const char* characters, const unsigned char* src, unsigned char* dst,
                             std::int32_t groups) {
  // Zero groups leave dst untouched. Otherwise 24 input bits are cut into four 6-bit indexes: the
  // bytes 77, 97, 110 give 19, 22, 5 and 46, which is "TWFu" in the standard alphabet.
  for (std::int32_t g = 0; g < groups; ++g, src += 3, dst += 4) {
    const unsigned b0 = src[0];
    const unsigned b1 = src[1];
    const unsigned b2 = src[2];
    dst[0] = static_cast<unsigned char>(characters[b0 >> 2]);
    dst[1] = static_cast<unsigned char>(characters[((b0 & 0x03) << 4) | (b1 >> 4)]);
    dst[2] = static_cast<unsigned char>(characters[((b1 & 0x0F) << 2) | (b2 >> 6)]);
    dst[3] = static_cast<unsigned char>(characters[b2 & 0x3F]);
  }
}

// Copies count bytes from src to dst (src == dst: in place), `fromA`
// becoming `toA` and `fromB` becoming `toB`.
template <unsigned char fromA, unsigned char toA, unsigned char fromB, unsigned char toB>
void RewriteBytesScalar(const unsigned char* src, unsigned char* dst, std::int32_t count) {
  for (std::int32_t k = 0; k < count; ++k) {
    // The byte is read once and both comparisons use that copy, so a rewritten byte is not tested
    // again and src == dst works.
    const unsigned char c = src[k];
    dst[k] = c == fromA ? toA : c == fromB ? toB : c;
  }
}

}  // namespace

void EncodeGroupsScalar(const unsigned char* src, unsigned char* dst, std::int32_t groups) {
  EncodeGroupsWith(Base64Alphabet, src, dst, groups);
}

void EncodeGroupsURLScalar(const unsigned char* src, unsigned char* dst, std::int32_t groups) {
  EncodeGroupsWith(kURLSafeCharacters.data(), src, dst, groups);
}

DecodedGroups DecodeGroupsScalar(const unsigned char* text, std::int32_t count, unsigned char* dst) {
  DecodedGroups done;
  // Comparing the remainder keeps read + 4 from being computed, so a count near the type's maximum
  // cannot overflow. A count below 4 returns {0, 0}.
  while (count - done.read >= 4) {
    const unsigned char* in = text + done.read;
    const unsigned a = kDecodeTable[in[0]];
    const unsigned b = kDecodeTable[in[1]];
    const unsigned c = kDecodeTable[in[2]];
    const unsigned d = kDecodeTable[in[3]];
    // Any class above 63 ("=" or a skipped byte) sets a bit above the low six.
    if (((a | b | c | d) & ~0x3Fu) != 0) break;
    // Nothing is stored or counted until all four characters pass, so a rejected group leaves read
    // at its first character. The values 19, 22, 5, 46 give back 77, 97, 110.
    unsigned char* out = dst + done.written;
    out[0] = static_cast<unsigned char>((a << 2) | (b >> 4));
    out[1] = static_cast<unsigned char>(((b & 0x0F) << 4) | (c >> 2));
    out[2] = static_cast<unsigned char>(((c & 0x03) << 6) | d);
    done.read += 4;
    done.written += 3;
  }
  return done;
}

void ToURLScalar(unsigned char* text, std::int32_t count) {
  RewriteBytesScalar<'+', '-', '/', '_'>(text, text, count);
}

void CopyFromURLScalar(const unsigned char* src, unsigned char* dst, std::int32_t count) {
  RewriteBytesScalar<'-', '+', '_', '/'>(src, dst, count);
}

// The initializers are positional, and the standard and URL-safe encoders share a type, so
// swapping them would still compile. Both line encoders are null, which sends the run through the
// group encoders line by line.
const Kernels kScalarKernels = {"scalar",    EncodeGroupsScalar,    DecodeGroupsScalar,
                                nullptr,     ToURLScalar,           EncodeGroupsURLScalar,
                                nullptr,     CopyFromURLScalar};

std::int32_t EncodeScalar(const unsigned char* src, unsigned char* dst, std::int32_t n,
                          std::int32_t breakposition, const unsigned char* breakBytes,
                          std::int32_t L) {
  // The alphabet stays at its default, kStandard, and of the run's result only the count is passed
  // on.
  return EncodeRun(kScalarKernels, src, dst, n, breakposition, breakBytes, L, {}).count;
}

std::int32_t DecodeScalar(const unsigned char* text, unsigned char* dst, std::int32_t n) {
  return DecodeRun(kScalarKernels, text, dst, n, {}).count;
}

}  // namespace zrk::base64
