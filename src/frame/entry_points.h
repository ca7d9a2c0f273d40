// Wrappers of the host's entry points, each named as the host names it.
// A wrapper takes the address from its own cache slot, asks gHostResolver
// when the slot is empty (a null answer is asked again next time), and
// when the host lacks the entry point returns null, 0 or false, or does
// nothing. Booleans from the host are true when their low byte is set.
#pragma once
#include <cstdint>

#include "frame/host_types.h"

struct ClassDefinition;
struct ModuleDefinition;
struct MethodDefinition;
struct EventDefinition;

// Filled by PluginGetStringData, released by PluginDisposeStringData.
struct REALstringData {
  const void* data;
  std::int32_t length;
  std::uint32_t hostWords[3];
};
static_assert(sizeof(REALstringData) == 20);

void PluginRegisterClass(ClassDefinition* record);
void PluginRegisterModule(ModuleDefinition* record);
void PluginRegisterMethod(MethodDefinition* record);
bool REALinRuntime();
REALstring REALBuildString(const void* data, std::int32_t byteCount);
REALstring REALBuildStringWithEncoding(const void* data, std::int32_t byteCount, std::uint32_t encoding);
REALstring REALConvertString(REALstring text, std::uint32_t encoding);
void REALSetStringEncoding(REALstring text, std::uint32_t encoding);
std::uint32_t REALGetStringEncoding(REALstring text);
void REALLockString(REALstring text);
void REALUnlockString(REALstring text);
bool PluginGetStringData(REALstring text, std::uint32_t encoding, REALstringData* record);
void PluginDisposeStringData(REALstringData* record);
// Passes the host the event's identifier word (at level 9 read from the
// record's converted copy); an event without identifier has no handler.
void* GetEventInstance(REALobject instance, const EventDefinition* event);
void REALYieldToRB();
REALobject PluginNewInstance(const char* className);
bool REALSetPropValueString(REALobject object, const char* propertyName, REALstring value);
// Falls back to "REALSetPropValueInt" when the host lacks this name.
bool REALSetPropValueInteger(REALobject object, const char* propertyName, std::int32_t value);
void RuntimeRaiseException(REALobject exception);
void REALUnlockObject(REALobject object);

namespace zrk {
// Empties every cache slot. Only for tests that switch hosts in one process.
void ClearEntryPointCache();
}  // namespace zrk
