// The kernel tables under test, as GoogleTest types: each SIMD table, the
// scalar one, and the dispatched public functions. A table the CPU cannot
// run makes its tests skip.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base64/base64_codec.h"
#include "base64/base64_dispatch.h"
#include "base64/base64_kernel_avx2.h"
#include "base64/base64_kernel_ssse3.h"
#include "base64/base64_kernels.h"
#include "base64/base64_scalar.h"

namespace zrk::testing {

using Bytes = std::vector<unsigned char>;

inline bool Supported(const base64::Kernels& kernels) {
  const base64::KernelList list = base64::SupportedKernels();
  for (int k = 0; k < list.count; ++k) {
    if (list.tables[k] == &kernels) return true;
  }
  return false;
}

// Runs through one kernel table, straight into the codec runs.
template <const base64::Kernels& table>
struct TableUnderTest {
  static const base64::Kernels* Kernels() { return Supported(table) ? &table : nullptr; }
  static ::Base64RunResult Encode(const unsigned char* src, unsigned char* dst,
                                        std::int32_t n, std::int32_t breakposition,
                                        const unsigned char* breakBytes, std::int32_t L,
                                        ::Base64Checkpoint checkpoint = {}) {
    return base64::EncodeRun(table, src, dst, n, breakposition, breakBytes, L, checkpoint);
  }
  static ::Base64RunResult Decode(const unsigned char* text, unsigned char* dst,
                                        std::int32_t n, ::Base64Checkpoint checkpoint = {}) {
    return base64::DecodeRun(table, text, dst, n, checkpoint);
  }
};

using ScalarTable = TableUnderTest<base64::kScalarKernels>;
using Ssse3Table = TableUnderTest<base64::kSsse3Kernels>;
using Avx2Table = TableUnderTest<base64::kAvx2Kernels>;

// The public functions, with whatever table the dispatcher chose.
struct DispatchedEntry {
  static const base64::Kernels* Kernels() { return &base64::ActiveKernels(); }
  static ::Base64RunResult Encode(const unsigned char* src, unsigned char* dst,
                                        std::int32_t n, std::int32_t breakposition,
                                        const unsigned char* breakBytes, std::int32_t L,
                                        ::Base64Checkpoint checkpoint = {}) {
    return Base64EncodeWithCheckpoints(src, dst, n, breakposition, breakBytes, L, checkpoint);
  }
  static ::Base64RunResult Decode(const unsigned char* text, unsigned char* dst,
                                        std::int32_t n, ::Base64Checkpoint checkpoint = {}) {
    return Base64DecodeWithCheckpoints(text, dst, n, checkpoint);
  }
};

// GoogleTest names the instantiations after these.
struct KernelNames {
  template <typename T>
  static std::string GetName(int) {
    if (std::is_same_v<T, ScalarTable>) return "scalar";
    if (std::is_same_v<T, Ssse3Table>) return "ssse3";
    if (std::is_same_v<T, Avx2Table>) return "avx2";
    return "dispatched";
  }
};

// Skips every test of a table the CPU cannot run.
template <typename Entry>
class KernelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Entry::Kernels() == nullptr) GTEST_SKIP() << "this CPU cannot run the kernel";
  }
};

using AllKernels = ::testing::Types<ScalarTable, Ssse3Table, Avx2Table, DispatchedEntry>;

}  // namespace zrk::testing
