// The Base64 routines the host calls: four global methods and the two
// methods of the class Base64ZRK (instance first). Plain C calling convention.
#pragma once
#include <cstdint>

#include "frame/host_types.h"

extern "C" {
REALstring EncodeBase64ZRK(REALstring s, std::int32_t breakposition, REALstring breakstring);
REALstring DecodeBase64ZRK(REALstring s);
REALstring EncodeBase64URLZRK(REALstring s, std::int32_t breakposition, REALstring breakstring);
REALstring DecodeBase64URLZRK(REALstring s);
REALstring Base64ZRK_EncodeBase64(REALobject instance, REALstring s, std::int32_t breakposition,
                                  REALstring breakstring);
REALstring Base64ZRK_DecodeBase64(REALobject instance, REALstring s);
}
