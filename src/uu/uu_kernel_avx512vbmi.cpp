// AVX-512 VBMI kernels for full uu body lines. Compiled with the AVX-512
// flags of cmake/SimdKernels.cmake; everything here but the table has
// internal linkage. For now the lines go through the scalar line code.
#include <cstdint>

#include "uu/uu_kernel_scalar.h"
#include "uu/uu_kernels.h"

namespace zrk::uu {
namespace {

void EncodeLinesAvx512Vbmi(const unsigned char* src, unsigned char* dst, std::int64_t lines) {
  for (std::int64_t line = 0; line < lines; ++line, src += kLineBytes) dst = uuEncodeLineScalar(src, kLineBytes, dst);
}

}  // namespace

const uuKernels kAvx512VbmiUuKernels = {"avx512vbmi", EncodeLinesAvx512Vbmi, nullptr};

}  // namespace zrk::uu
