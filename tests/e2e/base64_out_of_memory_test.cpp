// Each method when a working block cannot be had: the encoders and
// DecodeBase64ZRK give nil quietly, DecodeBase64URLZRK raises
// OutOfMemoryException "Failed to allocate temporary buffer" (for its one
// block, the output: it reads its text in place), the uu methods raise it
// with "Failed to allocate memory...", the class gives nil without events.
// No block is left behind on any path.
#include "base64_api_fixture.h"
#include "platform/blocks.h"
#include "plugin_methods.h"

namespace base64_api {
namespace {

using OutOfMemory = Base64Api;
using zrktest::Failure;

struct Case {
  const zrktest::PluginMethod* method;
  int failAt;  // the allocation of the call that fails (1 = the first)
};

TEST_F(OutOfMemory, EachMethodsDocumentedFailure) {
  HostInstance b = NewBase64();
  // Registration keeps its blocks for good; count from here.
  const std::int64_t liveAtStart = zrk::testing::LiveBlocks();
  std::vector<Case> cases;
  // The first block of each call fails.
  for (const zrktest::PluginMethod& m : zrktest::PluginMethods()) cases.push_back({&m, 1});
  for (const Case& c : cases) {
    const char* method = c.method->method;
    zrkhost::TakeEvents();
    zrkhost::ClearRaisedExceptions();
    zrk::testing::FailAllocationAt(c.failAt);
    const CallResult result = Call(method, c.method->arguments, b);
    zrk::testing::FailAllocationAt(0);
    EXPECT_EQ(result.bytes, std::nullopt) << method << " failing allocation " << c.failAt;
    EXPECT_EQ(zrk::testing::LiveBlocks(), liveAtStart) << method;
    EXPECT_TRUE(zrkhost::TakeEvents().empty()) << method << ": no event without a block";
    const std::vector<zrkhost::RaisedException> raised = zrkhost::RaisedExceptions();
    if (c.method->onBlockFailure == Failure::kNilQuietly) {
      EXPECT_TRUE(raised.empty()) << method;
      continue;
    }
    ASSERT_EQ(raised.size(), 1u) << method;
    EXPECT_EQ(raised[0].className, "OutOfMemoryException") << method;
    if (c.method->onBlockFailure == Failure::kTemporaryBuffer) {
      EXPECT_EQ(raised[0].message, "Failed to allocate temporary buffer");
    } else {
      EXPECT_EQ(raised[0].message.rfind("Failed to allocate memory", 0), 0u) << method << ": " << raised[0].message;
    }
  }
  // And with memory to spare, every one of them works again.
  zrkhost::ClearRaisedExceptions();
  for (const Case& c : cases) {
    EXPECT_TRUE(Call(c.method->method, c.method->arguments, b).bytes.has_value()) << c.method->method;
  }
  EXPECT_EQ(zrk::testing::LiveBlocks(), liveAtStart);
}

}  // namespace
}  // namespace base64_api
