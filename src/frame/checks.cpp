#include "frame/checks.h"

#include <cstring>

#include "frame/ascii_case.h"
#include "frame/globals.h"
#include "frame/log.h"

namespace {

constexpr std::uint32_t kCountLimit = 1000;
constexpr std::uint32_t kClassConstantLimit = 4000;

bool IsStandardAccessor(const void* routine) { return routine == REALstandardGetter; }

// The count messages name the count field; "sharedPropertyCounttionCount"
// is the host's own spelling of that message.
void CheckClassCounts(const ClassDefinition& c) {
  struct Pair {
    const void* array;
    std::int32_t count;
    std::uint32_t limit;
    const char* field;
  };
  const Pair pairs[] = {
      {c.properties, c.propertyCount, kCountLimit, "propertyCount"},
      {c.methods, c.methodCount, kCountLimit, "methodCount"},
      {c.events, c.eventCount, kCountLimit, "eventCount"},
      {c.eventInstances, c.eventInstanceCount, kCountLimit, "eventInstanceCount"},
      {c.constants, c.constantCount, kClassConstantLimit, "constantCount"},
      {c.sharedProperties, c.sharedPropertyCount, kCountLimit, "sharedPropertyCounttionCount"},
      {c.sharedMethods, c.sharedMethodCount, kCountLimit, "sharedMethodCount"},
      {c.attributes, c.attributeCount, kCountLimit, "attributeCount"},
      {c.delegates, c.delegateCount, kCountLimit, "delegateCount"},
      {c.enums, c.enumCount, kCountLimit, "enumCount"},
  };
  for (const Pair& pair : pairs) {
    if (zrk::PairIsDefective(pair.array, pair.count, pair.limit)) {
      LogLine("Error: The class %s has the wrong %s value: %d", LogText(c.name), pair.field, pair.count);
    }
  }
}

void CheckModuleCounts(const ModuleDefinition& m) {
  struct Pair {
    const void* array;
    std::int32_t count;
    const char* field;
  };
  const Pair pairs[] = {
      {m.properties, m.propertyCount, "propertyCount"},   {m.methods, m.methodCount, "methodCount"},
      {m.structures, m.structureCount, "structureCount"}, {m.enums, m.enumCount, "enumCount"},
      {m.attributes, m.attributeCount, "attributeCount"}, {m.delegates, m.delegateCount, "delegateCount"},
  };
  for (const Pair& pair : pairs) {
    if (zrk::PairIsDefective(pair.array, pair.count, kCountLimit)) {
      LogLine("Error: The module %s has the wrong %s value: %d", LogText(m.name), pair.field, pair.count);
    }
  }
}

// Console-safe methods and properties of a console-unsafe container.
void ReportConsoleSafeMethods(const char* message, const char* container, const MethodDefinition* array,
                              std::int32_t count) {
  if (array == nullptr) return;
  for (std::int32_t i = 0; i < count; ++i) {
    if (zrk::IsConsoleSafeMember(array[i].flags)) LogDebug(message, container, array[i].declaration);
  }
}

void ReportConsoleSafeProperties(const char* message, const char* container, const PropertyDefinition* array,
                                 std::int32_t count, bool skipDebugging) {
  if (array == nullptr) return;
  for (std::int32_t i = 0; i < count; ++i) {
    const PropertyDefinition& p = array[i];
    if (skipDebugging && p.name != nullptr && std::strcmp(p.name, "Debugging") == 0) continue;
    if (zrk::IsConsoleSafeMember(p.flags)) LogDebug(message, container, p.name);
  }
}

// A standard accessor reads and writes 4 bytes at `offset` of the class's
// data, whatever the property's type.
void CheckPropertyOffsets(const ClassDefinition& c) {
  if (c.properties == nullptr) return;
  for (std::int32_t i = 0; i < c.propertyCount; ++i) {
    const PropertyDefinition& p = c.properties[i];
    if (!IsStandardAccessor(p.getter) && !IsStandardAccessor(p.setter)) continue;
    const std::int64_t end = std::int64_t{p.offset} + 4;
    if (end >= 0 && end > c.dataSize) {
      LogLine("Error: Offset for variable too big: %s.%s %d %d", LogText(c.name), LogText(p.name), p.offset,
              c.dataSize);
    }
  }
}

}  // namespace

namespace zrk {

bool PairIsDefective(const void* array, std::int32_t count, std::uint32_t limit) {
  if (count == 0) return array != nullptr;
  return array == nullptr || static_cast<std::uint32_t>(count) > limit;
}

}  // namespace zrk

void CheckAttributes(const char* container, const char* member, const AttributeDefinition* array,
                     std::int32_t count) {
  if (array == nullptr) return;
  for (std::int32_t i = 0; i < count; ++i) {
    const AttributeDefinition& a = array[i];
    if (a.name == nullptr) {
      LogLine("Error: %s.%s has an attribute without name! Index: %d", LogText(container), LogText(member), i);
    }
    if (a.value == nullptr) {
      LogLine("Error: %s.%s has an attribute without value! Name: %s Index: %d", LogText(container),
              LogText(member), LogText(a.name), i);
    }
  }
}

void CheckMethods(const char* container, const MethodDefinition* array, std::int32_t count) {
  if (count <= 0) return;
  if (array == nullptr) {
    LogLine("Error: method %s.%d is NULL.", LogText(container), 0);
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    const MethodDefinition& m = array[i];
    if (m.declaration == nullptr) LogLine("Error: The method %s.%d has nil declaration.", LogText(container), i);
    if (m.function == nullptr) {
      LogLine("Error: The method %s.%s has nil function.", LogText(container), LogText(m.declaration));
    }
    if (zrk::PairIsDefective(m.attributes, m.attributeCount, kCountLimit)) {
      LogLine("Error: The method %s.%s has the wrong attributeCount value: %d", LogText(container),
              LogText(m.declaration), m.attributeCount);
    }
    CheckAttributes(container, m.declaration, m.attributes, m.attributeCount);
  }
}

void CheckConstants(const char* container, const ConstantDefinition* array, std::int32_t count) {
  if (count <= 0) return;
  if (array == nullptr) {
    LogLine("Error: Constant %s.%d is NULL.", LogText(container), 0);
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    const ConstantDefinition& k = array[i];
    if (k.declaration == nullptr) LogLine("Error: The constant %s.%d has nil declaration.", LogText(container), i);
    if (zrk::PairIsDefective(k.attributes, k.attributeCount, kCountLimit)) {
      LogLine("Error: The constant %s.%s has the wrong attributeCount value: %d", LogText(container),
              LogText(k.declaration), k.attributeCount);
    }
    CheckAttributes(container, k.declaration, k.attributes, k.attributeCount);
  }
}

void CheckEvents(const char* container, const EventDefinition* array, std::int32_t count) {
  if (array == nullptr) return;
  for (std::int32_t i = 0; i < count; ++i) {
    const EventDefinition& e = array[i];
    if (e.declaration == nullptr) LogLine("Error: The event %s.%d has nil declaration.", LogText(container), i);
    if (zrk::PairIsDefective(e.attributes, e.attributeCount, kCountLimit)) {
      LogLine("Error: The event %s.%s has the wrong attributeCount value: %d", LogText(container),
              LogText(e.declaration), e.attributeCount);
    }
    CheckAttributes(container, e.declaration, e.attributes, e.attributeCount);
  }
}

void CheckProperties(const char* container, const PropertyDefinition* array, std::int32_t count) {
  if (array == nullptr) return;
  const char* const where = LogText(container);
  for (std::int32_t i = 0; i < count; ++i) {
    const PropertyDefinition& p = array[i];
    const char* const name = LogText(p.name);
    if (p.name == nullptr) LogLine("Error: The property %s.%d has nil name.", where, i);
    if (p.getter == nullptr) LogLine("Error: The property %s.%s has nil getter.", where, name);
    if (p.type == nullptr) {
      LogLine("Error: The property %s.%d has nil type.", where, i);
    } else if (zrk::EqualsIgnoringCase(p.type, "double")) {
      // The standard accessors move 4 bytes; a double needs its own routines.
      if (IsStandardAccessor(p.getter)) LogLine("Error: The property %s.%s needs custom getter.", where, name);
      if (IsStandardAccessor(p.setter)) LogLine("Error: The property %s.%s needs custom setter.", where, name);
    } else {
      const bool unaligned = p.offset % 4 != 0;
      if (IsStandardAccessor(p.getter) && unaligned) {
        LogLine("Error: The property %s.%s has unaligned offset %d.", where, name, p.offset);
      }
      if (IsStandardAccessor(p.setter) && unaligned) {
        LogLine("Error: The property %s.%s has unaligned offset %d.", where, name, p.offset);
      }
    }
    if (p.editor != nullptr) LogLine("Error: The property %s.%s has editor.", where, name);
    if (zrk::PairIsDefective(p.enumEntries, p.enumCount, kCountLimit)) {
      LogLine("Error: The property %s.%s has wrong enumCount: %d", where, name, p.enumCount);
    }
    if (zrk::PairIsDefective(p.attributes, p.attributeCount, kCountLimit)) {
      LogLine("Error: The property %s.%s has attributes: %d", where, name, p.attributeCount);
    }
    CheckAttributes(container, p.name, p.attributes, p.attributeCount);
  }
}

void CheckConsoleSafe(const ClassDefinition* record) {
  if (record == nullptr) return;
  const ClassDefinition& c = *record;
  if (zrk::IsConsoleUnsafeContainer(c.flags)) {
    ReportConsoleSafeMethods("Console-safe method in console-unsafe class: ", c.name, c.methods, c.methodCount);
    ReportConsoleSafeMethods("Console-safe shared method in console-unsafe class: ", c.name, c.sharedMethods,
                             c.sharedMethodCount);
    ReportConsoleSafeProperties("Console-safe property in console-unsafe class: ", c.name, c.properties,
                                c.propertyCount, false);
    ReportConsoleSafeProperties("Console-safe shared property in console-unsafe class: ", c.name,
                                c.sharedProperties, c.sharedPropertyCount, true);
  }
  CheckPropertyOffsets(c);
}

void CheckClass(const ClassDefinition* record) {
  if (record == nullptr) return;
  const ClassDefinition& c = *record;
  const char* const name = LogText(c.name);
  if (c.version != kCurrentREALControlVersion) {
    LogLine("Error: The class %s has the wrong kCurrentREALControlVersion: %d vs. %d", name, c.version,
            kCurrentREALControlVersion);
  }
  if (c.name == nullptr) LogLine("Error: A class without name.");
  if (c.forSystemUse != 0) LogLine("Error: The class %s has the wrong forSystemUse value: %d", name, c.forSystemUse);
  CheckClassCounts(c);
  if (zrk::PairIsDefective(c.attributes, c.attributeCount, kCountLimit)) {
    LogLine("Error: The class extension %s has wrong attributes: %d", name, c.attributeCount);
  }
  // A plug-in subclass of one of our own classes shares the superclass's
  // data block; data of its own is suspicious.
  if (c.superName != nullptr && c.dataSize > 0 && std::strstr(c.superName, "ZRK") != nullptr) {
    LogLine("Warning: The subclass %s of %s has data size: %d", name, c.superName, c.dataSize);
  }
  CheckAttributes("", c.name, c.attributes, c.attributeCount);
  CheckMethods(c.name, c.methods, c.methodCount);
  CheckProperties(c.name, c.properties, c.propertyCount);
  CheckConstants(c.name, c.constants, c.constantCount);
  CheckEvents(c.name, c.events, c.eventCount);
  CheckMethods(c.name, c.sharedMethods, c.sharedMethodCount);
  CheckProperties(c.name, c.sharedProperties, c.sharedPropertyCount);
  CheckConsoleSafe(record);
}

void CheckModule(const ModuleDefinition* record) {
  if (record == nullptr) return;
  const ModuleDefinition& m = *record;
  const char* const name = LogText(m.name);
  if (m.version != kCurrentREALControlVersion && m.version != gPluginSDKVersion) {
    LogLine("Error: The module %s has the wrong kCurrentREALControlVersion: %d vs. %d", name, m.version,
            kCurrentREALControlVersion);
  }
  if (m.name == nullptr) LogLine("Error: A module without name.");
  CheckModuleCounts(m);
  CheckMethods(m.name, m.methods, m.methodCount);
  CheckProperties(m.name, m.properties, m.propertyCount);
  CheckConstants(m.name, m.constants, m.constantCount);
  if (zrk::IsConsoleUnsafeContainer(m.flags)) {
    ReportConsoleSafeMethods("Console-safe method in console-unsafe module: ", m.name, m.methods, m.methodCount);
    ReportConsoleSafeProperties("Console-safe property in console-unsafe module: ", m.name, m.properties,
                                m.propertyCount, false);
  }
}

void CheckGlobalMethod(const MethodDefinition* record) {
  if (record == nullptr) return;
  const MethodDefinition& m = *record;
  const char* const declaration = LogText(m.declaration);
  if (m.declaration == nullptr) LogLine("Error: A method without declaration.");
  if (m.function == nullptr) LogLine("Error: The method %s has no function.", declaration);
  if (zrk::PairIsDefective(m.attributes, m.attributeCount, kCountLimit)) {
    LogLine("Error: The method %s has the wrong attributeCount value: %d", declaration, m.attributeCount);
  }
  CheckAttributes("", m.declaration, m.attributes, m.attributeCount);
}
