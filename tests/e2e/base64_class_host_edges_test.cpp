// The class Base64ZRK at the edges of what the host gives it: a host that
// lacks GetEventInstance or REALYieldToRB (the run goes on without events,
// or without yielding, to the same bytes), and Booleans that count by their
// low byte (the answer of Working) or by being non-zero (the Yield byte).
#include "base64_api_fixture.h"

#include "resolver/entry_table.h"
#include "frame/entry_points.h"
#include "byte_compare.h"

namespace base64_api {
namespace {

using Events = std::vector<HostEvent>;

class HostEdges : public Base64Api {
 protected:
  void TearDown() override {
    Hide(nullptr);
    Base64Api::TearDown();
  }
  // The plug-in looks entry points up again after the cache is cleared.
  void Hide(const char* name) {
    zrkhost::ClearMissing();
    if (name != nullptr) zrkhost::SetMissing(name, true);
    zrk::ClearEntryPointCache();
  }
};

TEST_F(HostEdges, WithoutGetEventInstanceNoEventButTheYields) {
  HostInstance b = NewBase64();
  SetYield(b, true);
  Hide("GetEventInstance");
  const std::string data = PatternBytes(25600);
  const std::string text = *Bytes("EncodeBase64ZRK", {Str(data), Int(76), Str("\r\n")});
  EXPECT_TRUE(zrktest::SameBytes(Call("Base64ZRK.EncodeBase64", {Str(data), Int(76), Str("\r\n")}, b).bytes, text));
  EXPECT_EQ(zrkhost::TakeEvents(), (Events{Yield(), Yield(), Yield()}));
  const std::string unbroken = *Bytes("EncodeBase64ZRK", {Str(data)});  // 34,136 characters
  EXPECT_TRUE(zrktest::SameBytes(Call("Base64ZRK.DecodeBase64", {Str(unbroken)}, b).bytes, data));
  EXPECT_EQ(zrkhost::TakeEvents(), Events(9, Yield()));  // 0, 4096, ..., 32768
  EXPECT_EQ(Call("Base64ZRK.DecodeBase64", {Str("")}, b).bytes, std::nullopt);
  EXPECT_TRUE(zrkhost::TakeEvents().empty());
}

TEST_F(HostEdges, WithoutREALYieldToRBEventsButNoYield) {
  HostInstance b = NewBase64();
  SetYield(b, true);
  Hide("REALYieldToRB");
  const std::string data = PatternBytes(25600);
  EXPECT_TRUE(zrktest::SameBytes(Call("Base64ZRK.EncodeBase64", {Str(data), Int(0), Str("")}, b).bytes,
                                 Bytes("EncodeBase64ZRK", {Str(data)})));
  EXPECT_EQ(zrkhost::TakeEvents(),
            (Events{Start(b), Working(b, 0.0), Working(b, 0.48), Working(b, 0.96), Finished(b, false)}));
  EXPECT_EQ(zrkhost::YieldCount(), 0);
}

// A Working handler that answers the words of kAnswers in turn.
constexpr std::uint32_t kAnswers[] = {0x100u, 0xFF00u, 0x201u};
int gAnswered = 0;
extern "C" std::uint32_t AnswerInTurn(void* instance, double percent) {
  zrkhost::RecordEvent({"Working", instance, percent});
  return kAnswers[gAnswered++ % 3];
}

TEST_F(HostEdges, BooleansFromTheHostCountByTheirLowByteOrBeingNonZero) {
  HostInstance b = NewBase64();
  ASSERT_TRUE(zrkhost::SetEventHandler(b, "Working", reinterpret_cast<void*>(&AnswerInTurn)));
  // Yield as a host might store true: any non-zero byte.
  zrkhost::InstanceData(b)[12] = 2;
  gAnswered = 0;
  // 0x100 and 0xFF00 have a zero low byte and do not cancel; 0x201 does.
  EXPECT_EQ(Call("Base64ZRK.EncodeBase64", {Str(PatternBytes(40000)), Int(0), Str("")}, b).bytes, std::nullopt);
  EXPECT_EQ(zrkhost::TakeEvents(), (Events{Start(b), Yield(), Working(b, 0.0), Yield(), Working(b, 12288.0 / 40000),
                                           Yield(), Working(b, 24576.0 / 40000), Finished(b, true)}));
}

}  // namespace
}  // namespace base64_api
