// uuEncodeZRK and uuDecodeZRK: the host's strings in, the codec on plain
// byte buffers, new host strings out. Both run inside the method guard, so
// a failure (no memory, a buffer past its limit) becomes a host exception
// and the method returns nil.
#include "uu/uu_methods.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "exceptions/host_exception.h"
#include "strings/host_string.h"
#include "strings/rb_bytes.h"
#include "strings/rb_text.h"
#include "uu_codec/byte_buffer.h"
#include "uu_codec/uu_decode.h"
#include "uu_codec/uu_encode.h"

namespace {

using zrk::uu::ByteBuffer;
using zrk::uu::ByteView;

ByteView View(const rbBytes& bytes) { return ByteView{bytes.data(), bytes.length()}; }

// A name that was given but lost on its way to UTF-8 must not vanish from
// the header unnoticed: the call fails instead.
void RequireNameText(REALstring name, rbText& text) {
  text.GetUTF8();
  if (!text.Failed() || zrk::HostStringLength(name) == 0) return;
  if (text.OutOfMemory()) throw std::bad_alloc();
  throw std::runtime_error("the file name has no UTF-8 text");
}

}  // namespace

extern "C" REALstring uuEncodeZRK(REALstring data, REALstring name, std::int32_t mode) {
  return zrk::GuardedCall<REALstring>(nullptr, [&]() -> REALstring {
    rbBytes input(data);
    ByteBuffer text;
    // Reserved before the name is read, so an input too long for the
    // buffer fails before any other work.
    text.Reserve(zrk::uu::uuEncodeReserve(input.length()));
    rbText nameText(name);
    RequireNameText(name, nameText);
    const char* nameUTF8 = nameText.GetUTF8();
    zrk::uu::uuEncodeText(View(input), nameUTF8, mode, text);
    // Every byte of the text but the name's (up to its first zero byte, as
    // the header takes it) is 7-bit.
    const SevenBitExceptCopiesOf known{nameUTF8, static_cast<std::int32_t>(std::strlen(nameUTF8))};
    return REALBuildUnicodeString(text.data(), text.size(), zrk::encoding::kUnknown, known);
  });
}

extern "C" REALstring uuDecodeZRK(REALstring data, REALstring* name, std::int32_t* mode) {
  return zrk::GuardedCall<REALstring>(nullptr, [&]() -> REALstring {
    rbBytes input(data);
    ByteBuffer bytes;
    ByteBuffer fileName;
    bytes.Reserve(std::int64_t{input.length()} * 2);
    std::int32_t headerMode = 0;
    const bool complete = zrk::uu::uuDecodeBody(View(input), bytes, fileName, headerMode);
    // The mode goes back whatever was found: 0 when there was no header.
    if (mode != nullptr) *mode = headerMode;
    if (!complete) return nullptr;
    REALstring result = nullptr;
    if (!bytes.empty()) result = REALBuildUnicodeString(bytes.data(), bytes.size(), zrk::encoding::kUnknown);
    if (!fileName.empty() && name != nullptr) {
      // The caller's variable gets the new reference; the one it held
      // stays the caller's to release.
      REALstring built = REALBuildUnicodeString(fileName.data(), fileName.size(), zrk::encoding::kUTF8);
      if (built != nullptr) *name = built;
    }
    return result;
  });
}
