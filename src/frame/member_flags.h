// The flag bits of the definition records that the frame reads and writes,
// named once. What the host makes of the other bits is the host's concern.
#pragma once
#include <cstdint>

namespace zrk::flags {

// A console-safe member, class or module. A container's flags are exactly
// this (0 counts as unspecified); a member is console-safe when its bits
// under kConsoleSafeMask are exactly this.
constexpr std::uint32_t kConsoleSafe = 4;
constexpr std::uint32_t kConsoleSafeMask = 0x70C;

// An older pattern of a console-safe member: these bits set and 0x400
// clear (kOlderConsoleSafeMask). Hosts before 2020.02 get kConsoleSafe
// instead.
constexpr std::uint32_t kOlderConsoleSafe = 0x308;
constexpr std::uint32_t kOlderConsoleSafeMask = 0x708;

// Removed at registration; hosts from 2010.029 get kConsoleSafe instead.
constexpr std::uint32_t kOldestConsoleSafe = 0x40000;

// The scope bits of a module's members; a member with none of them gets
// kDefaultScope.
constexpr std::uint32_t kScopeBits = 0x10 | 0x20 | 0x40 | 0x80;
constexpr std::uint32_t kDefaultScope = 0x40;

// Added to every global method gathered into the module.
constexpr std::uint32_t kGatheredMethod = 0x10;

}  // namespace zrk::flags
