// The built plug-in library, loaded as the host loads it, with its Base64
// methods called from a stack with only the alignment that callers keep
// (skewed_stack.h): whichever kernel the library chose on this CPU must
// neither fault on a misaligned vector spill nor give other bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "loading/loader.h"
#include "registry/method_calls.h"
#include "registry/registry.h"
#include "resolver/services.h"
#include "skewed_stack.h"

namespace {

using zrkhost::CallResult;
using zrkhost::CallValue;

std::string Pattern(std::size_t n) {
  std::string bytes(n, '\0');
  for (std::size_t k = 0; k < n; ++k) bytes[k] = static_cast<char>((k * 131 + k / 7) & 0xFF);
  return bytes;
}

class KernelDllStackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    zrkhost::InstallAllServices();
    zrkhost::ClearRegistrations();
    zrkhost::LoadedPlugin plugin;
    std::string error;
    ASSERT_TRUE(zrkhost::LoadPlugin(ZRK_PLUGIN_PATH, plugin, error)) << error;
    zrkhost::RunPluginMain(plugin);
  }

  static CallResult Call(const std::string& method, const std::vector<CallValue>& arguments,
                         unsigned skew) {
    CallResult result;
    std::string error;
    bool ok = false;
    std::function<void()> job = [&] { ok = zrkhost::CallMethod(method, nullptr, arguments, result, error); };
    zrk::testing::CallWithSkewedStack(job, skew);
    EXPECT_TRUE(ok) << error;
    return result;
  }
};

TEST_F(KernelDllStackTest, MethodsRunFromAStackWithOnlyTheCallersAlignment) {
#if defined(__SANITIZE_ADDRESS__)
  // ASan keeps its own account of stack frames, which a hand-moved stack
  // pointer confuses; the plain builds run this.
  GTEST_SKIP() << "not under AddressSanitizer";
#endif
  const std::string data = Pattern(20000);
  const CallResult reference = Call("EncodeBase64ZRK", {CallValue::String(data), CallValue::Integer(76),
                                                        CallValue::String(std::string("\r\n"))}, 0);
  ASSERT_TRUE(reference.bytes.has_value());
  for (unsigned skew = 0; skew < 32; skew += zrk::testing::kStackSkewStep) {
    const CallResult encoded = Call("EncodeBase64ZRK", {CallValue::String(data), CallValue::Integer(76),
                                                        CallValue::String(std::string("\r\n"))}, skew);
    EXPECT_EQ(encoded.bytes, reference.bytes) << "skew " << skew;
    const CallResult decoded = Call("DecodeBase64ZRK", {CallValue::String(*reference.bytes)}, skew);
    EXPECT_EQ(decoded.bytes, data) << "skew " << skew;
    const CallResult url = Call("EncodeBase64URLZRK", {CallValue::String(data)}, skew);
    ASSERT_TRUE(url.bytes.has_value());
    const CallResult back = Call("DecodeBase64URLZRK", {CallValue::String(*url.bytes)}, skew);
    EXPECT_EQ(back.bytes, data) << "skew " << skew;
  }
}

}  // namespace
