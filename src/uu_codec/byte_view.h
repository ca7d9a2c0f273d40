// A read-only run of bytes: what the uu codec reads its input from.
#pragma once
#include <cstdint>

namespace zrk::uu {

struct ByteView {
  const unsigned char* data = nullptr;  // may be null when length is 0
  std::int64_t length = 0;
};

}  // namespace zrk::uu
