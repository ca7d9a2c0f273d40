// The kernel tables under test, as GoogleTest types: each SIMD table, the
// scalar one, and the dispatched public functions. A table the CPU cannot
// run makes its tests skip.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include <gtest/gtest.h>

#include "base64_codec/base64_codec.h"
#include "base64_codec/base64_dispatch.h"
#include "base64_codec/base64_kernels.h"
#include "base64_codec/base64_scalar.h"

namespace zrk::testing {

using Bytes = std::vector<unsigned char>;

// An output buffer of `size` bytes on the heap, followed by a guard zone
// filled with a pattern. A kernel that writes past the output changes the
// pattern, which GuardIntact shows on both targets; under ASan the zone is
// also poisoned, so the write is reported where it happens.
class GuardedOutput {
 public:
  static constexpr std::size_t kGuardBytes = 64;
  static constexpr unsigned char kGuardByte = 0x5A;

  explicit GuardedOutput(std::size_t size, unsigned char fill = 0)
      : storage_(size + kGuardBytes, kGuardByte), size_(size) {
    std::fill(storage_.begin(), storage_.begin() + static_cast<std::ptrdiff_t>(size), fill);
    Poison(true);
  }
  GuardedOutput(const GuardedOutput&) = delete;
  GuardedOutput& operator=(const GuardedOutput&) = delete;
  ~GuardedOutput() { Poison(false); }

  // Null for an empty output, as the codec's callers pass it.
  unsigned char* data() { return size_ == 0 ? nullptr : storage_.data(); }
  Bytes Contents() const {
    return Bytes(storage_.begin(), storage_.begin() + static_cast<std::ptrdiff_t>(size_));
  }
  bool GuardIntact() {
    Poison(false);
    const bool intact = std::all_of(storage_.begin() + static_cast<std::ptrdiff_t>(size_),
                                    storage_.end(), [](unsigned char b) { return b == kGuardByte; });
    Poison(true);
    return intact;
  }

 private:
  void Poison(bool on) {
#if defined(__SANITIZE_ADDRESS__)
    unsigned char* guard = storage_.data() + size_;
    if (on) ASAN_POISON_MEMORY_REGION(guard, kGuardBytes);
    else ASAN_UNPOISON_MEMORY_REGION(guard, kGuardBytes);
#else
    (void)on;
#endif
  }

  Bytes storage_;
  std::size_t size_;
};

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
  static std::string Name() { return table.name; }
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
  static std::int32_t DecodeURL(const unsigned char* text, unsigned char* dst, std::int32_t n) {
    return base64::DecodeRun(table, text, dst, n, {}, base64::Alphabet::kURLSafe).count;
  }
};

using ScalarTable = TableUnderTest<base64::kScalarKernels>;

// The public functions, with whatever table the dispatcher chose.
struct DispatchedEntry {
  static const base64::Kernels* Kernels() { return &base64::ActiveKernels(); }
  static std::string Name() { return "dispatched"; }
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
  static std::int32_t DecodeURL(const unsigned char* text, unsigned char* dst, std::int32_t n) {
    return Base64DecodeURLBuffer(text, dst, n);
  }
};

// GoogleTest names the instantiations after the tables.
struct KernelNames {
  template <typename T>
  static std::string GetName(int) {
    return T::Name();
  }
};

// Skips every test of a table the CPU cannot run.
template <typename Entry>
class KernelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Entry::Kernels() == nullptr) GTEST_SKIP() << "this CPU or system cannot run the " << Entry::Name() << " kernel table";
  }
};

}  // namespace zrk::testing

namespace zrk::testing {

// The scalar table, each SIMD table of the build (platform/kernel_sets.h)
// and the dispatched entry.
#define ZRK_TABLE_UNDER_TEST(Name, feature) TableUnderTest<base64::k##Name##Kernels>,
using AllKernels = ::testing::Types<ScalarTable, ZRK_SIMD_KERNEL_SETS(ZRK_TABLE_UNDER_TEST) DispatchedEntry>;
#undef ZRK_TABLE_UNDER_TEST

}  // namespace zrk::testing
