// REALBuildUnicodeString, its UTF-16 and UTF-32 paths, CString2RB and
// CheckAscii, on old and new hosts, with Debugging off and on.
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "strings/host_string.h"
#include "string_host_fixture.h"

namespace {

using namespace zrkhost::encoding;  // the host's own identifiers: the plug-in's must agree with them

struct EncodingCase {
  std::uint32_t given;
  std::string bytes;
  std::uint32_t built;  // the identifier the string carries
  bool unknown;         // logged as unknown
};

const EncodingCase kEncodingCases[] = {
    {kMacRoman, "abc", kASCII, false},
    {kMacRoman, "a\xE9", kMacRoman, false},
    {kISOLatin1, "abc", kASCII, false},
    {kISOLatin1, "a\xE9", kISOLatin1, false},
    {kWindowsLatin1, "abc", kASCII, false},
    {kWindowsLatin1, "a\xE9", kWindowsLatin1, false},
    {kUnknown, "abc", kASCII, false},
    {kUnknown, "a\xE9", kUnknown, false},
    {kUnknown, "abcdefghijklmnopqrstuvwxyz\x80", kUnknown, false},
    // The scan tests sixteen bytes at a time: a high byte at either end of
    // a block, and whole blocks of 7-bit text.
    {kUnknown, "abcdefghijklmno\xFF" "abcdefghijklmnop", kUnknown, false},
    {kUnknown, "abcdefghijklmnop" "\x80" "bcdefghijklmnop", kUnknown, false},
    {kUnknown, "abcdefghijklmnopabcdefghijklmnop", kASCII, false},
    {kASCII, "a\x80", kASCII, false},
    {kUTF8, "abc", kUTF8, false},
    {kUTF8, "a\xC3\xA9", kUTF8, false},
    {kUTF16BE, std::string("\0a", 2), kUTF16BE, true},
    {kUTF16LE, std::string("a\0", 2), kUTF16LE, true},
    {kUTF32BE, std::string("\0\0\0a", 4), kUTF32BE, true},
    {kUTF32LE, std::string("a\0\0\0", 4), kUTF32LE, true},
    {0x00000202, "abc", 0x00000202, true},
};

class BuildEncodingTest : public DebugSwitchFixture {};

TEST_P(BuildEncodingTest, SevenBitRuleAndUnknownIdentifiersOnEveryHost) {
  for (double host : {kOldestHost, kMiddleHost, kNewestHost}) {
    UseHost(host);
    // Each generation must manage without the other's build call.
    const bool old = host < 2012.0;
    zrkhost::SetMissing(old ? "REALBuildStringWithEncoding" : "REALBuildString", true);
    for (const EncodingCase& c : kEncodingCases) {
      SCOPED_TRACE(testing::Message() << "host " << host << ", identifier " << c.given << ", \"" << c.bytes << "\"");
      REALstring built = REALBuildUnicodeString(c.bytes.data(), static_cast<std::int64_t>(c.bytes.size()), c.given);
      ASSERT_NE(built, nullptr);
      EXPECT_EQ(zrkhost::StringEncoding(built), c.built);
      EXPECT_EQ(TakeResult(built), c.bytes);
      EXPECT_EQ(Lines(), c.unknown ? Expected({"Unknown encoding in REALBuildUnicodeString " + std::to_string(c.given)})
                                   : std::vector<std::string>{});
    }
    zrkhost::ClearMissing();
  }
}

// The hint has no default: "all 7-bit" must be said, never left out.
static_assert(!std::is_default_constructible_v<SevenBitExceptCopiesOf>,
              "a hint left out would claim that every byte is 7-bit");

// The caller's word on its bytes: 7-bit known bytes settle the 7-bit rule
// without a look at the data (so data that breaks the promise shows it);
// known bytes above 0x7F leave the decision to the scan of the data, so
// the identifier is the one the plain call chooses. Identifiers outside
// the 7-bit rule ignore the hint.
TEST_P(BuildEncodingTest, KnownBytesSettleTheSevenBitRule) {
  const struct {
    std::uint32_t given;
    std::string bytes;
    std::string known;
    std::uint32_t built;
  } cases[] = {
      {kUnknown, "QUJD", "\r\n", kASCII},
      {kUnknown, "QUJD", "", kASCII},
      {kUnknown, "QUJD", "\x7F", kASCII},
      {kUnknown, "QUJD", "\x80", kASCII},         // no copy of the break made it in: scanned
      {kUnknown, "QUJD\x80", "\x80", kUnknown},  // scanned
      {kWindowsLatin1, "QUJD\xA7", "\xA7", kWindowsLatin1},
      {kUnknown, "QUJD\xE9", "", kASCII},         // taken on trust, not scanned
      {kUTF8, "QUJD", "\r\n", kUTF8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "identifier " << c.given << ", \"" << c.bytes << "\", known \"" << c.known << "\"");
    // No known bytes: the data's own word that it is all 7-bit.
    const SevenBitExceptCopiesOf known =
        c.known.empty() ? SevenBitExceptCopiesOf::AllSevenBit()
                        : SevenBitExceptCopiesOf{c.known.data(), static_cast<std::int32_t>(c.known.size())};
    REALstring built =
        REALBuildUnicodeString(c.bytes.data(), static_cast<std::int64_t>(c.bytes.size()), c.given, known);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(zrkhost::StringEncoding(built), c.built);
    EXPECT_EQ(TakeResult(built), c.bytes);
  }
  EXPECT_EQ(Lines(), std::vector<std::string>{});
}

TEST_P(BuildEncodingTest, UTF16BigEndianIsLoggedWithItsDecimalValue) {
  const char bytes[] = {0, 'a'};
  REALstring built = REALBuildUnicodeString(bytes, 2, kUTF16BE);
  EXPECT_EQ(zrkhost::StringEncoding(built), kUTF16BE);
  EXPECT_EQ(TakeResult(built), std::string(bytes, 2));
  EXPECT_EQ(Lines(), Expected({"Unknown encoding in REALBuildUnicodeString 268435712"}));
}

TEST_P(BuildEncodingTest, CountsOutsideOneTo2GigabytesBuildNothing) {
  const char bytes[] = "abc";
  struct {
    std::int64_t count;
    bool tooBig;
  } const cases[] = {{0, false}, {-1, false}, {INT64_MIN, false}, {0x80000000LL, true}, {INT64_MAX, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(REALBuildUnicodeString(bytes, c.count, kUnknown), nullptr) << c.count;
    EXPECT_EQ(Lines(), c.tooBig ? Expected({"Count too big for REALBuildUnicodeString."}) : std::vector<std::string>{})
        << c.count;
  }
  EXPECT_EQ(REALBuildUnicodeString(nullptr, 3, kUnknown), nullptr);
  EXPECT_EQ(zrkhost::Ledger::LiveStrings(), 0);
  EXPECT_TRUE(Lines().empty());
}

TEST_P(BuildEncodingTest, UTF16ComesBackAsUTF8OnEveryHost) {
  const char units[] = {'h', 0, 'i', 0, '\xE9', 0, 0x3D, '\xD8', 0x00, '\xDE'};  // h i é U+1F600
  for (double host : {kOldestHost, kMiddleHost, kNewestHost}) {
    UseHost(host);
    REALstring built = REALBuildUnicodeString(units, sizeof units, kUTF16);
    ASSERT_NE(built, nullptr) << host;
    EXPECT_EQ(zrkhost::StringEncoding(built), kUTF8) << host;
    EXPECT_EQ(TakeResult(built), "hi\xC3\xA9\xF0\x9F\x98\x80") << host;
    // The intermediate UTF-16 string is gone.
    EXPECT_EQ(zrkhost::Ledger::LiveStrings(), 0) << host;
  }
  EXPECT_TRUE(Lines().empty());
}

TEST_P(BuildEncodingTest, UTF16WithoutHostMemory) {
  const char units[] = {'h', 0};
  zrkhost::FailAllStringAllocations(true);
  UseHost(kOldestHost);
  EXPECT_EQ(REALBuildUnicodeString(units, 2, kUTF16), nullptr);
  EXPECT_EQ(Lines(), Expected({"Out of memory in REALBuildUnicodeStringUTF16."}));
  UseHost(kNewestHost);
  EXPECT_EQ(REALBuildUnicodeString(units, 2, kUTF16), nullptr);
  EXPECT_TRUE(Lines().empty());
  // Only the conversion fails: the intermediate string is still released.
  zrkhost::FailAllStringAllocations(false);
  zrkhost::FailStringAllocationAt(2);
  EXPECT_EQ(REALBuildUnicodeString(units, 2, kUTF16), nullptr);
  EXPECT_EQ(zrkhost::Ledger::LiveStrings(), 0);
}

TEST_P(BuildEncodingTest, EightBitBuildWithoutHostMemoryGivesNullSilently) {
  zrkhost::FailAllStringAllocations(true);
  for (double host : {kOldestHost, kNewestHost}) {
    UseHost(host);
    EXPECT_EQ(REALBuildUnicodeString("abc", 3, kUnknown), nullptr) << host;
  }
  EXPECT_TRUE(Lines().empty());
}

// 0x41, 0x1F600, 0xD800, 0x110000 in machine order.
const std::uint32_t kMixedCodePoints[] = {0x41, 0x1F600, 0xD800, 0x110000};

TEST_P(BuildEncodingTest, UTF32ToUTF16DropsSurrogatesAndReplacesTooLargeValues) {
  std::uint16_t out[2 * 4 + 1];
  std::memset(out, 0xAA, sizeof out);
  EXPECT_EQ(UTF32ToUTF16(kMixedCodePoints, 4, out), 4);
  const std::uint16_t expected[] = {0x0041, 0xD83D, 0xDE00, 0xFFFD, 0x0000};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], expected[i]) << i;
  // A byte-order mark is an ordinary code point.
  const std::uint32_t bom[] = {0xFEFF, 0xDFFF, 0xE000, 0x10FFFF};
  EXPECT_EQ(UTF32ToUTF16(bom, 4, out), 4);
  const std::uint16_t bomExpected[] = {0xFEFF, 0xE000, 0xDBFF, 0xDFFF, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], bomExpected[i]) << i;
}

TEST_P(BuildEncodingTest, UTF32IsConvertedByThePluginBefore2013) {
  for (double host : {kOldestHost, kMiddleHost}) {
    UseHost(host);
    // Unaligned on purpose: the code points are read byte-wise.
    unsigned char bytes[1 + sizeof kMixedCodePoints];
    std::memcpy(bytes + 1, kMixedCodePoints, sizeof kMixedCodePoints);
    REALstring built = REALBuildUnicodeString(bytes + 1, sizeof kMixedCodePoints, kUTF32);
    ASSERT_NE(built, nullptr) << host;
    EXPECT_EQ(zrkhost::StringEncoding(built), kUTF8);
    EXPECT_EQ(TakeResult(built), "A\xF0\x9F\x98\x80\xEF\xBF\xBD") << host;

    // 7 bytes: one code point; 1 to 3 bytes: none, built from zero bytes.
    EXPECT_EQ(TakeResult(REALBuildUnicodeString(kMixedCodePoints, 7, kUTF32)), "A") << host;
    for (int count = 1; count <= 3; ++count) {
      REALstring empty = REALBuildUnicodeString(kMixedCodePoints, count, kUTF32);
      EXPECT_EQ(TakeResult(empty), "") << host << " " << count;
    }
  }
  EXPECT_TRUE(Lines().empty());
}

TEST_P(BuildEncodingTest, UTF32IsConvertedByTheHostFrom2013) {
  const std::uint32_t points[] = {0x41, 0x1F600};
  zrkhost::ResetLookupCounts();
  REALstring built = REALBuildUnicodeString(points, sizeof points, kUTF32);
  EXPECT_EQ(zrkhost::StringEncoding(built), kUTF8);
  EXPECT_EQ(TakeResult(built), "A\xF0\x9F\x98\x80");
  EXPECT_EQ(zrkhost::LookupCount("REALBuildString"), 0);
  // A build that fails is still handed to the conversion, which answers null.
  zrkhost::FailStringAllocationAt(1);
  EXPECT_EQ(REALBuildUnicodeString(points, sizeof points, kUTF32), nullptr);
  EXPECT_EQ(zrkhost::Ledger::LiveStrings(), 0);
}

TEST_P(BuildEncodingTest, UTF32TakesABlockFrom200CodePoints) {
  UseHost(kOldestHost);
  std::string expected199;
  for (int i = 0; i < 199; ++i) expected199 += "\xF0\x9F\x98\x80";
  std::vector<std::uint32_t> points(200, 0x1F600);

  // With the next block refused, 199 code points (398 units) still build:
  // they take no block.
  zrk::testing::FailAllocationAt(1);
  EXPECT_EQ(TakeResult(REALBuildUnicodeString(points.data(), 199 * 4, kUTF32)), expected199);
  EXPECT_TRUE(Lines().empty());
  // 200 take one, and without it there is no string.
  EXPECT_EQ(REALBuildUnicodeString(points.data(), 200 * 4, kUTF32), nullptr);
  EXPECT_EQ(Lines(), Expected({"Out of memory in REALBuildUnicodeStringUTF32."}));
  EXPECT_EQ(TakeResult(REALBuildUnicodeString(points.data(), 200 * 4, kUTF32)), expected199 + "\xF0\x9F\x98\x80");
}

TEST_P(BuildEncodingTest, AStandardExceptionInsideTheBuilderIsRaisedWithoutExtraLine) {
  zrkhost::ThrowFromNextBuild(zrkhost::BuildThrow::badAlloc);
  EXPECT_EQ(REALBuildUnicodeString("abc", 3, kUTF8), nullptr);
  const auto raised = zrkhost::RaisedExceptions();
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].className, "OutOfMemoryException");
  EXPECT_EQ(raised[0].message, std::string("Failed to allocate memory: ") + std::bad_alloc().what());
  EXPECT_TRUE(Lines().empty());
}

TEST_P(BuildEncodingTest, AnUnnamedExceptionInsideTheBuilderIsLoggedAndRaised) {
  zrkhost::ThrowFromNextBuild(zrkhost::BuildThrow::unnamed);
  EXPECT_EQ(REALBuildUnicodeString("abc", 3, kUTF8), nullptr);
  const auto raised = zrkhost::RaisedExceptions();
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].className, "RuntimeException");
  EXPECT_EQ(raised[0].message, "Sorry, but there was an unnamed C++ Exception.");
  EXPECT_EQ(raised[0].errorNumber, 0);
  EXPECT_EQ(Lines(), Expected({"Unnamed C++ Exception."}));
}

TEST_P(BuildEncodingTest, CString2RBWarnsAboutUnicodeFormsAndNonAsciiText) {
  EXPECT_EQ(CString2RB(nullptr, kUTF8), nullptr);
  EXPECT_EQ(CString2RB("", kUTF8), nullptr);
  EXPECT_TRUE(Lines().empty());

  REALstring ascii = CString2RB("a\x80", kASCII);
  EXPECT_EQ(zrkhost::StringEncoding(ascii), kASCII);
  EXPECT_EQ(TakeResult(ascii), "a\x80");
  EXPECT_EQ(Lines(), Expected({"Error: text is not ascii a\x80"}));

  // Asked for UTF-16 or UTF-32, the bytes are built as such all the same.
  EXPECT_EQ(CString2RB(nullptr, kUTF16), nullptr);
  EXPECT_EQ(Lines(), Expected({"Error: kREALTextEncodingUTF16 not useful for CString2RB!"}));
  // One byte of UTF-32 is a malformed code point to the host.
  EXPECT_EQ(TakeResult(CString2RB("h", kUTF32)), "\xEF\xBF\xBD");
  EXPECT_EQ(Lines(), Expected({"Error: kREALTextEncodingUTF32 not useful for CString2RB!"}));

  EXPECT_EQ(TakeResult(CString2RB("plain", kUTF8)), "plain");
  EXPECT_TRUE(Lines().empty());
}

TEST_P(BuildEncodingTest, MissingEntryPointsGiveNoStringOrNoEncoding) {
  zrkhost::SetMissing("REALBuildStringWithEncoding", true);
  EXPECT_EQ(REALBuildUnicodeString("abc", 3, kUTF8), nullptr);
  UseHost(kOldestHost);
  zrkhost::SetMissing("REALSetStringEncoding", true);
  REALstring built = REALBuildUnicodeString("abc", 3, kUTF8);
  EXPECT_EQ(zrkhost::StringEncoding(built), kUnknown);
  EXPECT_EQ(TakeResult(built), "abc");
}

INSTANTIATE_TEST_SUITE_P(Debugging, BuildEncodingTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

}  // namespace
