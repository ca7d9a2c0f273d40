// Placeholders until the Base64 methods land: every call returns nil.
#include "base64/base64_methods.h"

extern "C" {
REALstring EncodeBase64ZRK(REALstring, std::int32_t, REALstring) { return nullptr; }
REALstring DecodeBase64ZRK(REALstring) { return nullptr; }
REALstring EncodeBase64URLZRK(REALstring, std::int32_t, REALstring) { return nullptr; }
REALstring DecodeBase64URLZRK(REALstring) { return nullptr; }
REALstring Base64ZRK_EncodeBase64(REALobject, REALstring, std::int32_t, REALstring) { return nullptr; }
REALstring Base64ZRK_DecodeBase64(REALobject, REALstring) { return nullptr; }
}
