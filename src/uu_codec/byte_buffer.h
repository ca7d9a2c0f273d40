// The growable byte buffer the uu methods write their text, data and name
// into. Its storage comes from AllocZeroed, so a failing allocation can be
// provoked like any other working block.
#pragma once
#include <cstdint>

namespace zrk::uu {

class ByteBuffer {
 public:
  // No buffer grows past 2^31 - 1 bytes, the most a host string can hold.
  static constexpr std::int64_t kMaxSize = 0x7FFFFFFF;

  ByteBuffer() = default;
  ~ByteBuffer();
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  // Makes room for at least `capacity` bytes in total. Throws
  // std::length_error when `capacity` passes kMaxSize (or is negative) and
  // std::bad_alloc when no block can be had; the contents are kept.
  void Reserve(std::int64_t capacity);
  // Grows the contents by `count` bytes and returns the first of them for
  // the caller to fill; they are zero until written. Throws as Reserve.
  unsigned char* Extend(std::int64_t count);
  void Append(const void* bytes, std::int64_t count);
  // Gives back the last `count` bytes of the contents (0..size()): bytes
  // the caller extended by but did not write, so they are zero again for
  // the next Extend.
  void Drop(std::int64_t count);

  const unsigned char* data() const { return bytes_; }
  std::int64_t size() const { return size_; }
  std::int64_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }

 private:
  unsigned char* bytes_ = nullptr;
  std::int64_t size_ = 0;
  std::int64_t capacity_ = 0;
};

}  // namespace zrk::uu
