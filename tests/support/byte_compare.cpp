#include "byte_compare.h"

#include <algorithm>
#include <cstdio>

namespace zrktest {
namespace {

constexpr std::size_t kBefore = 16;  // bytes shown before the first difference
constexpr std::size_t kShown = 48;   // bytes shown in all

}  // namespace

std::string Excerpt(std::string_view bytes, std::size_t offset, std::size_t limit) {
  offset = std::min(offset, bytes.size());
  const std::size_t end = std::min(bytes.size(), offset + limit);
  std::string text = offset > 0 ? "..." : "";
  for (std::size_t i = offset; i < end; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      text += static_cast<char>(byte);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    }
  }
  if (end < bytes.size()) text += "...";
  return text;
}

::testing::AssertionResult SameBytes(std::string_view actual, std::string_view expected) {
  const std::size_t common = std::min(actual.size(), expected.size());
  const std::size_t at = static_cast<std::size_t>(
      std::mismatch(actual.begin(), actual.begin() + static_cast<std::ptrdiff_t>(common), expected.begin()).first -
      actual.begin());
  if (at == common && actual.size() == expected.size()) return ::testing::AssertionSuccess();
  const std::size_t from = at > kBefore ? at - kBefore : 0;
  return ::testing::AssertionFailure() << actual.size() << " bytes, expected " << expected.size()
                                       << "; first difference at byte " << at << "\n  actual:   \""
                                       << Excerpt(actual, from, kShown) << "\"\n  expected: \""
                                       << Excerpt(expected, from, kShown) << "\"";
}

::testing::AssertionResult SameBytes(const std::optional<std::string>& actual,
                                     const std::optional<std::string>& expected) {
  if (actual.has_value() && expected.has_value()) return SameBytes(std::string_view(*actual), std::string_view(*expected));
  if (actual.has_value() == expected.has_value()) return ::testing::AssertionSuccess();
  const std::optional<std::string>& bytes = actual.has_value() ? actual : expected;
  return ::testing::AssertionFailure() << (actual.has_value() ? "" : "nil, expected ") << bytes->size()
                                       << " bytes \"" << Excerpt(*bytes, 0, kShown) << "\""
                                       << (actual.has_value() ? ", expected nil" : "");
}

}  // namespace zrktest
