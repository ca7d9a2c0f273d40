// What a careless or incomplete host may do: nil wherever a string may be
// nil, a Working handler that calls its own instance again, a yield that
// switches Yield, and a host without one of the entry points.
#include <cstdio>
#include <string>
#include <vector>

#include "base64/base64_methods.h"
#include "base64_api_fixture.h"
#include "plugin_methods.h"
#include "resolver/entry_table.h"
#include "frame/entry_points.h"
#include "platform/blocks.h"
#include "text/strings_service.h"
#include "uu/uu_methods.h"

namespace base64_api {
namespace {

using BadHostInput = Base64Api;
using zrktest::PluginMethod;

TEST_F(BadHostInput, NilWhereverAStringMayBeNil) {
  HostInstance b = NewBase64();
  const std::int64_t blocks = zrk::testing::LiveBlocks();
  for (const char* method : {"EncodeBase64ZRK", "EncodeBase64URLZRK", "Base64ZRK.EncodeBase64"}) {
    EXPECT_EQ(Bytes(method, {Nil(), Int(76), Nil()}, b), std::nullopt) << method;
    EXPECT_EQ(Bytes(method, {Nil(), Int(76), Str("\r\n")}, b), std::nullopt) << method;
    EXPECT_EQ(Bytes(method, {Str("ABC"), Int(1), Nil()}, b), std::optional<std::string>("QUJD")) << method;
  }
  for (const char* method : {"DecodeBase64ZRK", "DecodeBase64URLZRK", "Base64ZRK.DecodeBase64"}) {
    EXPECT_EQ(Bytes(method, {Nil()}, b), std::nullopt) << method;
  }
  EXPECT_EQ(Bytes("uuEncodeZRK", {Nil(), Nil(), Int(0755)}), std::optional<std::string>("begin 755 \n`\nend\n"));
  const CallResult decoded = Call("uuDecodeZRK", {Nil(), Nil(), Int(7)});
  EXPECT_EQ(decoded.bytes, std::nullopt);
  EXPECT_EQ(decoded.byRefValues.at(0).bytes, std::nullopt);
  EXPECT_EQ(decoded.byRefValues.at(1).integer, 0);
  // A host that passes no variable at all for the by-reference arguments.
  REALstring text = zrkhost::NewString("begin 644 cat.txt\n#0V%T\n`\nend\n", kUnknown);
  REALstring result = uuDecodeZRK(text, nullptr, nullptr);
  EXPECT_EQ(zrkhost::StringBytes(zrkhost::AdoptResult(result)), "Cat");
  zrkhost::ReleaseString(result);
  zrkhost::ReleaseString(text);
  // And a class method without an instance.
  EXPECT_EQ(Base64ZRK_DecodeBase64(nullptr, nullptr), nullptr);
  EXPECT_TRUE(zrkhost::RaisedExceptions().empty());
  EXPECT_EQ(zrk::testing::LiveBlocks(), blocks);
}

// The Working handler calls the same instance again, both conversions,
// from every Working event of the outer run: each nested result is right
// and so is the outer one.
TEST_F(BadHostInput, WorkingHandlerCallsTheSameInstanceAgain) {
  const std::string data = PatternBytes(20000, 9);
  const std::optional<std::string> expected = Bytes("EncodeBase64ZRK", {Str(data), Int(76), Str("\r\n")});
  HostInstance b = nullptr;
  int nested = 0;
  bool inside = false;  // the nested runs' own Working events do not nest again
  RecordingHandlers handlers;
  handlers.onWorking = [&](HostInstance instance, int) {
    EXPECT_EQ(instance, b);
    if (inside) return;
    inside = true;
    const std::optional<std::string> inner = Bytes("Base64ZRK.EncodeBase64", {Str("ABCDEF"), Int(4), Str("|")}, b);
    EXPECT_EQ(inner, std::optional<std::string>("QUJD|REVG|"));
    EXPECT_EQ(Bytes("Base64ZRK.DecodeBase64", {Str("QUJD")}, b), std::optional<std::string>("ABC"));
    inside = false;
    ++nested;
  };
  b = NewBase64(handlers);
  EXPECT_TRUE(Bytes("Base64ZRK.EncodeBase64", {Str(data), Int(76), Str("\r\n")}, b) == expected);
  EXPECT_GE(nested, 2);
  EXPECT_TRUE(Bytes("Base64ZRK.DecodeBase64", {Str(*expected)}, b) == data);
}

// Every yield switches Yield: the first one turns it off, so each run
// yields once, goes on without yielding and still gives the right bytes.
TEST_F(BadHostInput, YieldSwitchedByTheYieldCallback) {
  const std::string data = PatternBytes(40000, 11);
  const std::optional<std::string> expected = Bytes("EncodeBase64ZRK", {Str(data)});
  HostInstance b = NewBase64();
  SetYield(b, true);
  int switches = 0;
  zrkhost::SetYieldCallback([&] {
    bool on = false;
    EXPECT_TRUE(zrkhost::GetBooleanProperty(b, "Yield", on));
    EXPECT_TRUE(zrkhost::SetBooleanProperty(b, "Yield", !on));
    ++switches;
  });
  EXPECT_TRUE(Bytes("Base64ZRK.EncodeBase64", {Str(data), Int(0), Str("")}, b) == expected);
  EXPECT_EQ(switches, 1);
  SetYield(b, true);
  EXPECT_TRUE(Bytes("Base64ZRK.DecodeBase64", {Str(*expected)}, b) == data);
  EXPECT_EQ(switches, 2);
}

// A host without one of the entry points the methods use: every method
// still returns, and the call after the entry point is back works again.
TEST_F(BadHostInput, EachMissingEntryPoint) {
  const char* const names[] = {
      "PluginRegisterClass",   "PluginRegisterModule",    "PluginRegisterMethod",        "REALinRuntime",
      "REALBuildString",       "REALBuildStringWithEncoding", "REALConvertString",       "REALSetStringEncoding",
      "REALGetStringEncoding", "REALLockString",          "REALUnlockString",            "PluginGetStringData",
      "PluginDisposeStringData", "GetEventInstance",      "REALYieldToRB",               "PluginNewInstance",
      "REALSetPropValueString", "REALSetPropValueInteger", "REALSetPropValueInt",        "RuntimeRaiseException",
      "REALUnlockObject",
  };
  HostInstance b = NewBase64();
  SetYield(b, true);
  // Every method once with ordinary arguments, the way the host calls it.
  const std::vector<PluginMethod>& calls = zrktest::PluginMethods();
  int made = 0;
  for (const char* name : names) {
    zrkhost::SetMissing(name, true);
    zrk::ClearEntryPointCache();
    for (const PluginMethod& c : calls) {
      CallResult result;
      std::string error;
      EXPECT_TRUE(zrkhost::CallMethod(c.method, b, c.arguments, result, error)) << name << ": " << error;
      // A failing allocation on top, so the exception path runs without it too.
      zrk::testing::FailAllocationAt(1);
      EXPECT_TRUE(zrkhost::CallMethod(c.method, b, c.arguments, result, error)) << name << ": " << error;
      zrk::testing::FailAllocationAt(0);
      made += 2;
    }
    zrkhost::SetMissing(name, false);
    zrk::ClearEntryPointCache();
    // Without REALUnlockString the plug-in cannot give its references
    // back (nor without REALLockString take them in step); start the next
    // entry point from a clean host, which frees what was left.
    zrkhost::Ledger::Reset();
    zrkhost::TakeEvents();
    for (const PluginMethod& c : calls) EXPECT_TRUE(Call(c.method, c.arguments, b).bytes.has_value()) << name;
  }
  std::printf("missing entry points: %zu names, %d calls\n", sizeof names / sizeof names[0], made);
}

}  // namespace
}  // namespace base64_api
