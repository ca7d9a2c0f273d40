#include <cstring>

#include "cli/commands.h"

namespace zrkhost::cli {
namespace {

bool LooksLikeOption(const std::string& argument) {
  return argument.size() > 2 && argument.compare(0, 2, "--") == 0;
}

// An option's value: anything but another option or the "--" that ends
// the options (an option of several values stops there too).
bool IsValue(const std::string& argument) { return argument != "--" && !LooksLikeOption(argument); }

bool TakesSeveral(const Option& option) {
  const std::size_t n = option.value != nullptr ? std::strlen(option.value) : 0;
  return n > 3 && std::strcmp(option.value + n - 3, "...") == 0;
}

const Option* Find(const std::vector<Option>& options, const std::string& name) {
  for (const Option& option : options) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

}  // namespace

Parsed ParseArguments(const Arguments& arguments, const std::vector<Option>& options, Arguments& operands,
                      std::string& error) {
  for (const std::string& argument : arguments) {
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") return Parsed::kHelp;
  }
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || !LooksLikeOption(argument)) {
      operands.push_back(argument);
      continue;
    }
    const Option* option = Find(options, argument);
    if (option == nullptr) {
      error = "unknown option " + argument;
      return Parsed::kBad;
    }
    Arguments values;
    if (TakesSeveral(*option)) {
      while (i + 1 < arguments.size() && IsValue(arguments[i + 1])) values.push_back(arguments[++i]);
    } else if (option->value != nullptr && i + 1 < arguments.size() && IsValue(arguments[i + 1])) {
      values.push_back(arguments[++i]);
    }
    if (option->value != nullptr && values.empty()) {
      error = argument + " needs " + option->value;
      return Parsed::kBad;
    }
    if (!option->apply(values, error)) return Parsed::kBad;
  }
  return Parsed::kRun;
}

void PrintCommandHelp(std::ostream& out, const char* name, const char* operands, const char* text,
                      const std::vector<Option>& options) {
  out << "usage: plugin-host " << name << " " << operands << " [options]\n\n" << text << "\noptions:\n";
  for (const Option& option : options) {
    std::string head = std::string("  ") + option.name;
    if (option.value != nullptr) head += std::string(" ") + option.value;
    head.resize(head.size() < 22 ? 22 : head.size() + 1, ' ');
    out << head << option.help << "\n";
  }
  out << "  --help              this text\n"
         "  --                  every argument after it is an operand, even one beginning with --\n";
}

}  // namespace zrkhost::cli
