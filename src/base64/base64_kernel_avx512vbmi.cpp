// AVX-512 VBMI kernels, chosen only where the CPU has AVX-512 F, BW, VL,
// VBMI and VBMI2 and the system saves the opmask and ZMM state
// (platform/cpu_features.h). Compiled with the AVX-512 flags of
// cmake/SimdKernels.cmake (and nothing else here may be). For now the
// table holds the scalar kernels.
#include "base64/base64_kernels.h"
#include "base64/base64_scalar.h"

namespace zrk::base64 {

const Kernels kAvx512VbmiKernels = {"avx512vbmi", EncodeGroupsScalar,    DecodeGroupsScalar, nullptr,
                                    ToURLScalar,  EncodeGroupsURLScalar, nullptr,            CopyFromURLScalar};

}  // namespace zrk::base64
