// The four Base64 global methods end to end: host strings in, the plug-in's
// registered routine, a host string (or nil) out.
#include "base64_api_fixture.h"
#include "byte_compare.h"
#include "plugin_methods.h"

namespace base64_api {
namespace {

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

struct Case {
  const char* label;
  const char* method;
  std::vector<CallValue> arguments;
  std::optional<std::string> bytes;  // nullopt: nil
  std::uint32_t encoding;            // of a non-nil result
};

using GlobalMethods = Base64Api;

TEST_F(GlobalMethods, ResultsAndEncodings) {
  const std::string crlf = "\r\n";
  const std::string line = Repeat("TWFu", 19);  // 76 characters from 57 bytes of "Man"
  const Case cases[] = {
      {"three bytes", "EncodeBase64ZRK", {Str("ABC")}, "QUJD", kASCII},
      {"defaults: no breaks", "EncodeBase64ZRK", {Str(Repeat("Man", 40))}, Repeat("TWFu", 40), kASCII},
      {"57 bytes at 76", "EncodeBase64ZRK", {Str(Repeat("Man", 19)), Int(76), Str(crlf)}, line + crlf, kASCII},
      {"114 bytes at 76", "EncodeBase64ZRK", {Str(Repeat("Man", 38)), Int(76), Str(crlf)},
       line + crlf + line + crlf, kASCII},
      {"break byte above 0x7F", "EncodeBase64ZRK", {Str("ABCDEF"), Int(4), Str("\xA7")}, "QUJD\xA7REVG\xA7",
       kUnknown},
      // The encoders tell the builder that only the break string can hold
      // bytes above 0x7F; the encoding is still that of the text built.
      {"break byte 0x7F", "EncodeBase64ZRK", {Str("ABCDEF"), Int(4), Str("\x7F")}, "QUJD\x7FREVG\x7F", kASCII},
      {"break byte above 0x7F never written", "EncodeBase64ZRK", {Str("ABC"), Int(8), Str("\xA7")}, "QUJD", kASCII},
      {"break byte above 0x7F, no breaks", "EncodeBase64ZRK", {Str("ABCDEF"), Int(0), Str("\xA7")}, "QUJDREVG",
       kASCII},
      {"URL form, break byte above 0x7F", "EncodeBase64URLZRK", {Str("\xFB\xFF\xBF"), Int(4), Str("\x80")},
       "-_-_\x80", kUnknown},
      {"URL form, break byte 0x7F", "EncodeBase64URLZRK", {Str("\xFB\xFF\xBF"), Int(4), Str("\x7F")},
       "-_-_\x7F", kASCII},
      {"URL form", "EncodeBase64URLZRK", {Str("\xFB\xFF")}, "-_8", kASCII},
      {"URL form rewrites break strings too", "EncodeBase64URLZRK",
       {Str("\xFB\xFF\xBF"), Int(4), Str("/")}, "-_-__", kASCII},
      {"URL decoder", "DecodeBase64URLZRK", {Str("-_8")}, "\xFB\xFF", kUnknown},
      {"URL decoder on padded standard text", "DecodeBase64URLZRK", {Str("QUJDRA==")}, "ABCD", kASCII},
      {"standard decoder on the same", "DecodeBase64ZRK", {Str("QUJDRA==")}, "ABCD", kASCII},
      {"standard decoder skips - and _", "DecodeBase64ZRK", {Str("a-b_cd")}, "\x69\xB7\x1D", kUnknown},
      {"URL decoder reads them", "DecodeBase64URLZRK", {Str("a-b_cd")}, "\x6B\xE6\xFF\x71", kUnknown},
      {"7-bit decoded bytes are ASCII", "DecodeBase64ZRK", {Str("QUJD")}, "ABC", kASCII},
      {"broken lines decode", "DecodeBase64ZRK", {Str(line + crlf + line + crlf)}, Repeat("Man", 38), kASCII},
      {"spaces only", "DecodeBase64ZRK", {Str("        ")}, std::nullopt, 0},
      {"spaces only, URL", "DecodeBase64URLZRK", {Str("    ")}, std::nullopt, 0},
      {"a lone character", "DecodeBase64ZRK", {Str("Q")}, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const CallResult result = Call(c.method, c.arguments);
    ASSERT_EQ(result.bytes, c.bytes) << c.label;
    if (c.bytes.has_value()) {
      EXPECT_EQ(result.encoding, c.encoding) << c.label;
    }
  }
  EXPECT_TRUE(zrkhost::RaisedExceptions().empty());
}

TEST_F(GlobalMethods, NullAndEmptyInputGiveNil) {
  for (const char* method : {"EncodeBase64ZRK", "EncodeBase64URLZRK", "DecodeBase64ZRK", "DecodeBase64URLZRK"}) {
    EXPECT_EQ(Bytes(method, {Nil()}), std::nullopt) << method;
    EXPECT_EQ(Bytes(method, {Str("")}), std::nullopt) << method;
  }
  EXPECT_EQ(Bytes("EncodeBase64ZRK", {Nil(), Int(76), Nil()}), std::nullopt);
  EXPECT_EQ(Bytes("EncodeBase64ZRK", {Str("ABC"), Int(76), Nil()}), "QUJD");
  EXPECT_TRUE(zrkhost::RaisedExceptions().empty());
}

// A break after every group with a 1 MiB break string makes 6 KiB of input
// need more than 2^31 - 1 bytes of output: no block, nil, and no attempt to
// write past a wrapped 32-bit size.
TEST_F(GlobalMethods, OutputPastTheBlockLimitGivesNil) {
  const std::string input = PatternBytes(6144);
  const std::string hugeBreak(1 << 20, '\n');
  for (const char* method : {"EncodeBase64ZRK", "EncodeBase64URLZRK"}) {
    EXPECT_EQ(Bytes(method, {Str(input), Int(1), Str(hugeBreak)}), std::nullopt) << method;
  }
  // The same break string after one group is well within the limit.
  const std::optional<std::string> oneLine = Bytes("EncodeBase64ZRK", {Str(input.substr(0, 3)), Int(1), Str(hugeBreak)});
  ASSERT_TRUE(oneLine.has_value());
  EXPECT_EQ(oneLine->size(), 4u + hugeBreak.size());
  EXPECT_TRUE(zrkhost::RaisedExceptions().empty());
}

TEST_F(GlobalMethods, RoundTripsInBothForms) {
  for (std::size_t n : {1u, 2u, 3u, 56u, 57u, 58u, 4095u, 12289u, 100000u}) {
    const std::string data = PatternBytes(n, static_cast<unsigned>(n));
    for (std::int32_t breakposition : {0, 1, 4, 76, 77}) {
      const auto text = Bytes("EncodeBase64ZRK", {Str(data), Int(breakposition), Str("\r\n")});
      ASSERT_TRUE(text.has_value());
      EXPECT_TRUE(zrktest::SameBytes(Bytes("DecodeBase64ZRK", {Str(*text)}), data)) << n << " at " << breakposition;
      const auto url = Bytes("EncodeBase64URLZRK", {Str(data), Int(breakposition), Str("\r\n")});
      ASSERT_TRUE(url.has_value());
      EXPECT_EQ(url->find_first_of("+/"), std::string::npos);
      EXPECT_TRUE(zrktest::SameBytes(Bytes("DecodeBase64URLZRK", {Str(*url)}), data)) << n << " at " << breakposition;
    }
  }
}

// The global methods (uu included) have no Yield property and never yield
// to the host, however long they run: the reference's advice on threads
// rests on it. Each runs on inputs past the class's progress steps.
TEST_F(GlobalMethods, NeverYieldToTheHost) {
  const std::string data = PatternBytes(100000);
  const std::optional<std::string> text = Bytes("EncodeBase64ZRK", {Str(data), Int(76), Str("\r\n")});
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(zrkhost::YieldCount(), 0);
  EXPECT_TRUE(Bytes("EncodeBase64URLZRK", {Str(data)}).has_value());
  EXPECT_TRUE(Bytes("DecodeBase64ZRK", {Str(*text)}).has_value());
  EXPECT_TRUE(Bytes("DecodeBase64URLZRK", {Str(*text)}).has_value());
  EXPECT_EQ(zrkhost::YieldCount(), 0);
  for (const zrktest::PluginMethod& m : zrktest::PluginMethods()) {
    if (zrktest::IsClassMethod(m)) continue;
    Call(m.method, m.arguments);
    EXPECT_EQ(zrkhost::YieldCount(), 0) << m.method;
  }
  EXPECT_TRUE(zrkhost::RaisedExceptions().empty());
}

}  // namespace
}  // namespace base64_api
