// The host's entry points as the host defines them: plain C routines whose
// addresses the resolver hands out by name. The plug-in casts a resolved
// address to one of these types; the host stand-in defines its routines
// with exactly these types.
#pragma once
#include <cstdint>

#include "frame/definitions.h"
#include "frame/entry_points.h"
#include "frame/host_types.h"

extern "C" {
// Looked up once at start-up, not cached.
typedef double (*REALGetRBVersionProc)();
typedef void (*RegisterPluginVersionProc)(std::int32_t level);

typedef void (*PluginRegisterClassProc)(ClassDefinition* record);
typedef void (*PluginRegisterModuleProc)(ModuleDefinition* record);
typedef void (*PluginRegisterMethodProc)(MethodDefinition* record);
// Booleans come back as 32-bit values; only the low byte counts.
typedef RBBoolean (*REALinRuntimeProc)();
typedef REALstring (*REALBuildStringProc)(const void* data, std::int32_t byteCount);
typedef REALstring (*REALBuildStringWithEncodingProc)(const void* data, std::int32_t byteCount,
                                                      std::uint32_t encoding);
typedef REALstring (*REALConvertStringProc)(REALstring text, std::uint32_t encoding);
typedef void (*REALSetStringEncodingProc)(REALstring text, std::uint32_t encoding);
typedef std::uint32_t (*REALGetStringEncodingProc)(REALstring text);
typedef void (*REALLockStringProc)(REALstring text);
typedef void (*REALUnlockStringProc)(REALstring text);
typedef RBBoolean (*PluginGetStringDataProc)(REALstring text, std::uint32_t encoding, REALstringData* record);
typedef void (*PluginDisposeStringDataProc)(REALstringData* record);
// The host receives the event's identifier, not the record.
typedef void* (*GetEventInstanceProc)(REALobject instance, std::uint32_t eventId);
typedef void (*REALYieldToRBProc)();
typedef REALobject (*PluginNewInstanceProc)(const char* className);
typedef RBBoolean (*REALSetPropValueStringProc)(REALobject object, const char* propertyName, REALstring value);
// Also the type of "REALSetPropValueInt", the older name of the same service.
typedef RBBoolean (*REALSetPropValueIntegerProc)(REALobject object, const char* propertyName,
                                                 std::int32_t value);
typedef void (*RuntimeRaiseExceptionProc)(REALobject exception);
typedef void (*REALUnlockObjectProc)(REALobject object);
}
