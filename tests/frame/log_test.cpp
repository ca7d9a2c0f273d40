#include "frame/log.h"

#include <functional>
#include <string>

#include "host_fixture.h"

namespace {

using LogTest = HostFixture;

struct LogCase {
  const char* what;
  std::function<void()> write;
  std::string line;
};

TEST_F(LogTest, EachFormWritesOneLineWithoutLineEnd) {
  const LogCase cases[] = {
      {"message", [] { LogDebug("plain"); }, "ZRK Debug: plain"},
      {"message and text", [] { LogDebug("Warning: plugin name containts space character", "Base 64"); },
       "ZRK Debug: Warning: plugin name containts space character Base 64"},
      {"message and two texts", [] { LogDebug("pair", "one", "two"); }, "ZRK Debug: pair one, two"},
      {"largest number", [] { LogDebug("count", 4294967295u); }, "ZRK Debug: count 4294967295"},
      {"signed -1 as number", [] { LogDebug("count", -1); }, "ZRK Debug: count 4294967295"},
      {"zero", [] { LogDebug("count", 0u); }, "ZRK Debug: count 0"},
      {"percent signs are text", [] { LogDebug("100%s %d%%", "50%n", "%x"); }, "ZRK Debug: 100%s %d%% 50%n, %x"},
      {"null texts", [] { LogDebug(static_cast<const char*>(nullptr), static_cast<const char*>(nullptr)); },
       "ZRK Debug: (null) (null)"},
      {"null message alone", [] { LogDebug(static_cast<const char*>(nullptr)); }, "ZRK Debug: (null)"},
      {"unprefixed line", [] { LogLine("Loading %s in Xojo %.2f and plugin SDK version %d...", "Base64", 2013.0, 11); },
       "Loading Base64 in Xojo 2013.00 and plugin SDK version 11..."},
      {"empty text", [] { LogDebug("", ""); }, "ZRK Debug:  "},
  };
  for (const LogCase& c : cases) {
    c.write();
    EXPECT_EQ(Lines(), std::vector<std::string>{c.line}) << c.what;
  }
}

TEST_F(LogTest, LinesAreCutAt4095Bytes) {
  struct {
    std::size_t length;
    std::size_t written;
  } const cases[] = {{4094, 4094}, {4095, 4095}, {4096, 4095}, {5000, 4095}};
  for (const auto& c : cases) {
    const std::string text(c.length, 'x');
    LogLine("%s", text.c_str());
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u) << c.length;
    EXPECT_EQ(lines[0], text.substr(0, c.written)) << c.length;
  }
  // The cut applies to the whole line, prefix included.
  LogDebug(std::string(5000, 'y').c_str());
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::string("ZRK Debug: ") + std::string(4095 - 11, 'y'));
}

TEST_F(LogTest, LoggingIgnoresTheSwitch) {
  gDebugging = false;
  LogDebug("always");
  EXPECT_EQ(Lines(), std::vector<std::string>{"ZRK Debug: always"});
}

TEST_F(LogTest, DebuggingSetterFollowsTheLowByte) {
  struct {
    RBBoolean value;
    RBBoolean read;
  } const cases[] = {{1, 1}, {0, 0}, {0xFF, 1}, {0x80, 1}, {0x100, 0}, {0xFFFFFF00u, 0}, {0xFFFFFF01u, 1}};
  for (const auto& c : cases) {
    DebuggingSetter(c.read != 0 ? 0 : 1);  // start from the other state
    DebuggingSetter(c.value);
    EXPECT_EQ(DebuggingGetter(), c.read) << std::hex << c.value;
    EXPECT_EQ(gDebugging.load(), c.read != 0) << std::hex << c.value;
  }
}

}  // namespace
