// The host stand-in's text conversions, the same code on every target so a
// result never depends on the platform. Unicode forms without a byte order
// in their identifier (0x00000100, 0x0C000100) are in host (little-endian)
// order; no byte-order mark is looked at or removed.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace zrkhost {

// Whether `encoding` is one the host can convert from and to UTF-8.
bool IsKnownEncoding(std::uint32_t encoding);

// `bytes` in `from` re-encoded as `to`. Identical identifiers copy the bytes
// unchanged (unknown ones too). Otherwise both must be known; the targets
// are UTF-8 and the UTF-16 and UTF-32 forms. Malformed input (bad UTF-8,
// lone surrogates, odd trailing bytes, values above 0x10FFFF, bytes above
// 0x7F in ASCII) becomes U+FFFD. Empty optional: no conversion possible.
std::optional<std::string> ConvertText(const std::string& bytes, std::uint32_t from, std::uint32_t to);

}  // namespace zrkhost
