// The plug-in's own table of global methods: uuEncodeZRK, uuDecodeZRK and
// the four Base64 methods. Static and writable, because registration
// adapts some fields in place and the host writes others.
#pragma once
#include <cstdint>

#include "frame/definitions.h"

extern MethodDefinition gGlobalMethods[6];
constexpr std::int32_t kGlobalMethodCount = 6;
