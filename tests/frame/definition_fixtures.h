// Records built in the tests: a sound class and module to spoil one field
// at a time, and deep copies of the plug-in's own tables, so registration
// can run on them without touching the process-wide originals.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frame/definitions.h"

namespace zrktest {

// A routine address for records that need one; never called.
void* SomeRoutine();

// A class with one of each member kind, all sound, and member flags 0.
struct SoundClass {
  SoundClass();
  SoundClass(const SoundClass&) = delete;
  SoundClass& operator=(const SoundClass&) = delete;

  ClassDefinition record{};
  std::vector<PropertyDefinition> properties;
  std::vector<MethodDefinition> methods;
  std::vector<EventDefinition> events;
  std::vector<ConstantDefinition> constants;
  std::vector<PropertyDefinition> sharedProperties;
  std::vector<MethodDefinition> sharedMethods;
  std::vector<AttributeDefinition> attributes;
  std::vector<AttributeDefinition> memberAttributes;
  std::vector<EnumDefinition> enums;
};

// A module with one method, one property and one constant, all sound.
struct SoundModule {
  SoundModule();
  SoundModule(const SoundModule&) = delete;
  SoundModule& operator=(const SoundModule&) = delete;

  ModuleDefinition record{};
  std::vector<MethodDefinition> methods;
  std::vector<PropertyDefinition> properties;
  std::vector<ConstantDefinition> constants;
  std::vector<EnumDefinition> enums;
};

// A deep copy of a class record: member arrays copied and repointed.
struct ClassCopy {
  explicit ClassCopy(const ClassDefinition& source);
  ClassCopy(const ClassCopy&) = delete;
  ClassCopy& operator=(const ClassCopy&) = delete;

  ClassDefinition record{};
  std::vector<PropertyDefinition> properties;
  std::vector<MethodDefinition> methods;
  std::vector<EventDefinition> events;
};

// The 32-bit word at `byteOffset` of a record.
std::uint32_t WordAt(const void* record, std::size_t byteOffset);

}  // namespace zrktest
