#include "registry/registry.h"

#include <cstring>
#include <mutex>

#include "registry/registry_layout.h"
#include "resolver/entry_guard.h"
#include "resolver/entry_table.h"

namespace zrkhost {

namespace layout {

std::uint32_t WordAt(const void* record, std::size_t byteOffset) {
  std::uint32_t word;
  std::memcpy(&word, static_cast<const unsigned char*>(record) + byteOffset, sizeof word);
  return word;
}

void SetWordAt(void* record, std::size_t byteOffset, std::uint32_t value) {
  std::memcpy(static_cast<unsigned char*>(record) + byteOffset, &value, sizeof value);
}

const void* AddressAt(const void* record, std::size_t byteOffset) {
  return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(WordAt(record, byteOffset)));
}

}  // namespace layout

namespace {

using namespace layout;

// The stand-in reads at most this many records of one array, so that a
// wild count shows up as a short list instead of a crash of the host.
constexpr std::int32_t kMostRecordsRead = 10000;

struct Registry {
  std::mutex mutex;
  std::vector<ClassRegistration> classes;
  std::vector<ModuleRegistration> modules;
  std::vector<RegisteredMethod> methods;
  std::uint32_t nextEventId = 1;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// The record sizes of the level the record was registered at.
struct MemberSizes {
  std::size_t method, property, event, constant;
  bool hasAttributes;
};

MemberSizes SizesFor(std::int32_t version) {
  if (version == kLevel9) {
    return {method::kLevel9Size, property::kLevel9Size, event::kLevel9Size, constant::kLevel9Size, false};
  }
  return {method::kSize, property::kSize, event::kSize, constant::kSize, true};
}

Text TextAt(const void* record, std::size_t byteOffset) {
  const auto* text = static_cast<const char*>(AddressAt(record, byteOffset));
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

std::vector<std::uint32_t> WordsOf(const void* record, std::size_t size) {
  std::vector<std::uint32_t> words(size / 4);
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = WordAt(record, i * 4);
  return words;
}

// Calls `read` with the address of each record of the array that the
// (array, count) words of `owner` describe.
template <typename Read>
void ForEachRecord(const void* owner, std::size_t arrayOffset, std::size_t countOffset, std::size_t recordSize,
                   Read read) {
  const auto* array = static_cast<const unsigned char*>(AddressAt(owner, arrayOffset));
  const auto count = static_cast<std::int32_t>(WordAt(owner, countOffset));
  if (array == nullptr) return;
  for (std::int32_t i = 0; i < count && i < kMostRecordsRead; ++i) read(array + i * recordSize);
}

std::vector<RegisteredAttribute> ReadAttributes(const void* owner, std::size_t arrayOffset,
                                                std::size_t countOffset) {
  std::vector<RegisteredAttribute> attributes;
  ForEachRecord(owner, arrayOffset, countOffset, attribute::kSize, [&](const void* a) {
    attributes.push_back({TextAt(a, attribute::kName), TextAt(a, attribute::kValue)});
  });
  return attributes;
}

std::vector<RegisteredMethod> ReadMethods(const void* owner, std::size_t arrayOffset, std::size_t countOffset,
                                          const MemberSizes& sizes) {
  std::vector<RegisteredMethod> methods;
  ForEachRecord(owner, arrayOffset, countOffset, sizes.method, [&](const void* m) {
    RegisteredMethod method;
    method.record = m;
    method.function = WordAt(m, method::kFunction);
    method.declaration = TextAt(m, method::kDeclaration);
    method.flags = WordAt(m, method::kFlags);
    if (sizes.hasAttributes) method.attributes = ReadAttributes(m, method::kAttributes, method::kAttributeCount);
    methods.push_back(std::move(method));
  });
  return methods;
}

std::vector<RegisteredProperty> ReadProperties(const void* owner, std::size_t arrayOffset,
                                               std::size_t countOffset, const MemberSizes& sizes) {
  std::vector<RegisteredProperty> properties;
  ForEachRecord(owner, arrayOffset, countOffset, sizes.property, [&](const void* p) {
    RegisteredProperty property;
    property.record = p;
    property.name = TextAt(p, property::kName);
    property.type = TextAt(p, property::kType);
    property.flags = WordAt(p, property::kFlags);
    property.getter = WordAt(p, property::kGetter);
    property.setter = WordAt(p, property::kSetter);
    property.offset = static_cast<std::int32_t>(WordAt(p, property::kOffset));
    if (sizes.hasAttributes) {
      property.attributes = ReadAttributes(p, property::kAttributes, property::kAttributeCount);
    }
    properties.push_back(std::move(property));
  });
  return properties;
}

std::vector<Text> ReadConstants(const void* owner, std::size_t arrayOffset, std::size_t countOffset,
                                const MemberSizes& sizes) {
  std::vector<Text> constants;
  ForEachRecord(owner, arrayOffset, countOffset, sizes.constant,
                [&](const void* k) { constants.push_back(TextAt(k, constant::kDeclaration)); });
  return constants;
}

// Gives every event of the class an identifier of its own, written into
// the event record the class record points at (at level 9 the copy).
std::vector<RegisteredEvent> AssignEventIds(void* classRecord, const MemberSizes& sizes, std::uint32_t& nextId) {
  std::vector<RegisteredEvent> events;
  ForEachRecord(classRecord, klass::kEvents, klass::kEventCount, sizes.event, [&](const void* e) {
    RegisteredEvent event;
    event.record = e;
    event.declaration = TextAt(e, event::kDeclaration);
    event.eventId = nextId++;
    SetWordAt(const_cast<void*>(e), event::kEventId, event.eventId);
    events.push_back(std::move(event));
  });
  return events;
}

void RecordClass(void* record) {
  ClassRegistration entry;
  entry.record = record;
  entry.version = static_cast<std::int32_t>(WordAt(record, klass::kVersion));
  const MemberSizes sizes = SizesFor(entry.version);
  entry.words = WordsOf(record, entry.version == kLevel9 ? klass::kLevel9Size : klass::kSize);
  entry.name = TextAt(record, klass::kName);
  entry.superName = TextAt(record, klass::kSuperName);
  entry.dataSize = static_cast<std::int32_t>(WordAt(record, klass::kDataSize));
  entry.flags = WordAt(record, klass::kFlags);
  entry.properties = ReadProperties(record, klass::kProperties, klass::kPropertyCount, sizes);
  entry.methods = ReadMethods(record, klass::kMethods, klass::kMethodCount, sizes);
  entry.constants = ReadConstants(record, klass::kConstants, klass::kConstantCount, sizes);
  entry.sharedProperties = ReadProperties(record, klass::kSharedProperties, klass::kSharedPropertyCount, sizes);
  entry.sharedMethods = ReadMethods(record, klass::kSharedMethods, klass::kSharedMethodCount, sizes);
  entry.attributes = ReadAttributes(record, klass::kAttributes, klass::kAttributeCount);

  std::lock_guard<std::mutex> lock(TheRegistry().mutex);
  entry.events = AssignEventIds(record, sizes, TheRegistry().nextEventId);
  entry.forSystemUse = kClassDataOffset;
  SetWordAt(record, klass::kForSystemUse, kClassDataOffset);
  TheRegistry().classes.push_back(std::move(entry));
}

void RecordModule(void* record) {
  ModuleRegistration entry;
  entry.record = record;
  entry.version = static_cast<std::int32_t>(WordAt(record, module::kVersion));
  const MemberSizes sizes = SizesFor(entry.version);
  const bool level9 = entry.version == kLevel9;
  entry.words = WordsOf(record, level9 ? module::kLevel9Size : module::kSize);
  entry.name = TextAt(record, module::kName);
  entry.methods = ReadMethods(record, module::kMethods, module::kMethodCount, sizes);
  entry.properties = ReadProperties(record, module::kProperties, module::kPropertyCount, sizes);
  entry.constants = ReadConstants(record, module::kConstants, module::kConstantCount, sizes);
  if (!level9) {
    entry.flags = WordAt(record, module::kFlags);
    entry.attributes = ReadAttributes(record, module::kAttributes, module::kAttributeCount);
  }
  std::lock_guard<std::mutex> lock(TheRegistry().mutex);
  TheRegistry().modules.push_back(std::move(entry));
}

// A method on its own always comes in the current layout: the plug-in
// registers global methods one by one from its own table.
void RecordMethod(void* record) {
  RegisteredMethod method;
  method.record = record;
  method.function = WordAt(record, method::kFunction);
  method.declaration = TextAt(record, method::kDeclaration);
  method.flags = WordAt(record, method::kFlags);
  method.attributes = ReadAttributes(record, method::kAttributes, method::kAttributeCount);
  std::lock_guard<std::mutex> lock(TheRegistry().mutex);
  TheRegistry().methods.push_back(std::move(method));
}

// A registration the host has no memory for is dropped whole.
extern "C" void HostPluginRegisterClass(void* record) {
  if (record != nullptr) DoWithoutThrowing("PluginRegisterClass", [record] { RecordClass(record); });
}

extern "C" void HostPluginRegisterModule(void* record) {
  if (record != nullptr) DoWithoutThrowing("PluginRegisterModule", [record] { RecordModule(record); });
}

extern "C" void HostPluginRegisterMethod(void* record) {
  if (record != nullptr) DoWithoutThrowing("PluginRegisterMethod", [record] { RecordMethod(record); });
}

bool BeginsWith(const Text& text, const std::string& prefix) {
  return text.has_value() && text->compare(0, prefix.size(), prefix) == 0;
}

std::optional<FoundMethod> FirstMatch(const std::vector<RegisteredMethod>& methods, const std::string& prefix) {
  for (const RegisteredMethod& m : methods) {
    if (BeginsWith(m.declaration, prefix)) {
      return FoundMethod{reinterpret_cast<void*>(m.function), m.flags, m.declaration};
    }
  }
  return std::nullopt;
}

}  // namespace

void InstallRegistry() {
  Offer<entry::PluginRegisterClass>(&HostPluginRegisterClass);
  Offer<entry::PluginRegisterModule>(&HostPluginRegisterModule);
  Offer<entry::PluginRegisterMethod>(&HostPluginRegisterMethod);
}

void ClearRegistrations() {
  std::lock_guard<std::mutex> lock(TheRegistry().mutex);
  TheRegistry().classes.clear();
  TheRegistry().modules.clear();
  TheRegistry().methods.clear();
  TheRegistry().nextEventId = 1;
}

std::vector<ClassRegistration> RegisteredClasses() {
  std::lock_guard<std::mutex> lock(TheRegistry().mutex);
  return TheRegistry().classes;
}

std::vector<ModuleRegistration> RegisteredModules() {
  std::lock_guard<std::mutex> lock(TheRegistry().mutex);
  return TheRegistry().modules;
}

std::vector<RegisteredMethod> RegisteredGlobalMethods() {
  std::lock_guard<std::mutex> lock(TheRegistry().mutex);
  return TheRegistry().methods;
}

std::optional<ClassRegistration> RegisteredClass(const std::string& name) {
  std::lock_guard<std::mutex> lock(TheRegistry().mutex);
  for (const ClassRegistration& c : TheRegistry().classes) {
    if (c.name == name) return c;
  }
  return std::nullopt;
}

std::optional<FoundMethod> FindMethod(const std::string& declarationPrefix) {
  std::lock_guard<std::mutex> lock(TheRegistry().mutex);
  const Registry& r = TheRegistry();
  if (auto found = FirstMatch(r.methods, declarationPrefix)) return found;
  for (const ModuleRegistration& m : r.modules) {
    if (auto found = FirstMatch(m.methods, declarationPrefix)) return found;
  }
  for (const ClassRegistration& c : r.classes) {
    if (auto found = FirstMatch(c.methods, declarationPrefix)) return found;
    if (auto found = FirstMatch(c.sharedMethods, declarationPrefix)) return found;
  }
  return std::nullopt;
}

}  // namespace zrkhost
