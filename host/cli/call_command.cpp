// plugin-host call LIB METHOD ARGS... [--events] [--yield] [host options]:
// loads the plug-in, calls one registered method with the arguments the
// declaration asks for and writes the result's bytes to standard output.
// METHOD is a global method's name, or Class.Method for a method of a
// class, called on a new instance. A string argument is literal text,
// @FILE for a file's bytes, or - for standard input; an integer is decimal
// or &h/&o/&b. --events prints the instance's events (and the host's
// yields) to standard error as they come, then the result's size and
// encoding; --yield sets the instance's Yield property first.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "cli/commands.h"
#include "debug_capture.h"
#include "instances_events.h"
#include "loader.h"
#include "method_calls.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace zrkhost::cli {
namespace {

struct CallOptions {
  bool events = false;
  bool yield = false;
};

// Takes the call's own flags out; the rest goes to ApplyHostOptions.
Arguments TakeCallOptions(const Arguments& arguments, CallOptions& options) {
  Arguments rest;
  for (const std::string& argument : arguments) {
    if (argument == "--events") {
      options.events = true;
    } else if (argument == "--yield") {
      options.yield = true;
    } else {
      rest.push_back(argument);
    }
  }
  return rest;
}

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

bool MakeArguments(const Declaration& declaration, const Arguments& texts, std::vector<CallValue>& values,
                   std::string& error) {
  if (texts.size() > declaration.parameters.size()) {
    error = declaration.name + " takes " + std::to_string(declaration.parameters.size()) + " arguments";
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

std::string Hex32(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}


// What the method left in its by-reference parameters, one line each on
// standard error ("name: text" or "mode: 493"), so the result bytes on
// standard output stay exactly the method's result.
void PrintByRefValues(const Declaration& declaration, const CallResult& result) {
  std::size_t next = 0;
  for (const DeclaredParameter& parameter : declaration.parameters) {
    if (!parameter.byRef || next >= result.byRefValues.size()) continue;
    const CallValue& value = result.byRefValues[next++];
    std::cerr << parameter.name << ": ";
    if (value.type == DeclaredParameter::Type::kInteger) {
      std::cerr << value.integer;
    } else if (value.bytes.has_value()) {
      std::cerr << *value.bytes;
    } else {
      std::cerr << "nil";
    }
    std::cerr << "\n";
  }
}

int Fail(const std::string& message, int status) {
  std::cerr << "plugin-host call: " << message << "\n";
  return status;
}

}  // namespace

int RunCall(const Arguments& arguments) {
  CallOptions options;
  Arguments rest;
  std::string error;
  if (!ApplyHostOptions(TakeCallOptions(arguments, options), rest, error)) return Fail(error, 2);
  if (rest.size() < 2) return Fail("needs a library and a method", 2);
  const std::string& library = rest[0];
  const std::string& method = rest[1];

  LoadedPlugin plugin;
  {
    // Start-up diagnostics are not part of the call's output.
    DebugCapture capture;
    if (!LoadPlugin(library, plugin, error)) {
      WriteOriginalStderr("plugin-host call: " + error + "\n");
      return 1;
    }
    RunPluginMain(plugin);
  }

  std::optional<Declaration> declaration = FindDeclaration(method, error);
  if (!declaration.has_value()) return Fail(error, 1);
  std::vector<CallValue> values;
  if (!MakeArguments(*declaration, Arguments(rest.begin() + 2, rest.end()), values, error)) return Fail(error, 2);

  HostInstance instance = nullptr;
  const std::size_t dot = method.find('.');
  if (dot != std::string::npos) {
    instance = NewInstance(method.substr(0, dot));
    if (options.events) InstallRecordingHandlers(instance, RecordingHandlers{});
    if (options.yield && !SetBooleanProperty(instance, "Yield", true)) return Fail("the class has no Yield", 1);
  }
  if (options.events) SetEventEcho(&std::cerr);

  CallResult result;
  const bool called = CallMethod(method, instance, values, result, error);
  SetEventEcho(nullptr);
  if (instance != nullptr) DestroyInstance(instance);
  if (!called) return Fail(error, 1);

#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  if (result.bytes.has_value()) std::cout.write(result.bytes->data(), static_cast<std::streamsize>(result.bytes->size()));
  std::cout.flush();
  PrintByRefValues(*declaration, result);
  if (options.events) {
    if (result.bytes.has_value()) {
      std::cerr << "result: " << result.bytes->size() << " bytes, encoding " << Hex32(result.encoding) << "\n";
    } else {
      std::cerr << "result: nil\n";
    }
  }
  return 0;
}

}  // namespace zrkhost::cli
