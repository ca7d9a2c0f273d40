#include "frame/entry_points.h"

#include <atomic>
#include <cstddef>

#include "frame/entry_point_types.h"
#include "frame/globals.h"

namespace {

// One cache slot per entry point, in the order of kEntryNames.
enum Entry : std::size_t {
  kPluginRegisterClass,
  kPluginRegisterModule,
  kPluginRegisterMethod,
  kREALinRuntime,
  kREALBuildString,
  kREALBuildStringWithEncoding,
  kREALConvertString,
  kREALSetStringEncoding,
  kREALGetStringEncoding,
  kREALLockString,
  kREALUnlockString,
  kPluginGetStringData,
  kPluginDisposeStringData,
  kGetEventInstance,
  kREALYieldToRB,
  kPluginNewInstance,
  kREALSetPropValueString,
  kREALSetPropValueInteger,
  kRuntimeRaiseException,
  kREALUnlockObject,
  kEntryCount
};

constexpr const char* kEntryNames[kEntryCount] = {
    "PluginRegisterClass",
    "PluginRegisterModule",
    "PluginRegisterMethod",
    "REALinRuntime",
    "REALBuildString",
    "REALBuildStringWithEncoding",
    "REALConvertString",
    "REALSetStringEncoding",
    "REALGetStringEncoding",
    "REALLockString",
    "REALUnlockString",
    "PluginGetStringData",
    "PluginDisposeStringData",
    "GetEventInstance",
    "REALYieldToRB",
    "PluginNewInstance",
    "REALSetPropValueString",
    "REALSetPropValueInteger",
    "RuntimeRaiseException",
    "REALUnlockObject",
};

// Filled without a lock: two threads that race store the same address, and
// relaxed atomics make that race well defined.
std::atomic<void*> gEntrySlots[kEntryCount];

void* AskHost(const char* name) { return gHostResolver != nullptr ? gHostResolver(name) : nullptr; }

// The slot's address, asking the host while the slot is empty. A null
// answer is stored too, which leaves the slot empty for the next call.
void* SlotAddress(Entry entry) {
  void* address = gEntrySlots[entry].load(std::memory_order_relaxed);
  if (address == nullptr) {
    address = AskHost(kEntryNames[entry]);
    gEntrySlots[entry].store(address, std::memory_order_relaxed);
  }
  return address;
}

template <typename Proc>
Proc Find(Entry entry) {
  return reinterpret_cast<Proc>(SlotAddress(entry));
}

// Hosts older than the name "REALSetPropValueInteger" offer the same
// service as "REALSetPropValueInt"; whichever is found fills the one slot.
REALSetPropValueIntegerProc FindSetPropValueInteger() {
  void* address = gEntrySlots[kREALSetPropValueInteger].load(std::memory_order_relaxed);
  if (address == nullptr) {
    address = AskHost("REALSetPropValueInteger");
    if (address == nullptr) address = AskHost("REALSetPropValueInt");
    gEntrySlots[kREALSetPropValueInteger].store(address, std::memory_order_relaxed);
  }
  return reinterpret_cast<REALSetPropValueIntegerProc>(address);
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

void PluginRegisterClass(ClassDefinition* record) {
  if (auto proc = Find<PluginRegisterClassProc>(kPluginRegisterClass)) proc(record);
}

void PluginRegisterModule(ModuleDefinition* record) {
  if (auto proc = Find<PluginRegisterModuleProc>(kPluginRegisterModule)) proc(record);
}

void PluginRegisterMethod(MethodDefinition* record) {
  if (auto proc = Find<PluginRegisterMethodProc>(kPluginRegisterMethod)) proc(record);
}

bool REALinRuntime() {
  auto proc = Find<REALinRuntimeProc>(kREALinRuntime);
  return proc != nullptr && IsTrue(proc());
}

REALstring REALBuildString(const void* data, std::int32_t byteCount) {
  auto proc = Find<REALBuildStringProc>(kREALBuildString);
  return proc != nullptr ? proc(data, byteCount) : nullptr;
}

REALstring REALBuildStringWithEncoding(const void* data, std::int32_t byteCount, std::uint32_t encoding) {
  auto proc = Find<REALBuildStringWithEncodingProc>(kREALBuildStringWithEncoding);
  return proc != nullptr ? proc(data, byteCount, encoding) : nullptr;
}

REALstring REALConvertString(REALstring text, std::uint32_t encoding) {
  auto proc = Find<REALConvertStringProc>(kREALConvertString);
  return proc != nullptr ? proc(text, encoding) : nullptr;
}

void REALSetStringEncoding(REALstring text, std::uint32_t encoding) {
  if (auto proc = Find<REALSetStringEncodingProc>(kREALSetStringEncoding)) proc(text, encoding);
}

std::uint32_t REALGetStringEncoding(REALstring text) {
  auto proc = Find<REALGetStringEncodingProc>(kREALGetStringEncoding);
  return proc != nullptr ? proc(text) : 0;
}

void REALLockString(REALstring text) {
  if (auto proc = Find<REALLockStringProc>(kREALLockString)) proc(text);
}

void REALUnlockString(REALstring text) {
  if (auto proc = Find<REALUnlockStringProc>(kREALUnlockString)) proc(text);
}

bool PluginGetStringData(REALstring text, std::uint32_t encoding, REALstringData* record) {
  auto proc = Find<PluginGetStringDataProc>(kPluginGetStringData);
  return proc != nullptr && IsTrue(proc(text, encoding, record));
}

void PluginDisposeStringData(REALstringData* record) {
  if (auto proc = Find<PluginDisposeStringDataProc>(kPluginDisposeStringData)) proc(record);
}

void* GetEventInstance(REALobject instance, const EventDefinition* event) {
  if (event == nullptr) return nullptr;
  const std::uint32_t eventId = EventIdentifier(event);
  if (eventId == 0) return nullptr;  // never registered: no handler to ask for
  auto proc = Find<GetEventInstanceProc>(kGetEventInstance);
  return proc != nullptr ? proc(instance, eventId) : nullptr;
}

void REALYieldToRB() {
  if (auto proc = Find<REALYieldToRBProc>(kREALYieldToRB)) proc();
}

REALobject PluginNewInstance(const char* className) {
  auto proc = Find<PluginNewInstanceProc>(kPluginNewInstance);
  return proc != nullptr ? proc(className) : nullptr;
}

bool REALSetPropValueString(REALobject object, const char* propertyName, REALstring value) {
  auto proc = Find<REALSetPropValueStringProc>(kREALSetPropValueString);
  return proc != nullptr && IsTrue(proc(object, propertyName, value));
}

bool REALSetPropValueInteger(REALobject object, const char* propertyName, std::int32_t value) {
  auto proc = FindSetPropValueInteger();
  return proc != nullptr && IsTrue(proc(object, propertyName, value));
}

void RuntimeRaiseException(REALobject exception) {
  if (auto proc = Find<RuntimeRaiseExceptionProc>(kRuntimeRaiseException)) proc(exception);
}

void REALUnlockObject(REALobject object) {
  if (auto proc = Find<REALUnlockObjectProc>(kREALUnlockObject)) proc(object);
}

namespace zrk {

void ClearEntryPointCache() {
  for (auto& slot : gEntrySlots) slot.store(nullptr, std::memory_order_relaxed);
}

}  // namespace zrk
