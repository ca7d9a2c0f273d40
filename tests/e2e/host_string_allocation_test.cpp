// The host has no memory for a large string: through the built library,
// every method that builds a result larger than the host will allocate
// gets null from the host's builder and returns nil, raising nothing, and
// the process goes on. The host's allocation fails both ways a C++ host
// can fail: null from malloc, and std::bad_alloc from operator new, which
// the host must not let unwind into the plug-in.
#include "base64_api_fixture.h"
#include "resolver/entry_guard.h"
#include "text/strings_service.h"

namespace base64_api {
namespace {

using zrkhost::LargeAllocation;

constexpr std::size_t kLargest = 16 * 1024;  // results here are 64 KiB and more

struct Case {
  const char* method;
  std::vector<CallValue> arguments;
};

class HostStringAllocation : public Base64Api {
 protected:
  void TearDown() override {
    zrkhost::FailStringAllocationsAbove(SIZE_MAX, LargeAllocation::kReturnsNull);
    Base64Api::TearDown();
  }

  // A method of the class runs on a fresh instance with all its handlers.
  CallResult CallAny(const Case& c) {
    const std::string method = c.method;
    return Call(method, c.arguments, method.find('.') != std::string::npos ? NewBase64() : nullptr);
  }
};

TEST_F(HostStringAllocation, LargeResultsComeBackNilWithoutAnException) {
  const std::string data = PatternBytes(64 * 1024);
  const std::optional<std::string> base64 = Bytes("EncodeBase64ZRK", {Str(data)});
  const std::optional<std::string> url = Bytes("EncodeBase64URLZRK", {Str(data)});
  const std::optional<std::string> uu = Bytes("uuEncodeZRK", {Str(data), Str("f"), Int(0644)});
  ASSERT_TRUE(base64 && url && uu);
  const Case cases[] = {
      {"EncodeBase64ZRK", {Str(data), Int(76), Str("\r\n")}},
      {"EncodeBase64URLZRK", {Str(data)}},
      {"DecodeBase64ZRK", {Str(*base64)}},
      {"DecodeBase64URLZRK", {Str(*url)}},
      {"uuEncodeZRK", {Str(data), Str("f"), Int(0644)}},
      {"uuDecodeZRK", {Str(*uu), Str(""), Int(0)}},
      {"Base64ZRK.EncodeBase64", {Str(data), Int(76), Str("\r\n")}},
      {"Base64ZRK.DecodeBase64", {Str(*base64)}},
  };
  for (const LargeAllocation how : {LargeAllocation::kReturnsNull, LargeAllocation::kThrows}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.method) + (how == LargeAllocation::kThrows ? ", operator new" : ", malloc"));
      ASSERT_TRUE(CallAny(c).bytes.has_value()) << "builds with memory to spare";

      zrkhost::FailStringAllocationsAbove(kLargest, how);
      zrkhost::TakeHostFailures();
      EXPECT_EQ(CallAny(c).bytes, std::nullopt);
      const zrkhost::HostFailures failures = zrkhost::TakeHostFailures();
      EXPECT_GE(failures.count, 1);
      EXPECT_GT(failures.bytes, kLargest) << "the failure names the string's size";
      EXPECT_TRUE(zrkhost::RaisedExceptions().empty()) << zrkhost::RaisedExceptions().front().message;
      zrkhost::FailStringAllocationsAbove(SIZE_MAX, how);
      zrkhost::ClearRaisedExceptions();
    }
  }
}

}  // namespace
}  // namespace base64_api
