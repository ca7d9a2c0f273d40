// Conversion of definition records to the level-9 layouts, for hosts that
// understand only plug-in SDK level 9. A level-9 record is the leading
// words of the current one; the sizes are in zrk::level9.
#pragma once
#include <cstdint>

#include "frame/definitions.h"

// A new zero-filled level-9 class record (100 bytes) with its member arrays
// converted, or null when a block cannot be had: then the record must not
// be registered, and nothing made for it is kept. Member arrays that come
// out null (none given, or array and count disagreeing) carry count 0, so
// the host never sees a null array with a count. FixEvents points the
// class's event records at their copies. The caller frees the record after
// registering it; the member arrays belong to the host.
void* FixClass(ClassDefinition* record);
// The same for a module: a 48-byte record, or null.
void* FixModule(const ModuleDefinition* record);

// A new array of `count` level-9 records, or null. Null and 0 give null
// without a message; only one of the two set logs
// "Error: <routine> called with wrong parameters: <address> <count>" and
// gives null; a block that cannot be had (a negative count included)
// gives null.
void* FixMethods(const MethodDefinition* array, std::int32_t count);
void* FixProperties(const PropertyDefinition* array, std::int32_t count);
// Also writes into each record's eventId the address of its copy, whose
// second word the host fills with the identifier.
void* FixEvents(EventDefinition* array, std::int32_t count);
void* FixConstants(const ConstantDefinition* array, std::int32_t count);
void* FixStructures(const StructureDefinition* array, std::int32_t count);
void* FixEnums(const EnumDefinition* array, std::int32_t count);
