// Instances of registered classes, as the host keeps them: a few words of
// the host's own, then the class's data block at the offset the host wrote
// into the class record's forSystemUse, as many bytes as the registered
// (rounded) dataSize, all zero at creation. Each instance answers
// "GetEventInstance" with the handlers installed for it, and the standard
// accessors read and write properties in its data block.
#pragma once
#include <cstdint>
#include <string>

namespace zrkhost {

// The instance address the plug-in sees; opaque to everyone else.
using HostInstance = void*;

// A new zero-filled instance of the registered class `className`, or null
// when no class of that name is registered. Freed by DestroyInstance.
HostInstance NewInstance(const std::string& className);
void DestroyInstance(HostInstance instance);
// Instances created and not yet destroyed.
int LiveInstances();

// The class's data block within `instance` (null for an unknown instance)
// and its size in bytes.
unsigned char* InstanceData(HostInstance instance);
std::int32_t InstanceDataSize(HostInstance instance);

// The host's standard accessors of a Boolean property: the byte at the
// property's offset in the data block. False when the instance or a
// standard-accessor property of that name is unknown.
bool GetBooleanProperty(HostInstance instance, const std::string& property, bool& value);
bool SetBooleanProperty(HostInstance instance, const std::string& property, bool value);

// Installs (or with null removes) the instance's handler of the event whose
// declaration begins with `eventName` followed by "(" or its end. False when
// the class has no such event.
bool SetEventHandler(HostInstance instance, const std::string& eventName, void* handler);
// How often the plug-in asked "GetEventInstance" for `instance`, for every
// event together, since the instance was created.
int EventLookups(HostInstance instance);

// Puts "GetEventInstance" into the entry table.
void InstallInstances();

}  // namespace zrkhost
