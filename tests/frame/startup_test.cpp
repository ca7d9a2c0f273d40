#include <cmath>
#include <cstring>
#include <limits>

#include "frame/plugin_main.h"
#include "host_fixture.h"

namespace {

using zrkhost::AnnouncedLevels;
using zrkhost::SetHostVersion;
using zrkhost::SetMissing;

const char kLoading2021[] = "Loading Base64 in Xojo 2021.03 and plugin SDK version 13...";

class StartupTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    gpartname = nullptr;
  }
  // One host load: the plug-in's entry with the stand-in's resolver.
  static void Load() {
    zrk::ClearEntryPointCache();
    REALPluginMain(&zrkhost::HostResolve);
  }
};

TEST_F(StartupTest, SDKLevelFollowsTheHostVersion) {
  struct {
    double version;
    std::int32_t level;
  } const cases[] = {
      {2013.04, 13}, {2013.0399, 12}, {2013.03, 12}, {2013.0, 11},  {2012.99, 10},
      {2012.0, 10},  {2011.04, 9},    {0.0, 9},      {2021.03, 13}, {3000.0, 13},
  };
  for (const auto& c : cases) {
    zrkhost::ClearAnnouncedLevels();
    SetHostVersion(c.version);
    Load();
    EXPECT_EQ(gHostVersion, c.version);
    EXPECT_EQ(gPluginSDKVersion, c.level) << c.version;
    EXPECT_EQ(AnnouncedLevels(), std::vector<std::int32_t>{c.level}) << c.version;
  }
}

TEST_F(StartupTest, AVersionThatIsNotANumberIsStoredAsZero) {
  SetHostVersion(std::numeric_limits<double>::quiet_NaN());
  Load();
  EXPECT_EQ(gHostVersion, 0.0);
  EXPECT_EQ(AnnouncedLevels(), std::vector<std::int32_t>{9});
}

TEST_F(StartupTest, WithoutGetRBVersionTheLevelIs9AndStartupGoesOn) {
  SetMissing("REALGetRBVersion", true);
  Load();
  EXPECT_EQ(gHostVersion, 0.0);
  EXPECT_EQ(AnnouncedLevels(), std::vector<std::int32_t>{9});
  EXPECT_STREQ(gpartname, "Base64");
  EXPECT_TRUE(zrkhost::RegisteredClass("Base64ZRK").has_value());
}

TEST_F(StartupTest, TheVersionIsAskedForOnEveryEntryAndNotCached) {
  Load();
  Load();
  EXPECT_EQ(zrkhost::LookupCount("REALGetRBVersion"), 2);
  EXPECT_EQ(zrkhost::LookupCount("RegisterPluginVersion"), 2);
}

TEST_F(StartupTest, ANullResolverAnnouncesAndRegistersNothing) {
  SetHostVersion(2021.03);
  gDebugging = true;
  REALPluginMain(nullptr);
  EXPECT_EQ(gHostResolver, nullptr);
  EXPECT_EQ(gHostVersion, 0.0);
  EXPECT_EQ(gPluginSDKVersion, 9);
  EXPECT_TRUE(AnnouncedLevels().empty());
  EXPECT_EQ(gpartname, nullptr);
  EXPECT_TRUE(zrkhost::RegisteredClasses().empty());
  EXPECT_TRUE(zrkhost::RegisteredModules().empty());
  EXPECT_TRUE(zrkhost::RegisteredGlobalMethods().empty());
  EXPECT_TRUE(Lines().empty());
}

TEST_F(StartupTest, WithoutRegisterPluginVersionStartupGoesOn) {
  SetMissing("RegisterPluginVersion", true);
  SetHostVersion(2021.03);
  Load();
  EXPECT_EQ(gPluginSDKVersion, 13);
  EXPECT_TRUE(AnnouncedLevels().empty());
  EXPECT_STREQ(gpartname, "Base64");
  EXPECT_STREQ(gVersionMarker, "$$ Plugin version: 21.6 (2021) $$");
  EXPECT_TRUE(zrkhost::RegisteredClass("Base64ZRK").has_value());
}

TEST_F(StartupTest, TheLoadingLineComesOnceAndFirst) {
  SetHostVersion(2021.03);
  gDebugging = true;
  Load();
  const std::vector<std::string> lines = Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], kLoading2021);
  int loadingLines = 0;
  for (const std::string& line : lines) loadingLines += line.rfind("Loading ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(loadingLines, 1);
}

TEST_F(StartupTest, TheLoadingLineHasTwoDecimals) {
  SetHostVersion(2013.0);
  gDebugging = true;
  Load();
  const std::vector<std::string> lines = Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Loading Base64 in Xojo 2013.00 and plugin SDK version 11...");
}

TEST_F(StartupTest, TheLoadingLineFollowsTheSwitchAndTheRuntime) {
  struct {
    const char* what;
    bool debugging;
    bool inRuntime;
    bool runtimeMissing;
    bool written;
  } const cases[] = {
      {"log on, IDE", true, false, false, true},
      {"log on, runtime", true, true, false, false},
      {"log on, REALinRuntime missing", true, false, true, true},
      {"log off", false, false, false, false},
  };
  for (const auto& c : cases) {
    zrkhost::SetInRuntime(c.inRuntime);
    SetMissing("REALinRuntime", c.runtimeMissing);
    gDebugging = c.debugging;
    Load();
    const std::vector<std::string> lines = Lines();
    const bool written = !lines.empty() && lines[0] == kLoading2021;
    EXPECT_EQ(written, c.written) << c.what;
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
