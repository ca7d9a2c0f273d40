#include "cli/call_report.h"

#include <cstdio>

namespace zrkhost::cli {
namespace {

std::string Hex32(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(byte));
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

}  // namespace

void PrintByRefValues(std::ostream& out, const Declaration& declaration, const CallResult& result) {
  std::size_t next = 0;
  for (const DeclaredParameter& parameter : declaration.parameters) {
    if (!parameter.byRef || next >= result.byRefValues.size()) continue;
    const CallValue& value = result.byRefValues[next++];
    out << parameter.name << ": ";
    if (value.type == DeclaredParameter::Type::kInteger) {
      out << value.integer;
    } else if (value.bytes.has_value()) {
      out << *value.bytes;
    } else {
      out << "nil";
    }
    out << "\n";
  }
}

std::string StatusLine(const ResultSummary& result, const std::vector<RaisedException>& raised,
                       const HostFailures& failures) {
  std::string line = "result: ";
  switch (result.kind) {
    case ResultSummary::Kind::kNone: line += "none"; break;
    case ResultSummary::Kind::kNil: line += "nil"; break;
    case ResultSummary::Kind::kString:
      line += std::to_string(result.bytes) + (result.bytes == 1 ? " byte" : " bytes") + ", encoding " +
              Hex32(result.encoding);
      break;
  }
  for (const RaisedException& exception : raised) {
    line += "; raised " + exception.className + " " + Quoted(exception.message) + " error " +
            std::to_string(exception.errorNumber);
  }
  if (failures.count > 0) {
    const std::string where = failures.entryPoint != nullptr ? failures.entryPoint : "an entry point";
    line += failures.bytes > 0 ? "; host had no memory for " + std::to_string(failures.bytes) + " bytes in " + where
                               : "; host failed in " + where;
    if (failures.count > 1) line += " (" + std::to_string(failures.count) + " failures)";
  }
  return line;
}

}  // namespace zrkhost::cli
