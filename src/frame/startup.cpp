#include "frame/startup.h"

#include <cmath>
#include <cstdlib>

#include "frame/ascii_case.h"
#include "frame/entry_point_types.h"
#include "frame/entry_points.h"
#include "frame/globals.h"
#include "frame/log.h"
#include "plugin_version.h"

HostResolver gHostResolver = nullptr;
double gHostVersion = 0.0;
std::int32_t gPluginSDKVersion = kCurrentREALControlVersion;
const char* gpartname = nullptr;
const char* gVersionMarker = nullptr;
std::atomic<bool> gDebugging{false};

// Kept in the library as text; start-up takes its address, so the linker
// never drops it.
extern const char gVersionMarkerText[] = ZRK_VERSION_MARKER;

namespace {

// The newest SDK level the host understands; first match wins.
std::int32_t SDKLevelFor(double hostVersion) {
  using namespace zrk::hostversion;
  if (hostVersion >= k2013_04) return 13;
  if (hostVersion >= k2013_03) return 12;
  if (hostVersion >= k2013_0) return 11;
  if (hostVersion >= k2012_0) return 10;
  return 9;
}

// ZRKDEBUG switches the log on when its whole value is 1, true or yes.
bool DebugRequestedByEnvironment() {
  const char* value = std::getenv("ZRKDEBUG");
  if (value == nullptr) return false;
  using zrk::EqualsIgnoringCase;
  return EqualsIgnoringCase(value, "1") || EqualsIgnoringCase(value, "true") || EqualsIgnoringCase(value, "yes");
}

}  // namespace

bool ConnectToHost(HostResolver resolver) {
  gHostResolver = resolver;
  if (resolver != nullptr) {
    // Asked directly: start-up stays out of the entry-point cache.
    if (auto getVersion = reinterpret_cast<REALGetRBVersionProc>(resolver("REALGetRBVersion"))) {
      const double version = getVersion();
      // Not a number would fail every later version test; 0.0 takes the
      // oldest host's path consistently.
      gHostVersion = std::isnan(version) ? 0.0 : version;
    }
  }
  gPluginSDKVersion = SDKLevelFor(gHostVersion);
  if (resolver == nullptr) return false;

  // A host without the announcement still gets the plug-in.
  if (auto announce = reinterpret_cast<RegisterPluginVersionProc>(resolver("RegisterPluginVersion"))) {
    announce(gPluginSDKVersion);
  }
  return true;
}

void PluginStartup(const char* partName) {
  gpartname = partName;
  gVersionMarker = gVersionMarkerText;
  // Start-up can switch the log on, never off.
  if (DebugRequestedByEnvironment()) gDebugging.store(true, std::memory_order_relaxed);

  if (gDebugging.load(std::memory_order_relaxed) && !REALinRuntime()) {
    LogLine("Loading %s in Xojo %.2f and plugin SDK version %d...", LogText(partName), gHostVersion,
            static_cast<int>(gPluginSDKVersion));
  }
  if (partName == nullptr) return;
  for (const char* c = partName; *c != '\0'; ++c) {
    if (*c == ' ') LogDebug("Warning: plugin name containts space character", partName);
  }
}
