// The plug-in's own table of global methods: uuEncodeZRK, uuDecodeZRK and
// the four Base64 methods. Static and writable, because registration
// adapts some fields in place and the host writes others.
#pragma once
#include <cstdint>

#include "frame/definitions.h"

// The table is defined without a bound, so it cannot hold other than this.
constexpr std::int32_t kGlobalMethodCount = 6;
extern MethodDefinition gGlobalMethods[kGlobalMethodCount];
