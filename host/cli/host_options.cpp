#include <cstdlib>

#include "cli/commands.h"
#include "entry_table.h"
#include "host_settings.h"

namespace zrkhost::cli {

const char* const kHostOptionsUsage = "[--host-version V] [--runtime] [--missing NAME...]";

namespace {

bool IsOption(const std::string& argument) { return argument.size() > 2 && argument.compare(0, 2, "--") == 0; }

// Any text strtod reads whole, "nan" included: hosts are not trusted.
bool ParseVersion(const std::string& text, double& version) {
  char* end = nullptr;
  version = std::strtod(text.c_str(), &end);
  return !text.empty() && end != nullptr && *end == '\0';
}

}  // namespace

bool ApplyHostOptions(const Arguments& arguments, Arguments& rest, std::string& error) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--host-version") {
      double version = 0.0;
      if (i + 1 >= arguments.size() || !ParseVersion(arguments[i + 1], version)) {
        error = "--host-version needs a number";
        return false;
      }
      SetHostVersion(version);
      ++i;
    } else if (argument == "--runtime") {
      SetInRuntime(true);
    } else if (argument == "--missing") {
      bool any = false;
      while (i + 1 < arguments.size() && !IsOption(arguments[i + 1])) {
        SetMissing(arguments[++i], true);
        any = true;
      }
      if (!any) {
        error = "--missing needs at least one entry-point name";
        return false;
      }
    } else if (IsOption(argument)) {
      error = "unknown option " + argument;
      return false;
    } else {
      rest.push_back(argument);
    }
  }
  return true;
}

}  // namespace zrkhost::cli
