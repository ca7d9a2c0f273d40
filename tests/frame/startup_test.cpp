// Start-up pieces that run in this process without registering anything
// (registration happens once per load; the cases that load the plug-in
// run on fresh copies in host_fresh_load_test).
#include <cstdlib>

#include "frame/startup.h"
#include "host_fixture.h"
#include "plugin_version.h"

namespace {

class StartupTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // Start-up reads ZRKDEBUG; these cases set the switch themselves.
#if defined(_WIN32)
    _putenv_s("ZRKDEBUG", "");
#else
    unsetenv("ZRKDEBUG");
#endif
    gpartname = nullptr;
  }
};

TEST_F(StartupTest, ANullResolverAnnouncesAndRegistersNothing) {
  zrkhost::SetHostVersion(2021.03);
  gDebugging = true;
  REALPluginMain(nullptr);
  EXPECT_EQ(gHostResolver, nullptr);
  EXPECT_EQ(gHostVersion, 0.0);
  EXPECT_EQ(gPluginSDKVersion, 9);
  EXPECT_TRUE(zrkhost::AnnouncedLevels().empty());
  EXPECT_EQ(gpartname, nullptr);
  EXPECT_TRUE(zrkhost::RegisteredClasses().empty());
  EXPECT_TRUE(zrkhost::RegisteredModules().empty());
  EXPECT_TRUE(zrkhost::RegisteredGlobalMethods().empty());
  EXPECT_TRUE(Lines().empty());
}

TEST_F(StartupTest, StartupKeepsThePartNameAndTheVersionMarker) {
  PluginStartup("Base64");
  EXPECT_STREQ(gpartname, "Base64");
  EXPECT_STREQ(gVersionMarker, ZRK_VERSION_MARKER);
}

TEST_F(StartupTest, TheLoadingLineFollowsTheSwitchAndTheRuntime) {
  struct {
    const char* what;
    bool debugging;
    bool inRuntime;
    bool runtimeMissing;
    double version;
    std::int32_t level;
    std::vector<std::string> lines;
  } const cases[] = {
      {"log on, IDE", true, false, false, 2021.03, 13,
       {"Loading Base64 in Xojo 2021.03 and plugin SDK version 13..."}},
      {"two decimals", true, false, false, 2013.0, 11, {"Loading Base64 in Xojo 2013.00 and plugin SDK version 11..."}},
      {"log on, REALinRuntime missing", true, false, true, 2012.0, 10,
       {"Loading Base64 in Xojo 2012.00 and plugin SDK version 10..."}},
      {"log on, runtime", true, true, false, 2021.03, 13, {}},
      {"log off", false, false, false, 2021.03, 13, {}},
  };
  for (const auto& c : cases) {
    zrkhost::SetInRuntime(c.inRuntime);
    zrkhost::SetMissing("REALinRuntime", c.runtimeMissing);
    zrk::ClearEntryPointCache();
    gDebugging = c.debugging;
    gHostVersion = c.version;
    gPluginSDKVersion = c.level;
    PluginStartup("Base64");
    EXPECT_EQ(Lines(), c.lines) << c.what;
  }
}

TEST_F(StartupTest, EveryBlankInThePartNameGivesOneWarning) {
  const std::string warning = "ZRK Debug: Warning: plugin name containts space character ";
  struct {
    const char* name;
    std::vector<std::string> lines;
  } const cases[] = {
      {"Base64", {}},
      {"Base 64", {warning + "Base 64"}},
      {"Base 64 x", {warning + "Base 64 x", warning + "Base 64 x"}},
      {" ", {warning + " "}},
  };
  for (const auto& c : cases) {
    gDebugging = false;  // written whatever the switch says
    PluginStartup(c.name);
    EXPECT_EQ(Lines(), c.lines) << c.name;
  }
}

}  // namespace
