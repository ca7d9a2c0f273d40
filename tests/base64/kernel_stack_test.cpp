// The kernels entered from a stack with only the alignment that callers
// keep (4 bytes from 32-bit Windows code on x86, 8 on ARM): a kernel that
// kept a 16- or 32-byte vector in a misaligned stack slot would fault here.
#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "kernel_suite.h"
#include "skewed_stack.h"

namespace zrk::testing {
namespace {

template <typename Entry>
class KernelStackTest : public KernelFixture<Entry> {};

TYPED_TEST_SUITE(KernelStackTest, AllKernels, KernelNames);

TYPED_TEST(KernelStackTest, RunsFromAStackWithOnlyTheCallersAlignment) {
#if defined(__SANITIZE_ADDRESS__)
  // ASan keeps its own account of stack frames, which a hand-moved stack
  // pointer confuses; the plain builds run this.
  GTEST_SKIP() << "not under AddressSanitizer";
#endif
  Bytes input(3000);
  for (std::size_t k = 0; k < input.size(); ++k) input[k] = static_cast<unsigned char>(k * 7);
  const auto n = static_cast<std::int32_t>(input.size());
  // Plain text and each line path of the kernels: the lengths with steps at
  // fixed offsets, one without, and a break string longer than the wide
  // break stores.
  const struct {
    std::int32_t breakposition;
    std::string breakString;
  } layouts[] = {{0, ""}, {76, "\r\n"}, {64, "\n"}, {72, " \t"}, {40, std::string(20, '\n')}};
  for (const auto& layout : layouts) {
    const Bytes breakString(layout.breakString.begin(), layout.breakString.end());
    const auto L = static_cast<std::int32_t>(breakString.size());
    Bytes expected(static_cast<std::size_t>(Base64EncodedLength(n, layout.breakposition, L)));
    base64::EncodeRun(base64::kScalarKernels, input.data(), expected.data(), n, layout.breakposition,
                      breakString.data(), L, {});
    for (unsigned skew = 0; skew < 32; skew += kStackSkewStep) {
      Bytes encoded(expected.size());
      Bytes decoded(input.size());
      ::Base64RunResult decodeResult;
      std::function<void()> job = [&] {
        TypeParam::Encode(input.data(), encoded.data(), n, layout.breakposition, breakString.data(), L);
        decodeResult = TypeParam::Decode(encoded.data(), decoded.data(),
                                         static_cast<std::int32_t>(encoded.size()));
      };
      CallWithSkewedStack(job, skew);
      EXPECT_EQ(encoded, expected) << "skew " << skew << " breakposition " << layout.breakposition;
      EXPECT_EQ(decoded, input) << "skew " << skew << " breakposition " << layout.breakposition;
      EXPECT_EQ(decodeResult.count, n);
    }
  }
}

}  // namespace
}  // namespace zrk::testing
