// What plugin-host call writes to standard error after the call: the
// by-reference values the method left, then the status line.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "exception_objects/exceptions.h"
#include "registry/method_calls.h"
#include "resolver/entry_guard.h"

namespace zrkhost::cli {

// What came back, without the bytes themselves.
struct ResultSummary {
  enum class Kind { kNone, kNil, kString };  // kNone: the method returns nothing
  Kind kind = Kind::kNil;
  std::size_t bytes = 0;
  std::uint32_t encoding = 0;
};

// "name: text" (or "name: 493", "name: nil") for each by-reference
// parameter, in the declaration's order.
void PrintByRefValues(std::ostream& out, const Declaration& declaration, const CallResult& result);

// One line, without its line end:
//   result: nil
//   result: 4 bytes, encoding 0x00000600
//   result: none                       (a method without a return value)
// then, for every host exception raised, in order:
//   ; raised OutOfMemoryException "Failed to allocate temporary buffer" error 0
// In the message a backslash, a double quote and the bytes below 0x20 and
// 0x7F are written as \\, \" and \xHH, so the line stays one line. Last,
// when the host itself failed to answer the plug-in (no memory for a
// string: the reason for a nil):
//   ; host had no memory for 838860800 bytes in REALBuildStringWithEncoding
//   ; host failed in PluginRegisterClass        (when the size is not known)
// with " (N failures)" after it when there was more than one.
std::string StatusLine(const ResultSummary& result, const std::vector<RaisedException>& raised,
                       const HostFailures& failures);

}  // namespace zrkhost::cli
