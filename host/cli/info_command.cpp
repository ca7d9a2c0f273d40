// plugin-host info LIB [host options]: loads the plug-in as a host would
// and prints the SDK level it announced, what it registered, and every
// diagnostics line it wrote.
#include <cstdio>
#include <iostream>

#include "cli/commands.h"
#include "loading/host_settings.h"
#include "loading/loader.h"
#include "registry/registry.h"
#include "system/debug_capture.h"

namespace zrkhost::cli {
namespace {

constexpr const char* kOperands = "LIB";
constexpr const char* kText =
    "Loads the plug-in LIB as the host does (REALPluginMain with the host stand-in's resolver) and prints\n"
    "the host version, the SDK level the plug-in announced, everything it registered (classes, modules,\n"
    "methods with their declarations) and every diagnostics line it wrote while starting.\n"
    "Exit status: 0 when the plug-in was loaded, 1 when it could not be loaded, 2 for bad usage.\n";

void Fail(const std::string& message) { std::cerr << "plugin-host info: " << message << "\n"; }

}  // namespace

void HelpInfo(std::ostream& out) { PrintCommandHelp(out, "info", kOperands, kText, HostOptions()); }

int RunInfo(const Arguments& arguments) {
  Arguments rest;
  std::string error;
  switch (ParseArguments(arguments, HostOptions(), rest, error)) {
    case Parsed::kHelp: HelpInfo(std::cout); return kExitOk;
    case Parsed::kBad: Fail(error); return kExitUsage;
    case Parsed::kRun: break;
  }
  if (rest.size() != 1) {
    Fail(rest.empty() ? "needs a library" : "takes one library, not also \"" + rest[1] + "\"");
    return kExitUsage;
  }
  const std::string& library = rest[0];

  std::vector<std::string> lines;
  LoadedPlugin plugin;
  {
    DebugCapture capture;
    if (!LoadPlugin(library, plugin, error)) {
      WriteOriginalStderr("plugin-host info: " + error + "\n");
      return kExitFailed;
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
  return kExitOk;
}

}  // namespace zrkhost::cli
