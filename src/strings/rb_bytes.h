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

  // Closes any current view, then views `text` under a reference of the
  // view's own. Null and empty strings give null data and length 0.
  void Open(REALstring text);
  // Releases the view's reference; closing a closed view does nothing.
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
// The text's first byte; null for a null string or a null buffer.
const unsigned char* HostStringText(REALstring text);
// The text's length; 0 for a null string or a negative record value.
std::int32_t HostStringLength(REALstring text);
}  // namespace zrk
