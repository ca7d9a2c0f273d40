// Definition records as the host reads them: plain records of 32-bit words
// (addresses are 32-bit on every target of this plug-in). Field names and
// offsets are the host's; the level-9 layouts are the leading words.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>

// Standard accessor marker for a property's getter or setter: all bits set.
#define REALstandardGetter (reinterpret_cast<void*>(static_cast<std::uintptr_t>(-1)))
// Has the same value as REALstandardGetter, so only the field it stands in, getter or setter,
// tells which accessor is meant. It is a marker to compare with, not an address that can be
// called.
#define REALstandardSetter (reinterpret_cast<void*>(static_cast<std::uintptr_t>(-1)))

// Other records hold only the address and count of such an array. The level-9 forms of methods,
// properties, events and constants end just before that pair, so their attributes do not reach a
// level-9 host.
struct AttributeDefinition {
  const char* name;
  const char* value;
};

// Six words, of which level 9 takes the first four, function to flags.
struct MethodDefinition {
  void* function;
  void* reserved;
  const char* declaration;
  // The console-safety bits are read through a mask, so other bits may be set beside them.
  std::uint32_t flags;
  std::int32_t attributeCount;
  AttributeDefinition* attributes;
};

// Twelve words; level 9 takes the first ten, which keeps the enum entries and loses the
// attributes.
struct PropertyDefinition {
  void* reserved;
  const char* name;
  const char* type;
  std::uint32_t flags;
  // Untyped, so a routine of whatever signature is stored through a cast, as gDebuggingProperty
  // does, and the compiler cannot check that it fits. REALstandardGetter may stand here instead of
  // a routine.
  void* getter;
  void* setter;
  // With standard accessors this places the value inside the class's data, so it has to fit within
  // the class's dataSize. gDebuggingProperty brings its own accessors and leaves it 0.
  std::int32_t offset;
  void* editor;
  std::int32_t enumCount;
  const char** enumEntries;
  std::int32_t attributeCount;
  AttributeDefinition* attributes;
};

// FixEvents writes into eventId, so a table of events must be in writable memory. While the
// identifier is 0, GetEventInstance returns null without asking the host.
struct EventDefinition {
  const char* declaration;
  std::uintptr_t eventId;  // set by the host; at level 9 the copy's address
  std::int32_t attributeCount;
  AttributeDefinition* attributes;
};

// The two words named by their offsets are copied to level 9 as they are; the attribute pair after
// them is not.
struct ConstantDefinition {
  const char* declaration;
  std::uintptr_t word4;
  std::uintptr_t word8;
  std::int32_t attributeCount;
  AttributeDefinition* attributes;
};

// Six words copied without being interpreted. The 16 bytes of level 9 keep words[0] to words[3].
struct StructureDefinition {
  std::uintptr_t words[6];
};

// The 20 bytes of level 9 end after words[1], so words[2] and words[3] are dropped.
struct EnumDefinition {
  std::uintptr_t word0;
  std::uintptr_t word4;
  std::uint32_t flags;
  std::uintptr_t words[4];
};

// Twenty-nine words. Each array address is followed by its count, and the two must agree: null
// with 0, or set with a count above 0. Level 9 ends after sharedMethodCount, so delegates and
// enums are not passed on there.
struct ClassDefinition {
  std::int32_t version;
  const char* name;
  const char* superName;
  // The limit for the offsets of properties with standard accessors.
  std::int32_t dataSize;
  std::int32_t forSystemUse;
  void* reserved1;
  void* reserved2;
  PropertyDefinition* properties;
  std::int32_t propertyCount;
  MethodDefinition* methods;
  std::int32_t methodCount;
  // Not const, unlike what a read-only table would allow, because the level-9 conversion stores an
  // address in each event.
  EventDefinition* events;
  std::int32_t eventCount;
  void* eventInstances;
  std::int32_t eventInstanceCount;
  void* reserved3;
  AttributeDefinition* attributes;
  std::int32_t attributeCount;
  ConstantDefinition* constants;
  std::int32_t constantCount;
  // Compared whole with 0 and kConsoleSafe, not through the mask used for members: a further bit
  // beside kConsoleSafe makes the class count as console-unsafe.
  std::uint32_t flags;
  PropertyDefinition* sharedProperties;
  std::int32_t sharedPropertyCount;
  MethodDefinition* sharedMethods;
  std::int32_t sharedMethodCount;
  void* delegates;
  std::int32_t delegateCount;
  EnumDefinition* enums;
  std::int32_t enumCount;
};

// Twenty-seven words. The tables stand in another order than in ClassDefinition (methods,
// constants, properties), so an initialiser that fills fields by position cannot be carried over
// from a class. Level 9 ends after enumCount, before the attributes, delegates and flags.
struct ModuleDefinition {
  std::int32_t version;
  const char* name;
  MethodDefinition* methods;
  std::int32_t methodCount;
  ConstantDefinition* constants;
  std::int32_t constantCount;
  PropertyDefinition* properties;
  std::int32_t propertyCount;
  StructureDefinition* structures;
  std::int32_t structureCount;
  EnumDefinition* enums;
  std::int32_t enumCount;
  AttributeDefinition* attributes;
  std::int32_t attributeCount;
  void* delegates;
  std::int32_t delegateCount;
  // Bytes 64 to 95; they hold flags at offset 96, so their number must not change.
  std::uintptr_t uninterpreted[8];
  std::uint32_t flags;
  std::uintptr_t reserved[2];
};

// Level-9 record sizes (the leading bytes of each record above).
namespace zrk::level9 {
// Twenty-five words, the offset of delegates.
constexpr std::size_t kClassSize = 100;
// Twelve words, the offset of the module's attributes.
constexpr std::size_t kModuleSize = 48;
// This size and the next three equal the offset of attributeCount in their records: 16, 40, 8 and
// 12.
constexpr std::size_t kMethodSize = 16;
constexpr std::size_t kPropertySize = 40;
constexpr std::size_t kEventSize = 8;
constexpr std::size_t kConstantSize = 12;
constexpr std::size_t kStructureSize = 16;
constexpr std::size_t kEnumSize = 20;
}  // namespace zrk::level9

// The layouts are the host's: a wrong size or offset is a broken plug-in.
// Every record is 32-bit words, so these hold on every target (i386 and
// ARM alike); each field is checked, so no target can pad one differently.
static_assert(sizeof(void*) == 4, "the plug-in is built for 32-bit hosts only");
// Offsets are checked as well as sizes because swapping two 4-byte fields leaves sizeof unchanged.
// A new or moved field needs its own assertion here and a matching total.
static_assert(offsetof(AttributeDefinition, name) == 0);
static_assert(offsetof(AttributeDefinition, value) == 4);
static_assert(sizeof(AttributeDefinition) == 8);
static_assert(offsetof(MethodDefinition, function) == 0);
static_assert(offsetof(MethodDefinition, reserved) == 4);
static_assert(offsetof(MethodDefinition, declaration) == 8);
static_assert(offsetof(MethodDefinition, flags) == 12);
static_assert(offsetof(MethodDefinition, attributeCount) == 16);
static_assert(offsetof(MethodDefinition, attributes) == 20);
static_assert(sizeof(MethodDefinition) == 24);
static_assert(offsetof(PropertyDefinition, reserved) == 0);
static_assert(offsetof(PropertyDefinition, name) == 4);
static_assert(offsetof(PropertyDefinition, type) == 8);
static_assert(offsetof(PropertyDefinition, flags) == 12);
static_assert(offsetof(PropertyDefinition, getter) == 16);
static_assert(offsetof(PropertyDefinition, setter) == 20);
static_assert(offsetof(PropertyDefinition, offset) == 24);
static_assert(offsetof(PropertyDefinition, editor) == 28);
static_assert(offsetof(PropertyDefinition, enumCount) == 32);
static_assert(offsetof(PropertyDefinition, enumEntries) == 36);
static_assert(offsetof(PropertyDefinition, attributeCount) == 40);
static_assert(offsetof(PropertyDefinition, attributes) == 44);
static_assert(sizeof(PropertyDefinition) == 48);
static_assert(offsetof(EventDefinition, declaration) == 0);
static_assert(offsetof(EventDefinition, eventId) == 4);
static_assert(offsetof(EventDefinition, attributeCount) == 8);
static_assert(offsetof(EventDefinition, attributes) == 12);
static_assert(sizeof(EventDefinition) == 16);
static_assert(offsetof(ConstantDefinition, declaration) == 0);
static_assert(offsetof(ConstantDefinition, word4) == 4);
static_assert(offsetof(ConstantDefinition, word8) == 8);
static_assert(offsetof(ConstantDefinition, attributeCount) == 12);
static_assert(offsetof(ConstantDefinition, attributes) == 16);
static_assert(sizeof(ConstantDefinition) == 20);
static_assert(offsetof(StructureDefinition, words) == 0);
static_assert(sizeof(StructureDefinition) == 24);
static_assert(offsetof(EnumDefinition, word0) == 0);
static_assert(offsetof(EnumDefinition, word4) == 4);
static_assert(offsetof(EnumDefinition, flags) == 8);
static_assert(offsetof(EnumDefinition, words) == 12);
static_assert(sizeof(EnumDefinition) == 28);
static_assert(offsetof(ClassDefinition, version) == 0);
static_assert(offsetof(ClassDefinition, name) == 4);
static_assert(offsetof(ClassDefinition, superName) == 8);
static_assert(offsetof(ClassDefinition, dataSize) == 12);
static_assert(offsetof(ClassDefinition, forSystemUse) == 16);
static_assert(offsetof(ClassDefinition, reserved1) == 20);
static_assert(offsetof(ClassDefinition, reserved2) == 24);
static_assert(offsetof(ClassDefinition, properties) == 28);
static_assert(offsetof(ClassDefinition, propertyCount) == 32);
static_assert(offsetof(ClassDefinition, methods) == 36);
static_assert(offsetof(ClassDefinition, methodCount) == 40);
static_assert(offsetof(ClassDefinition, events) == 44);
static_assert(offsetof(ClassDefinition, eventCount) == 48);
static_assert(offsetof(ClassDefinition, eventInstances) == 52);
static_assert(offsetof(ClassDefinition, eventInstanceCount) == 56);
static_assert(offsetof(ClassDefinition, reserved3) == 60);
static_assert(offsetof(ClassDefinition, attributes) == 64);
static_assert(offsetof(ClassDefinition, attributeCount) == 68);
static_assert(offsetof(ClassDefinition, constants) == 72);
static_assert(offsetof(ClassDefinition, constantCount) == 76);
static_assert(offsetof(ClassDefinition, flags) == 80);
static_assert(offsetof(ClassDefinition, sharedProperties) == 84);
static_assert(offsetof(ClassDefinition, sharedPropertyCount) == 88);
static_assert(offsetof(ClassDefinition, sharedMethods) == 92);
static_assert(offsetof(ClassDefinition, sharedMethodCount) == 96);
// The first class field past level 9. It must stay equal to kClassSize, where the level-9 copy is
// cut off.
static_assert(offsetof(ClassDefinition, delegates) == 100);
static_assert(offsetof(ClassDefinition, delegateCount) == 104);
static_assert(offsetof(ClassDefinition, enums) == 108);
static_assert(offsetof(ClassDefinition, enumCount) == 112);
static_assert(sizeof(ClassDefinition) == 116);
static_assert(offsetof(ModuleDefinition, version) == 0);
static_assert(offsetof(ModuleDefinition, name) == 4);
static_assert(offsetof(ModuleDefinition, methods) == 8);
static_assert(offsetof(ModuleDefinition, methodCount) == 12);
static_assert(offsetof(ModuleDefinition, constants) == 16);
static_assert(offsetof(ModuleDefinition, constantCount) == 20);
static_assert(offsetof(ModuleDefinition, properties) == 24);
static_assert(offsetof(ModuleDefinition, propertyCount) == 28);
static_assert(offsetof(ModuleDefinition, structures) == 32);
static_assert(offsetof(ModuleDefinition, structureCount) == 36);
static_assert(offsetof(ModuleDefinition, enums) == 40);
static_assert(offsetof(ModuleDefinition, enumCount) == 44);
// The first module field past level 9, equal to kModuleSize for the same reason.
static_assert(offsetof(ModuleDefinition, attributes) == 48);
static_assert(offsetof(ModuleDefinition, attributeCount) == 52);
static_assert(offsetof(ModuleDefinition, delegates) == 56);
static_assert(offsetof(ModuleDefinition, delegateCount) == 60);
static_assert(offsetof(ModuleDefinition, uninterpreted) == 64);
static_assert(offsetof(ModuleDefinition, flags) == 96);
static_assert(offsetof(ModuleDefinition, reserved) == 100);
static_assert(sizeof(ModuleDefinition) == 108);

namespace zrk {
// A table's count field: the number of records in the array itself.
template <typename Record, std::size_t n>
constexpr std::int32_t CountOf(const Record (&table)[n]) {
  // Taking the array by reference keeps the count in step with the table, and a plain pointer does
  // not compile. gDebuggingAttributes, with one record, gives 1.
  return static_cast<std::int32_t>(std::size(table));
}
}  // namespace zrk
