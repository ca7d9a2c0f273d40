// The 7-bit edge, at every position of texts long enough for the scans'
// word-wise loops and their byte tails: a result whose bytes are all below
// 0x80 (0x7F included) comes back as ASCII, one byte of 0x80 keeps the
// encoding it was built with; an argument of 7-bit bytes is used as it is
// stored, one byte of 0x80 is converted by the host.
#include <string>

#include "base64_api_fixture.h"
#include "byte_compare.h"

namespace base64_api {
namespace {

constexpr std::uint32_t kWindowsLatin1 = 0x00000500;
constexpr std::size_t kLongest = 40;

using SevenBitEdge = Base64Api;

// The decoded result of `data`, through both Base64 methods.
void ExpectDecodedEncoding(const std::string& data, std::uint32_t encoding, const std::string& where) {
  const std::optional<std::string> text = Bytes("EncodeBase64ZRK", {Str(data)});
  ASSERT_TRUE(text.has_value()) << where;
  const CallResult decoded = Call("DecodeBase64ZRK", {Str(*text)});
  ASSERT_TRUE(zrktest::SameBytes(decoded.bytes, data)) << where;
  EXPECT_EQ(decoded.encoding, encoding) << where;
}

TEST_F(SevenBitEdge, ResultsOf0x7FAreASCIIAndOf0x80AreNot) {
  for (std::size_t n = 1; n <= kLongest; ++n) {
    const std::string sevenBit(n, '\x7F');
    ExpectDecodedEncoding(sevenBit, kASCII, std::to_string(n) + " bytes of 0x7F");
    for (std::size_t at = 0; at < n; ++at) {
      std::string data = sevenBit;
      data[at] = '\x80';
      ExpectDecodedEncoding(data, kUnknown, "0x80 at " + std::to_string(at) + " of " + std::to_string(n));
    }
  }
}

// The uuencoded text carries the file name as the plug-in read it.
CallResult EncodedWithName(const std::string& name, std::uint32_t encoding) {
  CallValue nameValue = Str(name);
  nameValue.encoding = encoding;
  return Call("uuEncodeZRK", {Str(""), nameValue, Int(0644)});
}

TEST_F(SevenBitEdge, ArgumentsOf0x7FAreReadAsStoredAndOf0x80AreConverted) {
  for (std::size_t n = 1; n <= kLongest; ++n) {
    const std::string sevenBit(n, '\x7F');
    const CallResult plain = EncodedWithName(sevenBit, kUnknown);
    EXPECT_TRUE(zrktest::SameBytes(plain.bytes, "begin 644 " + sevenBit + "\n`\nend\n")) << n;
    EXPECT_EQ(plain.encoding, kASCII) << n;
    for (std::size_t at = 0; at < n; ++at) {
      std::string name = sevenBit;
      name[at] = '\x80';  // the euro sign in Windows Latin 1
      const std::string where = "0x80 at " + std::to_string(at) + " of " + std::to_string(n);
      const CallResult converted = EncodedWithName(name, kWindowsLatin1);
      std::string utf8 = sevenBit;
      utf8.replace(at, 1, "\xE2\x82\xAC");
      EXPECT_TRUE(zrktest::SameBytes(converted.bytes, "begin 644 " + utf8 + "\n`\nend\n")) << where;
      EXPECT_EQ(converted.encoding, kUnknown) << where;
    }
  }
}

}  // namespace
}  // namespace base64_api
