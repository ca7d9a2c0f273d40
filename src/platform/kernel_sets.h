// The SIMD kernel sets of this build's instruction set, best first, as
// rows X(Name, feature): each codec names its table of a set after Name
// (the Base64 codec's kAvx2Kernels, the uu codec's kAvx2UuKernels, defined
// in <codec>_kernel_<set>.cpp), and the choice offers that table where the
// CpuFeatures member `feature` is set (kernel_choice.h). The scalar tables
// come after every row, always.
//
// Adding a set is a row here, a kernel file per codec, its shared steps in
// platform/simd/ and its files and CPU flags in cmake/SimdKernels.cmake.
//
// Only the list, no code: the kernel files see it through their codec's
// table declarations, and include nothing with external inline linkage.
#pragma once

#if defined(__arm__)
#define ZRK_SIMD_KERNEL_SETS(X) X(Neon, neon)
#else
#define ZRK_SIMD_KERNEL_SETS(X) \
  X(Avx512Vbmi, avx512vbmi)     \
  X(Avx2, avx2)                 \
  X(Ssse3, ssse3)
#endif
