// Calls of the Base64 API through the records the plug-in registered, the
// way the host makes them, with the reference ledger checked after each.
// Each test program says how it gets the plug-in by the library it links:
// zrk_test_built_plugin (the built library through the host's loader) or
// zrk_test_linked_plugin (the plug-in objects linked in).
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "exception_objects/exceptions.h"
#include "registry/instances.h"
#include "registry/instances_events.h"
#include "ledger/ledger_expect.h"
#include "registry/method_calls.h"
#include "registry/yield.h"

namespace zrkhost {
inline void PrintTo(const HostEvent& event, std::ostream* out) { *out << DescribeEvent(event); }
}  // namespace zrkhost

// Runs REALPluginMain of the plug-in under test with the host's resolver.
void LoadPluginUnderTest();

namespace base64_api {

using zrkhost::CallResult;
using zrkhost::CallValue;
using zrkhost::HostEvent;
using zrkhost::HostInstance;
using zrkhost::RecordingHandlers;

constexpr std::uint32_t kASCII = 0x00000600;
constexpr std::uint32_t kUnknown = 0x0000FFFF;

inline CallValue Str(const std::string& bytes) { return CallValue::String(bytes); }
inline CallValue Nil() { return CallValue::String(std::nullopt); }
inline CallValue Int(std::int32_t value) { return CallValue::Integer(value); }

// Events as the handlers see them.
inline HostEvent Start(HostInstance i) { return {"Start", i}; }
inline HostEvent Working(HostInstance i, double percent) { return {"Working", i, percent}; }
inline HostEvent Finished(HostInstance i, bool canceled) { return {"Finished", i, 0.0, canceled}; }
inline HostEvent Yield() { return {"Yield"}; }

inline std::string Describe(const std::vector<HostEvent>& events) {
  std::string text;
  for (const HostEvent& e : events) text += zrkhost::DescribeEvent(e) + "; ";
  return text;
}

// Deterministic bytes of every value, for inputs of any length.
inline std::string PatternBytes(std::size_t n, unsigned seed = 1) {
  std::string bytes(n, '\0');
  std::uint32_t x = seed * 2654435761u + 12345u;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 23);
  }
  return bytes;
}

// One call; every argument's reference count is back to the host's one,
// a result is held once (by the host), and the ledger is clean.
inline CallResult Call(const std::string& method, const std::vector<CallValue>& arguments,
                       HostInstance instance = nullptr) {
  const zrkhost::LedgerSnapshot before = zrkhost::Ledger::Snapshot();
  CallResult result;
  std::string error;
  EXPECT_TRUE(zrkhost::CallMethod(method, instance, arguments, result, error)) << error;
  for (int refs : result.argumentRefsAfter) EXPECT_EQ(refs, 1) << method << ": an argument's count changed";
  if (result.bytes.has_value()) {
    EXPECT_EQ(result.resultRefs, 1) << method << ": result not held once";
  }
  zrkhost::ExpectLedgerClean(before);
  return result;
}

// The result's bytes, nullopt for nil.
inline std::optional<std::string> Bytes(const std::string& method, const std::vector<CallValue>& arguments,
                                        HostInstance instance = nullptr) {
  return Call(method, arguments, instance).bytes;
}

class Base64Api : public ::testing::Test {
 protected:
  static void SetUpTestSuite();

  void SetUp() override {
    zrkhost::ResetYields();
    zrkhost::TakeEvents();
    zrkhost::ClearRaisedExceptions();
  }

  void TearDown() override {
    for (HostInstance instance : instances_) zrkhost::DestroyInstance(instance);
    zrkhost::ResetYields();
    zrkhost::ClearRaisedExceptions();
    ExpectHighAddresses();
  }

  // With the low address space filled (ZRKHOST_HIGH_ADDRESSES): every
  // string and instance of the test, and every byte the plug-in built a
  // string from, lay above 2 GiB. For the built library only: a program
  // with the plug-in's objects linked in has their constants in its own
  // image, below 2 GiB.
  static void ExpectHighAddresses();

  // A Base64ZRK with the recording handlers chosen (all three by default).
  HostInstance NewBase64(const RecordingHandlers& handlers = RecordingHandlers{}) {
    HostInstance instance = zrkhost::NewInstance("Base64ZRK");
    EXPECT_NE(instance, nullptr);
    EXPECT_TRUE(zrkhost::InstallRecordingHandlers(instance, handlers));
    instances_.push_back(instance);
    return instance;
  }

  static void SetYield(HostInstance instance, bool on) {
    EXPECT_TRUE(zrkhost::SetBooleanProperty(instance, "Yield", on));
  }

 private:
  std::vector<HostInstance> instances_;
};

}  // namespace base64_api
