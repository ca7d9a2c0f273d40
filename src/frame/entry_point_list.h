// Every host entry point the plug-in reaches through the entry-point cache,
// written once. Each row generates the routine's type (<name>Proc), its
// cache slot, the name the resolver is asked for, and, apart from Custom
// rows, the wrapper named as the host names it:
//
//   X(name, answer, host result, parameters, arguments)
//
// answer, when the host lacks the entry point and otherwise:
//   Action   does nothing; calls the routine
//   Value    null or 0; the routine's result
//   Boolean  false; true when the low byte of the routine's result is set
//   Custom   the wrapper is written by hand in entry_points.cpp
#pragma once

#define ZRK_HOST_ENTRY_POINTS(X)                                                                         \
  X(PluginRegisterClass, Action, void, (ClassDefinition * record), (record))                             \
  X(PluginRegisterModule, Action, void, (ModuleDefinition * record), (record))                           \
  X(PluginRegisterMethod, Action, void, (MethodDefinition * record), (record))                           \
  X(REALinRuntime, Boolean, RBBoolean, (), ())                                                           \
  X(REALBuildString, Value, REALstring, (const void* data, std::int32_t byteCount), (data, byteCount))   \
  X(REALBuildStringWithEncoding, Value, REALstring,                                                      \
    (const void* data, std::int32_t byteCount, std::uint32_t encoding), (data, byteCount, encoding))     \
  X(REALConvertString, Value, REALstring, (REALstring text, std::uint32_t encoding), (text, encoding))   \
  X(REALSetStringEncoding, Action, void, (REALstring text, std::uint32_t encoding), (text, encoding))    \
  X(REALGetStringEncoding, Value, std::uint32_t, (REALstring text), (text))                              \
  X(REALLockString, Action, void, (REALstring text), (text))                                             \
  X(REALUnlockString, Action, void, (REALstring text), (text))                                           \
  X(PluginGetStringData, Boolean, RBBoolean,                                                             \
    (REALstring text, std::uint32_t encoding, REALstringData * record), (text, encoding, record))        \
  X(PluginDisposeStringData, Action, void, (REALstringData * record), (record))                          \
  /* The host receives the event's identifier; the wrapper takes the record. */                          \
  X(GetEventInstance, Custom, void*, (REALobject instance, std::uint32_t eventId), (instance, eventId))  \
  X(REALYieldToRB, Action, void, (), ())                                                                 \
  X(PluginNewInstance, Value, REALobject, (const char* className), (className))                          \
  X(REALSetPropValueString, Boolean, RBBoolean,                                                          \
    (REALobject object, const char* propertyName, REALstring value), (object, propertyName, value))      \
  /* Also found under its older name "REALSetPropValueInt". */                                           \
  X(REALSetPropValueInteger, Boolean, RBBoolean,                                                         \
    (REALobject object, const char* propertyName, std::int32_t value), (object, propertyName, value))    \
  X(RuntimeRaiseException, Action, void, (REALobject exception), (exception))                            \
  X(REALUnlockObject, Action, void, (REALobject object), (object))

// The wrapper's declaration for each answer.
#define ZRK_ENTRY_POINT_DECLARATION_Action(name, result, params) void name params;
#define ZRK_ENTRY_POINT_DECLARATION_Value(name, result, params) result name params;
#define ZRK_ENTRY_POINT_DECLARATION_Boolean(name, result, params) bool name params;
#define ZRK_ENTRY_POINT_DECLARATION_Custom(name, result, params)
#define ZRK_DECLARE_ENTRY_POINT(name, answer, result, params, args) \
  ZRK_ENTRY_POINT_DECLARATION_##answer(name, result, params)
