// Reading the host-language declarations of registered methods, as far as
// the host stand-in needs them to pass arguments: parameter names, types
// (string, integer), ByRef and defaults, and the return type.
#include <algorithm>
#include <cctype>

#include "registry/method_calls.h"

namespace zrkhost {
namespace {

std::string Trimmed(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Splits at commas outside quoted texts ("," may stand in a default).
std::vector<std::string> SplitParameters(const std::string& list) {
  std::vector<std::string> parts;
  std::string current;
  bool quoted = false;
  for (char c : list) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!Trimmed(current).empty() || !parts.empty()) parts.push_back(current);
  return parts;
}

// "byref name as Integer = 0"
bool ParseParameter(const std::string& text, DeclaredParameter& parameter, std::string& error) {
  std::string rest = Trimmed(text);
  const std::size_t equals = rest.find('=');
  if (equals != std::string::npos) {
    parameter.defaultValue = Trimmed(rest.substr(equals + 1));
    rest = Trimmed(rest.substr(0, equals));
  }
  const std::string lower = Lower(rest);
  if (lower.compare(0, 6, "byref ") == 0) {
    parameter.byRef = true;
    rest = Trimmed(rest.substr(6));
  }
  const std::size_t as = Lower(rest).find(" as ");
  if (as == std::string::npos) {
    error = "parameter without type: " + text;
    return false;
  }
  parameter.name = Trimmed(rest.substr(0, as));
  const std::string type = Lower(Trimmed(rest.substr(as + 4)));
  if (type == "string") {
    parameter.type = DeclaredParameter::Type::kString;
  } else if (type == "integer") {
    parameter.type = DeclaredParameter::Type::kInteger;
  } else {
    error = "parameter type not supported by the host stand-in: " + type;
    return false;
  }
  return true;
}

}  // namespace

bool ParseDeclaration(const std::string& text, Declaration& declaration, std::string& error) {
  const std::size_t open = text.find('(');
  const std::size_t close = text.rfind(')');
  declaration = Declaration{};
  if (open == std::string::npos || close == std::string::npos || close < open) {
    declaration.name = Trimmed(text);
    return !declaration.name.empty();
  }
  declaration.name = Trimmed(text.substr(0, open));
  for (const std::string& part : SplitParameters(text.substr(open + 1, close - open - 1))) {
    DeclaredParameter parameter;
    if (!ParseParameter(part, parameter, error)) return false;
    declaration.parameters.push_back(parameter);
  }
  const std::string tail = Trimmed(text.substr(close + 1));
  if (Lower(tail).compare(0, 3, "as ") == 0) declaration.returnType = Lower(Trimmed(tail.substr(3)));
  return true;
}

}  // namespace zrkhost
