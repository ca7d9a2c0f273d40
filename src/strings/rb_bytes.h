// A scoped, locked view of a host string's stored bytes.
#pragma once
#include <cstdint>

#include "frame/host_types.h"

class rbBytes {
 public:
  rbBytes() = default;
  explicit rbBytes(REALstring text) { Open(text); }
  ~rbBytes() { Close(); }
  rbBytes(const rbBytes&) = delete;
  rbBytes& operator=(const rbBytes&) = delete;

  // Closes any current view, then views `text` (null gives an empty view).
  void Open(REALstring text);
  void Close();

  const unsigned char* data() const { return data_; }
  std::int32_t length() const { return length_; }
  REALstring string() const { return string_; }

 private:
  REALstring string_ = nullptr;
  const unsigned char* data_ = nullptr;
  std::int32_t length_ = 0;
};

// The host string record as the plug-in reads it in place: the buffer
// address at offset 4 (text from buffer + 1) and the length at offset 12.
namespace zrk {
const unsigned char* HostStringText(REALstring text);
std::int32_t HostStringLength(REALstring text);
}  // namespace zrk
