// Start-up through the built library's export. REALPluginMain runs once
// per load, so every case loads a new copy of the library: fresh globals,
// ZRKDEBUG read anew, records registered once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "system/debug_capture.h"
#include "resolver/entry_table.h"
#include "loading/host_settings.h"
#include "loading/loader.h"
#include "plugin_version.h"
#include "registry/registry.h"
#include "resolver/services.h"

namespace {

struct HostSetup {
  double version = 2021.03;
  bool inRuntime = false;
  std::vector<std::string> missing;
  const char* zrkdebug = nullptr;  // nullptr: not set
};

struct FreshLoad {
  std::vector<std::string> lines;
  std::vector<std::int32_t> levels;
};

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

// Loads a fresh copy of the plug-in into a host set up as asked and runs
// its entry; returns the diagnostics lines and the levels announced.
FreshLoad LoadFreshPlugin(const HostSetup& setup) {
  zrkhost::InstallAllServices();
  zrkhost::ResetHostSettings();
  zrkhost::ClearMissing();
  zrkhost::ClearRegistrations();
  zrkhost::SetHostVersion(setup.version);
  zrkhost::SetInRuntime(setup.inRuntime);
  for (const std::string& name : setup.missing) zrkhost::SetMissing(name, true);
  SetDebugVariable(setup.zrkdebug);

  zrkhost::LoadedPlugin plugin;
  std::string error;
  zrkhost::DebugCapture capture;
  if (!zrkhost::LoadFreshPluginCopy(ZRK_PLUGIN_PATH, plugin, error)) {
    ADD_FAILURE() << error;
    return {};
  }
  zrkhost::RunPluginMain(plugin);
  FreshLoad load{capture.Take(), zrkhost::AnnouncedLevels()};
  zrkhost::ClearMissing();
  SetDebugVariable(nullptr);
  return load;
}

std::string LoadingLine(const char* version, int level) {
  return "Loading Base64 in Xojo " + std::string(version) + " and plugin SDK version " + std::to_string(level) +
         "...";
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

TEST(FreshLoadTest, SDKLevelFollowsTheHostVersion) {
  struct {
    double version;
    std::int32_t level;
    const char* printed;  // the version as the Loading line shows it
  } const cases[] = {
      {2013.04, 13, "2013.04"}, {2013.0399, 12, "2013.04"}, {2013.03, 12, "2013.03"}, {2013.0, 11, "2013.00"},
      {2012.99, 10, "2012.99"}, {2012.0, 10, "2012.00"},    {2011.04, 9, "2011.04"},  {0.0, 9, "0.00"},
      {2021.03, 13, "2021.03"}, {3000.0, 13, "3000.00"},
      // Not a number: stored as 0.0, so every later version test agrees.
      {std::numeric_limits<double>::quiet_NaN(), 9, "0.00"},
  };
  for (const auto& c : cases) {
    HostSetup setup;
    setup.version = c.version;
    setup.zrkdebug = "1";
    const FreshLoad load = LoadFreshPlugin(setup);
    EXPECT_EQ(load.levels, std::vector<std::int32_t>{c.level}) << c.version;
    ASSERT_FALSE(load.lines.empty()) << c.version;
    EXPECT_EQ(load.lines[0], LoadingLine(c.printed, c.level)) << c.version;
    EXPECT_TRUE(zrkhost::RegisteredClass("Base64ZRK").has_value()) << c.version;
  }
}

TEST(FreshLoadTest, WithoutGetRBVersionTheLevelIs9AndStartupGoesOn) {
  HostSetup setup;
  setup.missing = {"REALGetRBVersion"};
  setup.zrkdebug = "yes";
  const FreshLoad load = LoadFreshPlugin(setup);
  EXPECT_EQ(load.levels, std::vector<std::int32_t>{9});
  ASSERT_FALSE(load.lines.empty());
  EXPECT_EQ(load.lines[0], LoadingLine("0.00", 9));
  EXPECT_TRUE(zrkhost::RegisteredClass("Base64ZRK").has_value());
}

TEST(FreshLoadTest, WithoutRegisterPluginVersionStartupGoesOn) {
  HostSetup setup;
  setup.missing = {"RegisterPluginVersion"};
  setup.zrkdebug = "yes";
  const FreshLoad load = LoadFreshPlugin(setup);
  EXPECT_TRUE(load.levels.empty());
  ASSERT_FALSE(load.lines.empty());
  EXPECT_EQ(load.lines[0], LoadingLine("2021.03", 13));
  EXPECT_TRUE(zrkhost::RegisteredClass("Base64ZRK").has_value());
  EXPECT_EQ(zrkhost::RegisteredModules().size(), 1u);
}

TEST(FreshLoadTest, ZRKDEBUGSwitchesTheLogOnOnlyForItsWords) {
  struct {
    const char* value;
    bool on;
  } const cases[] = {
      // An "on" case before the "off" ones: a copy that shared the switch
      // of an earlier load would keep it on.
      {"1", true},   {"no", false}, {"TRUE", true},   {"true", true},   {"yes", true},
      {"YeS", true}, {"on", false}, {"2", false},     {" yes", false},  {"yes ", false},
      {"", false},   {nullptr, false}, {"0", false},  {"yess", false},  {"tru", false},
  };
  for (const auto& c : cases) {
    const std::string label = c.value != nullptr ? "\"" + std::string(c.value) + "\"" : "unset";
    HostSetup setup;
    setup.zrkdebug = c.value;
    const FreshLoad load = LoadFreshPlugin(setup);
    const bool loadingLine = !load.lines.empty() && load.lines[0] == LoadingLine("2021.03", 13);
    EXPECT_EQ(loadingLine, c.on) << label;
    // The Debugging property reads the switch before any assignment.
    EXPECT_EQ(RegisteredDebuggingValue(), c.on) << label;
  }
}

TEST(FreshLoadTest, TheLoadingLineIsWrittenOnceBeforeEveryOtherLine) {
  HostSetup setup;
  setup.zrkdebug = "yes";
  setup.version = 2011.04;  // level 9: registration converts records and may say more
  const FreshLoad load = LoadFreshPlugin(setup);
  ASSERT_FALSE(load.lines.empty());
  EXPECT_EQ(load.lines[0], LoadingLine("2011.04", 9));
  for (std::size_t i = 1; i < load.lines.size(); ++i) EXPECT_EQ(load.lines[i].rfind("Loading ", 0), std::string::npos) << i;
}

TEST(FreshLoadTest, NoLoadingLineInTheRuntime) {
  HostSetup setup;
  setup.zrkdebug = "yes";
  setup.inRuntime = true;
  const FreshLoad load = LoadFreshPlugin(setup);
  for (const std::string& line : load.lines) EXPECT_EQ(line.rfind("Loading ", 0), std::string::npos) << line;
  EXPECT_TRUE(RegisteredDebuggingValue());
}

TEST(FreshLoadTest, TheLibraryCarriesTheVersionMarker) {
  std::FILE* file = std::fopen(ZRK_PLUGIN_PATH, "rb");
#if defined(_WIN32)
  if (file == nullptr) file = std::fopen(("Z:" + std::string(ZRK_PLUGIN_PATH)).c_str(), "rb");
#endif
  ASSERT_NE(file, nullptr);
  std::string bytes;
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, got);
  std::fclose(file);
  EXPECT_NE(bytes.find(ZRK_VERSION_MARKER), std::string::npos);
}

}  // namespace
