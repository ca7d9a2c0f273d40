/*
 * Turns full definition records into the shorter ones a level-9 host reads. One shared routine
 * cuts each array down record by record, and the class and module conversions gather the resulting
 * arrays under a new, shortened top record. The source is left as it was except for events, whose
 * eventId is redirected to the copy so that the identifier the host writes there can be found
 * later. A conversion that runs out of memory is undone as a whole and gives null. On success the
 * top record and its arrays belong together and must live as long as the host reads them.
 */
#include "frame/fix_records.h"

#include <cstring>

#include "frame/globals.h"
#include "frame/log.h"
#include "platform/blocks.h"

namespace {

// Copies the leading `level9Size` bytes of each record into a new array.
void* ConvertRecords(const char* routine, const void* array, std::int32_t count, std::size_t recordSize,
                     std::size_t level9Size) {
  // No array and no count is a valid empty table, so it gives null without a log line.
  if (array == nullptr && count == 0) return nullptr;
  // Here just one of the two is missing, such as a null array with count 3. That is logged and
  // treated as an empty table.
  if (array == nullptr || count == 0) {
    LogLine("Error: %s called with wrong parameters: %p %d", routine, array, count);
    return nullptr;
  }
  // In 64 bits, so a negative count asks for a negative size and gets null.
  void* block = AllocZeroed(std::int64_t{count} * static_cast<std::int64_t>(level9Size));
  if (block == nullptr) return nullptr;
  auto* target = static_cast<unsigned char*>(block);
  const auto* source = static_cast<const unsigned char*>(array);
  // The two arrays advance by different strides. For methods, 24 bytes in the source and 16 in the
  // target, record 2 is read at byte 48 and written at byte 32.
  for (std::int32_t i = 0; i < count; ++i) {
    // Names and declarations are copied as addresses, so the copies still point at the source's
    // texts, which must stay alive.
    std::memcpy(target + i * level9Size, source + i * recordSize, level9Size);
  }
  return block;
}

// The level-9 arrays made for one record. They reach the host only with a
// registered record; when a conversion that was due got no block, the
// record is dropped and the arrays made so far go back.
class Level9Arrays {
 public:
  // Needed because the deleted copy constructor below suppresses the implicit default one.
  Level9Arrays() = default;
  // Two copies would hold the same blocks and could free them twice. There is no destructor that
  // frees: on success the arrays must outlive this object.
  Level9Arrays(const Level9Arrays&) = delete;
  Level9Arrays& operator=(const Level9Arrays&) = delete;

  // Keeps `converted` and returns the count the level-9 record carries.
  std::int32_t Keep(void* converted, const void* source, std::int32_t count) {
    if (converted != nullptr) {
      blocks_[kept_++] = converted;
      return count;
    }
    // Separates a failed conversion from an empty one. A set array with count 3 and no block marks
    // failure; null with 3, or a set array with 0, just gives count 0 and lets the record go on.
    if (source != nullptr && count != 0) failed_ = true;
    return 0;
  }
  bool failed() const { return failed_; }
  void FreeAll() {
    for (int i = 0; i < kept_; ++i) FreeBlock(blocks_[i]);
    // Makes a second call free nothing.
    kept_ = 0;
  }

 private:
  // Room for the six Keep calls of FixClass; FixModule makes five. A further table needs a larger
  // array.
  void* blocks_[6] = {};
  int kept_ = 0;
  bool failed_ = false;
};

// Undoes FixEvents on the records: each copy still holds the original word.
void RestoreEventIds(EventDefinition* events, std::int32_t count, const void* copies) {
  // Without copies FixEvents changed no record, so there is nothing to put back.
  if (events == nullptr || copies == nullptr) return;
  const auto* bytes = static_cast<const unsigned char*>(copies);
  for (std::int32_t i = 0; i < count; ++i) {
    // The identifier is the second word of each 8-byte copy, so that of record 2 is read at byte
    // 20.
    std::memcpy(&events[i].eventId, bytes + i * zrk::level9::kEventSize + offsetof(EventDefinition, eventId),
                sizeof events[i].eventId);
  }
}

// Only changes the pointer's type. Indexing the result would step by the full record size and miss
// the shorter records.
template <typename Record>
Record* As(void* level9Array) {
  // The level-9 array holds shorter records; the host reads it with their
  // size and the frame only stores its address.
  return static_cast<Record*>(level9Array);
}

}  // namespace

void* FixMethods(const MethodDefinition* array, std::int32_t count) {
  return ConvertRecords("FixMethods", array, count, sizeof(MethodDefinition), zrk::level9::kMethodSize);
}

void* FixProperties(const PropertyDefinition* array, std::int32_t count) {
  return ConvertRecords("FixProperties", array, count, sizeof(PropertyDefinition), zrk::level9::kPropertySize);
}

// The copies are made before any eventId is overwritten, so they keep the original words. Run it
// once per array: a second run would copy the addresses stored by the first.
void* FixEvents(EventDefinition* array, std::int32_t count) {
  void* copies = ConvertRecords("FixEvents", array, count, sizeof(EventDefinition), zrk::level9::kEventSize);
  if (copies != nullptr) {
    auto* bytes = static_cast<unsigned char*>(copies);
    for (std::int32_t i = 0; i < count; ++i) {
      // Record 2 gets the address 16 bytes into the copies; EventIdentifier then reads the second
      // word there.
      array[i].eventId = reinterpret_cast<std::uintptr_t>(bytes + i * zrk::level9::kEventSize);
    }
  }
  return copies;
}

void* FixConstants(const ConstantDefinition* array, std::int32_t count) {
  return ConvertRecords("FixConstants", array, count, sizeof(ConstantDefinition), zrk::level9::kConstantSize);
}

void* FixStructures(const StructureDefinition* array, std::int32_t count) {
  return ConvertRecords("FixStructures", array, count, sizeof(StructureDefinition), zrk::level9::kStructureSize);
}

void* FixEnums(const EnumDefinition* array, std::int32_t count) {
  return ConvertRecords("FixEnums", array, count, sizeof(EnumDefinition), zrk::level9::kEnumSize);
}

// The top block is allocated first, so a failure there returns before any event has been changed.
void* FixClass(ClassDefinition* record) {
  if (record == nullptr) return nullptr;
  void* block = AllocZeroed(static_cast<std::int64_t>(zrk::level9::kClassSize));
  if (block == nullptr) return nullptr;

  // Built in a full record and copied: the fields past 100 bytes do not
  // exist at level 9, and the class's own attributes stay 0.
  ClassDefinition level9{};
  // The copy states the level in use, not the version written in the source record.
  level9.version = gPluginSDKVersion;
  level9.name = record->name;
  level9.superName = record->superName;
  level9.dataSize = record->dataSize;
  level9.forSystemUse = record->forSystemUse;
  level9.reserved1 = record->reserved1;
  level9.reserved2 = record->reserved2;
  level9.eventInstances = record->eventInstances;
  level9.eventInstanceCount = record->eventInstanceCount;
  level9.reserved3 = record->reserved3;
  level9.flags = record->flags;

  Level9Arrays made;
  level9.properties = As<PropertyDefinition>(FixProperties(record->properties, record->propertyCount));
  level9.propertyCount = made.Keep(level9.properties, record->properties, record->propertyCount);
  level9.methods = As<MethodDefinition>(FixMethods(record->methods, record->methodCount));
  level9.methodCount = made.Keep(level9.methods, record->methods, record->methodCount);
  level9.events = As<EventDefinition>(FixEvents(record->events, record->eventCount));
  level9.eventCount = made.Keep(level9.events, record->events, record->eventCount);
  level9.constants = As<ConstantDefinition>(FixConstants(record->constants, record->constantCount));
  level9.constantCount = made.Keep(level9.constants, record->constants, record->constantCount);
  level9.sharedMethods = As<MethodDefinition>(FixMethods(record->sharedMethods, record->sharedMethodCount));
  level9.sharedMethodCount = made.Keep(level9.sharedMethods, record->sharedMethods, record->sharedMethodCount);
  level9.sharedProperties =
      As<PropertyDefinition>(FixProperties(record->sharedProperties, record->sharedPropertyCount));
  level9.sharedPropertyCount =
      made.Keep(level9.sharedProperties, record->sharedProperties, record->sharedPropertyCount);

  if (made.failed()) {
    // Must come before FreeAll, since the original words are read from the copies that FreeAll
    // releases.
    RestoreEventIds(record->events, level9.eventCount, level9.events);
    made.FreeAll();
    FreeBlock(block);
    return nullptr;
  }
  std::memcpy(block, &level9, zrk::level9::kClassSize);
  return block;
}

// A module has no events, so its record stays const and a failure needs no restoring.
void* FixModule(const ModuleDefinition* record) {
  if (record == nullptr) return nullptr;
  void* block = AllocZeroed(static_cast<std::int64_t>(zrk::level9::kModuleSize));
  if (block == nullptr) return nullptr;

  // Attributes, delegates and flags lie past byte 48 and are therefore not filled in.
  ModuleDefinition level9{};
  level9.version = gPluginSDKVersion;
  level9.name = record->name;

  Level9Arrays made;
  level9.methods = As<MethodDefinition>(FixMethods(record->methods, record->methodCount));
  level9.methodCount = made.Keep(level9.methods, record->methods, record->methodCount);
  level9.constants = As<ConstantDefinition>(FixConstants(record->constants, record->constantCount));
  level9.constantCount = made.Keep(level9.constants, record->constants, record->constantCount);
  level9.properties = As<PropertyDefinition>(FixProperties(record->properties, record->propertyCount));
  level9.propertyCount = made.Keep(level9.properties, record->properties, record->propertyCount);
  level9.structures = As<StructureDefinition>(FixStructures(record->structures, record->structureCount));
  level9.structureCount = made.Keep(level9.structures, record->structures, record->structureCount);
  level9.enums = As<EnumDefinition>(FixEnums(record->enums, record->enumCount));
  level9.enumCount = made.Keep(level9.enums, record->enums, record->enumCount);

  if (made.failed()) {
    made.FreeAll();
    FreeBlock(block);
    return nullptr;
  }
  // Copies the first 48 of the 108 bytes, up to and including enumCount.
  std::memcpy(block, &level9, zrk::level9::kModuleSize);
  return block;
}
