// The choice among the uu kernel tables of the ARM build for a table of
// machines (uu_kernel_test.cpp).
#pragma once
#include <vector>

#include "platform/cpu_features.h"
#include "uu_codec/uu_kernels.h"
#include "uu_choice.h"

namespace zrk::testing {

inline std::vector<UuChoice> UuChoices() {
  platform::CpuFeatures neon;
  neon.neon = true;
  // The x86 features mean nothing to the ARM build.
  platform::CpuFeatures x86Only;
  x86Only.ssse3 = x86Only.avx2 = x86Only.avx512vbmi = true;
  return {
      {"no NEON", {}, {&uu::kScalarUuKernels}},
      {"NEON", neon, {&uu::kNeonUuKernels, &uu::kScalarUuKernels}},
      {"x86 features only", x86Only, {&uu::kScalarUuKernels}},
  };
}

}  // namespace zrk::testing
