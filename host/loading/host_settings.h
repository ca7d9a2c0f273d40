// The host's own facts as the plug-in sees them: its version (answered by
// "REALGetRBVersion"), whether it is the runtime ("REALinRuntime"), and the
// SDK levels the plug-in announced ("RegisterPluginVersion").
#pragma once
#include <cstdint>
#include <vector>

namespace zrkhost {

// Defaults: version 2021.03, not in the runtime.
constexpr double kDefaultHostVersion = 2021.03;

// Any double, NaN included: the plug-in must cope with what a host says.
void SetHostVersion(double version);
double HostVersion();
void SetInRuntime(bool inRuntime);

// Every level announced since the last ClearAnnouncedLevels, in order.
std::vector<std::int32_t> AnnouncedLevels();
void ClearAnnouncedLevels();

// Back to the defaults, announcements forgotten.
void ResetHostSettings();

// Puts "REALGetRBVersion", "RegisterPluginVersion" and "REALinRuntime"
// into the entry table.
void InstallHostSettings();

}  // namespace zrkhost
