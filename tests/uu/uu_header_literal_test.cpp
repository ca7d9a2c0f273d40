// The reader's header and block handling held to the formatted input the
// text format was made for ("begin %o %s", here with a width that fits the
// line), on random headers: white space of every kind between the fields,
// signs, words that do not scan, names of every length, zero bytes, and
// bodies with every kind of line end.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "uu_codec/uu_decode.h"
#include "uu_test_bytes.h"

namespace zrk::uu {
namespace {

using testing::ExactBytes;
using testing::Text;

struct Block {
  bool complete = false;
  std::string data;
  std::string name;
  std::int32_t mode = 0;
};

// The reader's steps one by one, the header through sscanf.
Block LiteralDecode(const std::string& text) {
  Block block;
  std::size_t position = 0;
  unsigned char line[512];
  std::size_t length = 0;
  const auto readLine = [&]() {
    if (position >= text.size()) return false;
    const std::size_t limit = std::min<std::size_t>(text.size() - position, 511);
    length = 0;
    while (length < limit && text[position + length] != '\r' && text[position + length] != '\n') ++length;
    std::memcpy(line, text.data() + position, length);
    line[length] = 0;
    position += length;
    while (position < text.size() && (text[position] == '\r' || text[position] == '\n')) ++position;
    return true;
  };
  do {
    if (!readLine()) return block;
  } while (std::strncmp(reinterpret_cast<const char*>(line), "begin ", 6) != 0);
  unsigned mode = 0;
  char name[512] = {};
  std::sscanf(reinterpret_cast<const char*>(line), "begin %o %511s", &mode, name);
  block.mode = static_cast<std::int32_t>(mode);
  block.name = name;
  for (;;) {
    if (!readLine()) return block;
    int n = (line[0] - 0x20) & 0x3F;
    if (n == 0) {
      block.complete = true;
      return block;
    }
    for (std::size_t at = 1; n > 0; n -= 3, at += 4) {
      unsigned s[4];
      for (std::size_t k = 0; k < 4; ++k) s[k] = at + k < length ? (line[at + k] - 0x20u) & 0x3Fu : 0u;
      block.data += static_cast<char>((s[0] << 2) | (s[1] >> 4));
      if (n >= 2) block.data += static_cast<char>((s[1] << 4) | (s[2] >> 2));
      if (n >= 3) block.data += static_cast<char>((s[2] << 6) | s[3]);
    }
  }
}

Block Decode(const std::string& text) {
  ExactBytes input(text);
  ByteBuffer data;
  ByteBuffer name;
  Block block;
  block.complete = uuDecodeBody(input.view(), data, name, block.mode);
  block.data = Text(data);
  block.name = Text(name);
  return block;
}

std::string Pick(std::mt19937& random, const char* const* choices, std::size_t count) {
  return choices[random() % count];
}

TEST(UuHeaderLiteral, RandomHeadersAndBodies) {
  std::mt19937 random(4242);
  const char* const spaces[] = {"", " ", "  ", "\t", " \t ", "\v", "\f", " \x0B\x0C "};
  const char* const modes[] = {"0", "644", "755", "0755", "7", "17777777777", "37777777777", "-1", "+644", "-755",
                               "x", "", "8", "64x", "6448", "- 5", "+"};
  const char* const breaks[] = {"\n", "\r\n", "\r", "\n\n", "\r\r\n\n"};
  for (int trial = 0; trial < 3000; ++trial) {
    std::string header = "begin " + Pick(random, spaces, 8) + Pick(random, modes, 17) + Pick(random, spaces, 8);
    const std::size_t nameLength = random() % 4 == 0 ? random() % 520 : random() % 12;
    for (std::size_t k = 0; k < nameLength; ++k) {
      const unsigned roll = random() % 40;
      header += roll == 0 ? ' ' : roll == 1 ? '\0' : roll == 2 ? '\t' : static_cast<char>(0x21 + random() % 0xDE);
    }
    std::string text = random() % 3 == 0 ? "junk line\n" : "";
    text += header + Pick(random, breaks, 5);
    const int lines = static_cast<int>(random() % 4);
    for (int l = 0; l < lines; ++l) {
      std::string body(1 + random() % 70, '\0');
      for (char& c : body) c = static_cast<char>(0x20 + random() % 0x41);
      text += body + Pick(random, breaks, 5);
    }
    if (random() % 4 != 0) text += std::string(random() % 2 ? "`" : " ") + Pick(random, breaks, 5) + "end\n";
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ": " << ::testing::PrintToString(text.substr(0, 80)));
    const Block expected = LiteralDecode(text);
    const Block got = Decode(text);
    ASSERT_EQ(got.complete, expected.complete);
    ASSERT_EQ(got.mode, expected.mode);
    ASSERT_EQ(got.name, expected.name);
    ASSERT_EQ(got.data, expected.data);
  }
}

}  // namespace
}  // namespace zrk::uu
