// The Base64 kernel tables of the ARM build under test, for
// kernel_suite.h, which includes this after TableUnderTest.
#pragma once
#include <gtest/gtest.h>

#include "base64/base64_kernel_neon.h"

namespace zrk::testing {

using AllKernels = ::testing::Types<ScalarTable, TableUnderTest<base64::kNeonKernels>, DispatchedEntry>;

}  // namespace zrk::testing
