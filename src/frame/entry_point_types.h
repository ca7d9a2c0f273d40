// The host's entry points as the host defines them: plain C routines whose
// addresses the resolver hands out by name. The plug-in casts a resolved
// address to one of these types; the host stand-in defines its routines
// with exactly these types.
#pragma once
#include <cstdint>

#include "frame/definitions.h"
#include "frame/entry_point_list.h"
#include "frame/entry_points.h"
#include "frame/host_types.h"

extern "C" {
// Looked up once at start-up, not cached.
typedef double (*REALGetRBVersionProc)();
typedef void (*RegisterPluginVersionProc)(std::int32_t level);

#define ZRK_ENTRY_POINT_TYPE(name, answer, result, params, args) typedef result(*name##Proc) params;
ZRK_HOST_ENTRY_POINTS(ZRK_ENTRY_POINT_TYPE)
#undef ZRK_ENTRY_POINT_TYPE
}
