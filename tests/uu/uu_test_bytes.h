// Test inputs as exact-size heap copies, so that a sanitizer sees any read
// past their end, and buffers turned back into strings.
#pragma once
#include <memory>
#include <random>
#include <string>

#include "uu_codec/byte_buffer.h"
#include "uu_codec/byte_view.h"

namespace zrk::uu::testing {

class ExactBytes {
 public:
  explicit ExactBytes(const std::string& bytes)
      : bytes_(bytes.empty() ? nullptr : new unsigned char[bytes.size()]), length_(bytes.size()) {
    if (!bytes.empty()) bytes.copy(reinterpret_cast<char*>(bytes_.get()), bytes.size());
  }
  ByteView view() const { return ByteView{bytes_.get(), static_cast<std::int64_t>(length_)}; }

 private:
  std::unique_ptr<unsigned char[]> bytes_;
  std::size_t length_;
};

inline std::string RandomBytes(std::mt19937& random, std::size_t n) {
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

inline std::string Text(const ByteBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(buffer.size()));
}

}  // namespace zrk::uu::testing
