#include "frame/registration.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "frame/checks.h"
#include "frame/debugging_property.h"
#include "frame/entry_points.h"
#include "frame/fix_records.h"
#include "frame/globals.h"
#include "frame/log.h"
#include "frame/member_flags.h"
#include "platform/blocks.h"

ModuleDefinition* gGlobalsModule = nullptr;

namespace {

using namespace zrk::flags;
constexpr std::size_t kModuleNameSize = 100;

template <typename Record>
void AdaptFlagsOf(Record* array, std::int32_t count) {
  if (array == nullptr) return;
  for (std::int32_t i = 0; i < count; ++i) AdaptFlags(array[i].flags);
}

// Module members without a scope of their own get the default one.
template <typename Record>
void GiveDefaultScope(Record* array, std::int32_t count, const char* nilMessage) {
  if (count != 0 && array == nullptr) {
    LogDebug(nilMessage);
    return;
  }
  if (array == nullptr) return;
  for (std::int32_t i = 0; i < count; ++i) {
    if ((array[i].flags & kScopeBits) == 0) array[i].flags |= kDefaultScope;
  }
}

// dataSize rounded up to a multiple of 16, in 64 bits; a size that has no
// rounded value in 32 bits stays as it is.
std::int32_t RoundedDataSize(std::int32_t dataSize) {
  const std::int64_t rounded = (std::int64_t{dataSize} + 15) & ~std::int64_t{15};
  return rounded > INT32_MAX ? dataSize : static_cast<std::int32_t>(rounded);
}

void RegisterOneByOne(MethodDefinition* table, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) {
    CheckGlobalMethod(&table[i]);
    PluginRegisterMethod(&table[i]);
  }
}

// A copy of `text` in a block of its own, for the host to keep.
char* HeapCopy(const char* text) {
  const std::size_t length = std::strlen(text);
  auto* copy = static_cast<char*>(AllocZeroed(static_cast<std::int64_t>(length) + 1));
  if (copy != nullptr) std::memcpy(copy, text, length);
  return copy;
}

void RegisterAsModule(const MethodDefinition* table, std::int32_t count) {
  char name[kModuleNameSize] = {};
  std::snprintf(name, sizeof name, "%sGlobalsZRK", gpartname != nullptr ? gpartname : "");

  gGlobalsModule = static_cast<ModuleDefinition*>(AllocZeroed(static_cast<std::int64_t>(sizeof(ModuleDefinition))));
  if (gGlobalsModule == nullptr) {
    LogDebug("Warning: Failed to allocate memory for module definition.");
    return;
  }
  auto* methods = static_cast<MethodDefinition*>(
      AllocZeroed(std::int64_t{count} * static_cast<std::int64_t>(sizeof(MethodDefinition))));
  if (methods == nullptr) {
    LogDebug("Warning: Failed to allocate memory for method definitions.");
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    methods[i] = table[i];
    methods[i].flags |= kGatheredMethod;
  }
  char* heapName = HeapCopy(name);
  if (heapName == nullptr) {
    // Never handed over, so the method array goes back; the record stays.
    FreeBlock(methods);
    LogDebug("Warning: Failed to allocate memory for module definition.");
    return;
  }
  ModuleDefinition& module = *gGlobalsModule;
  module.version = gPluginSDKVersion;
  module.name = heapName;
  module.methods = methods;
  module.methodCount = count;
  module.properties = gDebuggingProperty;
  module.propertyCount = zrk::CountOf(gDebuggingProperty);
  module.flags = kConsoleSafe;
  RegisterModuleDefinition(gGlobalsModule);
}

}  // namespace

void AdaptFlags(std::uint32_t& flags) {
  if (gHostVersion < zrk::hostversion::k2020_02 && (flags & kOlderConsoleSafeMask) == kOlderConsoleSafe) {
    flags = (flags & ~kOlderConsoleSafe) | kConsoleSafe;
  }
  if ((flags & kOldestConsoleSafe) != 0) {
    flags &= ~kOldestConsoleSafe;
    if (gHostVersion >= zrk::hostversion::k2010_029) flags |= kConsoleSafe;
  }
}

void RegisterClassDefinition(ClassDefinition* record) {
  if (record == nullptr) {
    LogLine("Error: A class registered is nil.");
    return;
  }
  if (gpartname == nullptr) {
    LogLine("Error: gpartname is nil!? %s", LogText(record->name));
    return;
  }
  CheckClass(record);

  AdaptFlags(record->flags);
  AdaptFlagsOf(record->methods, record->methodCount);
  AdaptFlagsOf(record->sharedMethods, record->sharedMethodCount);
  AdaptFlagsOf(record->properties, record->propertyCount);
  AdaptFlagsOf(record->sharedProperties, record->sharedPropertyCount);
  record->dataSize = RoundedDataSize(record->dataSize);

  if (gPluginSDKVersion >= 10) {
    record->version = gPluginSDKVersion;
    PluginRegisterClass(record);
    return;
  }
  // Level 9: the level-9 layout goes over the record's first 100 bytes;
  // delegates and enums behind them stay as they were.
  void* level9 = FixClass(record);
  if (level9 == nullptr) return;
  std::memcpy(record, level9, zrk::level9::kClassSize);
  PluginRegisterClass(record);
  FreeBlock(level9);
}

void RegisterGlobalMethods(MethodDefinition* table, std::int32_t count) {
  if (table == nullptr) {
    LogLine("Error: A method array registered is nil.");
    return;
  }
  if (count == 0) {
    LogLine("Warning: A method array registered with count = 0.");
    return;
  }
  AdaptFlagsOf(table, count);
  if (gHostVersion >= zrk::hostversion::k3000_0 || gHostVersion < zrk::hostversion::k2013_0) {
    RegisterOneByOne(table, count);
  } else {
    RegisterAsModule(table, count);
  }
}

void RegisterModuleDefinition(ModuleDefinition* record) {
  if (record == nullptr) {
    LogLine("Error: A module registered is nil.");
    return;
  }
  if (gpartname == nullptr) {
    LogLine("Error: gpartname is nil!? %s", LogText(record->name));
    return;
  }
  CheckModule(record);

  GiveDefaultScope(record->methods, record->methodCount, "Error: method array is nil while count is not zero!");
  GiveDefaultScope(record->properties, record->propertyCount,
                   "Error: property array is nil while count is not zero!");
  GiveDefaultScope(record->enums, record->enumCount, "Error: enum array is nil while count is not zero!");
  AdaptFlagsOf(record->methods, record->methodCount);
  AdaptFlagsOf(record->properties, record->propertyCount);
  if (record->flags == 0) record->flags = kConsoleSafe;

  if (gPluginSDKVersion >= 10) {
    record->version = gPluginSDKVersion;
    PluginRegisterModule(record);
    return;
  }
  void* level9 = FixModule(record);
  if (level9 == nullptr) return;
  std::memcpy(record, level9, zrk::level9::kModuleSize);
  PluginRegisterModule(record);
  FreeBlock(level9);
}
