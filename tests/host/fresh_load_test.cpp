// Start-up cases that need a plug-in with fresh globals: each case loads a
// new copy of the built library, so ZRKDEBUG is read anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "entry_table.h"
#include "host_settings.h"
#include "loader.h"
#include "registry.h"
#include "services.h"

namespace {

const char kLoadingLine[] = "Loading Base64 in Xojo 2021.03 and plugin SDK version 13...";

// nullptr: the variable is not set.
void SetDebugVariable(const char* value) {
#if defined(_WIN32)
  // An empty value removes the variable here; both leave the log off.
  _putenv_s("ZRKDEBUG", value != nullptr ? value : "");
#else
  if (value != nullptr) {
    setenv("ZRKDEBUG", value, 1);
  } else {
    unsetenv("ZRKDEBUG");
  }
#endif
}

struct FreshLoad {
  std::vector<std::string> lines;
  std::vector<std::int32_t> levels;
};

// Loads a fresh copy of the plug-in into a reset host and runs its entry.
FreshLoad LoadFreshPlugin() {
  zrkhost::InstallAllServices();
  zrkhost::ResetHostSettings();
  zrkhost::ClearRegistrations();
  zrkhost::LoadedPlugin plugin;
  std::string error;
  zrkhost::DebugCapture capture;
  if (!zrkhost::LoadFreshPluginCopy(ZRK_PLUGIN_PATH, plugin, error)) {
    ADD_FAILURE() << error;
    return {};
  }
  zrkhost::RunPluginMain(plugin);
  return {capture.Take(), zrkhost::AnnouncedLevels()};
}

// The Debugging property's getter as the module registered it.
bool RegisteredDebuggingValue() {
  for (const auto& module : zrkhost::RegisteredModules()) {
    for (const auto& property : module.properties) {
      if (property.name == std::string("Debugging")) {
        auto getter = reinterpret_cast<std::uint32_t (*)()>(property.getter);
        return (getter() & 0xFFu) != 0;
      }
    }
  }
  ADD_FAILURE() << "no Debugging property registered";
  return false;
}

class FreshLoadTest : public ::testing::Test {
 protected:
  void TearDown() override { SetDebugVariable(nullptr); }
};

TEST_F(FreshLoadTest, ZRKDEBUGSwitchesTheLogOnOnlyForItsWords) {
  struct {
    const char* value;
    bool on;
  } const cases[] = {
      // An "on" case before the "off" ones: a copy that shared the switch
      // of an earlier load would keep it on.
      {"1", true},     {"no", false}, {"TRUE", true}, {"true", true}, {"yes", true},
      {"YeS", true},   {"on", false},           {"2", false},   {" yes", false}, {"yes ", false},
      {"", false},     {nullptr, false},        {"0", false},   {"yess", false}, {"tru", false},
  };
  for (const auto& c : cases) {
    const std::string label = c.value != nullptr ? "\"" + std::string(c.value) + "\"" : "unset";
    SetDebugVariable(c.value);
    const FreshLoad load = LoadFreshPlugin();
    const bool loadingLine = !load.lines.empty() && load.lines[0] == kLoadingLine;
    EXPECT_EQ(loadingLine, c.on) << label;
    EXPECT_EQ(RegisteredDebuggingValue(), c.on) << label;
    EXPECT_EQ(load.levels, std::vector<std::int32_t>{13}) << label;
  }
}

TEST_F(FreshLoadTest, TheLoadingLineIsWrittenOnceBeforeEveryOtherLine) {
  SetDebugVariable("yes");
  const FreshLoad load = LoadFreshPlugin();
  ASSERT_FALSE(load.lines.empty());
  EXPECT_EQ(load.lines[0], kLoadingLine);
  for (std::size_t i = 1; i < load.lines.size(); ++i) EXPECT_NE(load.lines[i], kLoadingLine) << i;
}

TEST_F(FreshLoadTest, NoLoadingLineInTheRuntime) {
  SetDebugVariable("yes");
  zrkhost::InstallAllServices();
  zrkhost::ResetHostSettings();
  zrkhost::ClearRegistrations();
  zrkhost::SetInRuntime(true);
  zrkhost::LoadedPlugin plugin;
  std::string error;
  zrkhost::DebugCapture capture;
  ASSERT_TRUE(zrkhost::LoadFreshPluginCopy(ZRK_PLUGIN_PATH, plugin, error)) << error;
  zrkhost::RunPluginMain(plugin);
  for (const std::string& line : capture.Take()) EXPECT_EQ(line.rfind("Loading ", 0), std::string::npos) << line;
  EXPECT_TRUE(RegisteredDebuggingValue());
}

TEST_F(FreshLoadTest, TheLibraryCarriesTheVersionMarker) {
  std::FILE* file = std::fopen(ZRK_PLUGIN_PATH, "rb");
#if defined(_WIN32)
  if (file == nullptr) file = std::fopen(("Z:" + std::string(ZRK_PLUGIN_PATH)).c_str(), "rb");
#endif
  ASSERT_NE(file, nullptr);
  std::string bytes;
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, got);
  std::fclose(file);
  EXPECT_NE(bytes.find("$$ Plugin version: 21.6 (2021) $$"), std::string::npos);
}

}  // namespace
