// The host stand-in's registry: what the plug-in registered through
// "PluginRegisterClass", "PluginRegisterModule" and "PluginRegisterMethod".
// Each entry keeps the record's address and a snapshot of its words and
// texts as they were at the call. Like a real host, registering a class
// writes forSystemUse and every event's identifier word into the record.
#pragma once
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zrkhost {

// Where a class's data block begins within each of its instances; written
// into forSystemUse when the class is registered.
constexpr std::uint32_t kClassDataOffset = 16;

using Text = std::optional<std::string>;  // empty optional: a null text

struct RegisteredAttribute {
  Text name;
  Text value;
};

struct RegisteredMethod {
  const void* record = nullptr;  // the method record the host was handed
  std::uintptr_t function = 0;
  Text declaration;
  std::uint32_t flags = 0;
  std::vector<RegisteredAttribute> attributes;  // none at level 9
};

struct RegisteredProperty {
  const void* record = nullptr;
  Text name;
  Text type;
  std::uint32_t flags = 0;
  std::uintptr_t getter = 0;  // 0xFFFFFFFF: the standard accessor
  std::uintptr_t setter = 0;
  std::int32_t offset = 0;
  std::vector<RegisteredAttribute> attributes;
};

struct RegisteredEvent {
  const void* record = nullptr;  // at level 9 the 8-byte copy
  Text declaration;
  std::uint32_t eventId = 0;     // the identifier the host assigned
};

struct ClassRegistration {
  const void* record = nullptr;
  std::vector<std::uint32_t> words;  // 29 words, or 25 at level 9
  std::int32_t version = 0;
  Text name;
  Text superName;
  std::int32_t dataSize = 0;
  std::uint32_t forSystemUse = 0;  // as the host set it
  std::uint32_t flags = 0;
  std::vector<RegisteredProperty> properties;
  std::vector<RegisteredMethod> methods;
  std::vector<RegisteredEvent> events;
  std::vector<Text> constants;  // declarations
  std::vector<RegisteredProperty> sharedProperties;
  std::vector<RegisteredMethod> sharedMethods;
  std::vector<RegisteredAttribute> attributes;
};

struct ModuleRegistration {
  const void* record = nullptr;
  std::vector<std::uint32_t> words;  // 27 words, or 12 at level 9
  std::int32_t version = 0;
  Text name;
  std::uint32_t flags = 0;  // 0 at level 9, which has no flags word
  std::vector<RegisteredMethod> methods;
  std::vector<RegisteredProperty> properties;
  std::vector<Text> constants;
  std::vector<RegisteredAttribute> attributes;
};

// Puts the three registration entry points into the entry table.
void InstallRegistry();
// Forgets every registration (tests that load the plug-in again); event
// identifiers start at 1 again.
void ClearRegistrations();

std::vector<ClassRegistration> RegisteredClasses();
std::vector<ModuleRegistration> RegisteredModules();
// Methods registered one by one, in the order they came.
std::vector<RegisteredMethod> RegisteredGlobalMethods();

// The class registered under `name`, if any.
std::optional<ClassRegistration> RegisteredClass(const std::string& name);

struct FoundMethod {
  void* function = nullptr;
  std::uint32_t flags = 0;
  Text declaration;
};
// The first registered method whose declaration begins with
// `declarationPrefix`: global methods registered one by one, then those of
// the modules, then those of the classes (shared ones after the others).
std::optional<FoundMethod> FindMethod(const std::string& declarationPrefix);

// Everything registered, for `plugin-host info`: classes with their members
// (declarations, flags in hex), modules with theirs, properties with their
// attributes, and methods registered one by one.
void PrintRegistrations(std::ostream& out);

}  // namespace zrkhost
