// plugin-host info LIB [host options]: loads the plug-in as a host would
// and prints the SDK level it announced, what it registered, and every
// diagnostics line it wrote.
#include <cstdio>
#include <iostream>

#include "cli/commands.h"
#include "debug_capture.h"
#include "host_settings.h"
#include "loader.h"
#include "registry.h"

namespace zrkhost::cli {

int RunInfo(const Arguments& arguments) {
  Arguments rest;
  std::string error;
  if (!ApplyHostOptions(arguments, rest, error) || rest.size() != 1) {
    std::cerr << "plugin-host info: " << (error.empty() ? "needs exactly one library" : error) << "\n";
    return 2;
  }
  const std::string& library = rest[0];

  std::vector<std::string> lines;
  LoadedPlugin plugin;
  {
    DebugCapture capture;
    if (!LoadPlugin(library, plugin, error)) {
      WriteOriginalStderr("plugin-host info: " + error + "\n");
      return 1;
    }
    RunPluginMain(plugin);
    lines = capture.Take();
  }

  char version[64];
  std::snprintf(version, sizeof version, "%.2f", HostVersion());
  std::cout << "library: " << library << "\n";
  std::cout << "host version: " << version << "\n";
  const std::vector<std::int32_t> levels = AnnouncedLevels();
  std::cout << "SDK level announced:";
  if (levels.empty()) std::cout << " none";
  for (std::int32_t level : levels) std::cout << " " << level;
  std::cout << "\n";
  std::cout << "registered:\n";
  PrintRegistrations(std::cout);
  std::cout << "diagnostics: " << lines.size() << " line" << (lines.size() == 1 ? "" : "s") << "\n";
  for (const std::string& line : lines) std::cout << "  " << line << "\n";
  return 0;
}

}  // namespace zrkhost::cli
