// What this host hands the plug-in and takes from it, written from the
// host's side: the reference types, the Boolean, the text-encoding
// identifiers and the type of every entry point its resolver answers.
// Nothing here comes from the plug-in's headers, on purpose: a wrong width,
// identifier or parameter on either side then shows up as a failing call
// instead of agreeing with itself. The definition records are read in
// registry/registry_layout.h, the string-data record in
// text/string_data.cpp.
#pragma once
#include <cstdint>

// References to the host's objects, opaque to the plug-in; each is one
// 32-bit word on the call stack.
struct REALstringStruct;
struct REALobjectStruct;
using REALstring = REALstringStruct*;
using REALobject = REALobjectStruct*;

// The host's Boolean: a 32-bit word of which the plug-in reads the low byte.
using RBBoolean = std::uint32_t;

namespace zrkhost {

// The text-encoding identifiers this host knows: the base encoding in the
// low 16 bits; for Unicode, base 0x0100 with the form in bits 26 and up.
namespace encoding {
constexpr std::uint32_t kMacRoman = 0x00000000;
constexpr std::uint32_t kUTF16 = 0x00000100;
constexpr std::uint32_t kISOLatin1 = 0x00000201;
constexpr std::uint32_t kWindowsLatin1 = 0x00000500;
constexpr std::uint32_t kASCII = 0x00000600;
constexpr std::uint32_t kUnknown = 0x0000FFFF;  // no encoding: raw bytes
constexpr std::uint32_t kUTF8 = 0x08000100;
constexpr std::uint32_t kUTF32 = 0x0C000100;
constexpr std::uint32_t kUTF16BE = 0x10000100;
constexpr std::uint32_t kUTF16LE = 0x14000100;
constexpr std::uint32_t kUTF32BE = 0x18000100;
constexpr std::uint32_t kUTF32LE = 0x1C000100;
}  // namespace encoding

// Every entry point the resolver hands out, by name: X(name, result,
// parameters), all plain C routines. Records are passed by address.
#define ZRKHOST_ENTRY_POINTS(X)                                                                         \
  X(REALGetRBVersion, double, ())                                                                       \
  X(RegisterPluginVersion, void, (std::int32_t level))                                                  \
  X(PluginRegisterClass, void, (void* classRecord))                                                     \
  X(PluginRegisterModule, void, (void* moduleRecord))                                                   \
  X(PluginRegisterMethod, void, (void* methodRecord))                                                   \
  X(REALinRuntime, RBBoolean, ())                                                                       \
  X(REALBuildString, REALstring, (const void* data, std::int32_t byteCount))                            \
  X(REALBuildStringWithEncoding, REALstring, (const void* data, std::int32_t byteCount, std::uint32_t encoding)) \
  X(REALConvertString, REALstring, (REALstring text, std::uint32_t encoding))                           \
  X(REALSetStringEncoding, void, (REALstring text, std::uint32_t encoding))                             \
  X(REALGetStringEncoding, std::uint32_t, (REALstring text))                                            \
  X(REALLockString, void, (REALstring text))                                                            \
  X(REALUnlockString, void, (REALstring text))                                                          \
  X(PluginGetStringData, RBBoolean, (REALstring text, std::uint32_t encoding, void* stringDataRecord))  \
  X(PluginDisposeStringData, void, (void* stringDataRecord))                                            \
  X(GetEventInstance, void*, (void* instance, std::uint32_t eventId))                                   \
  X(REALYieldToRB, void, ())                                                                            \
  X(PluginNewInstance, REALobject, (const char* className))                                             \
  X(REALSetPropValueString, RBBoolean, (REALobject object, const char* propertyName, REALstring value)) \
  X(REALSetPropValueInteger, RBBoolean, (REALobject object, const char* propertyName, std::int32_t value)) \
  X(REALSetPropValueInt, RBBoolean, (REALobject object, const char* propertyName, std::int32_t value))  \
  X(RuntimeRaiseException, void, (REALobject exception))                                                \
  X(REALUnlockObject, void, (REALobject object))

// entry::<name>: the entry point's name and the type its routine has.
namespace entry {
#define ZRKHOST_ENTRY_POINT_TYPE(name, result, params) \
  struct name {                                        \
    using Routine = result(*) params;                  \
    static constexpr const char* kName = #name;        \
  };
ZRKHOST_ENTRY_POINTS(ZRKHOST_ENTRY_POINT_TYPE)
#undef ZRKHOST_ENTRY_POINT_TYPE
}  // namespace entry

}  // namespace zrkhost
