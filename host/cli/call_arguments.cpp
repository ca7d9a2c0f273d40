#include "cli/call_arguments.h"

#include <fstream>
#include <iostream>
#include <iterator>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

namespace zrkhost::cli {
namespace {

bool ReadAll(std::istream& in, std::string& bytes) {
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool StringArgument(const std::string& text, std::string& bytes, std::string& error) {
  if (text == "-") {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    if (ReadAll(std::cin, bytes)) return true;
    error = "cannot read standard input";
    return false;
  }
  if (!text.empty() && text[0] == '@') {
    std::ifstream file(text.substr(1), std::ios::binary);
    if (file && ReadAll(file, bytes)) return true;
    error = "cannot read " + text.substr(1);
    return false;
  }
  bytes = text;
  return true;
}

}  // namespace

bool MakeArguments(const Declaration& declaration, const Arguments& texts, std::vector<CallValue>& values,
                   std::string& error) {
  if (texts.size() > declaration.parameters.size()) {
    const std::size_t n = declaration.parameters.size();
    error = declaration.name + " takes " + std::to_string(n) + (n == 1 ? " argument" : " arguments") + "; \"" +
            texts[n] + "\" is one too many";
    return false;
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const DeclaredParameter& parameter = declaration.parameters[i];
    if (parameter.type == DeclaredParameter::Type::kInteger) {
      std::int32_t value = 0;
      if (!ParseIntegerLiteral(texts[i], value)) {
        error = parameter.name + " needs an integer, not \"" + texts[i] + "\"";
        return false;
      }
      values.push_back(CallValue::Integer(value));
    } else {
      std::string bytes;
      if (!StringArgument(texts[i], bytes, error)) return false;
      values.push_back(CallValue::String(bytes));
    }
  }
  return true;
}

}  // namespace zrkhost::cli
