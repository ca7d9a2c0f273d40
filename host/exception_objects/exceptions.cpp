#include "exception_objects/exceptions.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include "resolver/entry_guard.h"
#include "resolver/entry_table.h"
#include "text/string_store.h"
#include "text/strings_service.h"

namespace zrkhost {
namespace {

constexpr const char* kKnownClasses[] = {
    "RuntimeException",     "OutOfMemoryException", "OutOfBoundsException",
    "IllegalCastException", "NilObjectException",   "UnsupportedOperationException",
};

constexpr std::uint32_t kObjectTag = 0x4F424A31;  // "OBJ1"

struct HostObject {
  std::uint32_t tag = kObjectTag;
  std::string className;
  int refCount = 1;
  int pluginRefs = 1;
  REALstring message = nullptr;  // held with a host reference
  bool messageSet = false;
  std::int32_t errorNumber = 0;
  bool errorNumberSet = false;
  std::string errorNumberSetter;
};

struct ObjectState {
  std::mutex mutex;
  std::set<HostObject*> live;
  std::set<std::string> refused;
  std::vector<RaisedException> raised;
  std::vector<HostObject*> pending;  // raised objects the host holds
  std::vector<std::string> faults;
};

ObjectState& Objects() {
  static ObjectState state;
  return state;
}

using Lock = std::lock_guard<std::mutex>;

constexpr RBBoolean kTrue = 0x5A5A0001u;
constexpr RBBoolean kFalse = 0x5A5A0000u;

HostObject* FindObject(ObjectState& state, REALobject object) {
  auto* found = reinterpret_cast<HostObject*>(object);
  return state.live.count(found) != 0 ? found : nullptr;
}

// Frees the object at zero; its message reference goes back to the host's
// strings outside this lock's concerns (strings have their own lock).
void DropObject(ObjectState& state, HostObject* object) {
  if (--object->refCount > 0) return;
  state.live.erase(object);
  if (object->message != nullptr) DropHostReference(object->message);
  object->tag = 0;
  delete object;
}

bool IsKnownClass(const char* name) {
  for (const char* known : kKnownClasses) {
    if (std::strcmp(known, name) == 0) return true;
  }
  return false;
}

REALobject NewObject(const char* className) {
  if (className == nullptr || !IsKnownClass(className)) return nullptr;
  ObjectState& state = Objects();
  Lock lock(state.mutex);
  if (state.refused.count(className) != 0) return nullptr;
  auto object = std::make_unique<HostObject>();
  object->className = className;
  state.live.insert(object.get());
  return reinterpret_cast<REALobject>(object.release());
}

extern "C" REALobject HostNewInstance(const char* className) {
  return AnswerWithoutThrowing("PluginNewInstance", REALobject{nullptr}, [className] { return NewObject(className); });
}

RBBoolean SetString(REALobject object, const char* property, REALstring value) {
  ObjectState& state = Objects();
  Lock lock(state.mutex);
  HostObject* found = FindObject(state, object);
  if (found == nullptr) {
    state.faults.push_back("REALSetPropValueString on an object that is not alive");
    return kFalse;
  }
  if (property == nullptr || std::strcmp(property, "Message") != 0) return kFalse;
  if (value != nullptr && !IsLiveString(value)) {
    state.faults.push_back("REALSetPropValueString with a string that is not alive");
    return kFalse;
  }
  // The object keeps the string under a reference of the host's own.
  if (value != nullptr) TakeHostReference(value);
  if (found->message != nullptr) DropHostReference(found->message);
  found->message = value;
  found->messageSet = true;
  return kTrue;
}

extern "C" RBBoolean HostSetPropValueString(REALobject object, const char* property, REALstring value) {
  return AnswerWithoutThrowing("REALSetPropValueString", kFalse, [&] { return SetString(object, property, value); });
}

RBBoolean SetInteger(REALobject object, const char* property, std::int32_t value, const char* setter) {
  ObjectState& state = Objects();
  Lock lock(state.mutex);
  HostObject* found = FindObject(state, object);
  if (found == nullptr) {
    state.faults.push_back(std::string(setter) + " on an object that is not alive");
    return kFalse;
  }
  if (property == nullptr || std::strcmp(property, "ErrorNumber") != 0) return kFalse;
  found->errorNumber = value;
  found->errorNumberSet = true;
  found->errorNumberSetter = setter;
  return kTrue;
}

extern "C" RBBoolean HostSetPropValueInteger(REALobject object, const char* property, std::int32_t value) {
  return AnswerWithoutThrowing("REALSetPropValueInteger", kFalse,
                               [&] { return SetInteger(object, property, value, "REALSetPropValueInteger"); });
}

extern "C" RBBoolean HostSetPropValueInt(REALobject object, const char* property, std::int32_t value) {
  return AnswerWithoutThrowing("REALSetPropValueInt", kFalse,
                               [&] { return SetInteger(object, property, value, "REALSetPropValueInt"); });
}

void Raise(REALobject object) {
  ObjectState& state = Objects();
  Lock lock(state.mutex);
  HostObject* found = FindObject(state, object);
  if (found == nullptr) {
    state.faults.push_back("RuntimeRaiseException with an object that is not alive");
    return;
  }
  RaisedException raised;
  raised.className = found->className;
  raised.messageSet = found->messageSet;
  if (found->message != nullptr) {
    raised.message = StringBytes(found->message);
    raised.messageEncoding = StringEncoding(found->message);
  }
  raised.errorNumber = found->errorNumber;
  raised.errorNumberSet = found->errorNumberSet;
  raised.errorNumberSetter = found->errorNumberSetter;
  state.raised.push_back(raised);
  // The pending exception is the host's: one reference of its own.
  state.pending.push_back(found);
  ++found->refCount;
}

extern "C" void HostRaiseException(REALobject object) {
  DoWithoutThrowing("RuntimeRaiseException", [object] { Raise(object); });
}

void UnlockObject(REALobject object) {
  ObjectState& state = Objects();
  Lock lock(state.mutex);
  HostObject* found = FindObject(state, object);
  if (found == nullptr) {
    state.faults.push_back("REALUnlockObject of an object that is not alive");
    return;
  }
  if (found->pluginRefs <= 0) {
    state.faults.push_back("REALUnlockObject of a " + found->className + " the plug-in does not hold");
    return;
  }
  --found->pluginRefs;
  DropObject(state, found);
}

extern "C" void HostUnlockObject(REALobject object) {
  if (object != nullptr) DoWithoutThrowing("REALUnlockObject", [object] { UnlockObject(object); });
}


void DropPending(ObjectState& state) {
  for (HostObject* object : state.pending) {
    if (state.live.count(object) != 0) DropObject(state, object);
  }
  state.pending.clear();
}

}  // namespace

std::vector<RaisedException> RaisedExceptions() {
  Lock lock(Objects().mutex);
  return Objects().raised;
}

void ClearRaisedExceptions() {
  ObjectState& state = Objects();
  Lock lock(state.mutex);
  state.raised.clear();
  DropPending(state);
}

void RefuseClass(const std::string& className, bool refuse) {
  Lock lock(Objects().mutex);
  if (refuse) {
    Objects().refused.insert(className);
  } else {
    Objects().refused.erase(className);
  }
}

int LiveObjects() {
  Lock lock(Objects().mutex);
  return static_cast<int>(Objects().live.size());
}

int PluginObjectReferences() {
  Lock lock(Objects().mutex);
  int total = 0;
  for (const HostObject* object : Objects().live) total += object->pluginRefs;
  return total;
}

std::vector<std::string> ObjectFaults() {
  Lock lock(Objects().mutex);
  return Objects().faults;
}

void ResetExceptions() {
  ObjectState& state = Objects();
  Lock lock(state.mutex);
  for (HostObject* object : state.live) {
    if (object->message != nullptr) DropHostReference(object->message);
    delete object;
  }
  state.live.clear();
  state.pending.clear();
  state.raised.clear();
  state.refused.clear();
  state.faults.clear();
}

void InstallExceptions() {
  Offer<entry::PluginNewInstance>(&HostNewInstance);
  Offer<entry::REALSetPropValueString>(&HostSetPropValueString);
  Offer<entry::REALSetPropValueInteger>(&HostSetPropValueInteger);
  Offer<entry::REALSetPropValueInt>(&HostSetPropValueInt);
  Offer<entry::RuntimeRaiseException>(&HostRaiseException);
  Offer<entry::REALUnlockObject>(&HostUnlockObject);
}

}  // namespace zrkhost
