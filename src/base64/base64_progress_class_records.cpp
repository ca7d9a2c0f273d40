// The records that describe the class Base64ZRK to the host. Static and
// writable: registration adapts some fields in place, the host writes others.
#include "base64/base64_progress_class.h"

#include <cstddef>
#include <cstdint>

#include "base64/base64_methods.h"
#include "frame/globals.h"
#include "frame/member_flags.h"

// Defined without a bound: a row too many or too few does not compile.
EventDefinition gBase64ZRKEvents[] = {
    {"Start", 0, 0, nullptr},
    {"Working(percent as double) as boolean", 0, 0, nullptr},
    {"Finished(wascanceled as boolean)", 0, 0, nullptr},
};

namespace {

using zrk::flags::kConsoleSafe;

// Yield is a Boolean kept by the host's standard accessors in the class's
// data block.
constexpr auto kYieldOffset = static_cast<std::int32_t>(offsetof(Base64ProgressData, Yield));
PropertyDefinition gBase64ZRKProperties[] = {
    {nullptr, "Yield", "Boolean", 6, REALstandardGetter, REALstandardSetter, kYieldOffset, nullptr, 0, nullptr,
     0, nullptr},
};

MethodDefinition gBase64ZRKMethods[] = {
    {reinterpret_cast<void*>(&Base64ZRK_EncodeBase64), nullptr,
     "EncodeBase64(s as string, breakposition as integer, breakstring as string) as string", kConsoleSafe, 0,
     nullptr},
    {reinterpret_cast<void*>(&Base64ZRK_DecodeBase64), nullptr, "DecodeBase64(s as string) as string",
     kConsoleSafe, 0, nullptr},
};

// The checks count every standard-accessor value as 4 bytes wide: Yield,
// so counted, must lie inside the data block.
static_assert(kYieldOffset + 4 <= static_cast<std::int32_t>(sizeof(Base64ProgressData)));

}  // namespace

// Every initializer below is an address constant, so the tables are
// filled when the library is mapped, before any code runs.
ClassDefinition gBase64ZRKClass = {
    kCurrentREALControlVersion,                                // version
    "Base64ZRK",                                               // name
    nullptr,                                                   // superName
    static_cast<std::int32_t>(sizeof(Base64ProgressData)),     // dataSize
    0,                                                         // forSystemUse
    nullptr,                                                   // reserved1
    nullptr,                                                   // reserved2
    gBase64ZRKProperties,
    zrk::CountOf(gBase64ZRKProperties),
    gBase64ZRKMethods,
    zrk::CountOf(gBase64ZRKMethods),
    gBase64ZRKEvents,
    kBase64ZRKEventCount,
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
