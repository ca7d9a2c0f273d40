// The codec against the byte-at-a-time reference loops: the same body text
// for every input length around the line and group sizes, and the same
// decoded bytes for texts damaged in every way the reader tolerates (other
// line ends, stray bytes, lines shorter than their count, long lines).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "uu_codec/uu_decode.h"
#include "uu_codec/uu_encode.h"
#include "uu_reference.h"
#include "uu_test_bytes.h"

namespace zrk::uu {
namespace {

using testing::ExactBytes;
using testing::RandomBytes;
using testing::Text;

TEST(UuReference, EncodedBodyIsTheReferenceBody) {
  std::mt19937 random(11);
  for (std::size_t n = 0; n <= 3 * 45 + 4; ++n) {
    ExactBytes input(RandomBytes(random, n));
    ByteBuffer fast, slow;
    uuEncodeBody(input.view(), fast);
    reference::EncodeBody(input.view(), slow);
    ASSERT_EQ(Text(fast), Text(slow)) << n << " bytes";
  }
}

struct Decoded {
  bool complete = false;
  std::string data;
  std::int32_t mode = 0;
};

Decoded DecodeFast(const std::string& text) {
  ExactBytes input(text);
  ByteBuffer data, name;
  Decoded d;
  d.complete = uuDecodeBody(input.view(), data, name, d.mode);
  d.data = Text(data);
  return d;
}

Decoded DecodeReference(const std::string& text) {
  ExactBytes input(text);
  ByteBuffer data;
  Decoded d;
  d.complete = reference::DecodeBody(input.view(), data, d.mode);
  d.data = Text(data);
  return d;
}

std::string EncodedText(const std::string& data) {
  ExactBytes input(data);
  ByteBuffer out;
  uuEncodeText(input.view(), "f.bin", 0644, out);
  return Text(out);
}

// Every byte class the reader meets: line ends, the two zero characters,
// the ends of the character range, bytes outside it.
constexpr unsigned char kStrayBytes[] = {'\r', '\n', ' ', '`', '!', '_', 'M', 0x00, 0x1F, 0x7F, 0x80, 0xFF};

TEST(UuReference, DecodedBytesAreTheReferenceBytes) {
  std::mt19937 random(12);
  for (int round = 0; round < 400; ++round) {
    const std::string data = RandomBytes(random, random() % 300);
    std::string text = EncodedText(data);
    switch (round % 5) {
      case 0:
        break;  // as written
      case 1:   // CR LF and CR line ends, blank lines
        for (std::size_t at = text.find('\n', 0); at != std::string::npos; at = text.find('\n', at + 3)) {
          text.replace(at, 1, round % 2 ? "\r\n" : "\r\r\n");
        }
        break;
      case 2:  // single bytes replaced by every class in turn
        for (int k = 0; k < 6; ++k) {
          text[random() % text.size()] = static_cast<char>(kStrayBytes[random() % sizeof kStrayBytes]);
        }
        break;
      case 3: {  // a body line cut short: its count needs more characters
        const std::size_t line = text.find('\n', text.find('\n') + 1);
        if (line != std::string::npos && line > 20) text.erase(line - 1 - random() % 20, random() % 10 + 1);
        break;
      }
      default:  // a long line of random bytes among the body lines
        text.insert(text.find('\n') + 1, RandomBytes(random, 400 + random() % 700) + "\n");
        break;
    }
    const Decoded fast = DecodeFast(text);
    const Decoded slow = DecodeReference(text);
    ASSERT_EQ(fast.complete, slow.complete) << "round " << round;
    ASSERT_EQ(fast.data, slow.data) << "round " << round;
    if (round % 5 == 0) {
      EXPECT_TRUE(fast.complete);
      EXPECT_EQ(fast.data, data);
      EXPECT_EQ(fast.mode, 0644);
    }
  }
}

}  // namespace
}  // namespace zrk::uu
