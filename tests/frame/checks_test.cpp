// Definition checks on records spoilt one defect at a time: each defect
// gives exactly its lines, in order, and a sound record gives none.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "base64/base64_progress_class.h"
#include "definition_fixtures.h"
#include "frame/checks.h"
#include "frame/debugging_property.h"
#include "frame/globals.h"
#include "host_fixture.h"
#include "plugin/plugin_tables.h"

namespace {

using LineList = std::vector<std::string>;
using zrktest::SoundClass;
using zrktest::SoundModule;

class ChecksTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    gPluginSDKVersion = 13;
  }
  static LineList Take() { return Lines(); }
};

struct ClassCase {
  const char* defect;
  std::function<void(SoundClass&)> spoil;
  LineList expected;
};

const ClassCase kClassCases[] = {
    {"none", [](SoundClass&) {}, {}},
    {"wrong version", [](SoundClass& c) { c.record.version = 13; },
     {"Error: The class T has the wrong kCurrentREALControlVersion: 13 vs. 15"}},
    {"no name", [](SoundClass& c) { c.record.name = nullptr; }, {"Error: A class without name."}},
    {"no name and wrong version",
     [](SoundClass& c) {
       c.record.name = nullptr;
       c.record.version = 9;
     },
     {"Error: The class (null) has the wrong kCurrentREALControlVersion: 9 vs. 15", "Error: A class without name."}},
    {"forSystemUse set", [](SoundClass& c) { c.record.forSystemUse = 16; },
     {"Error: The class T has the wrong forSystemUse value: 16"}},
    {"propertyCount 1000",
     [](SoundClass& c) {
       c.properties.resize(1000, c.properties[0]);
       c.record.properties = c.properties.data();
       c.record.propertyCount = 1000;
     },
     {}},
    {"propertyCount 1001",
     [](SoundClass& c) {
       c.properties.resize(1001, c.properties[0]);
       c.record.properties = c.properties.data();
       c.record.propertyCount = 1001;
     },
     {"Error: The class T has the wrong propertyCount value: 1001"}},
    {"propertyCount -1 walks nothing", [](SoundClass& c) { c.record.propertyCount = -1; },
     {"Error: The class T has the wrong propertyCount value: -1"}},
    {"methods null", [](SoundClass& c) {
       c.record.methods = nullptr;
       c.record.methodCount = 2;
     },
     {"Error: The class T has the wrong methodCount value: 2", "Error: method T.0 is NULL."}},
    {"methodCount -1 walks nothing", [](SoundClass& c) { c.record.methodCount = -1; },
     {"Error: The class T has the wrong methodCount value: -1"}},
    {"events without count", [](SoundClass& c) { c.record.eventCount = 0; },
     {"Error: The class T has the wrong eventCount value: 0"}},
    {"eventInstances null", [](SoundClass& c) { c.record.eventInstanceCount = 1; },
     {"Error: The class T has the wrong eventInstanceCount value: 1"}},
    {"constantCount 4000",
     [](SoundClass& c) {
       c.constants.resize(4000, c.constants[0]);
       c.record.constants = c.constants.data();
       c.record.constantCount = 4000;
     },
     {}},
    {"constantCount 4001",
     [](SoundClass& c) {
       c.constants.resize(4001, c.constants[0]);
       c.record.constants = c.constants.data();
       c.record.constantCount = 4001;
     },
     {"Error: The class T has the wrong constantCount value: 4001"}},
    {"constants null", [](SoundClass& c) { c.record.constants = nullptr; },
     {"Error: The class T has the wrong constantCount value: 1", "Error: Constant T.0 is NULL."}},
    {"sharedProperties null", [](SoundClass& c) { c.record.sharedProperties = nullptr; },
     {"Error: The class T has the wrong sharedPropertyCounttionCount value: 1"}},
    {"sharedMethods without count", [](SoundClass& c) { c.record.sharedMethodCount = 0; },
     {"Error: The class T has the wrong sharedMethodCount value: 0"}},
    {"attributes without count", [](SoundClass& c) { c.record.attributes = c.attributes.data(); },
     {"Error: The class T has the wrong attributeCount value: 0",
      "Error: The class extension T has wrong attributes: 0"}},
    {"attributeCount -1",
     [](SoundClass& c) {
       c.record.attributes = c.attributes.data();
       c.record.attributeCount = -1;
     },
     {"Error: The class T has the wrong attributeCount value: -1",
      "Error: The class extension T has wrong attributes: -1"}},
    {"delegates null", [](SoundClass& c) { c.record.delegateCount = 3; },
     {"Error: The class T has the wrong delegateCount value: 3"}},
    {"enums without count", [](SoundClass& c) { c.record.enums = c.enums.data(); },
     {"Error: The class T has the wrong enumCount value: 0"}},
    {"subclass of ours with data",
     [](SoundClass& c) {
       c.record.superName = "Base64ZRK";
       c.record.dataSize = 8;
     },
     {"Warning: The subclass T of Base64ZRK has data size: 8"}},
    {"subclass of ours without data",
     [](SoundClass& c) {
       c.record.superName = "Base64ZRK";
       c.record.dataSize = 0;
       c.record.propertyCount = 0;
       c.record.properties = nullptr;
     },
     {}},
    {"subclass of another", [](SoundClass& c) {
       c.record.superName = "Object";
       c.record.dataSize = 8;
     },
     {}},
    {"class attribute without name or value",
     [](SoundClass& c) {
       c.attributes = {{nullptr, "x"}, {"Flag", nullptr}};
       c.record.attributes = c.attributes.data();
       c.record.attributeCount = 2;
     },
     {"Error: .T has an attribute without name! Index: 0",
      "Error: .T has an attribute without value! Name: Flag Index: 1"}},
    {"method without declaration and function",
     [](SoundClass& c) {
       c.methods[0].declaration = nullptr;
       c.methods[0].function = nullptr;
     },
     {"Error: The method T.0 has nil declaration.", "Error: The method T.(null) has nil function."}},
    {"method attributes null", [](SoundClass& c) { c.methods[0].attributeCount = 1; },
     {"Error: The method T.Foo() has the wrong attributeCount value: 1"}},
    {"method attribute without value",
     [](SoundClass& c) {
       c.memberAttributes[0].value = nullptr;
       c.methods[0].attributes = c.memberAttributes.data();
       c.methods[0].attributeCount = 1;
     },
     {"Error: T.Foo() has an attribute without value! Name: A Index: 0"}},
    {"shared method without function", [](SoundClass& c) { c.sharedMethods[0].function = nullptr; },
     {"Error: The method T.Bar() has nil function."}},
    {"constant without declaration", [](SoundClass& c) { c.constants[0].declaration = nullptr; },
     {"Error: The constant T.0 has nil declaration."}},
    {"constant attributes without count",
     [](SoundClass& c) { c.constants[0].attributes = c.memberAttributes.data(); },
     {"Error: The constant T.kLimit = 3 has the wrong attributeCount value: 0"}},
    {"event without declaration", [](SoundClass& c) { c.events[0].declaration = nullptr; },
     {"Error: The event T.0 has nil declaration."}},
    {"event attributes null", [](SoundClass& c) { c.events[0].attributeCount = 1; },
     {"Error: The event T.Fired() has the wrong attributeCount value: 1"}},
    {"event attribute without name",
     [](SoundClass& c) {
       c.memberAttributes[0].name = nullptr;
       c.events[0].attributes = c.memberAttributes.data();
       c.events[0].attributeCount = 1;
     },
     {"Error: T.Fired() has an attribute without name! Index: 0"}},
    {"property without name", [](SoundClass& c) { c.properties[0].name = nullptr; },
     {"Error: The property T.0 has nil name."}},
    {"property without getter", [](SoundClass& c) { c.properties[0].getter = nullptr; },
     {"Error: The property T.Size has nil getter."}},
    {"property without name or getter",
     [](SoundClass& c) {
       c.properties[0].name = nullptr;
       c.properties[0].getter = nullptr;
       c.properties[0].setter = nullptr;
     },
     {"Error: The property T.0 has nil name.", "Error: The property T.(null) has nil getter."}},
    {"property without type", [](SoundClass& c) { c.properties[0].type = nullptr; },
     {"Error: The property T.0 has nil type."}},
    {"property without type skips the offset alignment",
     [](SoundClass& c) {
       c.properties[0].type = nullptr;
       c.properties[0].offset = 5;
     },
     {"Error: The property T.0 has nil type."}},
    {"double with standard accessors", [](SoundClass& c) { c.properties[0].type = "DoUbLe"; },
     {"Error: The property T.Size needs custom getter.", "Error: The property T.Size needs custom setter."}},
    {"double with custom getter",
     [](SoundClass& c) {
       c.properties[0].type = "double";
       c.properties[0].getter = zrktest::SomeRoutine();
     },
     {"Error: The property T.Size needs custom setter."}},
    {"double at an unaligned offset",
     [](SoundClass& c) {
       c.properties[0].type = "Double";
       c.properties[0].getter = zrktest::SomeRoutine();
       c.properties[0].setter = zrktest::SomeRoutine();
       c.properties[0].offset = 2;
     },
     {}},
    {"offset 17 in 20 bytes", [](SoundClass& c) { c.properties[0].offset = 17; },
     {"Error: The property T.Size has unaligned offset 17.", "Error: The property T.Size has unaligned offset 17.",
      "Error: Offset for variable too big: T.Size 17 20"}},
    {"offset 17 with a custom getter",
     [](SoundClass& c) {
       c.properties[0].offset = 17;
       c.properties[0].getter = zrktest::SomeRoutine();
     },
     {"Error: The property T.Size has unaligned offset 17.", "Error: Offset for variable too big: T.Size 17 20"}},
    {"offset 16 fills 20 bytes", [](SoundClass& c) { c.properties[0].offset = 16; }, {}},
    {"offset 20 in 20 bytes", [](SoundClass& c) { c.properties[0].offset = 20; },
     {"Error: Offset for variable too big: T.Size 20 20"}},
    {"offset 21 without standard accessors",
     [](SoundClass& c) {
       c.properties[0].offset = 21;
       c.properties[0].getter = zrktest::SomeRoutine();
       c.properties[0].setter = nullptr;
     },
     {}},
    {"offset -8 ends before the block", [](SoundClass& c) { c.properties[0].offset = -8; }, {}},
    {"offset INT32_MAX does not wrap", [](SoundClass& c) { c.properties[0].offset = INT32_MAX; },
     {"Error: The property T.Size has unaligned offset 2147483647.",
      "Error: The property T.Size has unaligned offset 2147483647.",
      "Error: Offset for variable too big: T.Size 2147483647 20"}},
    {"shared properties have no offset check",
     [](SoundClass& c) {
       c.sharedProperties[0].getter = REALstandardGetter;
       c.sharedProperties[0].offset = 40;
     },
     {}},
    {"property with editor", [](SoundClass& c) { c.properties[0].editor = zrktest::SomeRoutine(); },
     {"Error: The property T.Size has editor."}},
    {"property enum entries null", [](SoundClass& c) { c.properties[0].enumCount = 2; },
     {"Error: The property T.Size has wrong enumCount: 2"}},
    {"property attributes without count",
     [](SoundClass& c) { c.properties[0].attributes = c.memberAttributes.data(); },
     {"Error: The property T.Size has attributes: 0"}},
    {"property attribute without value",
     [](SoundClass& c) {
       c.memberAttributes[0].value = nullptr;
       c.sharedProperties[0].attributes = c.memberAttributes.data();
       c.sharedProperties[0].attributeCount = 1;
     },
     {"Error: T.Count has an attribute without value! Name: A Index: 0"}},
    {"console-unspecified class",
     [](SoundClass& c) {
       c.record.flags = 0;
       c.methods[0].flags = 4;
     },
     {}},
    {"console-unsafe class, console-safe method",
     [](SoundClass& c) {
       c.record.flags = 0x200;
       c.methods[0].flags = 4;
     },
     {"ZRK Debug: Console-safe method in console-unsafe class:  T, Foo()"}},
    {"console-unsafe class, method 0x204",
     [](SoundClass& c) {
       c.record.flags = 0x200;
       c.methods[0].flags = 0x204;
     },
     {}},
    {"console-unsafe class, every member console-safe",
     [](SoundClass& c) {
       c.record.flags = 0x200;
       c.methods[0].flags = 4;
       c.sharedMethods[0].flags = 0x44;
       c.properties[0].flags = 6;
       c.sharedProperties[0].flags = 4;
     },
     {"ZRK Debug: Console-safe method in console-unsafe class:  T, Foo()",
      "ZRK Debug: Console-safe shared method in console-unsafe class:  T, Bar()",
      "ZRK Debug: Console-safe property in console-unsafe class:  T, Size",
      "ZRK Debug: Console-safe shared property in console-unsafe class:  T, Count"}},
    {"shared property Debugging is not reported",
     [](SoundClass& c) {
       c.record.flags = 0x200;
       c.sharedProperties[0].flags = 4;
       c.sharedProperties[0].name = "Debugging";
     },
     {}},
    {"shared property debugging is reported",
     [](SoundClass& c) {
       c.record.flags = 0x200;
       c.sharedProperties[0].flags = 4;
       c.sharedProperties[0].name = "debugging";
     },
     {"ZRK Debug: Console-safe shared property in console-unsafe class:  T, debugging"}},
};

TEST_F(ChecksTest, EachClassDefectGivesItsLines) {
  for (const ClassCase& test : kClassCases) {
    SCOPED_TRACE(test.defect);
    SoundClass c;
    test.spoil(c);
    CheckClass(&c.record);
    EXPECT_EQ(Take(), test.expected);
  }
}

TEST_F(ChecksTest, ThePluginsOwnRecordsGiveNoLine) {
  CheckClass(&gBase64ZRKClass);
  for (const MethodDefinition& m : gGlobalMethods) CheckGlobalMethod(&m);
  CheckProperties("Base64GlobalsZRK", gDebuggingProperty, kDebuggingPropertyCount);
  EXPECT_EQ(Take(), LineList{});
}

TEST_F(ChecksTest, LinesAreWrittenWithTheLogSwitchOff) {
  gDebugging = false;
  SoundClass c;
  c.record.flags = 0x200;
  c.methods[0].flags = 4;
  c.record.forSystemUse = 1;
  CheckClass(&c.record);
  EXPECT_EQ(Take(), (LineList{"Error: The class T has the wrong forSystemUse value: 1",
                           "ZRK Debug: Console-safe method in console-unsafe class:  T, Foo()"}));
}

struct ModuleCase {
  const char* defect;
  std::function<void(SoundModule&)> spoil;
  LineList expected;
};

const ModuleCase kModuleCases[] = {
    {"none", [](SoundModule&) {}, {}},
    {"version of the level", [](SoundModule& m) { m.record.version = 13; }, {}},
    {"wrong version", [](SoundModule& m) { m.record.version = 9; },
     {"Error: The module M has the wrong kCurrentREALControlVersion: 9 vs. 15"}},
    {"no name", [](SoundModule& m) { m.record.name = nullptr; }, {"Error: A module without name."}},
    {"properties null", [](SoundModule& m) { m.record.properties = nullptr; },
     {"Error: The module M has the wrong propertyCount value: 1"}},
    {"methods null", [](SoundModule& m) { m.record.methods = nullptr; },
     {"Error: The module M has the wrong methodCount value: 1", "Error: method M.0 is NULL."}},
    {"methodCount 1001",
     [](SoundModule& m) {
       m.methods.resize(1001, m.methods[0]);
       m.record.methods = m.methods.data();
       m.record.methodCount = 1001;
     },
     {"Error: The module M has the wrong methodCount value: 1001"}},
    {"structures null", [](SoundModule& m) { m.record.structureCount = 1; },
     {"Error: The module M has the wrong structureCount value: 1"}},
    {"enums without count", [](SoundModule& m) { m.record.enums = m.enums.data(); },
     {"Error: The module M has the wrong enumCount value: 0"}},
    {"attributes null", [](SoundModule& m) { m.record.attributeCount = -1; },
     {"Error: The module M has the wrong attributeCount value: -1"}},
    {"delegates null", [](SoundModule& m) { m.record.delegateCount = 2; },
     {"Error: The module M has the wrong delegateCount value: 2"}},
    {"constant count is not tested", [](SoundModule& m) { m.record.constantCount = 0; }, {}},
    {"constants null", [](SoundModule& m) { m.record.constants = nullptr; }, {"Error: Constant M.0 is NULL."}},
    {"method and property defects",
     [](SoundModule& m) {
       m.methods[0].function = nullptr;
       m.properties[0].getter = nullptr;
     },
     {"Error: The method M.Foo() has nil function.", "Error: The property M.P has nil getter."}},
    {"console-unsafe module",
     [](SoundModule& m) {
       m.record.flags = 0x200;
       m.methods[0].flags = 0x44;
       m.properties[0].flags = 0x26;
     },
     {"ZRK Debug: Console-safe method in console-unsafe module:  M, Foo()",
      "ZRK Debug: Console-safe property in console-unsafe module:  M, P"}},
};

TEST_F(ChecksTest, EachModuleDefectGivesItsLines) {
  for (const ModuleCase& test : kModuleCases) {
    SCOPED_TRACE(test.defect);
    SoundModule m;
    test.spoil(m);
    CheckModule(&m.record);
    EXPECT_EQ(Take(), test.expected);
  }
}

TEST_F(ChecksTest, EachGlobalMethodDefectGivesItsLines) {
  AttributeDefinition nameless[] = {{nullptr, ""}};
  struct Case {
    MethodDefinition method;
    LineList expected;
  } cases[] = {
      {{zrktest::SomeRoutine(), nullptr, "Foo()", 4, 0, nullptr}, {}},
      {{zrktest::SomeRoutine(), nullptr, nullptr, 4, 0, nullptr}, {"Error: A method without declaration."}},
      {{nullptr, nullptr, "Foo()", 4, 0, nullptr}, {"Error: The method Foo() has no function."}},
      {{nullptr, nullptr, nullptr, 4, 0, nullptr},
       {"Error: A method without declaration.", "Error: The method (null) has no function."}},
      {{zrktest::SomeRoutine(), nullptr, "Foo()", 4, 1, nullptr},
       {"Error: The method Foo() has the wrong attributeCount value: 1"}},
      {{zrktest::SomeRoutine(), nullptr, "Foo()", 4, 1, nameless},
       {"Error: .Foo() has an attribute without name! Index: 0"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.method.declaration != nullptr ? test.method.declaration : "(no declaration)");
    CheckGlobalMethod(&test.method);
    EXPECT_EQ(Take(), test.expected);
  }
}

TEST_F(ChecksTest, PairRuleReadsTheCountUnsigned) {
  int records[1] = {};
  struct Case {
    const void* array;
    std::int32_t count;
    std::uint32_t limit;
    bool defective;
  } cases[] = {
      {nullptr, 0, 1000, false},  {records, 0, 1000, true},     {nullptr, 1, 1000, true},
      {records, 1000, 1000, false}, {records, 1001, 1000, true}, {records, -1, 1000, true},
      {records, INT32_MIN, 4000, true}, {records, 4000, 4000, false},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(zrk::PairIsDefective(test.array, test.count, test.limit), test.defective)
        << test.array << " " << test.count << " " << test.limit;
  }
}

TEST_F(ChecksTest, WalksReadNoNullArrayAndNoNegativeCount) {
  CheckMethods("X", nullptr, -5);
  CheckConstants("X", nullptr, INT32_MIN);
  CheckProperties("X", nullptr, 7);
  CheckEvents("X", nullptr, 7);
  CheckAttributes("X", "y", nullptr, 7);
  MethodDefinition one[1] = {{nullptr, nullptr, nullptr, 0, 0, nullptr}};
  CheckMethods("X", one, -1);
  CheckClass(nullptr);
  CheckModule(nullptr);
  CheckGlobalMethod(nullptr);
  CheckConsoleSafe(nullptr);
  EXPECT_EQ(Take(), LineList{});
}

}  // namespace
