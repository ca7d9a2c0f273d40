// Registration against the host stand-in's registry, run on copies of the
// plug-in's tables so every case starts from the records as shipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "base64/base64_progress_class.h"
#include "definition_fixtures.h"
#include "frame/debugging_property.h"
#include "frame/fix_records.h"
#include "frame/globals.h"
#include "frame/log.h"
#include "frame/registration.h"
#include "host_fixture.h"
#include "plugin_declarations.h"
#include "platform/blocks.h"
#include "plugin/plugin_tables.h"
#include "registry/registry.h"

namespace {

using LineList = std::vector<std::string>;
using zrktest::WordAt;

constexpr std::uintptr_t kStandard = 0xFFFFFFFFu;

class RegistrationTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    gpartname = "Base64";
    UseHost(2021.03, 13);
    liveBlocks_ = zrk::testing::LiveBlocks();
  }

  void TearDown() override {
    zrk::testing::FailAllocationAt(0);
    ReleaseBuiltModule();
    zrkhost::ClearRegistrations();
    HostFixture::TearDown();
  }

  static void UseHost(double version, std::int32_t level) {
    gHostVersion = version;
    gPluginSDKVersion = level;
  }

  // The built module and its blocks are the host's for good; the test,
  // playing the host, drops them when it is done.
  static void ReleaseBuiltModule() {
    if (gGlobalsModule == nullptr) return;
    FreeBlock(const_cast<char*>(gGlobalsModule->name));
    FreeBlock(gGlobalsModule->methods);
    FreeBlock(gGlobalsModule);
    gGlobalsModule = nullptr;
  }

  static LineList Take() { return Lines(); }
  std::int64_t BlocksMadeSinceSetUp() const { return zrk::testing::LiveBlocks() - liveBlocks_; }

 private:
  std::int64_t liveBlocks_ = 0;
};

// A level-9 class keeps its converted member arrays for the host; the
// test frees them when it no longer plays the host.
void ReleaseLevel9Arrays(ClassDefinition& record) {
  FreeBlock(record.properties);
  FreeBlock(record.methods);
  FreeBlock(record.events);
  FreeBlock(record.constants);
  FreeBlock(record.sharedMethods);
  FreeBlock(record.sharedProperties);
}

TEST_F(RegistrationTest, AdaptFlagsFollowsTheHostVersion) {
  struct Case {
    std::uint32_t flags;
    double hostVersion;
    std::uint32_t expected;
  } cases[] = {
      {0x30C, 2010.0, 0x4},       {0x30C, 2010.029, 0x4},      {0x30C, 2020.02, 0x30C},
      {0x70C, 2010.0, 0x70C},     {0x70C, 2010.029, 0x70C},    {0x70C, 2020.02, 0x70C},
      {0x40000, 2010.0, 0x0},     {0x40000, 2010.029, 0x4},    {0x40000, 2020.02, 0x4},
      {0x40004, 2010.0, 0x4},     {0x40004, 2010.029, 0x4},    {0x40004, 2020.02, 0x4},
      {0x4030C, 2010.0, 0x4},     {0x308, 2020.0199, 0x4},     {0x26, 2010.0, 0x26},
      {0x0, 2010.029, 0x0},
  };
  for (const Case& test : cases) {
    gHostVersion = test.hostVersion;
    std::uint32_t flags = test.flags;
    AdaptFlags(flags);
    EXPECT_EQ(flags, test.expected) << std::hex << test.flags << " at " << test.hostVersion;
  }
}

TEST_F(RegistrationTest, ClassRegistrationAdaptsFlagsAndRoundsDataSize) {
  struct Case {
    double hostVersion;
    std::int32_t dataSize;
    std::int32_t expectedSize;
    std::uint32_t memberFlags;
    std::uint32_t expectedFlags;
  } cases[] = {
      {2010.0, 20, 32, 0x30C, 0x4},     {2010.029, 32, 32, 0x40000, 0x4}, {2020.02, 1, 16, 0x30C, 0x30C},
      {2020.02, 0, 0, 0x70C, 0x70C},    {2010.0, 17, 32, 0x40000, 0x0},   {2021.03, 2147483647, 2147483647, 4, 4},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.dataSize);
    UseHost(test.hostVersion, 13);
    zrktest::SoundClass c;
    c.record.properties = nullptr;
    c.record.propertyCount = 0;
    c.record.dataSize = test.dataSize;
    c.record.flags = test.memberFlags;
    c.methods[0].flags = c.sharedMethods[0].flags = c.sharedProperties[0].flags = test.memberFlags;
    RegisterClassDefinition(&c.record);
    EXPECT_EQ(c.record.dataSize, test.expectedSize);
    EXPECT_EQ(c.record.flags, test.expectedFlags);
    EXPECT_EQ(c.methods[0].flags, test.expectedFlags);
    EXPECT_EQ(c.sharedMethods[0].flags, test.expectedFlags);
    EXPECT_EQ(c.sharedProperties[0].flags, test.expectedFlags);
    Take();
  }
}

// What each host gets from the plug-in's tables.
struct HostCase {
  double hostVersion;
  std::int32_t level;
  bool module;
};
const HostCase kHosts[] = {
    {0.0, 9, false},     {2010.0, 9, false},  {2012.5, 10, false},
    {2013.0, 11, true},  {2021.03, 13, true}, {3000.0, 13, false},
};

void ExpectBase64ZRKRegistered(const zrkhost::ClassRegistration& c, std::int32_t level) {
  EXPECT_EQ(c.version, level);
  EXPECT_EQ(c.name, "Base64ZRK");
  EXPECT_FALSE(c.superName.has_value());
  EXPECT_EQ(c.dataSize, 32);
  EXPECT_EQ(c.flags, 4u);
  ASSERT_EQ(c.properties.size(), 1u);
  EXPECT_EQ(c.properties[0].name, "Yield");
  EXPECT_EQ(c.properties[0].type, "Boolean");
  EXPECT_EQ(c.properties[0].flags, 6u);
  EXPECT_EQ(c.properties[0].getter, kStandard);
  EXPECT_EQ(c.properties[0].setter, kStandard);
  EXPECT_EQ(c.properties[0].offset, 12);
  ASSERT_EQ(c.methods.size(), 2u);
  EXPECT_EQ(c.methods[0].declaration,
            "EncodeBase64(s as string, breakposition as integer, breakstring as string) as string");
  EXPECT_EQ(c.methods[1].declaration, "DecodeBase64(s as string) as string");
  for (const auto& m : c.methods) EXPECT_EQ(m.flags, 4u);
  ASSERT_EQ(c.events.size(), 3u);
  EXPECT_EQ(c.events[0].declaration, "Start");
  EXPECT_EQ(c.events[1].declaration, "Working(percent as double) as boolean");
  EXPECT_EQ(c.events[2].declaration, "Finished(wascanceled as boolean)");
  EXPECT_TRUE(c.constants.empty() && c.sharedMethods.empty() && c.sharedProperties.empty() && c.attributes.empty());
}

TEST_F(RegistrationTest, EachHostGetsTheClassAndTheGlobalMethodsItUnderstands) {
  for (const HostCase& host : kHosts) {
    SCOPED_TRACE(host.hostVersion);
    zrkhost::ClearRegistrations();
    UseHost(host.hostVersion, host.level);
    zrktest::ClassCopy cls(gBase64ZRKClass);
    MethodDefinition table[kGlobalMethodCount];
    std::memcpy(table, gGlobalMethods, sizeof table);

    RegisterClassDefinition(&cls.record);
    RegisterGlobalMethods(table, kGlobalMethodCount);

    EXPECT_EQ(Take(), LineList{}) << "the plug-in's own tables are sound";
    const auto classes = zrkhost::RegisteredClasses();
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].record, &cls.record);
    ExpectBase64ZRKRegistered(classes[0], host.level);
    EXPECT_EQ(cls.record.version, host.level);
    EXPECT_EQ(cls.record.dataSize, 32);
    EXPECT_EQ(cls.record.flags, 4u);
    EXPECT_EQ(cls.record.forSystemUse, static_cast<std::int32_t>(zrkhost::kClassDataOffset));

    for (int i = 0; i < kGlobalMethodCount; ++i) EXPECT_EQ(table[i].flags, 4u) << "table record " << i;
    const auto oneByOne = zrkhost::RegisteredGlobalMethods();
    const auto modules = zrkhost::RegisteredModules();
    if (host.module) {
      EXPECT_TRUE(oneByOne.empty());
      ASSERT_EQ(modules.size(), 1u);
      const auto& m = modules[0];
      EXPECT_EQ(m.record, gGlobalsModule);
      EXPECT_EQ(m.name, "Base64GlobalsZRK");
      EXPECT_EQ(m.version, host.level);
      EXPECT_EQ(m.flags, 4u);
      ASSERT_EQ(m.methods.size(), 6u);
      for (int i = 0; i < kGlobalMethodCount; ++i) {
        EXPECT_EQ(m.methods[i].declaration, gGlobalMethods[i].declaration);
        EXPECT_EQ(m.methods[i].flags, 0x14u);
        EXPECT_EQ(m.methods[i].function, reinterpret_cast<std::uintptr_t>(gGlobalMethods[i].function));
        EXPECT_NE(m.methods[i].record, &table[i]);
      }
      ASSERT_EQ(m.properties.size(), 1u);
      const auto& debugging = m.properties[0];
      EXPECT_EQ(debugging.name, "Debugging");
      EXPECT_EQ(debugging.type, "Boolean");
      EXPECT_EQ(debugging.flags, 38u);
      EXPECT_EQ(debugging.getter, reinterpret_cast<std::uintptr_t>(&DebuggingGetter));
      EXPECT_EQ(debugging.setter, reinterpret_cast<std::uintptr_t>(&DebuggingSetter));
      ASSERT_EQ(debugging.attributes.size(), 1u);
      EXPECT_EQ(debugging.attributes[0].name, "Hidden");
      EXPECT_EQ(debugging.attributes[0].value, std::string()) << "an empty text, not null";
    } else {
      EXPECT_TRUE(modules.empty());
      ASSERT_EQ(oneByOne.size(), 6u);
      for (int i = 0; i < kGlobalMethodCount; ++i) {
        EXPECT_EQ(oneByOne[i].record, &table[i]);
        EXPECT_EQ(oneByOne[i].declaration, gGlobalMethods[i].declaration);
        EXPECT_EQ(oneByOne[i].flags, 4u);
      }
    }
    if (host.level == 9) ReleaseLevel9Arrays(cls.record);
    ReleaseBuiltModule();
  }
}

TEST_F(RegistrationTest, GlobalMethodDeclarationsAreExact) {
  const auto& expected = zrktest::kGlobalMethodDeclarations;
  ASSERT_EQ(std::size(expected), static_cast<std::size_t>(kGlobalMethodCount));
  for (int i = 0; i < kGlobalMethodCount; ++i) {
    EXPECT_STREQ(gGlobalMethods[i].declaration, expected[i]);
    EXPECT_EQ(gGlobalMethods[i].attributeCount, 0);
    EXPECT_EQ(gGlobalMethods[i].attributes, nullptr);
    EXPECT_EQ(gGlobalMethods[i].reserved, nullptr);
    EXPECT_NE(gGlobalMethods[i].function, nullptr);
  }
}

TEST_F(RegistrationTest, Level9ClassRecordHoldsTheLevel9Layout) {
  UseHost(2010.0, 9);
  zrktest::ClassCopy cls(gBase64ZRKClass);
  const std::vector<EventDefinition> originals = cls.events;
  RegisterClassDefinition(&cls.record);
  EXPECT_EQ(Take(), LineList{});
  ASSERT_EQ(zrkhost::RegisteredClasses().size(), 1u);

  const void* r = &cls.record;
  // Words of the first 100 bytes, by offset.
  EXPECT_EQ(WordAt(r, 0), 9u);
  EXPECT_STREQ(reinterpret_cast<const char*>(WordAt(r, 4)), "Base64ZRK");
  EXPECT_EQ(WordAt(r, 8), 0u);
  EXPECT_EQ(WordAt(r, 12), 32u);
  EXPECT_EQ(WordAt(r, 16), zrkhost::kClassDataOffset);
  EXPECT_EQ(WordAt(r, 32), 1u);
  EXPECT_EQ(WordAt(r, 40), 2u);
  EXPECT_EQ(WordAt(r, 48), 3u);
  for (std::size_t offset : {20u, 24u, 52u, 56u, 60u, 64u, 68u, 72u, 76u, 84u, 88u, 92u, 96u}) {
    EXPECT_EQ(WordAt(r, offset), 0u) << "offset " << offset;
  }
  EXPECT_EQ(WordAt(r, 80), 4u);
  for (std::size_t offset = 100; offset < 116; offset += 4) EXPECT_EQ(WordAt(r, offset), 0u) << offset;

  // Member arrays are new, in the short layouts.
  const auto* properties = reinterpret_cast<const unsigned char*>(WordAt(r, 28));
  const auto* methods = reinterpret_cast<const unsigned char*>(WordAt(r, 36));
  const auto* events = reinterpret_cast<const unsigned char*>(WordAt(r, 44));
  ASSERT_NE(properties, nullptr);
  ASSERT_NE(methods, nullptr);
  ASSERT_NE(events, nullptr);
  EXPECT_NE(static_cast<const void*>(properties), cls.properties.data());
  EXPECT_EQ(std::memcmp(properties, &cls.properties[0], 40), 0);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(std::memcmp(methods + 16 * i, &cls.methods[i], 16), 0) << i;

  const auto registered = zrkhost::RegisteredClasses()[0];
  EXPECT_EQ(registered.words.size(), 25u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const unsigned char* copy = events + 8 * i;
    EXPECT_EQ(cls.events[i].eventId, reinterpret_cast<std::uintptr_t>(copy)) << "eventId points at the copy";
    EXPECT_EQ(WordAt(copy, 0), reinterpret_cast<std::uintptr_t>(originals[i].declaration));
    EXPECT_EQ(registered.events[i].record, copy);
    EXPECT_NE(registered.events[i].eventId, 0u);
    EXPECT_EQ(WordAt(copy, 4), registered.events[i].eventId) << "the host wrote the copy's identifier";
  }
  EXPECT_EQ(BlocksMadeSinceSetUp(), 3) << "only the three member arrays stay; the temporary record went back";
  ReleaseLevel9Arrays(cls.record);
}

TEST_F(RegistrationTest, EventsGetTheirIdentifierAtCurrentLevels) {
  zrktest::ClassCopy cls(gBase64ZRKClass);
  RegisterClassDefinition(&cls.record);
  const auto registered = zrkhost::RegisteredClasses();
  ASSERT_EQ(registered.size(), 1u);
  ASSERT_EQ(registered[0].words.size(), 29u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(registered[0].events[i].record, &cls.events[i]);
    EXPECT_NE(cls.events[i].eventId, 0u);
    EXPECT_EQ(cls.events[i].eventId, registered[0].events[i].eventId);
  }
  EXPECT_EQ(BlocksMadeSinceSetUp(), 0);
}

TEST_F(RegistrationTest, NullRecordsAndTablesRegisterNothing) {
  MethodDefinition table[kGlobalMethodCount];
  std::memcpy(table, gGlobalMethods, sizeof table);
  zrktest::SoundClass c;
  zrktest::SoundModule m;

  RegisterClassDefinition(nullptr);
  RegisterModuleDefinition(nullptr);
  RegisterGlobalMethods(nullptr, kGlobalMethodCount);
  RegisterGlobalMethods(table, 0);
  gpartname = nullptr;
  RegisterClassDefinition(&c.record);
  RegisterModuleDefinition(&m.record);
  c.record.name = nullptr;
  RegisterClassDefinition(&c.record);

  EXPECT_EQ(Take(), (LineList{"Error: A class registered is nil.", "Error: A module registered is nil.",
                           "Error: A method array registered is nil.",
                           "Warning: A method array registered with count = 0.", "Error: gpartname is nil!? T",
                           "Error: gpartname is nil!? M", "Error: gpartname is nil!? (null)"}));
  EXPECT_TRUE(zrkhost::RegisteredClasses().empty());
  EXPECT_TRUE(zrkhost::RegisteredModules().empty());
  EXPECT_TRUE(zrkhost::RegisteredGlobalMethods().empty());
}

TEST_F(RegistrationTest, ModuleWithoutBlocksIsNotRegistered) {
  struct Case {
    std::int64_t failingAllocation;
    const char* line;
    bool moduleRecordKept;
  } cases[] = {
      {1, "ZRK Debug: Warning: Failed to allocate memory for module definition.", false},
      {2, "ZRK Debug: Warning: Failed to allocate memory for method definitions.", true},
      {3, "ZRK Debug: Warning: Failed to allocate memory for module definition.", true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.failingAllocation);
    MethodDefinition table[kGlobalMethodCount];
    std::memcpy(table, gGlobalMethods, sizeof table);
    zrk::testing::FailAllocationAt(test.failingAllocation);
    RegisterGlobalMethods(table, kGlobalMethodCount);
    zrk::testing::FailAllocationAt(0);
    EXPECT_EQ(Take(), LineList{test.line});
    EXPECT_TRUE(zrkhost::RegisteredModules().empty());
    EXPECT_EQ(gGlobalsModule != nullptr, test.moduleRecordKept);
    ReleaseBuiltModule();
    EXPECT_EQ(BlocksMadeSinceSetUp(), 0) << "no block is left without an owner";
  }
}

TEST_F(RegistrationTest, Level9ClassWithoutBlocksIsNotRegistered) {
  UseHost(2010.0, 9);
  // Blocks in order: the record, then properties, methods, events,
  // constants, shared methods, shared properties.
  for (std::int64_t failing = 1; failing <= 7; ++failing) {
    SCOPED_TRACE(failing);
    zrktest::SoundClass c;
    zrk::testing::FailAllocationAt(failing);
    RegisterClassDefinition(&c.record);
    zrk::testing::FailAllocationAt(0);
    EXPECT_EQ(Take(), LineList{});
    EXPECT_TRUE(zrkhost::RegisteredClasses().empty());
    EXPECT_EQ(BlocksMadeSinceSetUp(), 0) << "nothing made for the dropped class is kept";
    EXPECT_EQ(c.events[0].eventId, 0u) << "no event points at a freed copy";
  }
}

TEST_F(RegistrationTest, Level9ClassWithAnUnreadableArrayCarriesNone) {
  UseHost(2010.0, 9);
  zrktest::SoundClass c;
  c.record.constants = nullptr;  // constantCount stays 1
  c.record.methodCount = 0;      // methods stay set
  RegisterClassDefinition(&c.record);

  char nullAddress[32];
  std::snprintf(nullAddress, sizeof nullAddress, "%p", static_cast<void*>(nullptr));
  char methodsAddress[32];
  std::snprintf(methodsAddress, sizeof methodsAddress, "%p", static_cast<void*>(c.methods.data()));
  const LineList lines = Take();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2],
            std::string("Error: FixMethods called with wrong parameters: ") + methodsAddress + " 0");
  EXPECT_EQ(lines.back(), std::string("Error: FixConstants called with wrong parameters: ") + nullAddress + " 1");

  ASSERT_EQ(zrkhost::RegisteredClasses().size(), 1u);
  EXPECT_EQ(c.record.constants, nullptr);
  EXPECT_EQ(c.record.constantCount, 0) << "the host never gets a null array with a count";
  EXPECT_EQ(c.record.methods, nullptr);
  EXPECT_EQ(c.record.methodCount, 0);
  ReleaseLevel9Arrays(c.record);
}

TEST_F(RegistrationTest, Level9ClassWithANegativeCountIsNotRegistered) {
  UseHost(0.0, 9);
  zrktest::SoundClass c;
  c.record.methodCount = -1;
  RegisterClassDefinition(&c.record);
  EXPECT_EQ(Take(), LineList{"Error: The class T has the wrong methodCount value: -1"});
  EXPECT_TRUE(zrkhost::RegisteredClasses().empty());
  EXPECT_EQ(BlocksMadeSinceSetUp(), 0);
}

TEST_F(RegistrationTest, ConversionsKeepTheLeadingWords) {
  zrktest::SoundModule m;
  StructureDefinition structures[2] = {{{1, 2, 3, 4, 5, 6}}, {{7, 8, 9, 10, 11, 12}}};
  EnumDefinition enums[1] = {{21, 22, 23, {24, 25, 26, 27}}};
  struct Case {
    const char* routine;
    void* converted;
    const void* source;
    std::size_t recordSize, level9Size;
    int count;
  } cases[] = {
      {"FixMethods", FixMethods(m.methods.data(), 1), m.methods.data(), 24, 16, 1},
      {"FixProperties", FixProperties(m.properties.data(), 1), m.properties.data(), 48, 40, 1},
      {"FixConstants", FixConstants(m.constants.data(), 1), m.constants.data(), 20, 12, 1},
      {"FixStructures", FixStructures(structures, 2), structures, 24, 16, 2},
      {"FixEnums", FixEnums(enums, 1), enums, 28, 20, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.routine);
    ASSERT_NE(test.converted, nullptr);
    for (int i = 0; i < test.count; ++i) {
      EXPECT_EQ(std::memcmp(static_cast<const unsigned char*>(test.converted) + i * test.level9Size,
                            static_cast<const unsigned char*>(test.source) + i * test.recordSize, test.level9Size),
                0);
    }
    FreeBlock(test.converted);
  }
  EXPECT_EQ(FixMethods(nullptr, 0), nullptr);
  EXPECT_EQ(FixEvents(nullptr, 0), nullptr);
  EXPECT_EQ(FixEnums(enums, -3), nullptr);
  EXPECT_EQ(Take(), LineList{});
  EXPECT_EQ(BlocksMadeSinceSetUp(), 0);
}

TEST_F(RegistrationTest, Level9ModuleIsConvertedAndRegistered) {
  UseHost(2012.0, 9);
  zrktest::SoundModule m;
  m.methods[0].flags = 0;
  RegisterModuleDefinition(&m.record);
  EXPECT_EQ(Take(), LineList{});
  const auto modules = zrkhost::RegisteredModules();
  ASSERT_EQ(modules.size(), 1u);
  EXPECT_EQ(modules[0].version, 9);
  EXPECT_EQ(modules[0].words.size(), 12u);
  ASSERT_EQ(modules[0].methods.size(), 1u);
  EXPECT_EQ(modules[0].methods[0].declaration, "Foo()");
  EXPECT_EQ(modules[0].methods[0].flags, 0x40u);
  ASSERT_EQ(modules[0].properties.size(), 1u);
  EXPECT_EQ(modules[0].properties[0].name, "P");
  EXPECT_EQ(m.record.flags, 4u) << "the full record's flags stay past the 48 bytes";
  EXPECT_EQ(BlocksMadeSinceSetUp(), 3) << "methods, properties and constants; the record went back";
  FreeBlock(m.record.methods);
  FreeBlock(m.record.properties);
  FreeBlock(m.record.constants);

  zrk::testing::FailAllocationAt(2);
  zrktest::SoundModule dropped;
  RegisterModuleDefinition(&dropped.record);
  zrk::testing::FailAllocationAt(0);
  EXPECT_EQ(zrkhost::RegisteredModules().size(), 1u) << "a module whose methods got no block is dropped";
  EXPECT_EQ(BlocksMadeSinceSetUp(), 0);
}

TEST_F(RegistrationTest, ModuleMembersGetTheDefaultScope) {
  zrktest::SoundModule m;
  m.methods = {{zrktest::SomeRoutine(), nullptr, "A()", 0, 0, nullptr},
               {zrktest::SomeRoutine(), nullptr, "B()", 0x24, 0, nullptr},
               {zrktest::SomeRoutine(), nullptr, "C()", 0x80, 0, nullptr},
               {zrktest::SomeRoutine(), nullptr, "D()", 0x40000, 0, nullptr}};
  m.record.methods = m.methods.data();
  m.record.methodCount = 4;
  m.properties[0].flags = 4;
  m.enums[0].flags = 0;
  m.record.enums = m.enums.data();
  m.record.enumCount = 1;
  m.record.flags = 0;
  RegisterModuleDefinition(&m.record);
  EXPECT_EQ(Take(), LineList{});
  EXPECT_EQ(m.methods[0].flags, 0x40u);
  EXPECT_EQ(m.methods[1].flags, 0x24u);
  EXPECT_EQ(m.methods[2].flags, 0x80u);
  EXPECT_EQ(m.methods[3].flags, 0x44u) << "scope first, then the host's flag rewriting";
  EXPECT_EQ(m.properties[0].flags, 0x44u);
  EXPECT_EQ(m.enums[0].flags, 0x40u);
  EXPECT_EQ(m.record.flags, 4u);
  EXPECT_EQ(m.record.version, 13);
  EXPECT_EQ(zrkhost::RegisteredModules().size(), 1u);
}

TEST_F(RegistrationTest, ModuleMemberCountWithoutArrayIsReported) {
  zrktest::SoundModule m;
  m.record.methods = nullptr;
  m.record.properties = nullptr;
  m.record.enumCount = 2;
  RegisterModuleDefinition(&m.record);
  EXPECT_EQ(Take(), (LineList{"Error: The module M has the wrong propertyCount value: 1",
                           "Error: The module M has the wrong methodCount value: 1",
                           "Error: The module M has the wrong enumCount value: 2", "Error: method M.0 is NULL.",
                           "ZRK Debug: Error: method array is nil while count is not zero!",
                           "ZRK Debug: Error: property array is nil while count is not zero!",
                           "ZRK Debug: Error: enum array is nil while count is not zero!"}));
  EXPECT_EQ(zrkhost::RegisteredModules().size(), 1u) << "defects never stop registration";
}

TEST_F(RegistrationTest, ModuleNameIsCutToItsBuffer) {
  const std::string longPart(120, 'p');
  gpartname = longPart.c_str();
  MethodDefinition table[kGlobalMethodCount];
  std::memcpy(table, gGlobalMethods, sizeof table);
  RegisterGlobalMethods(table, kGlobalMethodCount);
  const auto modules = zrkhost::RegisteredModules();
  ASSERT_EQ(modules.size(), 1u);
  EXPECT_EQ(modules[0].name, std::string(99, 'p'));
}

TEST_F(RegistrationTest, NegativeMethodCountRegistersNothing) {
  MethodDefinition table[kGlobalMethodCount];
  std::memcpy(table, gGlobalMethods, sizeof table);
  UseHost(2012.5, 10);
  RegisterGlobalMethods(table, -1);
  EXPECT_EQ(Take(), LineList{});
  EXPECT_TRUE(zrkhost::RegisteredGlobalMethods().empty());
  UseHost(2021.03, 13);
  RegisterGlobalMethods(table, -1);
  EXPECT_EQ(Take(), LineList{"ZRK Debug: Warning: Failed to allocate memory for method definitions."});
  EXPECT_TRUE(zrkhost::RegisteredModules().empty());
}

TEST_F(RegistrationTest, HostFindsRegisteredMethodsByDeclaration) {
  zrktest::ClassCopy cls(gBase64ZRKClass);
  MethodDefinition table[kGlobalMethodCount];
  std::memcpy(table, gGlobalMethods, sizeof table);
  RegisterClassDefinition(&cls.record);
  RegisterGlobalMethods(table, kGlobalMethodCount);

  const auto encode = zrkhost::FindMethod("EncodeBase64ZRK(");
  ASSERT_TRUE(encode.has_value());
  EXPECT_EQ(encode->function, gGlobalMethods[2].function);
  EXPECT_EQ(encode->flags, 0x14u);
  const auto classMethod = zrkhost::FindMethod("DecodeBase64(");
  ASSERT_TRUE(classMethod.has_value());
  EXPECT_EQ(classMethod->flags, 4u);
  EXPECT_FALSE(zrkhost::FindMethod("NoSuchMethod").has_value());
  ASSERT_TRUE(zrkhost::RegisteredClass("Base64ZRK").has_value());
  EXPECT_EQ(zrkhost::RegisteredClass("Base64ZRK")->record, &cls.record);
  EXPECT_FALSE(zrkhost::RegisteredClass("Other").has_value());
}

}  // namespace
