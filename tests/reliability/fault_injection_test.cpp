// Fault injection through every registered method: the k-th working block
// (k = 1, 2, ...) fails, and in a second walk the host's k-th string build
// fails, until a call runs with no failure left to inject. Each failure
// must end in the method's documented result, with the ledger clean and
// no block left.
#include <cstdio>
#include <string>
#include <vector>

#include "base64_api_fixture.h"
#include "plugin_methods.h"
#include "frame/entry_points.h"
#include "platform/blocks.h"
#include "text/strings_service.h"
#include "byte_compare.h"

namespace base64_api {
namespace {

using zrktest::Failure;
using Case = zrktest::PluginMethod;

// What a call with a failure injected must end in: a method's documented
// failure, or for the uu methods the loss of a host string on the way,
// which ends in nil, quietly or with the guard's exception.
enum class Outcome { kNilQuietly, kTemporaryBuffer, kAllocateMemory, kUuHostString };

Outcome OnBlockFailure(Failure failure) {
  switch (failure) {
    case Failure::kTemporaryBuffer:
      return Outcome::kTemporaryBuffer;
    case Failure::kAllocateMemory:
      return Outcome::kAllocateMemory;
    case Failure::kNilQuietly:
      break;
  }
  return Outcome::kNilQuietly;
}

// The seams count down and leave no trace of whether they fired. What is
// left of a countdown shows in allocations made after the call: the one
// that fails is the one the call did not reach.
bool BlockFailureStillArmed(int k) {
  std::vector<void*> probes;
  bool armed = false;
  for (int i = 0; i < k && !armed; ++i) {
    void* block = AllocZeroed(1);
    if (block == nullptr) armed = true;
    probes.push_back(block);
  }
  for (void* block : probes) FreeBlock(block);
  return armed;
}

bool StringFailureStillArmed(int k) {
  bool armed = false;
  for (int i = 0; i < k && !armed; ++i) {
    REALstring probe = REALBuildString("x", 1);
    if (probe == nullptr) armed = true;
    REALUnlockString(probe);
  }
  return armed;
}

CallValue Encoded(const std::string& bytes, std::uint32_t encoding) {
  CallValue value = Str(bytes);
  value.encoding = encoding;
  return value;
}

// Every method of the plug-in, and uuencode once more with a UTF-16 name.
std::vector<Case> Cases() {
  std::vector<Case> cases = zrktest::PluginMethods();
  cases.push_back({"uuencode, UTF-16 name", "uuEncodeZRK",
                   {Str("abc"), Encoded(std::string("n\0a\0m\0\xE9\0", 8), 0x00000100), Int(-1)},
                   Failure::kAllocateMemory});
  return cases;
}

}  // namespace

class FaultInjection : public Base64Api {
 protected:
  void SetUp() override {
    Base64Api::SetUp();
    instance_ = NewBase64();
    blocksAtStart_ = zrk::testing::LiveBlocks();
  }
  void TearDown() override {
    zrk::testing::FailAllocationAt(0);
    zrkhost::FailStringAllocationAt(0);
    Base64Api::TearDown();
  }

  // The answer with nothing failing.
  CallResult Clean(const Case& c) {
    zrkhost::ClearRaisedExceptions();
    CallResult result = Call(c.method, c.arguments, instance_);
    EXPECT_TRUE(result.bytes.has_value()) << c.label;
    EXPECT_TRUE(zrkhost::RaisedExceptions().empty()) << c.label;
    zrkhost::ClearRaisedExceptions();
    return result;
  }

  // The checks after one call with a failure injected into it.
  void ExpectFailureHandled(const Case& c, const CallResult& result, const CallResult& clean, Outcome outcome,
                            const std::string& where) {
    const std::vector<zrkhost::RaisedException> raised = zrkhost::RaisedExceptions();
    zrkhost::ClearRaisedExceptions();
    EXPECT_EQ(zrk::testing::LiveBlocks(), blocksAtStart_) << where;
    if (result.bytes.has_value()) {
      // A failure the method worked around must not change the answer.
      EXPECT_TRUE(zrktest::SameBytes(result.bytes, clean.bytes)) << where;
      EXPECT_TRUE(raised.empty()) << where;
      return;
    }
    switch (outcome) {
      case Outcome::kNilQuietly:
        EXPECT_TRUE(raised.empty()) << where << ": " << (raised.empty() ? "" : raised[0].className);
        break;
      case Outcome::kTemporaryBuffer:
        ASSERT_EQ(raised.size(), 1u) << where;
        EXPECT_EQ(raised[0].className, "OutOfMemoryException") << where;
        EXPECT_EQ(raised[0].message, "Failed to allocate temporary buffer") << where;
        break;
      case Outcome::kAllocateMemory:
        ASSERT_EQ(raised.size(), 1u) << where;
        EXPECT_EQ(raised[0].className, "OutOfMemoryException") << where;
        EXPECT_EQ(raised[0].message.rfind("Failed to allocate memory", 0), 0u) << where << ": " << raised[0].message;
        break;
      case Outcome::kUuHostString:
        ASSERT_LE(raised.size(), 1u) << where;
        if (!raised.empty()) {
          const bool named = (raised[0].className == "OutOfMemoryException" &&
                              raised[0].message.rfind("Failed to allocate memory", 0) == 0) ||
                             (raised[0].className == "RuntimeException" &&
                              raised[0].message.rfind("C++ Exception", 0) == 0);
          EXPECT_TRUE(named) << where << ": " << raised[0].className << " " << raised[0].message;
        }
        break;
    }
    if (std::string(c.method) == "uuDecodeZRK" && !raised.empty()) {
      // A failed decode writes neither variable.
      EXPECT_EQ(result.byRefValues.at(0).bytes, std::optional<std::string>("old")) << where;
      EXPECT_EQ(result.byRefValues.at(1).integer, 5) << where;
    }
  }

  HostInstance instance_ = nullptr;
  std::int64_t blocksAtStart_ = 0;
};

TEST_F(FaultInjection, EveryAllocationOfEveryMethodFails) {
  int blockPoints = 0;
  int stringPoints = 0;
  for (const Case& c : Cases()) {
    const CallResult clean = Clean(c);
    for (int k = 1;; ++k) {
      ASSERT_LT(k, 100) << c.label << ": the walk does not end";
      zrk::testing::FailAllocationAt(k);
      const CallResult result = Call(c.method, c.arguments, instance_);
      const bool fired = !BlockFailureStillArmed(k);
      zrk::testing::FailAllocationAt(0);
      if (!fired) {
        EXPECT_TRUE(zrktest::SameBytes(result.bytes, clean.bytes)) << c.label;
        zrkhost::ClearRaisedExceptions();
        break;
      }
      ++blockPoints;
      ExpectFailureHandled(c, result, clean, OnBlockFailure(c.onBlockFailure), std::string(c.label) + ", block " + std::to_string(k));
    }
    for (int k = 1;; ++k) {
      ASSERT_LT(k, 100) << c.label << ": the walk does not end";
      zrkhost::FailStringAllocationAt(k);
      const CallResult result = Call(c.method, c.arguments, instance_);
      const bool fired = !StringFailureStillArmed(k);
      zrkhost::FailStringAllocationAt(0);
      if (!fired) {
        EXPECT_TRUE(zrktest::SameBytes(result.bytes, clean.bytes)) << c.label;
        zrkhost::ClearRaisedExceptions();
        break;
      }
      ++stringPoints;
      // A host string the host cannot build is a nil result, quietly; the
      // uu methods raise when the name text is lost on the way.
      ExpectFailureHandled(c, result, clean,
                           c.onBlockFailure == Failure::kAllocateMemory ? Outcome::kUuHostString : Outcome::kNilQuietly,
                           std::string(c.label) + ", host string " + std::to_string(k));
    }
  }
  std::printf("fault injection: %zu cases, %d block failures and %d host string failures injected\n",
              Cases().size(), blockPoints, stringPoints);
  EXPECT_GT(blockPoints, 0);
  EXPECT_GT(stringPoints, 0);
}

}  // namespace base64_api
