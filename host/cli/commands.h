// The subcommands of plugin-host and the option parsing they share. Each
// subcommand takes the arguments after its name and returns the process's
// exit status; each prints its own help from its table of options, so the
// help lists every option the parser accepts.
#pragma once
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace zrkhost::cli {

using Arguments = std::vector<std::string>;

// Exit statuses of every subcommand.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;   // the plug-in could not be loaded, or the output not written
constexpr int kExitUsage = 2;    // a bad option or argument
constexpr int kExitRaised = 3;   // the method raised a host exception

// One option: "--out" with the value "FILE", a flag (no value), or one
// whose values are "NAME..." (every argument up to the next option).
struct Option {
  const char* name;
  const char* value;  // nullptr for a flag; ending in "..." for several values
  const char* help;
  // Applies the option; false (with the reason) for a bad value.
  std::function<bool(const Arguments& values, std::string& error)> apply;
};

// The host options of every subcommand that loads a plug-in:
// --host-version V, --runtime, --missing NAME...; they set the host
// stand-in up as they are parsed.
std::vector<Option> HostOptions();

enum class Parsed { kRun, kHelp, kBad };

// Splits `arguments` into options (applied in order) and operands. "--help"
// anywhere before "--" asks for the help; after "--" every argument is an
// operand. kBad leaves a one-line reason that names the argument in `error`.
Parsed ParseArguments(const Arguments& arguments, const std::vector<Option>& options, Arguments& operands,
                      std::string& error);

// "usage: plugin-host NAME OPERANDS [options]", the text, then every
// option with its help.
void PrintCommandHelp(std::ostream& out, const char* name, const char* operands, const char* text,
                      const std::vector<Option>& options);

struct Command {
  const char* name;
  const char* summary;  // one line for the overview
  int (*run)(const Arguments& arguments);
  void (*help)(std::ostream& out);
};

int RunInfo(const Arguments& arguments);
void HelpInfo(std::ostream& out);
int RunCall(const Arguments& arguments);
void HelpCall(std::ostream& out);

}  // namespace zrkhost::cli
