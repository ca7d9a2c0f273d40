// Every method the plug-in registers, once: how the host names it, the
// ordinary arguments of one call, and how the method reports a working
// block it cannot have. The fault walk, the bad-host-input test, the
// out-of-memory test and the thread test all take their calls from this
// table, and a test checks it against what the plug-in registered, so a
// new method cannot slip past them.
#pragma once
#include <string>
#include <vector>

#include "registry/method_calls.h"

namespace zrktest {

// How a method reports a failure it cannot work around.
enum class Failure {
  kNilQuietly,       // nil, no exception
  kTemporaryBuffer,  // nil and OutOfMemoryException "Failed to allocate temporary buffer"
  kAllocateMemory,   // nil and OutOfMemoryException "Failed to allocate memory..."
};

struct PluginMethod {
  const char* label;
  const char* method;  // "EncodeBase64ZRK", or "Base64ZRK.EncodeBase64" for the class
  std::vector<zrkhost::CallValue> arguments;
  Failure onBlockFailure;
};

// Global methods first, then the class's, each once. The inputs reach past
// the class's first two progress steps; the decoders' text holds both
// alphabets' extra characters and a line break; the uu name is not 7-bit.
const std::vector<PluginMethod>& PluginMethods();

// Whether the method is the class's (the host calls it on an instance).
bool IsClassMethod(const PluginMethod& method);

}  // namespace zrktest
