// Random data through the encoder and back, for every line length around
// the small sizes, against a model of the line rule.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "codec_helpers.h"

namespace zrk::testing {
namespace {

// Break strings of bytes the decoder skips: "-" and "_" included.
const std::string kBreakStrings[] = {"", "\n", "\r\n", "\r\n-_\xFF"};

Bytes RandomBytes(std::mt19937& random, std::size_t count) {
  Bytes bytes(count);
  for (auto& byte : bytes) byte = static_cast<unsigned char>(random());
  return bytes;
}

// The line rule told from the unbroken text: the break string after every
// complete line of ceil(breakposition / 4) * 4 characters.
Bytes WithBreaks(const Bytes& plain, std::int32_t breakposition, const Bytes& breakString) {
  if (breakposition <= 0 || breakString.empty()) return plain;
  const std::size_t line = (static_cast<std::size_t>(breakposition) + 3) / 4 * 4;
  Bytes out;
  for (std::size_t start = 0; start < plain.size(); start += line) {
    const std::size_t end = std::min(plain.size(), start + line);
    out.insert(out.end(), plain.begin() + static_cast<std::ptrdiff_t>(start),
               plain.begin() + static_cast<std::ptrdiff_t>(end));
    if (end - start == line) out.insert(out.end(), breakString.begin(), breakString.end());
  }
  return out;
}

void CheckRoundTrip(const Bytes& input, std::int32_t breakposition, const Bytes& breakString,
                    const Bytes& plain) {
  const auto n = static_cast<std::int32_t>(input.size());
  const auto L = static_cast<std::int32_t>(breakString.size());
  const Bytes encoded = Encode(input, breakposition, breakString);
  ASSERT_EQ(static_cast<std::int64_t>(encoded.size()), Base64EncodedLength(n, breakposition, L));
  ASSERT_EQ(encoded, WithBreaks(plain, breakposition, breakString));
  ASSERT_EQ(Decode(encoded), input);
  // The URL-safe decoder reads "-" and "_" as characters, so only break
  // strings without them come back out of the URL form.
  if (std::find(breakString.begin(), breakString.end(), '-') == breakString.end()) {
    ASSERT_EQ(DecodeURL(ToURL(encoded)), input);
  }
}

TEST(Base64RoundTrip, EveryLengthToThreeHundredAndEveryLineLength) {
  std::mt19937 random(20240601);
  for (std::size_t length = 0; length <= 300; ++length) {
    const Bytes input = RandomBytes(random, length);
    const Bytes plain = Encode(input, 0, {});
    for (std::int32_t breakposition = -1; breakposition <= 80; ++breakposition) {
      for (const std::string& breakString : kBreakStrings) {
        SCOPED_TRACE(::testing::Message() << length << " bytes at " << breakposition << ", L "
                                          << breakString.size());
        CheckRoundTrip(input, breakposition, ToBytes(breakString), plain);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Large inputs cross the internal stretches (4096 groups) in mid-line.
TEST(Base64RoundTrip, LargeInputs) {
  std::mt19937 random(7);
  for (std::size_t length : {100000u, 100001u, 100002u, 300000u}) {
    const Bytes input = RandomBytes(random, length);
    const Bytes plain = Encode(input, 0, {});
    for (std::int32_t breakposition : {-1, 0, 1, 4, 5, 64, 75, 76, 77, 80, 16385, 49153}) {
      for (const std::string& breakString : kBreakStrings) {
        SCOPED_TRACE(::testing::Message() << length << " bytes at " << breakposition << ", L "
                                          << breakString.size());
        CheckRoundTrip(input, breakposition, ToBytes(breakString), plain);
        if (HasFatalFailure()) return;
      }
    }
  }
}

}  // namespace
}  // namespace zrk::testing
