// The 32-bit edges of the methods' integer arguments and of their working
// sizes, through the registered records.
#include <climits>
#include <string>

#include "base64_api_fixture.h"
#include "byte_compare.h"
#include "platform/blocks.h"

namespace base64_api {
namespace {

using Limits = Base64Api;

// breakposition at the edges of its range: no line ever completes at
// INT32_MAX (the line length must not wrap to a small or negative value),
// and every value below 1 means no breaks at all.
TEST_F(Limits, BreakpositionsAtTheEdges) {
  HostInstance b = NewBase64();
  const std::string data = PatternBytes(3000, 3);
  const std::optional<std::string> plain = Bytes("EncodeBase64ZRK", {Str(data)});
  ASSERT_TRUE(plain.has_value());
  for (std::int32_t breakposition : {INT32_MIN, INT32_MIN + 1, -4, -1, 0, INT32_MAX - 3, INT32_MAX - 1, INT32_MAX}) {
    const std::string at = " at " + std::to_string(breakposition);
    EXPECT_TRUE(zrktest::SameBytes(Bytes("EncodeBase64ZRK", {Str(data), Int(breakposition), Str("\r\n")}), plain)) << at;
    EXPECT_TRUE(zrktest::SameBytes(Bytes("Base64ZRK.EncodeBase64", {Str(data), Int(breakposition), Str("\r\n")}, b), plain))
        << at;
    const std::optional<std::string> url = Bytes("EncodeBase64URLZRK", {Str(data), Int(breakposition), Str("|")});
    ASSERT_TRUE(url.has_value()) << at;
    EXPECT_TRUE(zrktest::SameBytes(Bytes("DecodeBase64URLZRK", {Str(*url)}), data)) << at;
  }
}

// Output past 0x7FFFFFFF bytes (a 1 MiB break string after every group):
// the class, like the global methods, gives nil without a block, without
// an event and without an exception. Just below the limit the length is
// still exact.
TEST_F(Limits, ClassOutputPastTheBlockLimitGivesNil) {
  HostInstance b = NewBase64();
  const std::string hugeBreak(1 << 20, '=');
  const std::int64_t blocks = zrk::testing::LiveBlocks();
  zrkhost::TakeEvents();
  // 2048 groups * (4 + 2^20) bytes > 2^31 - 1: 6144 input bytes.
  EXPECT_EQ(Bytes("Base64ZRK.EncodeBase64", {Str(PatternBytes(6144)), Int(1), Str(hugeBreak)}, b), std::nullopt);
  EXPECT_TRUE(zrkhost::TakeEvents().empty());
  EXPECT_TRUE(zrkhost::RaisedExceptions().empty());
  EXPECT_EQ(zrk::testing::LiveBlocks(), blocks);
  const std::optional<std::string> two = Bytes("Base64ZRK.EncodeBase64", {Str("abcdef"), Int(1), Str(hugeBreak)}, b);
  ASSERT_TRUE(two.has_value());
  EXPECT_EQ(two->size(), 2 * (4 + hugeBreak.size()));
}

// Modes at the 32-bit edges survive uuEncodeZRK and uuDecodeZRK unchanged.
TEST_F(Limits, UuModesAtTheEdgesRoundTrip) {
  for (std::int32_t mode : {INT32_MIN, INT32_MIN + 1, -1, 0, 1, 0777, INT32_MAX}) {
    const std::optional<std::string> text = Bytes("uuEncodeZRK", {Str("data"), Str("f"), Int(mode)});
    ASSERT_TRUE(text.has_value()) << mode;
    const CallResult decoded = Call("uuDecodeZRK", {Str(*text), Str("old"), Int(12345)});
    EXPECT_EQ(decoded.bytes, std::optional<std::string>("data")) << mode;
    EXPECT_EQ(decoded.byRefValues.at(1).integer, mode);
    EXPECT_EQ(decoded.byRefValues.at(0).bytes, std::optional<std::string>("f")) << mode;
  }
}

}  // namespace
}  // namespace base64_api
