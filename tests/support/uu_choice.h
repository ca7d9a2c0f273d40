// A machine's features and the uu kernel tables it should get, best
// first: the rows of the dispatch test, which each build's
// uu_kernel_choices.h lists.
#pragma once
#include <vector>

#include "platform/cpu_features.h"
#include "uu_codec/uu_kernels.h"

namespace zrk::testing {

struct UuChoice {
  const char* what;
  platform::CpuFeatures cpu;
  std::vector<const uu::uuKernels*> tables;
};

}  // namespace zrk::testing
