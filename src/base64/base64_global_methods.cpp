// The four Base64 global methods. Each reads its string arguments in place,
// converts into one zero-filled block sized before the run, and builds the
// result with the encoding "unknown", which the builder turns into ASCII for
// 7-bit data (the encoders tell it that only their break string can hold
// other bytes).
// Nil stands for an empty result and for every failure.
#include "base64_codec/base64_codec.h"
#include "base64/base64_methods.h"
#include "exceptions/host_exception.h"
#include "platform/blocks.h"
#include "strings/host_string.h"
#include "strings/rb_bytes.h"

namespace {

// The result of a conversion that wrote `count` bytes into `block`: nil
// when nothing was written.
REALstring BuildResult(const BlockOwner& block, std::int32_t count) {
  if (count <= 0) return nullptr;
  return REALBuildUnicodeString(block.get(), count, zrk::encoding::kUnknown);
}

// Both encoders: the exact output length is computed in 64 bits, and a
// length the blocks cannot serve (0, or past 0x7FFFFFFF) gives no block
// and so nil, never a short buffer.
REALstring EncodeToText(REALstring s, std::int32_t breakposition, REALstring breakstring, bool urlSafe) {
  if (s == nullptr) return nullptr;
  rbBytes source(s);
  rbBytes breaks(breakstring);
  const std::int32_t n = source.length();
  const std::int32_t L = breaks.length();
  BlockOwner block(AllocZeroed(Base64EncodedLength(n, breakposition, L)));
  if (!block) return nullptr;
  // The URL-safe encoder writes the rewritten form in the same pass.
  const std::int32_t count =
      urlSafe ? Base64EncodeURLBuffer(source.data(), block.bytes(), n, breakposition, breaks.data(), L)
              : Base64EncodeBuffer(source.data(), block.bytes(), n, breakposition, breaks.data(), L);
  if (count <= 0) return nullptr;
  // The text is alphabet characters and copies of the break string (with
  // "+" and "/" rewritten in the URL-safe form, which leaves bytes above
  // 0x7F as they are).
  return REALBuildUnicodeString(block.get(), count, zrk::encoding::kUnknown,
                                SevenBitExceptCopiesOf{breaks.data(), L});
}

// The URL decoder, unlike the others, reports a missing block to the
// caller as a host exception (and still returns nil).
void RaiseOutOfMemory() { RaiseHostException("OutOfMemoryException", "Failed to allocate temporary buffer"); }

}  // namespace

extern "C" {

REALstring EncodeBase64ZRK(REALstring s, std::int32_t breakposition, REALstring breakstring) {
  return EncodeToText(s, breakposition, breakstring, false);
}

REALstring EncodeBase64URLZRK(REALstring s, std::int32_t breakposition, REALstring breakstring) {
  return EncodeToText(s, breakposition, breakstring, true);
}

REALstring DecodeBase64ZRK(REALstring s) {
  if (s == nullptr) return nullptr;
  rbBytes text(s);
  const std::int32_t n = text.length();
  BlockOwner block(AllocZeroed(Base64DecodeBound(n)));
  if (!block) return nullptr;
  return BuildResult(block, Base64DecodeBuffer(text.data(), block.bytes(), n));
}

REALstring DecodeBase64URLZRK(REALstring s) {
  if (s == nullptr) return nullptr;
  rbBytes text(s);
  const std::int32_t n = text.length();
  BlockOwner block(AllocZeroed(Base64DecodeBound(n)));
  if (!block) {
    RaiseOutOfMemory();
    return nullptr;
  }
  // Reads the text in place: no rewritten copy of it.
  return BuildResult(block, Base64DecodeURLBuffer(text.data(), block.bytes(), n));
}

}  // extern "C"
