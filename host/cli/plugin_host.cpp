// plugin-host: the host stand-in on the command line. One subcommand per
// file; add a row to kCommands for a new one.
#include <cstring>
#include <iostream>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

#include "cli/commands.h"
#include "resolver/services.h"

namespace {

using zrkhost::cli::Command;

const Command kCommands[] = {
    {"info", "load a plug-in and print what it registered", &zrkhost::cli::RunInfo, &zrkhost::cli::HelpInfo},
    {"call", "call one registered method and report what happened", &zrkhost::cli::RunCall,
     &zrkhost::cli::HelpCall},
};

void PrintHelp(std::ostream& out) {
  out << "usage: plugin-host COMMAND ARGUMENTS... [options]\n\n"
         "The host stand-in: loads a plug-in library through its export REALPluginMain and answers it\n"
         "as the host does. Commands:\n";
  for (const Command& command : kCommands) out << "  " << command.name << "  " << command.summary << "\n";
  for (const Command& command : kCommands) {
    out << "\n";
    command.help(out);
  }
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  // Lines end in "\n" on both targets, so outputs compare alike.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  if (argc < 2) {
    std::cerr << "plugin-host: needs a command (info, call); see plugin-host --help\n";
    return zrkhost::cli::kExitUsage;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintHelp(std::cout);
    return zrkhost::cli::kExitOk;
  }
  for (const Command& command : kCommands) {
    if (std::strcmp(argv[1], command.name) == 0) {
      zrkhost::InstallAllServices();
      return command.run(zrkhost::cli::Arguments(argv + 2, argv + argc));
    }
  }
  std::cerr << "plugin-host: unknown command " << argv[1] << "; see plugin-host --help\n";
  return zrkhost::cli::kExitUsage;
}
