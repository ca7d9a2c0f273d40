// Where the host's memory lies. A large-address-aware host hands the
// plug-in strings, and the plug-in takes its working blocks, above 2 GiB,
// where an address no longer fits a signed 32-bit value. The host stand-in
// can take every free address below 2 GiB first, so that whatever is
// allocated afterwards lies above it, and notes the lowest address of what
// it hands the plug-in and of what the plug-in hands it.
#pragma once
#include <cstdint>
#include <string>

namespace zrkhost {

constexpr std::uintptr_t kTwoGiB = 0x80000000u;

// The environment variable that asks the test programs to fill the low
// address space first (any non-empty value but "0").
constexpr const char* kHighAddressesVariable = "ZRKHOST_HIGH_ADDRESSES";
bool HighAddressesAsked();

// Windows: reserves the free address space below 2 GiB and uses up the
// room that the process heap (GlobalAlloc's, where the plug-in takes its
// working blocks) still has there, for the rest of the process. The host's
// own blocks come from a heap made afterwards (host_heap.h). False, with
// the reason, when a new block still lands below 2 GiB or none fits above
// it (a program that is not large-address-aware), and on other systems.
bool FillLowAddressSpace(std::string& error);
// When HighAddressesAsked(): the fill, once per process, before the first
// of the host's own blocks and before the plug-in loads; a program whose
// fill fails says why and exits with status 1.
void FillLowAddressSpaceIfAsked();

// Notes an address the host hands the plug-in (a string's object and its
// text, an instance) or gets from it (the bytes a string is built from).
void NoteAddress(const void* address);

struct NotedAddresses {
  std::uintptr_t lowest = UINTPTR_MAX;
  std::uint64_t count = 0;
};
// What was noted since the last call; forgets it.
NotedAddresses TakeNotedAddresses();

}  // namespace zrkhost
