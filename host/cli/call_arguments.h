// The arguments of plugin-host call as the method's declaration asks for
// them: a string parameter's argument is literal text, @FILE or - (standard
// input); an integer's is a host-language integer literal.
#pragma once
#include <string>
#include <vector>

#include "cli/commands.h"
#include "registry/method_calls.h"
#include "resolver/host_abi.h"

namespace zrkhost::cli {

// The host strings read from files for a call (@FILE, -), each read straight
// into its string's buffer; released when this goes.
class ArgumentStrings {
 public:
  ArgumentStrings() = default;
  ArgumentStrings(const ArgumentStrings&) = delete;
  ArgumentStrings& operator=(const ArgumentStrings&) = delete;
  ~ArgumentStrings();
  void Hold(REALstring text) { strings_.push_back(text); }

 private:
  std::vector<REALstring> strings_;
};

// kExitOk, or with a one-line reason naming the argument kExitUsage (too
// many arguments, an integer that does not parse, a file that cannot be
// opened) or kExitFailed (a file that cannot be read into a host string).
int MakeArguments(const Declaration& declaration, const Arguments& texts, std::vector<CallValue>& values,
                  ArgumentStrings& strings, std::string& error);

}  // namespace zrkhost::cli
