#include "cli/call_arguments.h"

#include <cstdio>
#include <memory>

#include "text/strings_service.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace zrkhost::cli {
namespace {

constexpr std::uint32_t kNoEncoding = encoding::kUnknown;  // raw bytes, as every argument of the CLI

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// @FILE or - as a host string read straight from the file; any other text
// as it is. A file that cannot be opened is bad usage; one that cannot be
// read into a host string (no memory, too long, a read error) a failure.
int StringArgument(const std::string& text, CallValue& value, ArgumentStrings& strings, std::string& error) {
  const bool standardInput = text == "-";
  if (!standardInput && (text.empty() || text[0] != '@')) {
    value = CallValue::String(text);
    return kExitOk;
  }
  std::unique_ptr<std::FILE, CloseFile> opened;
  std::FILE* file = stdin;
  const std::string name = standardInput ? "standard input" : text.substr(1);
  if (standardInput) {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
#endif
  } else {
    opened.reset(std::fopen(name.c_str(), "rb"));
    file = opened.get();
  }
  if (file == nullptr) {
    error = "cannot read " + name;
    return kExitUsage;
  }
  std::string why;
  REALstring made = NewStringFromFile(file, kNoEncoding, why);
  if (made == nullptr) {
    error = "cannot read " + name + ": " + why;
    return kExitFailed;
  }
  strings.Hold(made);
  value = CallValue::MadeString(made);
  return kExitOk;
}

}  // namespace

ArgumentStrings::~ArgumentStrings() {
  for (REALstring text : strings_) ReleaseString(text);
}

int MakeArguments(const Declaration& declaration, const Arguments& texts, std::vector<CallValue>& values,
                  ArgumentStrings& strings, std::string& error) {
  const std::size_t n = declaration.parameters.size();
  if (texts.size() > n) {
    error = declaration.name + " takes " + std::to_string(n) + (n == 1 ? " argument" : " arguments") + "; \"" +
            texts[n] + "\" is one too many";
    return kExitUsage;
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const DeclaredParameter& parameter = declaration.parameters[i];
    CallValue value;
    if (parameter.type == DeclaredParameter::Type::kInteger) {
      std::int32_t integer = 0;
      if (!ParseIntegerLiteral(texts[i], integer)) {
        error = parameter.name + " needs an integer, not \"" + texts[i] + "\"";
        return kExitUsage;
      }
      value = CallValue::Integer(integer);
    } else if (const int status = StringArgument(texts[i], value, strings, error); status != kExitOk) {
      return status;
    }
    values.push_back(value);
  }
  return kExitOk;
}

}  // namespace zrkhost::cli
