// The uuencode routines the host calls. Plain C calling convention.
#pragma once
#include <cstdint>

#include "frame/host_types.h"

extern "C" {
REALstring uuEncodeZRK(REALstring data, REALstring name, std::int32_t mode);
REALstring uuDecodeZRK(REALstring data, REALstring* name, std::int32_t* mode);
}
