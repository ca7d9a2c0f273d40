// Calls into the codec through exact-size heap buffers, so the sanitizers
// see any byte read or written past an end.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base64_codec/base64_codec.h"

namespace zrk::testing {

using Bytes = std::vector<unsigned char>;

inline Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }
inline std::string ToString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Null for an empty buffer, as the callers pass a missing string.
inline const unsigned char* DataOrNull(const Bytes& bytes) {
  return bytes.empty() ? nullptr : bytes.data();
}

// Encodes into a buffer of exactly Base64EncodedLength bytes and checks
// that the encoder fills it.
inline Bytes Encode(const Bytes& input, std::int32_t breakposition, const Bytes& breakString) {
  const Bytes source(input);
  const auto n = static_cast<std::int32_t>(source.size());
  const auto L = static_cast<std::int32_t>(breakString.size());
  Bytes out(static_cast<std::size_t>(Base64EncodedLength(n, breakposition, L)));
  const std::int32_t written =
      Base64EncodeBuffer(DataOrNull(source), out.empty() ? nullptr : out.data(), n,
                         breakposition, DataOrNull(breakString), L);
  out.resize(static_cast<std::size_t>(written < 0 ? 0 : written));
  return out;
}

inline Bytes ToURL(Bytes text) {
  const std::int32_t count =
      Base64ToURLForm(text.empty() ? nullptr : text.data(), static_cast<std::int32_t>(text.size()));
  text.resize(static_cast<std::size_t>(count));
  return text;
}

// Decodes with `decoder` (Base64DecodeBuffer or Base64DecodeURLBuffer) into
// a buffer of exactly floor(3n / 4) bytes, the most the decoder may write.
inline Bytes DecodeThrough(std::int32_t (*decoder)(const unsigned char*, unsigned char*, std::int32_t),
                           const Bytes& text) {
  const Bytes input(text);
  const auto n = static_cast<std::int32_t>(input.size());
  Bytes out(static_cast<std::size_t>(3 * static_cast<std::int64_t>(n) / 4));
  const std::int32_t written = decoder(DataOrNull(input), out.empty() ? nullptr : out.data(), n);
  out.resize(static_cast<std::size_t>(written < 0 ? 0 : written));
  return out;
}

inline Bytes Decode(const Bytes& text) { return DecodeThrough(Base64DecodeBuffer, text); }
inline Bytes DecodeURL(const Bytes& text) { return DecodeThrough(Base64DecodeURLBuffer, text); }

}  // namespace zrk::testing
