// plugin-host info: what the plug-in registered, one line per record or member.
#include <ios>

#include "registry/registry.h"

namespace zrkhost {
namespace {

constexpr std::uintptr_t kStandardAccessor = 0xFFFFFFFFu;

std::string Shown(const Text& text) { return text.has_value() ? *text : "(null)"; }

std::ostream& Hex(std::ostream& out, std::uint32_t value) {
  return out << "0x" << std::hex << std::uppercase << value << std::dec << std::nouppercase;
}

const char* Accessor(std::uintptr_t routine) {
  if (routine == 0) return "none";
  return routine == kStandardAccessor ? "standard" : "routine";
}

void PrintAttributes(std::ostream& out, const std::vector<RegisteredAttribute>& attributes, const char* indent) {
  for (const RegisteredAttribute& a : attributes) {
    out << indent << "attribute " << Shown(a.name) << " = "
        << (a.value.has_value() ? "\"" + *a.value + "\"" : std::string("(null)")) << "\n";
  }
}

void PrintMethods(std::ostream& out, const std::vector<RegisteredMethod>& methods, const char* kind,
                  const char* indent) {
  for (const RegisteredMethod& m : methods) {
    out << indent << kind << " " << Shown(m.declaration) << " flags ";
    Hex(out, m.flags) << (m.function == 0 ? " (no function)" : "") << "\n";
    PrintAttributes(out, m.attributes, "    ");
  }
}

void PrintProperties(std::ostream& out, const std::vector<RegisteredProperty>& properties, const char* kind) {
  for (const RegisteredProperty& p : properties) {
    out << "  " << kind << " " << Shown(p.name) << " as " << Shown(p.type) << " flags ";
    Hex(out, p.flags) << " getter " << Accessor(p.getter) << " setter " << Accessor(p.setter);
    if (p.getter == kStandardAccessor || p.setter == kStandardAccessor) out << " offset " << p.offset;
    out << "\n";
    PrintAttributes(out, p.attributes, "    ");
  }
}

void PrintConstants(std::ostream& out, const std::vector<Text>& constants) {
  for (const Text& k : constants) out << "  constant " << Shown(k) << "\n";
}

}  // namespace

void PrintRegistrations(std::ostream& out) {
  for (const ClassRegistration& c : RegisteredClasses()) {
    out << "class " << Shown(c.name);
    if (c.superName.has_value()) out << " inherits " << *c.superName;
    out << " version " << c.version << " dataSize " << c.dataSize << " flags ";
    Hex(out, c.flags) << " forSystemUse " << c.forSystemUse << "\n";
    PrintAttributes(out, c.attributes, "  ");
    PrintProperties(out, c.properties, "property");
    PrintMethods(out, c.methods, "method", "  ");
    for (const RegisteredEvent& e : c.events) out << "  event " << Shown(e.declaration) << " id " << e.eventId << "\n";
    PrintConstants(out, c.constants);
    PrintProperties(out, c.sharedProperties, "shared property");
    PrintMethods(out, c.sharedMethods, "shared method", "  ");
  }
  for (const ModuleRegistration& m : RegisteredModules()) {
    out << "module " << Shown(m.name) << " version " << m.version << " flags ";
    Hex(out, m.flags) << "\n";
    PrintAttributes(out, m.attributes, "  ");
    PrintMethods(out, m.methods, "method", "  ");
    PrintProperties(out, m.properties, "property");
    PrintConstants(out, m.constants);
  }
  PrintMethods(out, RegisteredGlobalMethods(), "method", "");
}

}  // namespace zrkhost
