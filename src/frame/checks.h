// Definition checks: each defect of a record gives one diagnostics line,
// written whatever gDebugging says. The checks change nothing and stop
// nothing; registration goes on whatever they found.
//
// Walks trust the counts (an array holds as many records as its count says),
// never read a null array, and walk nothing for a count of 0 or less.
#pragma once
#include <cstdint>

#include "frame/definitions.h"
#include "frame/member_flags.h"

// Everything RegisterClassDefinition checks: the record's fields, its own
// attributes, its members, console safety and property offsets.
void CheckClass(const ClassDefinition* record);
// Everything RegisterModuleDefinition checks.
void CheckModule(const ModuleDefinition* record);
// A global method that goes to the host on its own.
void CheckGlobalMethod(const MethodDefinition* record);

// Member walks; `container` is the class or module name.
void CheckAttributes(const char* container, const char* member, const AttributeDefinition* array,
                     std::int32_t count);
void CheckMethods(const char* container, const MethodDefinition* array, std::int32_t count);
void CheckProperties(const char* container, const PropertyDefinition* array, std::int32_t count);
void CheckConstants(const char* container, const ConstantDefinition* array, std::int32_t count);
void CheckEvents(const char* container, const EventDefinition* array, std::int32_t count);
// Console-safe members of a console-unsafe class, and standard-accessor
// properties whose value would lie beyond the class's data.
void CheckConsoleSafe(const ClassDefinition* record);

namespace zrk {
// The pair rule: an array and its count disagree when the count is 0 and
// the array is set, or the count is set and the array is null or the count,
// read unsigned, is above `limit` (so -1 is above every limit).
bool PairIsDefective(const void* array, std::int32_t count, std::uint32_t limit);
// Member flags whose console-safety bits say "console-safe".
inline bool IsConsoleSafeMember(std::uint32_t flags) {
  return (flags & zrk::flags::kConsoleSafeMask) == zrk::flags::kConsoleSafe;
}
// A container is console-unsafe when its flags are neither 0 (unspecified)
// nor kConsoleSafe.
inline bool IsConsoleUnsafeContainer(std::uint32_t flags) {
  return flags != 0u && flags != zrk::flags::kConsoleSafe;
}
}  // namespace zrk
