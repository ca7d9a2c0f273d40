#include "plugin_methods.h"

#include <cstring>

namespace zrktest {
namespace {

using zrkhost::CallValue;

// Deterministic bytes of every value.
std::string Pattern(std::size_t n) {
  std::string bytes(n, '\0');
  std::uint32_t x = 0x2545F491u;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 23);
  }
  return bytes;
}

std::vector<PluginMethod> MakeTable() {
  const CallValue data = CallValue::String(Pattern(9000));
  const CallValue text = CallValue::String("QUJD-_8=\r\nTWFu" + std::string(40, 'A'));
  const CallValue uuText = CallValue::String("x\r\nbegin 644 caf\xC3\xA9.txt\r\n#0V%T\r\n`\r\nend\r\n");
  const CallValue breakAt76 = CallValue::Integer(76);
  const CallValue crlf = CallValue::String("\r\n");
  return {
      {"encode", "EncodeBase64ZRK", {data, breakAt76, crlf}, Failure::kNilQuietly},
      {"encode URL", "EncodeBase64URLZRK", {data, breakAt76, crlf}, Failure::kNilQuietly},
      {"decode", "DecodeBase64ZRK", {text}, Failure::kNilQuietly},
      {"decode URL", "DecodeBase64URLZRK", {text}, Failure::kTemporaryBuffer},
      {"uuencode", "uuEncodeZRK", {data, CallValue::String("caf\xE9.txt"), CallValue::Integer(0644)},
       Failure::kAllocateMemory},
      {"uudecode", "uuDecodeZRK", {uuText, CallValue::String("old"), CallValue::Integer(5)},
       Failure::kAllocateMemory},
      {"class encode", "Base64ZRK.EncodeBase64", {data, breakAt76, crlf}, Failure::kNilQuietly},
      {"class decode", "Base64ZRK.DecodeBase64", {text}, Failure::kNilQuietly},
  };
}

}  // namespace

const std::vector<PluginMethod>& PluginMethods() {
  static const std::vector<PluginMethod> table = MakeTable();
  return table;
}

bool IsClassMethod(const PluginMethod& method) { return std::strchr(method.method, '.') != nullptr; }

}  // namespace zrktest
