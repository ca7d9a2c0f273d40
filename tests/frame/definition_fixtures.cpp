#include "definition_fixtures.h"

#include <cstring>

#include "frame/globals.h"

namespace zrktest {
namespace {

void Unused() {}

}  // namespace

void* SomeRoutine() { return reinterpret_cast<void*>(&Unused); }

SoundClass::SoundClass()
    : properties{{nullptr, "Size", "Integer", 0, REALstandardGetter, REALstandardSetter, 4, nullptr, 0, nullptr,
                  0, nullptr}},
      methods{{SomeRoutine(), nullptr, "Foo()", 0, 0, nullptr}},
      events{{"Fired()", 0, 0, nullptr}},
      constants{{"kLimit = 3", 0, 0, 0, nullptr}},
      sharedProperties{{nullptr, "Count", "Integer", 0, SomeRoutine(), nullptr, 0, nullptr, 0, nullptr, 0,
                        nullptr}},
      sharedMethods{{SomeRoutine(), nullptr, "Bar()", 0, 0, nullptr}},
      attributes{{"Hidden", ""}},
      memberAttributes{{"A", "1"}},
      enums{{}} {
  record.version = kCurrentREALControlVersion;
  record.name = "T";
  record.dataSize = 20;
  record.properties = properties.data();
  record.propertyCount = 1;
  record.methods = methods.data();
  record.methodCount = 1;
  record.events = events.data();
  record.eventCount = 1;
  record.constants = constants.data();
  record.constantCount = 1;
  record.flags = 4;
  record.sharedProperties = sharedProperties.data();
  record.sharedPropertyCount = 1;
  record.sharedMethods = sharedMethods.data();
  record.sharedMethodCount = 1;
}

SoundModule::SoundModule()
    : methods{{SomeRoutine(), nullptr, "Foo()", 0x40, 0, nullptr}},
      properties{{nullptr, "P", "Boolean", 0x40, SomeRoutine(), SomeRoutine(), 0, nullptr, 0, nullptr, 0, nullptr}},
      constants{{"kLimit = 3", 0, 0, 0, nullptr}},
      enums{{}} {
  record.version = kCurrentREALControlVersion;
  record.name = "M";
  record.methods = methods.data();
  record.methodCount = 1;
  record.properties = properties.data();
  record.propertyCount = 1;
  record.constants = constants.data();
  record.constantCount = 1;
  record.flags = 4;
}

ClassCopy::ClassCopy(const ClassDefinition& source) : record(source) {
  properties.assign(source.properties, source.properties + source.propertyCount);
  methods.assign(source.methods, source.methods + source.methodCount);
  events.assign(source.events, source.events + source.eventCount);
  record.properties = properties.data();
  record.methods = methods.data();
  record.events = events.data();
}

std::uint32_t WordAt(const void* record, std::size_t byteOffset) {
  std::uint32_t word;
  std::memcpy(&word, static_cast<const unsigned char*>(record) + byteOffset, sizeof word);
  return word;
}

}  // namespace zrktest
