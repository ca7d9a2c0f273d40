// The Base64 kernel tables of the x86 builds under test, for
// kernel_suite.h, which includes this after TableUnderTest.
#pragma once
#include <gtest/gtest.h>

#include "base64/base64_kernel_avx2.h"
#include "base64/base64_kernel_ssse3.h"

namespace zrk::testing {

using AllKernels = ::testing::Types<ScalarTable, TableUnderTest<base64::kSsse3Kernels>,
                                    TableUnderTest<base64::kAvx2Kernels>, DispatchedEntry>;

}  // namespace zrk::testing
