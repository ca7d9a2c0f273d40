#include "uu_codec/byte_buffer.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/blocks.h"

namespace zrk::uu {

ByteBuffer::~ByteBuffer() { FreeBlock(bytes_); }

void ByteBuffer::Reserve(std::int64_t capacity) {
  if (capacity < 0 || capacity > kMaxSize) {
    throw std::length_error("byte buffer would pass 2147483647 bytes");
  }
  if (capacity <= capacity_) {
    return;
  }
  auto* grown = static_cast<unsigned char*>(AllocZeroed(capacity));
  if (grown == nullptr) {
    throw std::bad_alloc();
  }
  if (size_ > 0) {
    std::memcpy(grown, bytes_, static_cast<std::size_t>(size_));
  }
  FreeBlock(bytes_);
  bytes_ = grown;
  capacity_ = capacity;
}

unsigned char* ByteBuffer::Extend(std::int64_t count) {
  if (count < 0 || count > kMaxSize - size_) {
    throw std::length_error("byte buffer would pass 2147483647 bytes");
  }
  const std::int64_t needed = size_ + count;
  if (needed > capacity_) {
    // Doubling keeps appends amortised; the limit caps the last step.
    const std::int64_t doubled = capacity_ > kMaxSize / 2 ? kMaxSize : capacity_ * 2;
    Reserve(needed > doubled ? needed : doubled);
  }
  unsigned char* first = bytes_ + size_;
  size_ = needed;
  return first;
}

void ByteBuffer::Append(const void* bytes, std::int64_t count) {
  if (count > 0) {
    std::memcpy(Extend(count), bytes, static_cast<std::size_t>(count));
  }
}

void ByteBuffer::Drop(std::int64_t count) {
  if (count > 0 && count <= size_) size_ -= count;
}

}  // namespace zrk::uu
