// The host options: what the host stand-in tells the plug-in about itself.
#include <cstdlib>

#include "cli/commands.h"
#include "loading/host_settings.h"
#include "resolver/entry_table.h"

namespace zrkhost::cli {
namespace {

// Any text strtod reads whole, "nan" included: hosts are not trusted.
bool ParseVersion(const std::string& text, double& version) {
  char* end = nullptr;
  version = std::strtod(text.c_str(), &end);
  return !text.empty() && end != nullptr && *end == '\0';
}

}  // namespace

std::vector<Option> HostOptions() {
  return {
      {"--host-version", "V", "the host version the plug-in reads (default 2021.03); it chooses the SDK level",
       [](const Arguments& values, std::string& error) {
         double version = 0.0;
         if (!ParseVersion(values[0], version)) {
           error = "--host-version needs a number, not \"" + values[0] + "\"";
           return false;
         }
         SetHostVersion(version);
         return true;
       }},
      {"--runtime", nullptr, "answer REALinRuntime with true (a built application, not the IDE)",
       [](const Arguments&, std::string&) {
         SetInRuntime(true);
         return true;
       }},
      {"--missing", "NAME...", "the resolver answers null for these entry points, as a host without them",
       [](const Arguments& values, std::string&) {
         for (const std::string& name : values) SetMissing(name, true);
         return true;
       }},
  };
}

}  // namespace zrkhost::cli
