// Each Base64 method when a working block cannot be had: the encoders and
// DecodeBase64ZRK give nil quietly, DecodeBase64URLZRK raises
// OutOfMemoryException, the class gives nil without events. No block is
// left behind on any path.
#include "base64_api_fixture.h"

#include "platform/blocks.h"

namespace base64_api {
namespace {

using OutOfMemory = Base64Api;

struct Case {
  const char* method;
  std::vector<CallValue> arguments;
  int failAt;  // the allocation of the call that fails (1 = the first)
  bool raises;
};

TEST_F(OutOfMemory, EachMethodsDocumentedFailure) {
  HostInstance b = NewBase64();
  // Registration keeps its blocks for good; count from here.
  const std::int64_t liveAtStart = zrk::testing::LiveBlocks();
  const std::string data = "any bytes at all";
  const std::string text = "QUJD-_8=";
  const Case cases[] = {
      {"EncodeBase64ZRK", {Str(data), Int(76), Str("\r\n")}, 1, false},
      {"EncodeBase64URLZRK", {Str(data), Int(76), Str("\r\n")}, 1, false},
      {"DecodeBase64ZRK", {Str(text)}, 1, false},
      {"DecodeBase64URLZRK", {Str(text)}, 1, true},  // the work block
      {"DecodeBase64URLZRK", {Str(text)}, 2, true},  // the output block
      {"Base64ZRK.EncodeBase64", {Str(data), Int(76), Str("\r\n")}, 1, false},
      {"Base64ZRK.DecodeBase64", {Str(text)}, 1, false},
  };
  for (const Case& c : cases) {
    zrkhost::TakeEvents();
    zrkhost::ClearRaisedExceptions();
    zrk::testing::FailAllocationAt(c.failAt);
    const CallResult result = Call(c.method, c.arguments, b);
    zrk::testing::FailAllocationAt(0);
    EXPECT_EQ(result.bytes, std::nullopt) << c.method << " failing allocation " << c.failAt;
    EXPECT_EQ(zrk::testing::LiveBlocks(), liveAtStart) << c.method;
    EXPECT_TRUE(zrkhost::TakeEvents().empty()) << c.method << ": no event without a block";
    const std::vector<zrkhost::RaisedException> raised = zrkhost::RaisedExceptions();
    if (!c.raises) {
      EXPECT_TRUE(raised.empty()) << c.method;
      continue;
    }
    ASSERT_EQ(raised.size(), 1u) << c.method;
    EXPECT_EQ(raised[0].className, "OutOfMemoryException");
    EXPECT_EQ(raised[0].message, "Failed to allocate temporary buffer");
  }
  // And with memory to spare, every one of them works again.
  zrkhost::ClearRaisedExceptions();
  for (const Case& c : cases) EXPECT_TRUE(Call(c.method, c.arguments, b).bytes.has_value()) << c.method;
  EXPECT_EQ(zrk::testing::LiveBlocks(), liveAtStart);
}

}  // namespace
}  // namespace base64_api
