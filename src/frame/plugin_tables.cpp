#include "frame/plugin_tables.h"

#include "base64/base64_methods.h"
#include "frame/globals.h"
#include "frame/log.h"
#include "uu/uu_methods.h"

EventDefinition gBase64ZRKEvents[kBase64ZRKEventCount] = {
    {"Start", 0, 0, nullptr},
    {"Working(percent as double) as boolean", 0, 0, nullptr},
    {"Finished(wascanceled as boolean)", 0, 0, nullptr},
};

namespace {

// Member flags of a console-safe member.
constexpr std::uint32_t kConsoleSafe = 4;

// Yield is a Boolean kept by the host's standard accessors in the byte at
// offset 12 of the class's data block.
PropertyDefinition gBase64ZRKProperties[] = {
    {nullptr, "Yield", "Boolean", 6, REALstandardGetter, REALstandardSetter, 12, nullptr, 0, nullptr, 0,
     nullptr},
};

MethodDefinition gBase64ZRKMethods[] = {
    {reinterpret_cast<void*>(&Base64ZRK_EncodeBase64), nullptr,
     "EncodeBase64(s as string, breakposition as integer, breakstring as string) as string", kConsoleSafe, 0,
     nullptr},
    {reinterpret_cast<void*>(&Base64ZRK_DecodeBase64), nullptr, "DecodeBase64(s as string) as string",
     kConsoleSafe, 0, nullptr},
};

// The value of Hidden is an empty text: the host requires one, null is a defect.
AttributeDefinition gDebuggingAttributes[] = {
    {"Hidden", ""},
};

}  // namespace

// Every initializer below is an address constant, so the tables are
// filled when the library is mapped, before any code runs.
ClassDefinition gBase64ZRKClass = {
    kCurrentREALControlVersion,  // version
    "Base64ZRK",                 // name
    nullptr,                     // superName
    20,                          // dataSize
    0,                           // forSystemUse
    nullptr,                     // reserved1
    nullptr,                     // reserved2
    gBase64ZRKProperties,
    1,
    gBase64ZRKMethods,
    2,
    gBase64ZRKEvents,
    3,
    nullptr,  // eventInstances
    0,
    nullptr,  // reserved3
    nullptr,  // attributes
    0,
    nullptr,  // constants
    0,
    kConsoleSafe,  // flags
    nullptr,       // sharedProperties
    0,
    nullptr,  // sharedMethods
    0,
    nullptr,  // delegates
    0,
    nullptr,  // enums
    0,
};

MethodDefinition gGlobalMethods[6] = {
    {reinterpret_cast<void*>(&uuEncodeZRK), nullptr,
     "uuEncodeZRK(data as string, name as string, mode as integer = &o755) as string", kConsoleSafe, 0, nullptr},
    {reinterpret_cast<void*>(&uuDecodeZRK), nullptr,
     "uuDecodeZRK(data as string, byref name as string, byref mode as Integer) as string", kConsoleSafe, 0,
     nullptr},
    {reinterpret_cast<void*>(&EncodeBase64ZRK), nullptr,
     "EncodeBase64ZRK(s as string, breakposition as integer = 0, breakstring as string = \"\") as string",
     kConsoleSafe, 0, nullptr},
    {reinterpret_cast<void*>(&DecodeBase64ZRK), nullptr, "DecodeBase64ZRK(s as string) as string",
     kConsoleSafe, 0, nullptr},
    {reinterpret_cast<void*>(&EncodeBase64URLZRK), nullptr,
     "EncodeBase64URLZRK(s as string, breakposition as integer = 0, breakstring as string = \"\") as string",
     kConsoleSafe, 0, nullptr},
    {reinterpret_cast<void*>(&DecodeBase64URLZRK), nullptr, "DecodeBase64URLZRK(s as string) as string",
     kConsoleSafe, 0, nullptr},
};

PropertyDefinition gDebuggingProperty[1] = {
    {nullptr, "Debugging", "Boolean", 38, reinterpret_cast<void*>(&DebuggingGetter),
     reinterpret_cast<void*>(&DebuggingSetter), 0, nullptr, 0, nullptr, 1, gDebuggingAttributes},
};
