// The arguments of plugin-host call as the method's declaration asks for
// them: a string parameter's argument is literal text, @FILE or - (standard
// input); an integer's is a host-language integer literal.
#pragma once
#include <string>
#include <vector>

#include "cli/commands.h"
#include "method_calls.h"

namespace zrkhost::cli {

// False with a one-line reason naming the argument (too many arguments, an
// integer that does not parse, a file that cannot be read).
bool MakeArguments(const Declaration& declaration, const Arguments& texts, std::vector<CallValue>& values,
                   std::string& error);

}  // namespace zrkhost::cli
