#include "registry/instances.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "registry/registry.h"
#include "resolver/entry_guard.h"
#include "resolver/entry_table.h"
#include "system/address_space.h"
#include "system/host_heap.h"

namespace zrkhost {
namespace {

struct InstanceRecord {
  ClassRegistration klass;
  // Words, so that the data block is aligned as the plug-in expects.
  std::unique_ptr<std::uint32_t, ReleaseHostBlock> words;
  std::map<std::uint32_t, void*> handlers;  // event identifier -> handler
  int eventLookups = 0;
};

struct Instances {
  std::mutex mutex;
  std::map<HostInstance, std::unique_ptr<InstanceRecord>> byAddress;
};

Instances& TheInstances() {
  static Instances instances;
  return instances;
}

// Caller holds the mutex.
InstanceRecord* Find(HostInstance instance) {
  auto it = TheInstances().byAddress.find(instance);
  return it == TheInstances().byAddress.end() ? nullptr : it->second.get();
}

unsigned char* DataOf(InstanceRecord& record) {
  return reinterpret_cast<unsigned char*>(record.words.get()) + record.klass.forSystemUse;
}

enum class Access { kGet, kSet };

// The property `name` whose getter (or setter) is the standard accessor and
// whose byte lies inside the data block.
const RegisteredProperty* StandardProperty(const InstanceRecord& record, const std::string& name, Access access) {
  constexpr std::uintptr_t kStandardAccessor = 0xFFFFFFFFu;
  for (const RegisteredProperty& p : record.klass.properties) {
    if (p.name != name) continue;
    const std::uintptr_t accessor = access == Access::kGet ? p.getter : p.setter;
    if (accessor != kStandardAccessor || p.offset < 0 || p.offset >= record.klass.dataSize) return nullptr;
    return &p;
  }
  return nullptr;
}

// "Working(percent as double) as boolean" is the event "Working".
bool NamesEvent(const Text& declaration, const std::string& eventName) {
  if (!declaration.has_value() || declaration->compare(0, eventName.size(), eventName) != 0) return false;
  return declaration->size() == eventName.size() || (*declaration)[eventName.size()] == '(';
}

extern "C" void* HostGetEventInstance(void* instance, std::uint32_t eventId) {
  return AnswerWithoutThrowing("GetEventInstance", static_cast<void*>(nullptr), [&]() -> void* {
    std::lock_guard<std::mutex> lock(TheInstances().mutex);
    InstanceRecord* record = Find(instance);
    if (record == nullptr) return nullptr;
    ++record->eventLookups;
    auto it = record->handlers.find(eventId);
    return it == record->handlers.end() ? nullptr : it->second;
  });
}

}  // namespace

HostInstance NewInstance(const std::string& className) {
  std::optional<ClassRegistration> klass = RegisteredClass(className);
  if (!klass.has_value() || klass->dataSize < 0) return nullptr;
  auto record = std::make_unique<InstanceRecord>();
  const std::size_t bytes = klass->forSystemUse + static_cast<std::size_t>(klass->dataSize);
  const std::size_t wordBytes = (bytes / 4 + 1) * sizeof(std::uint32_t);
  record->words.reset(static_cast<std::uint32_t*>(HostAllocate(wordBytes)));
  if (!record->words) throw std::bad_alloc();
  std::memset(record->words.get(), 0, wordBytes);
  record->klass = std::move(*klass);
  HostInstance address = record->words.get();
  NoteAddress(address);
  std::lock_guard<std::mutex> lock(TheInstances().mutex);
  TheInstances().byAddress[address] = std::move(record);
  return address;
}

void DestroyInstance(HostInstance instance) {
  std::lock_guard<std::mutex> lock(TheInstances().mutex);
  TheInstances().byAddress.erase(instance);
}

int LiveInstances() {
  std::lock_guard<std::mutex> lock(TheInstances().mutex);
  return static_cast<int>(TheInstances().byAddress.size());
}

unsigned char* InstanceData(HostInstance instance) {
  std::lock_guard<std::mutex> lock(TheInstances().mutex);
  InstanceRecord* record = Find(instance);
  return record == nullptr ? nullptr : DataOf(*record);
}

std::int32_t InstanceDataSize(HostInstance instance) {
  std::lock_guard<std::mutex> lock(TheInstances().mutex);
  InstanceRecord* record = Find(instance);
  return record == nullptr ? 0 : record->klass.dataSize;
}

bool GetBooleanProperty(HostInstance instance, const std::string& property, bool& value) {
  std::lock_guard<std::mutex> lock(TheInstances().mutex);
  InstanceRecord* record = Find(instance);
  const RegisteredProperty* p = record == nullptr ? nullptr : StandardProperty(*record, property, Access::kGet);
  if (p == nullptr) return false;
  value = DataOf(*record)[p->offset] != 0;
  return true;
}

bool SetBooleanProperty(HostInstance instance, const std::string& property, bool value) {
  std::lock_guard<std::mutex> lock(TheInstances().mutex);
  InstanceRecord* record = Find(instance);
  const RegisteredProperty* p = record == nullptr ? nullptr : StandardProperty(*record, property, Access::kSet);
  if (p == nullptr) return false;
  DataOf(*record)[p->offset] = value ? 1 : 0;
  return true;
}

bool SetEventHandler(HostInstance instance, const std::string& eventName, void* handler) {
  std::lock_guard<std::mutex> lock(TheInstances().mutex);
  InstanceRecord* record = Find(instance);
  if (record == nullptr) return false;
  for (const RegisteredEvent& event : record->klass.events) {
    if (!NamesEvent(event.declaration, eventName)) continue;
    if (handler == nullptr) {
      record->handlers.erase(event.eventId);
    } else {
      record->handlers[event.eventId] = handler;
    }
    return true;
  }
  return false;
}

int EventLookups(HostInstance instance) {
  std::lock_guard<std::mutex> lock(TheInstances().mutex);
  InstanceRecord* record = Find(instance);
  return record == nullptr ? 0 : record->eventLookups;
}

void InstallInstances() { Offer<entry::GetEventInstance>(&HostGetEventInstance); }

}  // namespace zrkhost
