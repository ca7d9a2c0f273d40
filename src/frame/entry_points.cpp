#include "frame/entry_points.h"

#include <atomic>
#include <cstddef>
#include <iterator>

#include "frame/entry_point_types.h"
#include "frame/globals.h"

namespace {

// One cache slot per entry point, in the order of the list.
enum Entry : std::size_t {
#define ZRK_ENTRY_SLOT(name, answer, result, params, args) k##name,
  ZRK_HOST_ENTRY_POINTS(ZRK_ENTRY_SLOT)
#undef ZRK_ENTRY_SLOT
  kEntryCount
};

constexpr const char* kEntryNames[] = {
#define ZRK_ENTRY_NAME(name, answer, result, params, args) #name,
    ZRK_HOST_ENTRY_POINTS(ZRK_ENTRY_NAME)
#undef ZRK_ENTRY_NAME
};
static_assert(std::size(kEntryNames) == kEntryCount);

// Filled without a lock: two threads that race store the same address, and
// relaxed atomics make that race well defined.
std::atomic<void*> gEntrySlots[kEntryCount];

void* AskHost(const char* name) { return gHostResolver != nullptr ? gHostResolver(name) : nullptr; }

// Hosts older than the name "REALSetPropValueInteger" offer the same
// service as "REALSetPropValueInt"; whichever is found fills the one slot.
void* AskHostFor(Entry entry) {
  void* address = AskHost(kEntryNames[entry]);
  if (address == nullptr && entry == kREALSetPropValueInteger) address = AskHost("REALSetPropValueInt");
  return address;
}

// The slot's address, asking the host while the slot is empty. A null
// answer is stored too, which leaves the slot empty for the next call.
void* SlotAddress(Entry entry) {
  void* address = gEntrySlots[entry].load(std::memory_order_relaxed);
  if (address == nullptr) {
    address = AskHostFor(entry);
    gEntrySlots[entry].store(address, std::memory_order_relaxed);
  }
  return address;
}

template <typename Proc>
Proc Find(Entry entry) {
  return reinterpret_cast<Proc>(SlotAddress(entry));
}

// The identifier the host gave the event. At level 9 the record's word
// holds the address of its level-9 copy (two words: declaration and
// identifier), and the host wrote the identifier there.
std::uint32_t EventIdentifier(const EventDefinition* event) {
  const std::uintptr_t word = event->eventId;
  if (gPluginSDKVersion != 9 || word == 0) return static_cast<std::uint32_t>(word);
  const auto* copy = reinterpret_cast<const std::uintptr_t*>(word);
  return static_cast<std::uint32_t>(copy[1]);
}

}  // namespace

// The wrappers of the list, by their answer.
#define ZRK_ENTRY_POINT_WRAPPER_Action(name, result, params, args) \
  void name params {                                              \
    if (auto proc = Find<name##Proc>(k##name)) proc args;         \
  }
#define ZRK_ENTRY_POINT_WRAPPER_Value(name, result, params, args) \
  result name params {                                           \
    auto proc = Find<name##Proc>(k##name);                       \
    return proc != nullptr ? proc args : result{};               \
  }
#define ZRK_ENTRY_POINT_WRAPPER_Boolean(name, result, params, args) \
  bool name params {                                               \
    auto proc = Find<name##Proc>(k##name);                         \
    return proc != nullptr && IsTrue(proc args);                   \
  }
#define ZRK_ENTRY_POINT_WRAPPER_Custom(name, result, params, args)
#define ZRK_ENTRY_POINT_WRAPPER(name, answer, result, params, args) \
  ZRK_ENTRY_POINT_WRAPPER_##answer(name, result, params, args)
ZRK_HOST_ENTRY_POINTS(ZRK_ENTRY_POINT_WRAPPER)

void* GetEventInstance(REALobject instance, const EventDefinition* event) {
  if (event == nullptr) return nullptr;
  const std::uint32_t eventId = EventIdentifier(event);
  if (eventId == 0) return nullptr;  // never registered: no handler to ask for
  auto proc = Find<GetEventInstanceProc>(kGetEventInstance);
  return proc != nullptr ? proc(instance, eventId) : nullptr;
}

namespace zrk {

void ClearEntryPointCache() {
  for (auto& slot : gEntrySlots) slot.store(nullptr, std::memory_order_relaxed);
}

}  // namespace zrk
