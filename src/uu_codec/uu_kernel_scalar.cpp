#include "uu_codec/uu_kernel_scalar.h"

#include "uu_codec/uu_kernels.h"

namespace zrk::uu {
namespace {

// A 6-bit value v is written as v + 0x20, except that 0 is the backquote,
// never the blank (which trailing-space stripping would eat).
constexpr char kCharacters[] =
    "`!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_";
static_assert(sizeof(kCharacters) == 65);

inline unsigned char Character(unsigned value) { return static_cast<unsigned char>(kCharacters[value & 0x3F]); }

// Writes the four characters of the group b[0..2]; returns the next place.
inline unsigned char* EncodeGroup(const unsigned char* b, unsigned char* out) {
  out[0] = Character(b[0] >> 2);
  out[1] = Character(((b[0] & 0x03u) << 4) | (b[1] >> 4));
  out[2] = Character(((b[1] & 0x0Fu) << 2) | (b[2] >> 6));
  out[3] = Character(b[2]);
  return out + 4;
}

void EncodeLinesScalar(const unsigned char* src, unsigned char* dst, std::int64_t lines) {
  for (std::int64_t i = 0; i < lines; ++i, src += kLineBytes) dst = uuEncodeLineScalar(src, kLineBytes, dst);
}

}  // namespace

unsigned char* uuEncodeLineScalar(const unsigned char* bytes, std::int32_t n, unsigned char* out) {
  *out++ = static_cast<unsigned char>(n + 0x20);
  for (std::int32_t i = 0; i < n; i += 3) {
    out = EncodeGroup(bytes + i, out);
  }
  *out++ = '\n';
  return out;
}

const uuKernels kScalarUuKernels = {"scalar", EncodeLinesScalar, nullptr};

}  // namespace zrk::uu
