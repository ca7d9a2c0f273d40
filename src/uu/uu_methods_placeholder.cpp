// Placeholders until the uu methods land: every call returns nil.
#include "uu/uu_methods.h"

extern "C" {
REALstring uuEncodeZRK(REALstring, REALstring, std::int32_t) { return nullptr; }
REALstring uuDecodeZRK(REALstring, REALstring*, std::int32_t*) { return nullptr; }
}
