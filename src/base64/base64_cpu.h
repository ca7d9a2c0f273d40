// What this CPU and operating system let the Base64 kernels use.
#pragma once

namespace zrk::base64 {

struct CpuFeatures {
  bool ssse3 = false;
  // AVX2 instructions present and the YMM state saved by the system.
  bool avx2 = false;
};

// Reads CPUID (and XGETBV for the AVX state) once per call; cheap enough to
// call once at dispatch.
CpuFeatures DetectCpuFeatures();

}  // namespace zrk::base64
