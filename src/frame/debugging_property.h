// The hidden Boolean property Debugging of the module that gathers the
// global methods: reads and switches the diagnostics log (DebuggingGetter,
// DebuggingSetter in frame/log.h).
#pragma once
#include <cstdint>

#include "frame/definitions.h"

constexpr std::int32_t kDebuggingPropertyCount = 1;
extern PropertyDefinition gDebuggingProperty[kDebuggingPropertyCount];
