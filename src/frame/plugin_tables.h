// The plug-in's own definition records: the class Base64ZRK, the six global
// methods and the module property Debugging. Static and writable, because
// registration adapts some fields in place and the host writes others.
#pragma once
#include <cstdint>

#include "frame/definitions.h"

extern ClassDefinition gBase64ZRKClass;
extern MethodDefinition gGlobalMethods[6];
constexpr std::int32_t kGlobalMethodCount = 6;

// The one property of the module that gathers the global methods.
extern PropertyDefinition gDebuggingProperty[1];
constexpr std::int32_t kDebuggingPropertyCount = 1;
