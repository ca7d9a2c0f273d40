// rbBytes and rbText against the host stand-in's strings.
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "strings/rb_bytes.h"
#include "strings/rb_text.h"
#include "string_host_fixture.h"

// Writes straight into the two guard words of an rbText, so a test can damage them. It stands
// outside the unnamed namespace, because a struct declared in there would be a different type from
// a global rbTextProbe.
struct rbTextProbe {
  static void SetCheck1(rbText& text, std::uint32_t value) { text.Check1 = value; }
  static void SetCheck2(rbText& text, std::uint32_t value) { text.Check2 = value; }
};

namespace {

using namespace zrkhost::encoding;  // the host's own identifiers: the plug-in's must agree with them

// The base runs each test with gDebugging off and on. Expected() gives an empty list when it is
// off, so texts, flags and releases must come out the same with or without diagnostics.
class ReadStringTest : public DebugSwitchFixture {};

// How often the string entry points in `names` were looked up since the
// last ResetLookupCounts. With the cache emptied first, a look-up is a call.
int Lookups(std::initializer_list<const char*> names) {
  int count = 0;
  for (const char* name : names) count += zrkhost::LookupCount(name);
  return count;
}

// The calls that build or convert a text.
int ConversionLookups() {
  // The two build names belong to different host generations; both are counted so that the sum
  // holds on either host.
  return Lookups({"PluginGetStringData", "REALConvertString", "REALBuildString", "REALBuildStringWithEncoding"});
}

// Every string service rbText may call.
int StringServiceLookups() {
  return ConversionLookups() + Lookups({"REALLockString", "REALUnlockString", "REALGetStringEncoding",
                                        "REALSetStringEncoding", "PluginDisposeStringData"});
}

// Both steps are needed. An entry point still in the cache would be called without a look-up, and
// a test expecting zero calls would pass without proving it; counts left from earlier calls would
// make it fail.
void ForgetEntryPoints() {
  zrk::ClearEntryPointCache();
  zrkhost::ResetLookupCounts();
}

// An argument as the host passes it; released when the test is done.
class Argument {
 public:
  Argument(const std::string& bytes, std::uint32_t encoding) : string_(zrkhost::NewString(bytes, encoding)) {}
  // A text the host stores without a terminating zero.
  struct Unterminated {};
  Argument(const std::string& bytes, std::uint32_t encoding, Unterminated)
      : string_(zrkhost::NewUnterminatedString(bytes, encoding)) {}
  ~Argument() { zrkhost::ReleaseString(string_); }
  REALstring get() const { return string_; }
  const char* stored() const { return reinterpret_cast<const char*>(zrk::HostStringText(string_)); }

 private:
  REALstring string_;
};

TEST_P(ReadStringTest, BytesViewHoldsItsOwnReference) {
  zrk::ClearEntryPointCache();
  zrkhost::ResetLookupCounts();
  {
    rbBytes view(nullptr);
    EXPECT_EQ(view.data(), nullptr);
    EXPECT_EQ(view.length(), 0);
    view.Close();
  }
  // Read after the scope, so the destructor of the null view is covered as well as Close().
  EXPECT_EQ(zrkhost::LookupCount("REALLockString") + zrkhost::LookupCount("REALUnlockString"), 0);

  Argument text("abc", kUTF8);
  {
    rbBytes view(text.get());
    // One reference from the Argument and one from the view's lock make 2; Close() brings it back
    // to 1.
    EXPECT_EQ(zrkhost::RefCount(text.get()), 2);
    EXPECT_EQ(view.length(), 3);
    EXPECT_EQ(reinterpret_cast<const char*>(view.data()), text.stored());
    EXPECT_EQ(std::memcmp(view.data(), "abc", 3), 0);
    view.Close();
    EXPECT_EQ(zrkhost::RefCount(text.get()), 1);
    EXPECT_EQ(view.data(), nullptr);
    view.Close();  // closed: no second unlock
  }
  // Still 1 after two calls of Close() and the destructor: a closed view must not give up the
  // reference that belongs to the Argument.
  EXPECT_EQ(zrkhost::RefCount(text.get()), 1);

  // An empty string's buffer word is null: the view never follows it.
  Argument empty("", kUTF8);
  rbBytes view(empty.get());
  EXPECT_EQ(view.data(), nullptr);
  EXPECT_EQ(view.length(), 0);
  EXPECT_TRUE(Lines().empty());
}

struct TextCase {
  const char* name;
  std::string bytes;
  std::uint32_t encoding;
  std::string utf8;
  bool ownBuffer;  // GetUTF8 is the argument's own stored text
};

// The stored bytes serve as they are when the text is non-empty and either UTF-8 or 7-bit in a
// one-byte encoding. Unknown bytes above 0x7F are read as Windows Latin 1: 0x80 is U+20AC, hence
// E2 82 AC. The plain UTF-16 and UTF-32 rows are in little-endian order: 00 F6 01 00 is
// 0x0001F600.
const TextCase kTextCases[] = {
    {"utf8 ascii", "abc", kUTF8, "abc", true},
    {"utf8 high bit", "a\xC3\xA9", kUTF8, "a\xC3\xA9", true},
    {"ascii", "abc", kASCII, "abc", true},
    {"unknown 7-bit", "abc", kUnknown, "abc", true},
    {"unknown high bit", "\x41\xE9", kUnknown, "\x41\xC3\xA9", false},
    {"unknown high bit c1", "\x80\x9F", kUnknown, "\xE2\x82\xAC\xC5\xB8", false},
    {"mac roman", "\x8E", kMacRoman, "\xC3\xA9", false},
    {"mac roman 7-bit", "xyz", kMacRoman, "xyz", true},
    {"latin 1", "\xE9", kISOLatin1, "\xC3\xA9", false},
    {"windows latin 1", "\x80", kWindowsLatin1, "\xE2\x82\xAC", false},
    {"utf16", std::string("h\0i\0", 4), kUTF16, "hi", false},
    {"utf16 be", std::string("\0h\0i", 4), kUTF16BE, "hi", false},
    {"utf16 le", std::string("h\0i\0", 4), kUTF16LE, "hi", false},
    {"utf32", std::string("\x00\xF6\x01\x00", 4), kUTF32, "\xF0\x9F\x98\x80", false},
    {"utf32 be", std::string("\x00\x01\xF6\x00", 4), kUTF32BE, "\xF0\x9F\x98\x80", false},
    {"utf32 le", std::string("A\0\0\0", 4), kUTF32LE, "A", false},
    {"empty utf8", "", kUTF8, "", false},
    {"empty utf16", "", kUTF16, "", false},
    {"empty unknown", "", kUnknown, "", false},
};

TEST_P(ReadStringTest, TextIsUTF8OnEveryHost) {
  for (double host : {kOldestHost, kNewestHost}) {
    UseHost(host);
    for (const TextCase& c : kTextCases) {
      SCOPED_TRACE(testing::Message() << c.name << " on " << host);
      Argument argument(c.bytes, c.encoding);
      // Reset before rbText is constructed, so that calls made by the constructor count as well as
      // those of GetUTF8().
      ForgetEntryPoints();
      {
        rbText text(argument.get());
        const char* utf8 = text.GetUTF8();
        ASSERT_NE(utf8, nullptr);
        EXPECT_EQ(std::string(utf8), c.utf8);
        EXPECT_EQ(text.UTF8Length(), static_cast<std::int32_t>(c.utf8.size()));
        if (c.ownBuffer) {
          EXPECT_EQ(utf8, argument.stored());
          EXPECT_EQ(ConversionLookups(), 0) << "the stored bytes serve without asking the host";
        }
        EXPECT_FALSE(text.Failed());
        // Made once: a second request asks nothing of the host.
        ForgetEntryPoints();
        EXPECT_EQ(text.GetUTF8(), utf8);
        // Checked while the text is alive, since giving back what it holds may need look-ups of
        // its own.
        EXPECT_EQ(StringServiceLookups(), 0);
      }
      // The remaining reference and the one live string are the Argument's own: a converted string
      // or opened string data must have gone with the text.
      EXPECT_EQ(zrkhost::RefCount(argument.get()), 1);
      EXPECT_EQ(zrkhost::Ledger::LiveStrings(), 1);
      EXPECT_EQ(zrkhost::Ledger::OpenStringData(), 0);
    }
  }
  EXPECT_TRUE(Lines().empty());
}

TEST_P(ReadStringTest, NilIsTheEmptyTextAndCallsNothing) {
  zrk::ClearEntryPointCache();
  zrkhost::ResetLookupCounts();
  {
    rbText text(nullptr);
    // Unlike rbBytes, whose data() is null for nil, rbText gives a readable empty string and does
    // not count nil as a failure.
    EXPECT_STREQ(text.GetUTF8(), "");
    EXPECT_FALSE(text.Failed());
  }
  EXPECT_EQ(zrkhost::LookupCount("REALLockString") + zrkhost::LookupCount("REALUnlockString"), 0);
  EXPECT_TRUE(Lines().empty());
}

TEST_P(ReadStringTest, UTF16TextComesFromEachHostGenerationsOwnCall) {
  Argument argument(std::string("h\0i\0", 4), kUTF16);
  UseHost(kNewestHost);
  {
    rbText text(argument.get());
    EXPECT_STREQ(text.GetUTF8(), "hi");
    // The newest host lends its data without making a second string; the loan stays open as long
    // as the text, because GetUTF8() points into it.
    EXPECT_EQ(zrkhost::Ledger::OpenStringData(), 1);
    EXPECT_EQ(zrkhost::Ledger::LiveStrings(), 1);
  }
  EXPECT_EQ(zrkhost::Ledger::OpenStringData(), 0);

  UseHost(kOldestHost);
  {
    rbText text(argument.get());
    EXPECT_STREQ(text.GetUTF8(), "hi");
    EXPECT_EQ(zrkhost::Ledger::OpenStringData(), 0);
    EXPECT_EQ(zrkhost::Ledger::LiveStrings(), 2);  // the converted string, held
  }
  EXPECT_EQ(zrkhost::Ledger::LiveStrings(), 1);
}

TEST_P(ReadStringTest, UnterminatedHostTextIsCopiedIntoABlock) {
  Argument argument(std::string("h\0i\0", 4), kUTF16);
  zrkhost::SetStringDataUnterminated(true);
  const std::int64_t blocks = zrk::testing::LiveBlocks();
  {
    rbText text(argument.get());
    const char* utf8 = text.GetUTF8();
    EXPECT_EQ(std::string(utf8), "hi");
    // The copy's block is the text and four zero bytes.
    for (int i = 2; i < 2 + 4; ++i) EXPECT_EQ(utf8[i], '\0') << i;
    EXPECT_EQ(zrk::testing::LiveBlocks(), blocks + 1);
    // The copy is made with Debugging off too; just the line is missing then.
    EXPECT_EQ(Lines(), Expected({"String is not zero terminated. Fixed."}));
    EXPECT_FALSE(text.Failed());
  }
  EXPECT_EQ(zrk::testing::LiveBlocks(), blocks);

  // No block for the copy: the text is lost, and says so.
  zrk::testing::FailAllocationAt(1);
  {
    rbText text(argument.get());
    EXPECT_STREQ(text.GetUTF8(), "");
    EXPECT_TRUE(text.Failed());
    EXPECT_TRUE(text.OutOfMemory());
  }
  EXPECT_EQ(Lines(), Expected({"String is not zero terminated. Fixed.", "Out of memory"}));
}

// Seven-bit text is handed out where the host stores it; without a zero
// after it there, it is copied as any other text, so that a reader of the
// zero-terminated text stops at its end.
TEST_P(ReadStringTest, UnterminatedSevenBitTextIsCopiedIntoABlock) {
  for (std::uint32_t encoding : {kASCII, kUTF8, kUnknown, kWindowsLatin1}) {
    SCOPED_TRACE(encoding);
    Argument argument("hi", encoding, Argument::Unterminated{});
    ASSERT_EQ(argument.stored()[2], 'Z');
    const std::int64_t blocks = zrk::testing::LiveBlocks();
    {
      rbText text(argument.get());
      const char* utf8 = text.GetUTF8();
      EXPECT_EQ(std::strlen(utf8), 2u);
      EXPECT_STREQ(utf8, "hi");
      EXPECT_EQ(text.UTF8Length(), 2);
      EXPECT_NE(utf8, argument.stored());
      EXPECT_EQ(zrk::testing::LiveBlocks(), blocks + 1);
      EXPECT_FALSE(text.Failed());
    }
    EXPECT_EQ(zrk::testing::LiveBlocks(), blocks);
    EXPECT_EQ(Lines(), Expected({"String is not zero terminated. Fixed."}));
  }
}

TEST_P(ReadStringTest, HostFailuresLeaveTheEmptyTextAndAreReported) {
  // Both arguments exist before a failure is switched on, so the failures meet the calls rbText
  // makes and not the setup.
  Argument utf16(std::string("h\0i\0", 4), kUTF16);
  Argument raw("\x41\xE9", kUnknown);

  zrkhost::SetStringDataFails(true);
  {
    rbText text(utf16.get());
    EXPECT_STREQ(text.GetUTF8(), "");
    EXPECT_TRUE(text.Failed());
    // A refusal by the host sets Failed() alone; OutOfMemory() is kept for missing memory.
    EXPECT_FALSE(text.OutOfMemory());
  }
  EXPECT_EQ(Lines(), Expected({"REALGetStringData failed."}));
  zrkhost::SetStringDataFails(false);

  UseHost(kOldestHost);
  zrkhost::FailAllStringAllocations(true);
  {
    rbText text(utf16.get());
    EXPECT_STREQ(text.GetUTF8(), "");
    EXPECT_TRUE(text.Failed());
  }
  EXPECT_EQ(Lines(), Expected({"REALConvertString failed"}));

  // The Windows Latin 1 rebuild of raw bytes fails: the text is dropped.
  UseHost(kNewestHost);
  {
    rbText text(raw.get());
    // Asked before GetUTF8() on purpose: the failed rebuild must be known before anyone requests
    // the text.
    EXPECT_TRUE(text.Failed());
    EXPECT_STREQ(text.GetUTF8(), "");
  }
  EXPECT_EQ(Lines(), Expected({"REALBuildUnicodeString failed"}));
  // Lifted so that the next case meets nothing but the refused block.
  zrkhost::FailAllStringAllocations(false);

  // No memory for the availability test: the raw text stays as it is and
  // the host, which cannot convert unknown bytes, has no UTF-8 for it.
  zrk::testing::FailAllocationAt(1);
  {
    rbText text(raw.get());
    EXPECT_STREQ(text.GetUTF8(), "");
    EXPECT_TRUE(text.Failed());
    // The later host failure must not hide the first cause.
    EXPECT_TRUE(text.OutOfMemory());
  }
  // Lines are compared exactly and in order. "Out of Memory." here and "Out of memory" for the
  // failed copy are two different messages.
  EXPECT_EQ(Lines(), Expected({"Out of Memory.", "REALGetStringData failed."}));
}

TEST_P(ReadStringTest, OverwrittenGuardWordsAreReportedAndEverythingIsReleased) {
  Argument argument(std::string("h\0i\0", 4), kUTF16);
  {
    rbText text(argument.get());
    // Requested first so that string data is open when the guard is damaged, which gives the
    // release check at the end something to prove.
    EXPECT_STREQ(text.GetUTF8(), "hi");
    rbTextProbe::SetCheck1(text, 0);
  }
  // The report comes from the destructor, so the lines are read after the scope; the number is the
  // value found in the guard word.
  EXPECT_EQ(Lines(), Expected({"Check1 in rbText invalid 0"}));
  {
    rbText text(argument.get());
    EXPECT_STREQ(text.GetUTF8(), "hi");
    rbTextProbe::SetCheck1(text, 7);
    rbTextProbe::SetCheck2(text, 0);
  }
  EXPECT_EQ(Lines(), Expected({"Check1 in rbText invalid 7", "Check2 in rbText invalid 0"}));
  EXPECT_EQ(zrkhost::Ledger::OpenStringData(), 0);
}

// The eight-bytes-at-a-time scan must answer as a byte scan does: one high
// byte at every position of texts around the 20-byte threshold.
TEST_P(ReadStringTest, SevenBitDetectionMatchesAByteScanAtEveryPosition) {
  for (int length = 1; length <= 40; ++length) {
    // -1 stands for a text without a high byte.
    for (int high = -1; high < length; ++high) {
      std::string bytes(static_cast<std::size_t>(length), 'a');
      std::string expected = bytes;
      if (high >= 0) {
        bytes[static_cast<std::size_t>(high)] = '\xE9';
        // One byte becomes two: length 3 with high 1 turns 61 E9 61 into 61 C3 A9 61. The index is
        // the same in both strings because there is a single high byte.
        expected.replace(static_cast<std::size_t>(high), 1, "\xC3\xA9");
      }
      Argument argument(bytes, kUnknown);
      rbText text(argument.get());
      const char* utf8 = text.GetUTF8();
      ASSERT_EQ(std::string(utf8), expected) << length << " " << high;
      // Catches what the text comparison cannot: a 7-bit text wrongly taken for high-bit would
      // convert to equal bytes, but at another address.
      ASSERT_EQ(utf8 == argument.stored(), high < 0) << length << " " << high;
    }
  }
}

// The Bool() values reach the fixture through GetParam(), and the lambda turns them into the test
// name's suffix.
INSTANTIATE_TEST_SUITE_P(Debugging, ReadStringTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

}  // namespace
