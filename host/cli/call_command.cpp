// plugin-host call LIB METHOD [ARG...] [options]: loads the plug-in, calls
// one registered method with the arguments its declaration asks for, writes
// the result's bytes to standard output (or --out FILE) and the status line
// to standard error.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <iostream>

#include "cli/call_arguments.h"
#include "cli/call_report.h"
#include "cli/commands.h"
#include "exception_objects/exceptions.h"
#include "loading/loader.h"
#include "registry/instances_events.h"
#include "registry/method_calls.h"
#include "system/debug_capture.h"
#include "text/strings_service.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace zrkhost::cli {
namespace {

constexpr const char* kOperands = "LIB METHOD [ARG...]";
constexpr const char* kText =
    "Loads the plug-in LIB as the host does and calls METHOD once: a global method's name\n"
    "(EncodeBase64ZRK), or Class.Method for a method of a registered class, called on a new instance.\n"
    "Each ARG fills the next parameter of the registered declaration; missing trailing ones take the\n"
    "declaration's defaults. A string parameter takes TEXT as it is, @FILE for the bytes of FILE, or -\n"
    "for the bytes of standard input; an integer parameter takes decimal digits or &h (hex), &o (octal),\n"
    "&b (binary) digits, 32 bits. @FILE and - are read straight into the host string, and the result is\n"
    "written from the host string's own bytes: a call needs the input, the plug-in's working block and\n"
    "the result, as in a host.\n"
    "\n"
    "Standard output gets the result's bytes exactly and nothing else (nothing for nil). Standard error\n"
    "gets the events (with --events), then one line \"name: value\" for each by-reference parameter,\n"
    "then, always last, the status line:\n"
    "  result: nil\n"
    "  result: 4 bytes, encoding 0x00000600      (\"1 byte\" for one; the host's encoding identifier)\n"
    "followed, for every host exception the call raised, in order, by\n"
    "  ; raised CLASS \"MESSAGE\" error ERRORNUMBER\n"
    "for example: result: nil; raised OutOfMemoryException \"Failed to allocate temporary buffer\" error 0\n"
    "In MESSAGE a backslash, a double quote and bytes below 0x20 and 0x7F are written \\\\, \\\" and \\xHH.\n"
    "Last, when the host could not answer the plug-in (the reason for a nil), comes\n"
    "  ; host had no memory for N bytes in ENTRYPOINT     or     ; host failed in ENTRYPOINT\n"
    "with \" (N failures)\" after it when there was more than one.\n"
    "\n"
    "Exit status:\n"
    "  0  the method returned a result or nil and raised nothing\n"
    "  1  the plug-in could not be loaded, an input that opened could not be read into a host string\n"
    "     (no memory, a read error such as a directory under Linux), or the result could not be written\n"
    "  2  bad usage: an unknown option, a missing or extra argument, a bad integer, a file that cannot\n"
    "     be opened, a method the plug-in did not register (the one-line message names it)\n"
    "  3  the method raised a host exception (its result, if any, is still written)\n";

struct CallSettings {
  bool events = false;
  bool yield = false;
  std::string out;  // "": standard output
  std::optional<std::size_t> largestString;  // --no-memory-above
};

// Decimal digits only, as a byte count.
bool ParseByteCount(const std::string& text, std::size_t& count) {
  if (text.empty() || text.size() > 10) return false;
  unsigned long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value >= SIZE_MAX) return false;
  count = static_cast<std::size_t>(value);
  return true;
}

std::vector<Option> CallOptions(CallSettings& settings) {
  std::vector<Option> options = {
      {"--out", "FILE", "write the result's bytes to FILE instead of standard output (empty for nil)",
       [&settings](const Arguments& values, std::string&) {
         settings.out = values[0];
         return true;
       }},
      {"--events", nullptr, "print the instance's events and the host's yields on standard error as they come",
       [&settings](const Arguments&, std::string&) {
         settings.events = true;
         return true;
       }},
      {"--yield", nullptr, "set the instance's Yield property to true before the call",
       [&settings](const Arguments&, std::string&) {
         settings.yield = true;
         return true;
       }},
      {"--no-memory-above", "N",
       "during the call, every string the host makes for the plug-in (its result, a by-reference string, "
       "an exception's message, UTF-8 data) gets no memory when it is larger than N bytes; smaller ones are "
       "made (0: none)",
       [&settings](const Arguments& values, std::string& error) {
         std::size_t largest = 0;
         if (!ParseByteCount(values[0], largest)) {
           error = "--no-memory-above needs a number of bytes, not \"" + values[0] + "\"";
           return false;
         }
         settings.largestString = largest;
         return true;
       }},
  };
  for (Option& option : HostOptions()) options.push_back(std::move(option));
  return options;
}

int Fail(const std::string& message, int status) {
  std::cerr << "plugin-host call: " << message << "\n";
  return status;
}

// The result string, released when the call's report is done.
struct HeldResult {
  REALstring string;
  ~HeldResult() { ReleaseString(string); }
};

// Writes the result's bytes (none for nil) from the host's own buffer to
// standard output or `path`.
bool WriteResult(const std::string& path, REALstring result, std::string& error) {
  const char* data = nullptr;
  std::size_t length = 0;
  if (result != nullptr && !StringData(result, data, length)) length = 0;
  std::FILE* out = stdout;
  if (!path.empty()) {
    out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
      error = "cannot write " + path;
      return false;
    }
  }
#ifdef _WIN32
  if (out == stdout) _setmode(_fileno(stdout), _O_BINARY);
#endif
  bool ok = length == 0 || std::fwrite(data, 1, length, out) == length;
  ok = std::fflush(out) == 0 && ok;
  if (out != stdout) ok = std::fclose(out) == 0 && ok;
  if (!ok) error = "cannot write the result to " + (path.empty() ? std::string("standard output") : path);
  return ok;
}

ResultSummary Summarize(const CallResult& result) {
  ResultSummary summary;
  if (!result.returnsString) {
    summary.kind = ResultSummary::Kind::kNone;
  } else if (result.string != nullptr) {
    const char* data = nullptr;
    summary.kind = ResultSummary::Kind::kString;
    StringData(result.string, data, summary.bytes);
    summary.encoding = result.encoding;
  }
  return summary;
}

}  // namespace

void HelpCall(std::ostream& out) {
  CallSettings unused;
  PrintCommandHelp(out, "call", kOperands, kText, CallOptions(unused));
}

int RunCall(const Arguments& arguments) {
  CallSettings settings;
  Arguments rest;
  std::string error;
  switch (ParseArguments(arguments, CallOptions(settings), rest, error)) {
    case Parsed::kHelp: HelpCall(std::cout); return kExitOk;
    case Parsed::kBad: return Fail(error, kExitUsage);
    case Parsed::kRun: break;
  }
  if (rest.size() < 2) return Fail(rest.empty() ? "needs a library and a method" : "needs a method", kExitUsage);
  const std::string& library = rest[0];
  const std::string& method = rest[1];
  const bool classMethod = method.find('.') != std::string::npos;
  if (!classMethod && (settings.events || settings.yield)) {
    return Fail(std::string(settings.yield ? "--yield" : "--events") + " is for a class method (Class.Method)",
                kExitUsage);
  }

  LoadedPlugin plugin;
  {
    // Start-up diagnostics are not part of the call's output.
    DebugCapture capture;
    if (!LoadPlugin(library, plugin, error)) {
      WriteOriginalStderr("plugin-host call: " + error + "\n");
      return kExitFailed;
    }
    RunPluginMain(plugin);
  }

  std::optional<Declaration> declaration = FindDeclaration(method, error);
  if (!declaration.has_value()) return Fail(error, kExitUsage);
  std::vector<CallValue> values;
  ArgumentStrings strings;
  if (const int status = MakeArguments(*declaration, Arguments(rest.begin() + 2, rest.end()), values, strings, error);
      status != kExitOk) {
    return Fail(error, status);
  }

  HostInstance instance = nullptr;
  if (classMethod) {
    instance = NewInstance(method.substr(0, method.find('.')));
    if (settings.events) InstallRecordingHandlers(instance, RecordingHandlers{});
    if (settings.yield && !SetBooleanProperty(instance, "Yield", true)) {
      DestroyInstance(instance);
      return Fail("--yield: the class has no Yield property", kExitUsage);
    }
  }
  if (settings.events) SetEventEcho(&std::cerr);

  ClearRaisedExceptions();
  TakeHostFailures();
  CallResult result;
  if (settings.largestString) FailStringAllocationsAbove(*settings.largestString, LargeAllocation::kReturnsNull);
  const bool called = CallMethod(method, instance, values, result, error, ResultForm::kHostString);
  FailStringAllocationsAbove(SIZE_MAX, LargeAllocation::kReturnsNull);
  const HeldResult held{result.string};
  const std::vector<RaisedException> raised = RaisedExceptions();
  ClearRaisedExceptions();  // the host is done with them: their objects go
  const HostFailures failures = TakeHostFailures();
  SetEventEcho(nullptr);
  if (instance != nullptr) DestroyInstance(instance);
  if (!called) return Fail(error, kExitUsage);

  const bool written = WriteResult(settings.out, result.string, error);
  PrintByRefValues(std::cerr, *declaration, result);
  std::cerr << StatusLine(Summarize(result), raised, failures) << "\n";
  if (!written) return Fail(error, kExitFailed);
  return raised.empty() ? kExitOk : kExitRaised;
}

}  // namespace zrkhost::cli
