// Registration as a host sees it: a fresh copy of the built library per
// host version, so every case starts from the tables as shipped.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "system/debug_capture.h"
#include "loading/host_settings.h"
#include "loading/loader.h"
#include "plugin_declarations.h"
#include "registry/registry.h"
#include "resolver/services.h"

namespace {

struct HostCase {
  double version;
  int level;
  bool module;
};

// What plugin-host info lists for a host of this kind.
std::string ExpectedRegistrations(const HostCase& host) {
  std::ostringstream out;
  out << "class Base64ZRK version " << host.level << " dataSize 32 flags 0x4 forSystemUse 16\n"
      << "  property Yield as Boolean flags 0x6 getter standard setter standard offset 12\n"
      << "  method EncodeBase64(s as string, breakposition as integer, breakstring as string) as string flags 0x4\n"
      << "  method DecodeBase64(s as string) as string flags 0x4\n"
      << "  event Start id 1\n"
      << "  event Working(percent as double) as boolean id 2\n"
      << "  event Finished(wascanceled as boolean) id 3\n";
  if (host.module) {
    out << "module Base64GlobalsZRK version " << host.level << " flags 0x4\n";
    for (const char* declaration : zrktest::kGlobalMethodDeclarations) out << "  method " << declaration << " flags 0x14\n";
    out << "  property Debugging as Boolean flags 0x26 getter routine setter routine\n"
        << "    attribute Hidden = \"\"\n";
  } else {
    for (const char* declaration : zrktest::kGlobalMethodDeclarations) out << "method " << declaration << " flags 0x4\n";
  }
  return out.str();
}

TEST(RegistrationLoadTest, EachHostGetsTheRecordsItUnderstands) {
  const HostCase hosts[] = {
      {0.0, 9, false},    {2010.0, 9, false},  {2012.5, 10, false},
      {2013.0, 11, true}, {2021.03, 13, true}, {3000.0, 13, false},
  };
  for (const HostCase& host : hosts) {
    SCOPED_TRACE(host.version);
    zrkhost::InstallAllServices();
    zrkhost::ResetHostSettings();
    zrkhost::SetHostVersion(host.version);
    zrkhost::ClearRegistrations();
    zrkhost::LoadedPlugin plugin;
    std::string error;
    zrkhost::DebugCapture capture;
    ASSERT_TRUE(zrkhost::LoadFreshPluginCopy(ZRK_PLUGIN_PATH, plugin, error)) << error;
    zrkhost::RunPluginMain(plugin);

    EXPECT_EQ(capture.Take(), std::vector<std::string>{}) << "the shipped tables give no diagnostics line";
    std::ostringstream printed;
    zrkhost::PrintRegistrations(printed);
    EXPECT_EQ(printed.str(), ExpectedRegistrations(host));

    // At level 9 the class record itself now has the short layout, and its
    // event records point at the copies the host numbered.
    const auto registered = zrkhost::RegisteredClass("Base64ZRK");
    ASSERT_TRUE(registered.has_value());
    EXPECT_EQ(registered->words.size(), host.level == 9 ? 25u : 29u);
  }
}

}  // namespace
