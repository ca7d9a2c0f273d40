// The plug-in's own definition records: the class Base64ZRK, the six global
// methods and the module property Debugging. Static and writable, because
// registration adapts some fields in place and the host writes others.
#pragma once
#include <cstdint>

#include "frame/definitions.h"

extern ClassDefinition gBase64ZRKClass;
extern MethodDefinition gGlobalMethods[6];
constexpr std::int32_t kGlobalMethodCount = 6;

// The class's events, in the order Start, Working, Finished. These records
// keep their identifier word at every level (at level 9 it points at the
// record's converted copy), so the class asks for its handlers with them
// rather than through the class record, whose event table level 9 replaces.
constexpr std::int32_t kBase64ZRKEventCount = 3;
extern EventDefinition gBase64ZRKEvents[kBase64ZRKEventCount];

// The one property of the module that gathers the global methods.
extern PropertyDefinition gDebuggingProperty[1];
constexpr std::int32_t kDebuggingPropertyCount = 1;
