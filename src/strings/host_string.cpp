#include "strings/host_string.h"

#include <atomic>
#include <cstring>
#include <exception>

#include "frame/entry_points.h"
#include "frame/globals.h"
#include "frame/log.h"
#include "platform/blocks.h"
#include "strings/seven_bit.h"

namespace {

using namespace zrk::encoding;

constexpr std::int64_t kLargestCount = 0x7FFFFFFF;

// The identifier the 8-bit data is built with: 7-bit text of the
// ASCII-compatible encodings becomes ASCII; ASCII and UTF-8 stay as they
// are; anything else is built as given, with a line when it is unknown.
// When the caller's `known` bytes are all 7-bit, so is the data, untested.
std::uint32_t IdentifierToBuild(const unsigned char* bytes, std::int32_t count, std::uint32_t encoding,
                                const SevenBitExceptCopiesOf* known) {
  switch (encoding) {
    case kMacRoman:
    case kISOLatin1:
    case kWindowsLatin1:
    case kUnknown: {
      const bool knownSevenBit =
          known != nullptr && zrk::IsSevenBit(static_cast<const unsigned char*>(known->bytes), known->count);
      return knownSevenBit || zrk::IsSevenBit(bytes, count) ? kASCII : encoding;
    }
    case kASCII:
    case kUTF8:
      return encoding;
    default:
      if (zrk::DebugLogOn()) LogDebug("Unknown encoding in REALBuildUnicodeString", encoding);
      return encoding;
  }
}

REALstring BuildEightBit(const void* data, std::int32_t count, std::uint32_t encoding) {
  if (gHostVersion >= zrk::hostversion::k2012_0) return REALBuildStringWithEncoding(data, count, encoding);
  REALstring built = REALBuildString(data, count);
  if (built != nullptr) REALSetStringEncoding(built, encoding);
  return built;
}

// Converts `source` (owned by the caller, may be null) to UTF-8 and
// releases it: the intermediate string never reaches the caller.
REALstring ConvertToUTF8AndRelease(REALstring source) {
  REALstring converted = REALConvertString(source, kUTF8);
  if (source != nullptr) REALUnlockString(source);
  return converted;
}

std::atomic<const zrk::BuilderFailureHandlers*> gFailureHandlers{nullptr};

// Both forms of REALBuildUnicodeString; `known` is null when the caller
// knows nothing of the bytes.
REALstring BuildUnicodeString(const void* data, std::int64_t count, std::uint32_t encoding,
                              const SevenBitExceptCopiesOf* known) {
  if (data == nullptr || count <= 0) return nullptr;
  if (count > kLargestCount) {
    if (zrk::DebugLogOn()) LogDebug("Count too big for REALBuildUnicodeString.");
    return nullptr;
  }
  const auto count32 = static_cast<std::int32_t>(count);
  if (encoding == kUTF16) return REALBuildUnicodeStringUTF16(data, count32);
  if (encoding == kUTF32) return REALBuildUnicodeStringUTF32(data, count32);
  const auto* bytes = static_cast<const unsigned char*>(data);
  return BuildEightBit(data, count32, IdentifierToBuild(bytes, count32, encoding, known));
}

// Room for the worst case of UTF32ToUTF16: two units per code point and
// the terminating zero unit.
constexpr std::int32_t kLocalCodePoints = 199;
constexpr std::int32_t kLocalUnits = 2 * kLocalCodePoints + 1;

REALstring BuildFromUTF16Units(const std::uint16_t* units, std::int32_t unitCount) {
  return REALBuildUnicodeStringUTF16(units, unitCount * 2);
}

// The method guard of the exception bridge, reached through the handlers
// it installs: the bridge builds its messages here, so it sits above.
REALstring GuardedBuild(const void* data, std::int64_t count, std::uint32_t encoding,
                        const SevenBitExceptCopiesOf* known) noexcept {
  const zrk::BuilderFailureHandlers* handlers = gFailureHandlers.load(std::memory_order_acquire);
  try {
    return BuildUnicodeString(data, count, encoding, known);
  } catch (const std::exception& e) {
    if (handlers != nullptr) handlers->standard(e);
  } catch (...) {
    if (zrk::DebugLogOn()) LogDebug("Unnamed C++ Exception.");
    if (handlers != nullptr) handlers->unnamed();
  }
  return nullptr;
}

}  // namespace

REALstring REALBuildUnicodeString(const void* data, std::int64_t count, std::uint32_t encoding) noexcept {
  return GuardedBuild(data, count, encoding, nullptr);
}

REALstring REALBuildUnicodeString(const void* data, std::int64_t count, std::uint32_t encoding,
                                  SevenBitExceptCopiesOf known) noexcept {
  return GuardedBuild(data, count, encoding, &known);
}

namespace zrk {
void SetBuilderFailureHandlers(const BuilderFailureHandlers* handlers) noexcept {
  gFailureHandlers.store(handlers, std::memory_order_release);
}
}  // namespace zrk

REALstring REALBuildUnicodeStringUTF16(const void* units, std::int32_t byteCount) {
  if (gHostVersion >= zrk::hostversion::k2012_0) {
    // Converted even when the build gave nothing: the host answers for null.
    return ConvertToUTF8AndRelease(REALBuildStringWithEncoding(units, byteCount, kUTF16));
  }
  REALstring built = REALBuildString(units, byteCount);
  if (built == nullptr) {
    if (zrk::DebugLogOn()) LogDebug("Out of memory in REALBuildUnicodeStringUTF16.");
    return nullptr;
  }
  REALSetStringEncoding(built, kUTF16);
  return ConvertToUTF8AndRelease(built);
}

REALstring REALBuildUnicodeStringUTF32(const void* codePoints, std::int32_t byteCount) {
  if (gHostVersion >= zrk::hostversion::k2013_0) {
    return ConvertToUTF8AndRelease(REALBuildStringWithEncoding(codePoints, byteCount, kUTF32));
  }
  const std::int32_t n = byteCount / 4;
  const auto* points = static_cast<const std::uint32_t*>(codePoints);
  if (n < kLocalCodePoints + 1) {
    std::uint16_t local[kLocalUnits];
    return BuildFromUTF16Units(local, UTF32ToUTF16(points, n, local));
  }
  // 4n + 2 bytes: n is at most 0x1FFFFFFF, so this stays below 2^31.
  BlockOwner block(AllocZeroed(std::int64_t{n} * 4 + 2));
  if (!block) {
    if (zrk::DebugLogOn()) LogDebug("Out of memory in REALBuildUnicodeStringUTF32.");
    return nullptr;
  }
  auto* units = static_cast<std::uint16_t*>(block.get());
  return BuildFromUTF16Units(units, UTF32ToUTF16(points, n, units));
}

std::int32_t UTF32ToUTF16(const std::uint32_t* codePoints, std::int32_t n, std::uint16_t* out) {
  // Read through memcpy: the caller's bytes need not be 4-byte aligned.
  const auto* bytes = reinterpret_cast<const unsigned char*>(codePoints);
  std::int32_t written = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    std::uint32_t v;
    std::memcpy(&v, bytes + static_cast<std::size_t>(i) * 4, sizeof v);
    if (v >= 0xD800 && v <= 0xDFFF) continue;  // a lone surrogate code is no character
    if (v <= 0xFFFF) {
      out[written++] = static_cast<std::uint16_t>(v);
    } else if (v <= 0x10FFFF) {
      const std::uint32_t offset = v - 0x10000;
      out[written++] = static_cast<std::uint16_t>(0xD800 + (offset >> 10));
      out[written++] = static_cast<std::uint16_t>(0xDC00 + (offset & 0x3FF));
    } else {
      out[written++] = 0xFFFD;
    }
  }
  out[written] = 0;
  return written;
}

REALstring CString2RB(const char* text, std::uint32_t encoding) {
  const bool debugging = zrk::DebugLogOn();
  if (debugging) {
    if (encoding == kUTF16) LogDebug("Error: kREALTextEncodingUTF16 not useful for CString2RB!");
    if (encoding == kUTF32) LogDebug("Error: kREALTextEncodingUTF32 not useful for CString2RB!");
  }
  if (text == nullptr) return nullptr;
  const std::size_t length = std::strlen(text);
  // A text of 2 GB or more is refused by the builder; only the check
  // needs the 32-bit length.
  if (debugging && length <= 0x7FFFFFFFu) CheckAscii(text, static_cast<std::int32_t>(length), encoding);
  return REALBuildUnicodeString(text, static_cast<std::int64_t>(length), encoding);
}

void CheckAscii(const char* text, std::int32_t length, std::uint32_t encoding) {
  if (encoding != kASCII || text == nullptr || length <= 0) return;
  if (zrk::IsSevenBit(reinterpret_cast<const unsigned char*>(text), length)) return;
  // The length bounds the text: it need not be zero-terminated.
  LogLine("%s%s %.*s", gDebugPrefix, "Error: text is not ascii", static_cast<int>(length), text);
}
