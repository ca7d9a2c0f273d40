// Values exchanged with the host: opaque references, Booleans and the
// text-encoding identifiers the plug-in names.
#pragma once
#include <cstdint>

struct REALstringStruct;  // the host's string object, read in place (strings/)
struct REALobjectStruct;  // an instance of a host class

using REALstring = REALstringStruct*;
using REALobject = REALobjectStruct*;

// A Boolean crossing the host boundary: true when its low byte is not zero.
using RBBoolean = std::uint32_t;
inline bool IsTrue(RBBoolean value) { return (value & 0xFFu) != 0; }

// The host's entry-point resolver: a name in, an address (or null) out.
extern "C" {
typedef void* (*HostResolver)(const char* entryName);
}

// Text-encoding identifiers.
namespace zrk::encoding {
constexpr std::uint32_t kMacRoman = 0x00000000;
constexpr std::uint32_t kUTF16 = 0x00000100;
constexpr std::uint32_t kISOLatin1 = 0x00000201;
constexpr std::uint32_t kWindowsLatin1 = 0x00000500;
constexpr std::uint32_t kASCII = 0x00000600;
constexpr std::uint32_t kUnknown = 0x0000FFFF;
constexpr std::uint32_t kUTF8 = 0x08000100;
constexpr std::uint32_t kUTF32 = 0x0C000100;
constexpr std::uint32_t kUTF16BE = 0x10000100;
constexpr std::uint32_t kUTF16LE = 0x14000100;
constexpr std::uint32_t kUTF32BE = 0x18000100;
constexpr std::uint32_t kUTF32LE = 0x1C000100;
}  // namespace zrk::encoding
