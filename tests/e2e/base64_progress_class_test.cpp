// The class Base64ZRK end to end: events in order, progress values, yields,
// cancelling, and the same bytes as the global methods.
#include "base64_api_fixture.h"

#include <functional>

#include "base64_codec/base64_scalar.h"
#include "base64_text_layouts.h"

namespace base64_api {
namespace {

using ProgressClass = Base64Api;
using Events = std::vector<HostEvent>;

const char kEncode[] = "Base64ZRK.EncodeBase64";
const char kDecode[] = "Base64ZRK.DecodeBase64";

CallResult Encode(HostInstance b, const std::string& s, std::int32_t breakposition = 0,
                  const std::string& breaks = "") {
  return Call(kEncode, {Str(s), Int(breakposition), Str(breaks)}, b);
}
CallResult Decode(HostInstance b, const std::string& s) { return Call(kDecode, {Str(s)}, b); }

std::string Base64Text(std::size_t n) {
  return *Bytes("EncodeBase64ZRK", {Str(PatternBytes(n))});
}

TEST_F(ProgressClass, EventOrderAndWorkingValues) {
  HostInstance b = NewBase64();
  struct {
    const char* label;
    std::function<CallResult()> run;
    std::vector<double> working;
  } const cases[] = {
      {"encode 3 bytes", [&] { return Encode(b, "ABC"); }, {0.0}},
      {"encode 25,600 bytes", [&] { return Encode(b, PatternBytes(25600)); }, {0.0, 0.48, 0.96}},
      {"encode 12,288 bytes", [&] { return Encode(b, PatternBytes(12288)); }, {0.0}},
      {"encode 12,289 bytes", [&] { return Encode(b, PatternBytes(12289)); }, {0.0, 12288.0 / 12289}},
      {"decode 4,100 characters", [&] { return Decode(b, Base64Text(3075)); }, {0.0, 4096.0 / 4100}},
      // 200 lines of 76 characters and CR LF: group starts pass 4096 but miss 8192 and 12288.
      {"decode broken lines", [&] { return Decode(b, *Bytes("EncodeBase64ZRK", {Str(PatternBytes(11400)), Int(76), Str("\r\n")})); },
       {0.0, 4096.0 / 15600}},
      {"decode ending in a line break", [&] { return Decode(b, "QUJD\r\n"); }, {0.0}},
      {"decode ending in a lone character", [&] { return Decode(b, "QUJDQ"); }, {0.0}},
  };
  for (const auto& c : cases) {
    zrkhost::TakeEvents();
    const CallResult result = c.run();
    EXPECT_TRUE(result.bytes.has_value()) << c.label;
    Events expected{Start(b)};
    for (double percent : c.working) expected.push_back(Working(b, percent));
    expected.push_back(Finished(b, false));
    const Events events = zrkhost::TakeEvents();
    EXPECT_EQ(events, expected) << c.label << ": " << Describe(events);
  }
  EXPECT_EQ(Encode(b, "ABC").bytes, "QUJD");
}

TEST_F(ProgressClass, HandlersAreFetchedAtEveryCallEvenForNil) {
  HostInstance b = NewBase64();
  const int before = zrkhost::EventLookups(b);
  EXPECT_EQ(Call(kEncode, {Nil(), Int(0), Nil()}, b).bytes, std::nullopt);
  EXPECT_EQ(Call(kDecode, {Nil()}, b).bytes, std::nullopt);
  EXPECT_EQ(zrkhost::EventLookups(b), before + 6);
  EXPECT_TRUE(zrkhost::TakeEvents().empty()) << "a null string raises no event";

  // A handler installed between calls is seen by the next call.
  RecordingHandlers none;
  none.start = none.working = none.finished = false;
  HostInstance quiet = NewBase64(none);
  EXPECT_EQ(Encode(quiet, "ABC").bytes, "QUJD");
  EXPECT_TRUE(zrkhost::TakeEvents().empty());
  ASSERT_TRUE(zrkhost::InstallRecordingHandlers(quiet, RecordingHandlers{}));
  EXPECT_EQ(Encode(quiet, "ABC").bytes, "QUJD");
  EXPECT_EQ(zrkhost::TakeEvents(), (Events{Start(quiet), Working(quiet, 0.0), Finished(quiet, false)}));
}

TEST_F(ProgressClass, EmptyInputRaisesStartAndFinishedAndGivesNil) {
  HostInstance b = NewBase64();
  EXPECT_EQ(Encode(b, "", 76, "\r\n").bytes, std::nullopt);
  EXPECT_EQ(zrkhost::TakeEvents(), (Events{Start(b), Finished(b, false)}));
  EXPECT_EQ(Decode(b, "").bytes, std::nullopt);
  EXPECT_EQ(zrkhost::TakeEvents(), (Events{Start(b), Finished(b, false)}));
}

TEST_F(ProgressClass, CancelAtTheFirstWorkingGivesNilAndLeavesTheInstanceReady) {
  RecordingHandlers cancelFirst;
  cancelFirst.cancelAtWorking = 1;
  HostInstance b = NewBase64(cancelFirst);
  EXPECT_EQ(Encode(b, PatternBytes(25600)).bytes, std::nullopt);
  EXPECT_EQ(zrkhost::TakeEvents(), (Events{Start(b), Working(b, 0.0), Finished(b, true)}));
  ASSERT_TRUE(zrkhost::InstallRecordingHandlers(b, cancelFirst));
  EXPECT_EQ(Decode(b, Base64Text(9000)).bytes, std::nullopt);
  EXPECT_EQ(zrkhost::TakeEvents(), (Events{Start(b), Working(b, 0.0), Finished(b, true)}));

  RecordingHandlers cancelSecond;
  cancelSecond.cancelAtWorking = 2;
  ASSERT_TRUE(zrkhost::InstallRecordingHandlers(b, cancelSecond));
  EXPECT_EQ(Encode(b, PatternBytes(25600)).bytes, std::nullopt);
  EXPECT_EQ(zrkhost::TakeEvents(), (Events{Start(b), Working(b, 0.0), Working(b, 0.48), Finished(b, true)}));
  // The handler counts on: its third call and later answer false.
  EXPECT_EQ(Encode(b, "ABC").bytes, "QUJD");
}

TEST_F(ProgressClass, YieldComesBeforeWorkingAtEachCheckpoint) {
  HostInstance b = NewBase64();
  SetYield(b, true);
  EXPECT_TRUE(Encode(b, PatternBytes(25600)).bytes.has_value());
  EXPECT_EQ(zrkhost::TakeEvents(), (Events{Start(b), Yield(), Working(b, 0.0), Yield(), Working(b, 0.48), Yield(),
                                           Working(b, 0.96), Finished(b, false)}));
  EXPECT_EQ(zrkhost::YieldCount(), 3);
}

TEST_F(ProgressClass, YieldWithoutAWorkingHandler) {
  RecordingHandlers noWorking;
  noWorking.working = false;
  HostInstance b = NewBase64(noWorking);
  SetYield(b, true);
  EXPECT_TRUE(Decode(b, Base64Text(6200)).bytes.has_value());  // 8,268 characters
  EXPECT_EQ(zrkhost::TakeEvents(), (Events{Start(b), Yield(), Yield(), Yield(), Finished(b, false)}));
}

TEST_F(ProgressClass, YieldSetInsideWorkingCountsFromTheNextCheckpoint) {
  RecordingHandlers handlers;
  handlers.onWorking = [](HostInstance instance, int call) {
    if (call == 1) zrkhost::SetBooleanProperty(instance, "Yield", true);
  };
  HostInstance b = NewBase64(handlers);
  bool yield = true;
  ASSERT_TRUE(zrkhost::GetBooleanProperty(b, "Yield", yield));
  EXPECT_FALSE(yield) << "a new instance's data block is zero";
  EXPECT_TRUE(Encode(b, PatternBytes(25600)).bytes.has_value());
  EXPECT_EQ(zrkhost::TakeEvents(), (Events{Start(b), Working(b, 0.0), Yield(), Working(b, 0.48), Yield(),
                                           Working(b, 0.96), Finished(b, false)}));
}

TEST_F(ProgressClass, YieldSwitchedOffByTheHostStopsYielding) {
  HostInstance b = NewBase64();
  SetYield(b, true);
  zrkhost::SetYieldCallback([b] { zrkhost::SetBooleanProperty(b, "Yield", false); });
  EXPECT_TRUE(Encode(b, PatternBytes(25600)).bytes.has_value());
  EXPECT_EQ(zrkhost::TakeEvents(),
            (Events{Start(b), Yield(), Working(b, 0.0), Working(b, 0.48), Working(b, 0.96), Finished(b, false)}));
}

TEST_F(ProgressClass, PaddingInTheMiddleEndsTheRun) {
  HostInstance b = NewBase64();
  EXPECT_EQ(Decode(b, "QUJDRA==" + Base64Text(9000)).bytes, "ABCD");
  EXPECT_EQ(zrkhost::TakeEvents(), (Events{Start(b), Working(b, 0.0), Finished(b, false)}));
}

// Work the host runs at a yield calls the same instance again: the nested
// call raises its own events, and the outer run goes on to the same bytes.
TEST_F(ProgressClass, NestedCallFromTheYieldCallback) {
  HostInstance b = NewBase64();
  SetYield(b, true);
  const std::string data = PatternBytes(25600);
  int nested = 0;
  std::optional<std::string> inner;
  zrkhost::SetYieldCallback([&] {
    if (nested++ == 1) inner = Encode(b, "ABC").bytes;
  });
  const CallResult outer = Encode(b, data, 76, "\r\n");
  EXPECT_EQ(inner, "QUJD");
  EXPECT_EQ(outer.bytes, Bytes("EncodeBase64ZRK", {Str(data), Int(76), Str("\r\n")}));
  // The nested run yields too; the host does not run its work again then.
  EXPECT_EQ(zrkhost::TakeEvents(),
            (Events{Start(b), Yield(), Working(b, 0.0), Yield(), Start(b), Yield(), Working(b, 0.0),
                    Finished(b, false), Working(b, 0.48), Yield(), Working(b, 0.96), Finished(b, false)}));
}

std::string LaidOut(const std::string& clean, const zrk::testing::TextLayout& layout, std::uint32_t seed) {
  const std::vector<unsigned char> text =
      zrk::testing::LayOut(std::vector<unsigned char>(clean.begin(), clean.end()), layout, seed);
  return std::string(text.begin(), text.end());
}

// The scalar table's checkpoint positions in `text`.
std::vector<std::int32_t> ScalarCheckpoints(const std::string& text) {
  std::vector<std::int32_t> positions;
  const auto record = [](void* context, std::int32_t position) {
    static_cast<std::vector<std::int32_t>*>(context)->push_back(position);
    return false;
  };
  std::vector<unsigned char> out(text.size());
  zrk::base64::DecodeRun(zrk::base64::kScalarKernels, reinterpret_cast<const unsigned char*>(text.data()),
                         out.data(), static_cast<std::int32_t>(text.size()), {record, &positions});
  return positions;
}

// Text with bytes to skip at irregular places, whichever table the library
// chose on this machine: a yield and Working at each of the scalar table's
// checkpoints, the bytes of DecodeBase64ZRK, and a cancel at the second
// Working.
TEST_F(ProgressClass, IrregularTextsRaiseTheScalarTablesEvents) {
  HostInstance b = NewBase64();
  SetYield(b, true);
  const std::string clean = Base64Text(45000);
  for (const zrk::testing::NamedLayout& named : zrk::testing::UserLayouts()) {
    const std::string text = LaidOut(clean, named.layout, zrk::testing::kUserLayoutSeed);
    const std::vector<std::int32_t> positions = ScalarCheckpoints(text);
    Events expected{Start(b)};
    for (const std::int32_t position : positions) {
      expected.push_back(Yield());
      expected.push_back(Working(b, static_cast<double>(position) / static_cast<double>(text.size())));
    }
    expected.push_back(Finished(b, false));
    EXPECT_EQ(Decode(b, text).bytes, Bytes("DecodeBase64ZRK", {Str(text)})) << named.name;
    const Events events = zrkhost::TakeEvents();
    EXPECT_EQ(events, expected) << named.name << ": " << Describe(events);
  }

  RecordingHandlers cancelSecond;
  cancelSecond.cancelAtWorking = 2;
  ASSERT_TRUE(zrkhost::InstallRecordingHandlers(b, cancelSecond));
  const std::string text = LaidOut(clean, zrk::testing::BlankEvery(4), 1);
  const std::vector<std::int32_t> positions = ScalarCheckpoints(text);
  ASSERT_GE(positions.size(), 3u);
  EXPECT_EQ(Decode(b, text).bytes, std::nullopt);
  EXPECT_EQ(zrkhost::TakeEvents(),
            (Events{Start(b), Yield(), Working(b, 0.0), Yield(),
                    Working(b, static_cast<double>(positions[1]) / static_cast<double>(text.size())), Finished(b, true)}));
}

TEST_F(ProgressClass, AgreesWithTheGlobalMethods) {
  HostInstance b = NewBase64();
  for (unsigned seed = 1; seed <= 24; ++seed) {
    const std::size_t n = (seed * 7919u) % 40000u + seed % 3;
    const std::string data = PatternBytes(n, seed);
    const std::int32_t breakposition = static_cast<std::int32_t>(seed % 5 == 0 ? 0 : seed * 13 % 90);
    const std::string breaks = seed % 2 ? "\r\n" : "\xA7-";
    const CallResult global = Call("EncodeBase64ZRK", {Str(data), Int(breakposition), Str(breaks)});
    const CallResult mine = Encode(b, data, breakposition, breaks);
    ASSERT_EQ(mine.bytes, global.bytes) << "seed " << seed;
    EXPECT_EQ(mine.encoding, global.encoding) << "seed " << seed;
    // Text with noise between the characters decodes alike too.
    std::string noisy = global.bytes.value_or("");
    for (std::size_t i = seed; i < noisy.size(); i += 97) noisy[i] = static_cast<char>(seed * 31);
    EXPECT_EQ(Decode(b, noisy).bytes, Bytes("DecodeBase64ZRK", {Str(noisy)})) << "seed " << seed;
  }
}

// The result's encoding follows the bytes written, as with EncodeBase64ZRK:
// only copies of the break string can bring in a byte above 0x7F, whatever
// the input holds. 7-bit input with such a break is the case that tells
// the break's bytes from the input's.
TEST_F(ProgressClass, ResultEncodingFollowsTheBreakStringWritten) {
  HostInstance b = NewBase64();
  const struct {
    const char* label;
    std::string input;
    std::int32_t breakposition;
    std::string breaks;
    std::uint32_t encoding;
  } cases[] = {
      {"7-bit input, break above 0x7F written", "ABCDEF", 4, "\xA7", kUnknown},
      {"7-bit input, break above 0x7F after many lines", std::string(3000, 'x'), 76, "\r\n\xA7", kUnknown},
      {"7-bit input, break above 0x7F never written", "ABC", 8, "\xA7", kASCII},
      {"7-bit input, break above 0x7F, no breaks", "ABCDEF", 0, "\xA7", kASCII},
      {"7-bit input, break 0x7F", "ABCDEF", 4, "\x7F", kASCII},
      {"8-bit input, 7-bit break", "\xFB\xFF\xBF\xE9\x80\x81", 4, "\r\n", kASCII},
      {"8-bit input, break above 0x7F", "\xFB\xFF\xBF\xE9\x80\x81", 4, "\x80", kUnknown},
  };
  for (const auto& c : cases) {
    const CallResult global = Call("EncodeBase64ZRK", {Str(c.input), Int(c.breakposition), Str(c.breaks)});
    const CallResult mine = Encode(b, c.input, c.breakposition, c.breaks);
    ASSERT_TRUE(mine.bytes.has_value()) << c.label;
    EXPECT_EQ(mine.bytes, global.bytes) << c.label;
    EXPECT_EQ(mine.encoding, c.encoding) << c.label;
    EXPECT_EQ(global.encoding, c.encoding) << c.label;
  }
}

TEST_F(ProgressClass, OutputPastTheBlockLimitGivesNilWithoutEvents) {
  HostInstance b = NewBase64();
  EXPECT_EQ(Encode(b, PatternBytes(6144), 1, std::string(1 << 20, '\n')).bytes, std::nullopt);
  EXPECT_TRUE(zrkhost::TakeEvents().empty());
}

}  // namespace
}  // namespace base64_api
