#include "plugin/plugin_tables.h"

#include "base64/base64_methods.h"
#include "frame/member_flags.h"
#include "uu/uu_methods.h"

namespace {
using zrk::flags::kConsoleSafe;
}  // namespace

MethodDefinition gGlobalMethods[] = {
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
