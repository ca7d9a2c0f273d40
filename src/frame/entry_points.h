// Wrappers of the host's entry points, each named as the host names it.
// A wrapper takes the address from its own cache slot, asks gHostResolver
// when the slot is empty (a null answer is asked again next time), and
// when the host lacks the entry point returns null, 0 or false, or does
// nothing. Booleans from the host are true when their low byte is set.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frame/entry_point_list.h"
#include "frame/host_types.h"

struct ClassDefinition;
struct ModuleDefinition;
struct MethodDefinition;
struct EventDefinition;

// Filled by PluginGetStringData, released by PluginDisposeStringData.
struct REALstringData {
  const void* data;
  std::int32_t length;
  std::uint32_t hostWords[3];
};
static_assert(offsetof(REALstringData, data) == 0);
static_assert(offsetof(REALstringData, length) == 4);
static_assert(offsetof(REALstringData, hostWords) == 8);
static_assert(sizeof(REALstringData) == 20);

ZRK_HOST_ENTRY_POINTS(ZRK_DECLARE_ENTRY_POINT)
// Passes the host the event's identifier word (at level 9 read from the
// record's converted copy); an event without identifier has no handler.
void* GetEventInstance(REALobject instance, const EventDefinition* event);

namespace zrk {
// Empties every cache slot. Only for tests that switch hosts in one process.
void ClearEntryPointCache();
}  // namespace zrk
