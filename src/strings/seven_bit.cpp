#include "strings/seven_bit.h"

#include <cstring>

namespace zrk {

// One forward pass that stops at the first byte above 0x7F. Whole blocks
// of sixteen bytes are tested as four words against 0x80808080 (read with
// memcpy: the data need not be aligned), which says whether the block holds
// such a byte and so gives the byte scan's answer; this test is most of the
// cost of building a large encoder result.
bool IsSevenBit(const unsigned char* bytes, std::int32_t count) {
  std::int32_t i = 0;
  for (; count - i >= 16; i += 16) {
    std::uint32_t words[4];
    std::memcpy(words, bytes + i, sizeof words);
    if (((words[0] | words[1] | words[2] | words[3]) & 0x80808080u) != 0) return false;
  }
  for (; i < count; ++i) {
    if (bytes[i] > 0x7F) return false;
  }
  return true;
}

}  // namespace zrk
