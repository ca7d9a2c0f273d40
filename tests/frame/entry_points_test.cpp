#include "frame/entry_points.h"

#include <cstdint>

#include "frame/definitions.h"
#include "frame/entry_point_types.h"
#include "host_fixture.h"

namespace {

using zrkhost::AddEntryPoint;
using zrkhost::LookupCount;
using zrkhost::SetMissing;

// Test routines stand in for the host's, typed as the host defines them.
int gYields = 0;
extern "C" void CountingYield() { ++gYields; }
constexpr REALYieldToRBProc kCountingYield = &CountingYield;

RBBoolean gBooleanAnswer = 0;
extern "C" RBBoolean AnswerInRuntime() { return gBooleanAnswer; }
extern "C" RBBoolean AnswerGetStringData(REALstring, std::uint32_t, REALstringData*) { return gBooleanAnswer; }
constexpr REALinRuntimeProc kAnswerInRuntime = &AnswerInRuntime;
constexpr PluginGetStringDataProc kAnswerGetStringData = &AnswerGetStringData;

std::int32_t gIntValue = 0;
extern "C" RBBoolean RecordIntProperty(REALobject, const char*, std::int32_t value) {
  gIntValue = value;
  return 1;
}
constexpr REALSetPropValueIntegerProc kRecordIntProperty = &RecordIntProperty;

std::uint32_t gAskedEventId = 0;
int gEventAsks = 0;
int gHandler = 0;
extern "C" void* AnswerEventInstance(REALobject, std::uint32_t eventId) {
  gAskedEventId = eventId;
  ++gEventAsks;
  return &gHandler;
}
constexpr GetEventInstanceProc kAnswerEventInstance = &AnswerEventInstance;

template <typename Proc>
void* Address(Proc routine) {
  return reinterpret_cast<void*>(routine);
}

class EntryPointsTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    gYields = 0;
    gEventAsks = 0;
    gAskedEventId = 0;
  }
};

TEST_F(EntryPointsTest, AFoundEntryPointIsAskedForOnce) {
  AddEntryPoint("REALYieldToRB", Address(kCountingYield));
  for (int i = 0; i < 3; ++i) REALYieldToRB();
  EXPECT_EQ(gYields, 3);
  EXPECT_EQ(LookupCount("REALYieldToRB"), 1);
}

TEST_F(EntryPointsTest, AMissingEntryPointIsAskedForAgain) {
  AddEntryPoint("REALYieldToRB", Address(kCountingYield));
  SetMissing("REALYieldToRB", true);
  REALYieldToRB();
  REALYieldToRB();
  EXPECT_EQ(gYields, 0);
  EXPECT_EQ(LookupCount("REALYieldToRB"), 2);

  // Once the host has it, the next call finds it and keeps it.
  SetMissing("REALYieldToRB", false);
  REALYieldToRB();
  REALYieldToRB();
  EXPECT_EQ(gYields, 2);
  EXPECT_EQ(LookupCount("REALYieldToRB"), 3);
}

TEST_F(EntryPointsTest, ClearingTheCacheAsksAgain) {
  AddEntryPoint("REALYieldToRB", Address(kCountingYield));
  REALYieldToRB();
  zrk::ClearEntryPointCache();
  REALYieldToRB();
  EXPECT_EQ(LookupCount("REALYieldToRB"), 2);
}

TEST_F(EntryPointsTest, SetPropValueIntegerFallsBackToTheOlderName) {
  SetMissing("REALSetPropValueInteger", true);
  AddEntryPoint("REALSetPropValueInt", Address(kRecordIntProperty));
  EXPECT_TRUE(REALSetPropValueInteger(nullptr, "Count", 41));
  EXPECT_TRUE(REALSetPropValueInteger(nullptr, "Count", 42));
  EXPECT_EQ(gIntValue, 42);
  // The older name filled the one slot: neither name is asked again.
  EXPECT_EQ(LookupCount("REALSetPropValueInteger"), 1);
  EXPECT_EQ(LookupCount("REALSetPropValueInt"), 1);
}

TEST_F(EntryPointsTest, SetPropValueIntegerPrefersTheCurrentName) {
  AddEntryPoint("REALSetPropValueInteger", Address(kRecordIntProperty));
  AddEntryPoint("REALSetPropValueInt", nullptr);
  EXPECT_TRUE(REALSetPropValueInteger(nullptr, "Count", 7));
  EXPECT_EQ(gIntValue, 7);
  EXPECT_EQ(LookupCount("REALSetPropValueInt"), 0);
}

TEST_F(EntryPointsTest, SetPropValueIntegerWithoutEitherNameIsFalseAndAsksBothAgain) {
  SetMissing("REALSetPropValueInteger", true);
  SetMissing("REALSetPropValueInt", true);
  EXPECT_FALSE(REALSetPropValueInteger(nullptr, "Count", 1));
  EXPECT_FALSE(REALSetPropValueInteger(nullptr, "Count", 1));
  EXPECT_EQ(LookupCount("REALSetPropValueInteger"), 2);
  EXPECT_EQ(LookupCount("REALSetPropValueInt"), 2);
}

TEST_F(EntryPointsTest, BooleansCountOnlyTheLowByte) {
  AddEntryPoint("REALinRuntime", Address(kAnswerInRuntime));
  AddEntryPoint("PluginGetStringData", Address(kAnswerGetStringData));
  struct {
    RBBoolean answer;
    bool value;
  } const cases[] = {{0, false}, {1, true}, {0x80, true}, {0x100, false}, {0xFFFFFF00u, false}, {0x12345601u, true}};
  for (const auto& c : cases) {
    gBooleanAnswer = c.answer;
    REALstringData record{};
    EXPECT_EQ(REALinRuntime(), c.value) << std::hex << c.answer;
    EXPECT_EQ(PluginGetStringData(nullptr, 0, &record), c.value) << std::hex << c.answer;
  }
}

// A host that offers nothing: every wrapper gives null, 0 or false.
extern "C" void* ResolveNothing(const char*) { return nullptr; }

TEST_F(EntryPointsTest, EveryWrapperCopesWithAMissingEntryPoint) {
  gHostResolver = &ResolveNothing;
  int object = 0;
  auto* instance = reinterpret_cast<REALobject>(&object);
  auto* text = reinterpret_cast<REALstring>(&object);
  REALstringData record{};
  EventDefinition event{"Start", 5, 0, nullptr};
  PluginRegisterClass(nullptr);
  PluginRegisterModule(nullptr);
  PluginRegisterMethod(nullptr);
  EXPECT_FALSE(REALinRuntime());
  EXPECT_EQ(REALBuildString("ab", 2), nullptr);
  EXPECT_EQ(REALBuildStringWithEncoding("ab", 2, zrk::encoding::kUTF8), nullptr);
  EXPECT_EQ(REALConvertString(text, zrk::encoding::kUTF8), nullptr);
  REALSetStringEncoding(text, zrk::encoding::kUTF8);
  EXPECT_EQ(REALGetStringEncoding(text), 0u);
  REALLockString(text);
  REALUnlockString(text);
  EXPECT_FALSE(PluginGetStringData(text, zrk::encoding::kUTF8, &record));
  PluginDisposeStringData(&record);
  EXPECT_EQ(GetEventInstance(instance, &event), nullptr);
  REALYieldToRB();
  EXPECT_EQ(PluginNewInstance("RuntimeException"), nullptr);
  EXPECT_FALSE(REALSetPropValueString(instance, "Message", text));
  EXPECT_FALSE(REALSetPropValueInteger(instance, "ErrorNumber", 0));
  RuntimeRaiseException(instance);
  REALUnlockObject(instance);

  // Without any resolver at all, too.
  gHostResolver = nullptr;
  zrk::ClearEntryPointCache();
  EXPECT_EQ(REALBuildString("ab", 2), nullptr);
  EXPECT_FALSE(REALinRuntime());
}

TEST_F(EntryPointsTest, GetEventInstancePassesTheIdentifierWord) {
  AddEntryPoint("GetEventInstance", Address(kAnswerEventInstance));
  gPluginSDKVersion = 13;
  EventDefinition event{"Start", 7, 0, nullptr};
  EXPECT_EQ(GetEventInstance(nullptr, &event), &gHandler);
  EXPECT_EQ(gAskedEventId, 7u);
}

TEST_F(EntryPointsTest, GetEventInstanceAtLevel9ReadsTheIdentifierFromTheCopy) {
  AddEntryPoint("GetEventInstance", Address(kAnswerEventInstance));
  gPluginSDKVersion = 9;
  // The level-9 copy: declaration, then the identifier the host wrote.
  std::uintptr_t copy[2] = {reinterpret_cast<std::uintptr_t>("Start"), 42};
  EventDefinition event{"Start", reinterpret_cast<std::uintptr_t>(copy), 0, nullptr};
  EXPECT_EQ(GetEventInstance(nullptr, &event), &gHandler);
  EXPECT_EQ(gAskedEventId, 42u);
}

TEST_F(EntryPointsTest, GetEventInstanceWithoutIdentifierGivesNoHandler) {
  AddEntryPoint("GetEventInstance", Address(kAnswerEventInstance));
  EventDefinition event{"Start", 0, 0, nullptr};
  for (std::int32_t level : {9, 13}) {
    gPluginSDKVersion = level;
    EXPECT_EQ(GetEventInstance(nullptr, &event), nullptr) << level;
  }
  EXPECT_EQ(GetEventInstance(nullptr, nullptr), nullptr);
  EXPECT_EQ(gEventAsks, 0);
}

}  // namespace
