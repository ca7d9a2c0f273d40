// uuEncodeZRK and uuDecodeZRK called as the host calls them, with the host
// stand-in's strings, its exceptions and the reference ledger after every
// call.
#include "uu/uu_methods.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "resolver/entry_table.h"
#include "exception_objects/exceptions.h"
#include "frame/entry_points.h"
#include "frame/globals.h"
#include "ledger/ledger.h"
#include "ledger/ledger_expect.h"
#include "platform/blocks.h"
#include "resolver/services.h"
#include "text/strings_service.h"
#include "byte_compare.h"

namespace {

using namespace zrkhost::encoding;  // the host's own identifiers: the plug-in's must agree with them

// An argument as the host passes it: nil, or a string of the host's.
struct Arg {
  std::optional<std::string> bytes;
  std::uint32_t encoding = kUTF8;
};
const Arg kNil{};
Arg Str(std::string bytes, std::uint32_t encoding = kUTF8) { return Arg{std::move(bytes), encoding}; }

class UuMethods : public ::testing::Test {
 protected:
  void SetUp() override {
    zrkhost::InstallAllServices();
    zrkhost::Ledger::Reset();
    zrkhost::ClearMissing();
    zrk::ClearEntryPointCache();
    gHostResolver = &zrkhost::HostResolve;
    gHostVersion = 2021.03;
    gDebugging = false;
  }
  void TearDown() override {
    zrk::testing::FailAllocationAt(0);
    zrkhost::Ledger::Reset();
  }

  static REALstring Make(const Arg& arg) {
    return arg.bytes ? zrkhost::NewString(*arg.bytes, arg.encoding) : nullptr;
  }

  // The result's bytes, or nullopt for nil; the host takes the result over
  // and lets it go, as after any call.
  static std::optional<std::string> Take(REALstring result) {
    if (result == nullptr) return std::nullopt;
    zrkhost::AdoptResult(result);
    std::string bytes = zrkhost::StringBytes(result);
    zrkhost::ReleaseString(result);
    return bytes;
  }

  std::optional<std::string> Encode(const Arg& data, const Arg& name, std::int32_t mode) {
    REALstring dataString = Make(data);
    REALstring nameString = Make(name);
    const zrkhost::LedgerSnapshot before = zrkhost::Ledger::Snapshot();
    const std::int64_t blocks = zrk::testing::LiveBlocks();
    REALstring result = uuEncodeZRK(dataString, nameString, mode);
    resultEncoding = zrkhost::StringEncoding(result);
    std::optional<std::string> text = Take(result);
    zrkhost::ExpectLedgerClean(before);
    EXPECT_EQ(zrk::testing::LiveBlocks(), blocks);
    if (dataString != nullptr) zrkhost::ReleaseString(dataString);
    if (nameString != nullptr) zrkhost::ReleaseString(nameString);
    return text;
  }

  struct Decoded {
    std::optional<std::string> data;
    std::optional<std::string> name;  // nullopt: the variable was left alone
    std::int32_t mode;
  };

  // The caller's variables start as the name "old" and the mode 12345. The
  // host owns what stands in its name variable: when the plug-in stored a
  // new reference there, the host takes that over and drops the old one.
  Decoded Decode(const Arg& data) {
    REALstring dataString = Make(data);
    REALstring const oldName = zrkhost::NewString("old", kUTF8);
    REALstring name = oldName;
    std::int32_t mode = 12345;
    const zrkhost::LedgerSnapshot before = zrkhost::Ledger::Snapshot();
    const std::int64_t blocks = zrk::testing::LiveBlocks();
    REALstring result = uuDecodeZRK(dataString, &name, &mode);
    Decoded decoded{Take(result), std::nullopt, mode};
    if (name != oldName) {
      EXPECT_EQ(zrkhost::StringEncoding(name), kUTF8);
      decoded.name = Take(name);
    }
    zrkhost::ExpectLedgerClean(before);
    EXPECT_EQ(zrk::testing::LiveBlocks(), blocks);
    zrkhost::ReleaseString(oldName);
    if (dataString != nullptr) zrkhost::ReleaseString(dataString);
    return decoded;
  }

  static std::vector<std::string> Raised() {
    std::vector<std::string> raised;
    for (const zrkhost::RaisedException& e : zrkhost::RaisedExceptions()) {
      raised.push_back(e.className + ": " + e.message);
    }
    zrkhost::ClearRaisedExceptions();
    return raised;
  }

  std::uint32_t resultEncoding = 0;
};

TEST_F(UuMethods, EncodeTable) {
  const struct {
    const char* label;
    Arg data;
    Arg name;
    std::int32_t mode;
    std::string text;
  } cases[] = {
      {"worked example", Str("Cat", kUnknown), Str("cat.txt"), 493, "begin 755 cat.txt\n#0V%T\n`\nend\n"},
      {"nil data", kNil, Str("a"), 493, "begin 755 a\n`\nend\n"},
      {"empty data", Str("", kUnknown), Str("a"), 493, "begin 755 a\n`\nend\n"},
      {"nil name", Str("A", kUnknown), kNil, 493, "begin 755 \n!00``\n`\nend\n"},
      {"mode -1", kNil, Str("a"), -1, "begin 37777777777 a\n`\nend\n"},
      {"UTF-8 name", kNil, Str("caf\xC3\xA9 1.txt"), 0644, "begin 644 caf\xC3\xA9 1.txt\n`\nend\n"},
      {"Windows Latin 1 name", kNil, Str("caf\xE9", kWindowsLatin1), 0644, "begin 644 caf\xC3\xA9\n`\nend\n"},
      {"raw bytes name, read as Windows Latin 1", kNil, Str("caf\xE9", kUnknown), 0644,
       "begin 644 caf\xC3\xA9\n`\nend\n"},
      {"UTF-16 name", kNil, Str(std::string("c\0a\0f\0\xE9\0", 8), kUTF16), 0644, "begin 644 caf\xC3\xA9\n`\nend\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Encode(c.data, c.name, c.mode), c.text) << c.label;
    EXPECT_TRUE(Raised().empty()) << c.label;
  }
}

TEST_F(UuMethods, EncodedTextIsAsciiUnlessTheNameIsNot) {
  const struct {
    Arg name;
    std::uint32_t encoding;
  } cases[] = {
      {Str("cat.txt"), kASCII},
      {Str("cat\x7F"), kASCII},
      {kNil, kASCII},
      {Str("caf\xC3\xA9"), kUnknown},
  };
  for (const auto& c : cases) {
    // Data with every byte value: the text's bytes are 7-bit all the same.
    std::string data(256, '\0');
    for (int i = 0; i < 256; ++i) data[static_cast<std::size_t>(i)] = static_cast<char>(i);
    ASSERT_TRUE(Encode(Str(data, kUnknown), c.name, 493).has_value());
    EXPECT_EQ(resultEncoding, c.encoding);
  }
}

TEST_F(UuMethods, EncodeFailuresRaiseAndReturnNil) {
  // The output buffer's block.
  zrk::testing::FailAllocationAt(1);
  EXPECT_EQ(Encode(Str("Cat", kUnknown), Str("a"), 493), std::nullopt);
  EXPECT_EQ(Raised(), std::vector<std::string>{"OutOfMemoryException: Failed to allocate memory: std::bad_alloc"});

  // A name whose UTF-8 is lost is never dropped from the header silently.
  zrkhost::SetStringDataFails(true);
  EXPECT_EQ(Encode(Str("Cat", kUnknown), Str(std::string("a\0", 2), kUTF16), 493), std::nullopt);
  const std::vector<std::string> raised = Raised();
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].rfind("RuntimeException: C++ Exception: ", 0), 0u) << raised[0];
  zrkhost::SetStringDataFails(false);

  // ... and the copy that terminates it cannot be had: the output buffer
  // is the first block, the copy the second.
  zrkhost::SetStringDataUnterminated(true);
  zrk::testing::FailAllocationAt(2);
  EXPECT_EQ(Encode(Str("Cat", kUnknown), Str(std::string("a\0", 2), kUTF16), 493), std::nullopt);
  EXPECT_EQ(Raised(), std::vector<std::string>{"OutOfMemoryException: Failed to allocate memory: std::bad_alloc"});
  zrkhost::SetStringDataUnterminated(false);

  // An empty name has nothing to lose.
  zrkhost::SetStringDataFails(true);
  EXPECT_EQ(Encode(kNil, Str("", kUTF16), 493), "begin 755 \n`\nend\n");
  EXPECT_TRUE(Raised().empty());
}

TEST_F(UuMethods, DecodeTable) {
  const struct {
    const char* label;
    Arg data;
    std::optional<std::string> bytes;
    std::optional<std::string> name;
    std::int32_t mode;
  } cases[] = {
      {"worked example, CR LF, lines before", Str("hi\r\nbegin 755 cat.txt\r\n#0V%T\r\n`\r\nend\r\n"), "Cat",
       "cat.txt", 493},
      {"name with a blank", Str("begin 644 my file\n#0V%T\n`\nend\n"), "Cat", "my", 420},
      {"non-ASCII name comes back as UTF-8", Str("begin 644 caf\xC3\xA9\n#0V%T\n`\nend\n"), "Cat", "caf\xC3\xA9", 420},
      {"nil data", kNil, std::nullopt, std::nullopt, 0},
      {"empty data", Str(""), std::nullopt, std::nullopt, 0},
      {"no header", Str("nothing here\n"), std::nullopt, std::nullopt, 0},
      {"body only the zero-length line: nil, name and mode set", Str("begin 600 x\n`\nend\n"), std::nullopt, "x",
       0600},
      {"missing zero-length line: nil, name untouched, mode set", Str("begin 600 x\n#0V%T\nend\n"), std::nullopt,
       std::nullopt, 0600},
      {"no name: the variable is left alone", Str("begin 600\n#0V%T\n`\n"), "Cat", std::nullopt, 0600},
      {"mode that does not scan", Str("begin x y\n#0V%T\n`\n"), "Cat", std::nullopt, 0},
      {"mode beyond 32 bits", Str("begin 100000000007 z\n`\n"), std::nullopt, "z", 7},
      {"our own text", Str("begin 37777777777 a\n!00``\n`\nend\n"), "A", "a", -1},
  };
  for (const auto& c : cases) {
    const Decoded got = Decode(c.data);
    EXPECT_EQ(got.data, c.bytes) << c.label;
    EXPECT_EQ(got.name, c.name) << c.label;
    EXPECT_EQ(got.mode, c.mode) << c.label;
    EXPECT_TRUE(Raised().empty()) << c.label;
  }
}

TEST_F(UuMethods, DecodeFailuresRaiseAndLeaveTheVariables) {
  const Arg block = Str("begin 644 x\n#0V%T\n`\nend\n");
  // The data buffer's reservation, then the name buffer's block.
  for (int k : {1, 2}) {
    zrk::testing::FailAllocationAt(k);
    const Decoded got = Decode(block);
    zrk::testing::FailAllocationAt(0);
    EXPECT_EQ(got.data, std::nullopt) << k;
    EXPECT_EQ(got.name, std::nullopt) << k;
    EXPECT_EQ(got.mode, 12345) << "not written after a failure, k " << k;
    EXPECT_EQ(Raised(), std::vector<std::string>{"OutOfMemoryException: Failed to allocate memory: std::bad_alloc"});
  }
}

TEST_F(UuMethods, RoundTripThroughBothMethods) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i * 7);
  const std::optional<std::string> text = Encode(Str(bytes, kUnknown), Str("data.bin"), 0640);
  ASSERT_TRUE(text.has_value());
  const Decoded got = Decode(Str(*text, kASCII));
  EXPECT_TRUE(zrktest::SameBytes(got.data, bytes));
  EXPECT_EQ(got.name, "data.bin");
  EXPECT_EQ(got.mode, 0640);
}

}  // namespace
