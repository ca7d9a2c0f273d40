// Flag values of the definition records, named once.
#pragma once
#include <cstdint>

namespace zrk::flags {
// A console-safe member, class or module.
constexpr std::uint32_t kConsoleSafe = 4;
}  // namespace zrk::flags
