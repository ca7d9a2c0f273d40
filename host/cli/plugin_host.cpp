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
#include "services.h"

namespace {

using zrkhost::cli::Command;

const Command kCommands[] = {
    {"info", "LIB", &zrkhost::cli::RunInfo},
    {"call", "LIB METHOD [ARG...] [--events] [--yield]", &zrkhost::cli::RunCall},
};

void PrintUsage(std::ostream& out) {
  out << "usage:\n";
  for (const Command& command : kCommands) {
    out << "  plugin-host " << command.name << " " << command.usage << " " << zrkhost::cli::kHostOptionsUsage
        << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  // Lines end in "\n" on both targets, so outputs compare alike.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  if (argc < 2) {
    PrintUsage(std::cerr);
    return 2;
  }
  for (const Command& command : kCommands) {
    if (std::strcmp(argv[1], command.name) == 0) {
      zrkhost::InstallAllServices();
      return command.run(zrkhost::cli::Arguments(argv + 2, argv + argc));
    }
  }
  std::cerr << "plugin-host: unknown command " << argv[1] << "\n";
  PrintUsage(std::cerr);
  return 2;
}
