#include "strings/rb_bytes.h"

#include <cstring>

#include "frame/entry_points.h"

namespace zrk {
namespace {
constexpr std::size_t kBufferOffset = 4;
constexpr std::size_t kLengthOffset = 12;

template <typename Word>
Word ReadRecordWord(REALstring text, std::size_t offset) {
  Word word;
  std::memcpy(&word, reinterpret_cast<const unsigned char*>(text) + offset, sizeof word);
  return word;
}
}  // namespace

const unsigned char* HostStringText(REALstring text) {
  if (text == nullptr) return nullptr;
  const auto* buffer = ReadRecordWord<const unsigned char*>(text, kBufferOffset);
  return buffer != nullptr ? buffer + 1 : nullptr;
}

std::int32_t HostStringLength(REALstring text) {
  if (text == nullptr) return 0;
  const auto length = ReadRecordWord<std::int32_t>(text, kLengthOffset);
  return length > 0 ? length : 0;
}

}  // namespace zrk

void rbBytes::Open(REALstring text) {
  Close();
  if (text == nullptr) return;
  REALLockString(text);
  string_ = text;
  length_ = zrk::HostStringLength(text);
  // An empty string's buffer word is never followed.
  data_ = length_ > 0 ? zrk::HostStringText(text) : nullptr;
  if (data_ == nullptr) length_ = 0;
}

void rbBytes::Close() {
  REALstring held = string_;
  string_ = nullptr;
  data_ = nullptr;
  length_ = 0;
  if (held != nullptr) REALUnlockString(held);
}
