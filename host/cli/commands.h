// The subcommands of plugin-host. Each takes the arguments after its name
// and returns the process's exit status.
#pragma once
#include <string>
#include <vector>

namespace zrkhost::cli {

using Arguments = std::vector<std::string>;

struct Command {
  const char* name;
  const char* usage;  // the arguments after the name
  int (*run)(const Arguments& arguments);
};

int RunInfo(const Arguments& arguments);
int RunCall(const Arguments& arguments);

// Host options shared by the subcommands that load a plug-in:
// --host-version V, --runtime, --missing NAME... (names up to the next
// option). Applies them to the host stand-in; the other arguments are
// left in `rest`. False (with a message in `error`) on a malformed option.
bool ApplyHostOptions(const Arguments& arguments, Arguments& rest, std::string& error);
extern const char* const kHostOptionsUsage;

}  // namespace zrkhost::cli
