// Every host version at which the plug-in changes what it does, tried at
// that version and at the nearest value below it, through what the host
// sees: the SDK level announced, how the global methods are registered,
// which host routine builds or reads a string, the flags a member is
// registered with. The versions are written out here rather than taken
// from the plug-in, so that a constant moved on its side, or a >= that
// became >, shows up.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "definition_fixtures.h"
#include "resolver/entry_table.h"
#include "frame/entry_points.h"
#include "frame/globals.h"
#include "frame/registration.h"
#include "loading/host_settings.h"
#include "loading/loader.h"
#include "registry/method_calls.h"
#include "registry/registry.h"
#include "resolver/services.h"
#include "strings/host_string.h"
#include "text/strings_service.h"

namespace {

constexpr std::uint32_t kWindowsLatin1 = 0x00000500;
constexpr std::uint32_t kUTF16 = 0x00000100;
constexpr std::uint32_t kUTF32 = 0x0C000100;

// What the plug-in did on a host of one version, in a word or two.
using Probe = std::function<std::string(double hostVersion)>;

// A fresh copy of the built library started by a host of this version, so
// that start-up runs again with fresh globals and entry-point slots.
bool StartFreshPlugin(double hostVersion) {
  zrkhost::InstallAllServices();
  zrkhost::ResetHostSettings();
  zrkhost::ClearMissing();
  zrkhost::ClearRegistrations();
  zrkhost::SetHostVersion(hostVersion);
  zrkhost::LoadedPlugin plugin;
  std::string error;
  if (!zrkhost::LoadFreshPluginCopy(ZRK_PLUGIN_PATH, plugin, error)) {
    ADD_FAILURE() << error;
    return false;
  }
  zrkhost::RunPluginMain(plugin);
  zrkhost::ResetLookupCounts();
  return true;
}

// The plug-in objects linked into this program, set up as start-up would
// for a host of this version, with empty entry-point slots.
void UseLinkedPlugin(double hostVersion, std::int32_t level = 13) {
  zrkhost::InstallAllServices();
  zrkhost::ClearMissing();
  zrkhost::ClearRegistrations();
  zrk::ClearEntryPointCache();
  zrkhost::ResetLookupCounts();
  gHostResolver = &zrkhost::HostResolve;
  gpartname = "Base64";
  gHostVersion = hostVersion;
  gPluginSDKVersion = level;
}

// The first of `routines` the plug-in asked the host for since the reset.
std::string FirstLookedUp(std::initializer_list<const char*> routines) {
  for (const char* routine : routines) {
    if (zrkhost::LookupCount(routine) > 0) return routine;
  }
  return "none of them";
}

std::string LevelAnnounced(double hostVersion) {
  if (!StartFreshPlugin(hostVersion)) return "no start-up";
  const std::vector<std::int32_t> levels = zrkhost::AnnouncedLevels();
  return levels.size() == 1 ? "level " + std::to_string(levels[0]) : "not one announcement";
}

std::string GlobalMethodsRegistered(double hostVersion) {
  if (!StartFreshPlugin(hostVersion)) return "no start-up";
  const bool module = !zrkhost::RegisteredModules().empty();
  const bool oneByOne = !zrkhost::RegisteredGlobalMethods().empty();
  return module == oneByOne ? "both or neither" : module ? "in a module" : "one by one";
}

// A method's result, 8-bit text of unknown encoding, built by the host.
std::string ResultBuiltWith(double hostVersion) {
  if (!StartFreshPlugin(hostVersion)) return "no start-up";
  zrkhost::CallResult result;
  std::string error;
  if (!zrkhost::CallMethod("DecodeBase64ZRK", nullptr, {zrkhost::CallValue::String("6Q==")}, result, error)) {
    return error;
  }
  return FirstLookedUp({"REALBuildStringWithEncoding", "REALBuildString"});
}

// A method's argument in Windows Latin 1, read as UTF-8.
std::string ArgumentReadThrough(double hostVersion) {
  if (!StartFreshPlugin(hostVersion)) return "no start-up";
  zrkhost::CallValue name = zrkhost::CallValue::String("caf\xE9");
  name.encoding = kWindowsLatin1;
  zrkhost::CallResult result;
  std::string error;
  if (!zrkhost::CallMethod("uuEncodeZRK", nullptr, {zrkhost::CallValue::String("x"), name}, result, error)) {
    return error;
  }
  return FirstLookedUp({"PluginGetStringData", "REALConvertString"});
}

std::string UTF16BuiltWith(double hostVersion) {
  UseLinkedPlugin(hostVersion);
  const char16_t units[] = {u'o', u'k'};
  REALstring built = REALBuildUnicodeString(units, sizeof units, kUTF16);
  zrkhost::ReleaseString(zrkhost::AdoptResult(built));
  return FirstLookedUp({"REALBuildStringWithEncoding", "REALBuildString"});
}

// A lone surrogate is dropped by the plug-in's own conversion and replaced
// by the host's.
std::string UTF32ConvertedBy(double hostVersion) {
  UseLinkedPlugin(hostVersion);
  const char32_t points[] = {U'A', 0xD800, U'B'};
  REALstring built = REALBuildUnicodeString(points, sizeof points, kUTF32);
  const std::string bytes = zrkhost::StringBytes(zrkhost::AdoptResult(built));
  zrkhost::ReleaseString(built);
  if (bytes == "AB") return "the plug-in";
  if (bytes == "A\xEF\xBF\xBD" "B") return "the host";
  return "neither: " + bytes;
}

// The flags a class method declared with `flags` is registered with.
Probe MemberFlagsRegistered(std::uint32_t flags) {
  return [flags](double hostVersion) {
    UseLinkedPlugin(hostVersion);
    zrktest::SoundClass c;
    c.methods[0].flags = flags;
    RegisterClassDefinition(&c.record);
    const auto registered = zrkhost::RegisteredClass(c.record.name);
    if (!registered.has_value() || registered->methods.empty()) return std::string("not registered");
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(registered->methods[0].flags));
    return std::string(text);
  };
}

struct VersionSwitch {
  const char* change;
  double from;  // the first host version with the new behaviour
  Probe probe;
  std::string before;
  std::string fromThen;
};

TEST(HostVersionSwitches, EachAtItsVersionAndJustBelow) {
  const VersionSwitch switches[] = {
      {"flag 0x40000 becomes console-safe instead of dropped", 2010.029, MemberFlagsRegistered(0x40000), "0x0",
       "0x4"},
      {"SDK level 10", 2012.0, LevelAnnounced, "level 9", "level 10"},
      {"8-bit results built with their encoding in one call", 2012.0, ResultBuiltWith, "REALBuildString",
       "REALBuildStringWithEncoding"},
      {"UTF-16 built with its encoding in one call", 2012.0, UTF16BuiltWith, "REALBuildString",
       "REALBuildStringWithEncoding"},
      {"arguments read through the string-data record", 2012.0, ArgumentReadThrough, "REALConvertString",
       "PluginGetStringData"},
      {"SDK level 11", 2013.0, LevelAnnounced, "level 10", "level 11"},
      {"UTF-32 converted by the host", 2013.0, UTF32ConvertedBy, "the plug-in", "the host"},
      {"global methods gathered into a module", 2013.0, GlobalMethodsRegistered, "one by one", "in a module"},
      {"SDK level 12", 2013.03, LevelAnnounced, "level 11", "level 12"},
      {"SDK level 13", 2013.04, LevelAnnounced, "level 12", "level 13"},
      {"member flags 0x308 kept", 2020.02, MemberFlagsRegistered(0x30C), "0x4", "0x30C"},
      {"global methods one by one again", 3000.0, GlobalMethodsRegistered, "in a module", "one by one"},
  };
  for (const VersionSwitch& s : switches) {
    const double below = std::nextafter(s.from, 0.0);
    EXPECT_EQ(s.probe(below), s.before) << s.change << ", just below " << s.from;
    EXPECT_EQ(s.probe(s.from), s.fromThen) << s.change << ", at " << s.from;
  }
  zrkhost::ClearRegistrations();
}

}  // namespace
