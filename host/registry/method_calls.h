// Calling registered methods as the host does: the method is found by its
// declaration, the arguments are passed in the declaration's order with the
// types it gives (strings as host string references, integers as 32-bit
// words, by-reference parameters as the address of a word), the instance
// first for a class method, with the plain C calling convention.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "registry/instances.h"
#include "resolver/host_abi.h"

namespace zrkhost {

// One parameter of a declaration such as
// "EncodeBase64ZRK(s as string, breakposition as integer = 0, ...) as string".
struct DeclaredParameter {
  enum class Type { kString, kInteger };
  std::string name;
  Type type = Type::kString;
  bool byRef = false;
  std::optional<std::string> defaultValue;  // the text after "=", trimmed
};

struct Declaration {
  std::string name;
  std::vector<DeclaredParameter> parameters;
  std::string returnType;  // "" for none; lower case
};

// Reads a declaration; false (with the reason) for a form the host stand-in
// does not know, such as a parameter type other than string or integer.
bool ParseDeclaration(const std::string& text, Declaration& declaration, std::string& error);

// A value passed to or coming back from a call. A string value of nullopt is
// the null reference.
struct CallValue {
  DeclaredParameter::Type type = DeclaredParameter::Type::kString;
  std::optional<std::string> bytes;
  std::uint32_t encoding = encoding::kUnknown;  // for strings made from `bytes`
  std::int32_t integer = 0;
  REALstring made = nullptr;  // a string the caller made and keeps, passed as it is

  static CallValue String(std::optional<std::string> bytes);
  static CallValue Integer(std::int32_t value);
  // A host string the caller holds (NewStringFromFile): no copy is made
  // for the call, and the caller releases it afterwards.
  static CallValue MadeString(REALstring text);
};

// How the result comes back: its bytes copied into CallResult::bytes, or
// the host string itself in CallResult::string, which the caller reads in
// place (StringData) and releases (ReleaseString).
enum class ResultForm { kBytes, kHostString };

struct CallResult {
  bool returnsString = false;
  std::optional<std::string> bytes;  // nullopt: the method returned nil (or ResultForm::kHostString)
  REALstring string = nullptr;       // ResultForm::kHostString: the result, held by the host; null for nil
  std::uint32_t encoding = 0;        // of a non-nil result
  std::vector<CallValue> byRefValues;  // by-reference parameters after the call
  // For the reference checks: the count of every string argument right
  // after the call (1 when the plug-in gave back all it took), and of the
  // result once the host took it over (1: held once, by the host).
  std::vector<int> argumentRefsAfter;
  int resultRefs = 0;
};

// Calls `method`: the name of a global method ("EncodeBase64ZRK"), or
// "Class.Method" for a method of a registered class, run on `instance`.
// Missing trailing arguments take the declaration's defaults. Every string
// argument is made as a host string for the call and released after it; the
// result is read and released. False (with the reason) when the method is
// not registered or the arguments do not fit.
bool CallMethod(const std::string& method, HostInstance instance, const std::vector<CallValue>& arguments,
                CallResult& result, std::string& error, ResultForm form = ResultForm::kBytes);

// An integer as the host language writes it: decimal, or &h (hex), &o
// (octal), &b (binary) digits; 32-bit, unsigned forms wrap. False when not.
bool ParseIntegerLiteral(const std::string& text, std::int32_t& value);

// The declaration of `method` as registered, for the CLI's argument parsing.
std::optional<Declaration> FindDeclaration(const std::string& method, std::string& error);

}  // namespace zrkhost
