// The declarations of the six global methods, exactly as the plug-in
// registers them and in its order: written out here once, from what a Xojo
// developer sees, for every test that checks a registration.
#pragma once
namespace zrktest {

inline constexpr const char* kGlobalMethodDeclarations[] = {
    "uuEncodeZRK(data as string, name as string, mode as integer = &o755) as string",
    "uuDecodeZRK(data as string, byref name as string, byref mode as Integer) as string",
    "EncodeBase64ZRK(s as string, breakposition as integer = 0, breakstring as string = \"\") as string",
    "DecodeBase64ZRK(s as string) as string",
    "EncodeBase64URLZRK(s as string, breakposition as integer = 0, breakstring as string = \"\") as string",
    "DecodeBase64URLZRK(s as string) as string",
};

}  // namespace zrktest
