// The kernels entered from a stack aligned to 4 bytes only, as 32-bit
// Windows code may call the plug-in: a kernel that kept a 16- or 32-byte
// vector in a misaligned stack slot would fault here.
#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "kernel_suite.h"
#include "skewed_stack.h"

namespace zrk::testing {
namespace {

template <typename Entry>
class KernelStackTest : public KernelFixture<Entry> {};

TYPED_TEST_SUITE(KernelStackTest, AllKernels, KernelNames);

TYPED_TEST(KernelStackTest, RunsFromAStackAlignedToFourBytes) {
#if defined(__SANITIZE_ADDRESS__)
  // ASan keeps its own account of stack frames, which a hand-moved stack
  // pointer confuses; the plain builds run this.
  GTEST_SKIP() << "not under AddressSanitizer";
#endif
  Bytes input(3000);
  for (std::size_t k = 0; k < input.size(); ++k) input[k] = static_cast<unsigned char>(k * 7);
  const Bytes breakString = {'\r', '\n'};
  const auto n = static_cast<std::int32_t>(input.size());
  Bytes expected(static_cast<std::size_t>(Base64EncodedLength(n, 76, 2)));
  base64::EncodeRun(base64::kScalarKernels, input.data(), expected.data(), n, 76,
                    breakString.data(), 2, {});
  for (unsigned skew = 0; skew < 32; skew += 4) {
    Bytes encoded(expected.size());
    Bytes decoded(input.size());
    ::Base64RunResult decodeResult;
    std::function<void()> job = [&] {
      TypeParam::Encode(input.data(), encoded.data(), n, 76, breakString.data(), 2);
      decodeResult = TypeParam::Decode(encoded.data(), decoded.data(),
                                       static_cast<std::int32_t>(encoded.size()));
    };
    CallWithSkewedStack(job, skew);
    EXPECT_EQ(encoded, expected) << "skew " << skew;
    EXPECT_EQ(decoded, input) << "skew " << skew;
    EXPECT_EQ(decodeResult.count, n);
  }
}

}  // namespace
}  // namespace zrk::testing
