// Comparing byte strings of any length with a bounded message: the lengths,
// the first offset where they differ and a short escaped excerpt of each
// around it, never the whole buffers.
//   EXPECT_TRUE(zrktest::SameBytes(got, expected)) << "case " << label;
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace zrktest {

::testing::AssertionResult SameBytes(std::string_view actual, std::string_view expected);
inline ::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  return SameBytes(std::string_view(actual), std::string_view(expected));
}
// nullopt stands for a nil result.
::testing::AssertionResult SameBytes(const std::optional<std::string>& actual,
                                     const std::optional<std::string>& expected);

// At most `limit` bytes of `bytes` from `offset`, printable ASCII as it is
// and every other byte as \xHH, with "..." where bytes were left out.
std::string Excerpt(std::string_view bytes, std::size_t offset, std::size_t limit);

}  // namespace zrktest
