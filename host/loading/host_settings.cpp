#include "loading/host_settings.h"

#include <mutex>

#include "resolver/entry_guard.h"
#include "resolver/entry_table.h"

namespace zrkhost {
namespace {

struct Settings {
  std::mutex mutex;
  double version = kDefaultHostVersion;
  bool inRuntime = false;
  std::vector<std::int32_t> announced;
};

Settings& State() {
  static Settings settings;
  return settings;
}

// The entry points as the plug-in calls them: plain C, Booleans as 32-bit
// values of which the low byte counts.
extern "C" double HostGetRBVersion() {
  return AnswerWithoutThrowing("REALGetRBVersion", 0.0, [] {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().version;
  });
}

extern "C" void HostRegisterPluginVersion(std::int32_t level) {
  DoWithoutThrowing("RegisterPluginVersion", [level] {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().announced.push_back(level);
  });
}

// Only the low byte counts; the upper bytes carry noise on purpose, as a
// host's register would.
extern "C" std::uint32_t HostInRuntime() {
  return AnswerWithoutThrowing("REALinRuntime", 0xABCD0000u, [] {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().inRuntime ? 0xABCD0001u : 0xABCD0000u;
  });
}

}  // namespace

void SetHostVersion(double version) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().version = version;
}

double HostVersion() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().version;
}

void SetInRuntime(bool inRuntime) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().inRuntime = inRuntime;
}

std::vector<std::int32_t> AnnouncedLevels() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().announced;
}

void ClearAnnouncedLevels() {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().announced.clear();
}

void ResetHostSettings() {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().version = kDefaultHostVersion;
  State().inRuntime = false;
  State().announced.clear();
}

void InstallHostSettings() {
  Offer<entry::REALGetRBVersion>(&HostGetRBVersion);
  Offer<entry::RegisterPluginVersion>(&HostRegisterPluginVersion);
  Offer<entry::REALinRuntime>(&HostInRuntime);
}

}  // namespace zrkhost
