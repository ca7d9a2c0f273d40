// The choice among the uu kernel tables of the x86 builds for a table of
// machines (uu_kernel_test.cpp).
#pragma once
#include <vector>

#include "platform/cpu_features.h"
#include "uu_codec/uu_kernels.h"
#include "uu_choice.h"

namespace zrk::testing {

inline std::vector<UuChoice> UuChoices() {
  platform::CpuFeatures ssse3;
  ssse3.ssse3 = true;
  platform::CpuFeatures avx2 = ssse3;
  avx2.avx2 = true;
  platform::CpuFeatures avx512 = avx2;
  avx512.avx512vbmi = true;
  return {
      {"no vector features", {}, {&uu::kScalarUuKernels}},
      {"SSSE3", ssse3, {&uu::kSsse3UuKernels, &uu::kScalarUuKernels}},
      {"SSSE3 and AVX2", avx2, {&uu::kAvx2UuKernels, &uu::kSsse3UuKernels, &uu::kScalarUuKernels}},
      {"SSSE3, AVX2 and AVX-512 VBMI", avx512,
       {&uu::kAvx512VbmiUuKernels, &uu::kAvx2UuKernels, &uu::kSsse3UuKernels, &uu::kScalarUuKernels}},
  };
}

}  // namespace zrk::testing
