// The reader: lines, the header and the first block's body.
#include "uu_codec/uu_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uu_test_bytes.h"

namespace zrk::uu {
namespace {

using testing::ExactBytes;
using testing::Text;

// Every line of `text`. Each line takes at least one byte of the input, so
// a reader that gives more lines than that (one that no longer moves on)
// ends the loop with one failure instead of running on.
std::vector<std::string> Lines(const std::string& text) {
  ExactBytes input(text);
  std::vector<std::string> lines;
  std::int64_t position = 0;
  uuLine line;
  while (uuReadLine(line, input.view(), position)) {
    if (lines.size() > text.size()) {
      ADD_FAILURE() << "more lines than bytes: the reader stays at byte " << position;
      break;
    }
    EXPECT_EQ(line.text[line.length], 0) << "line " << lines.size() << " is not followed by a zero byte";
    lines.emplace_back(reinterpret_cast<const char*>(line.text), static_cast<std::size_t>(line.length));
  }
  EXPECT_EQ(position, static_cast<std::int64_t>(text.size()));
  return lines;
}

TEST(UuReadLine, BreaksAndPieces) {
  using L = std::vector<std::string>;
  const std::string x511(511, 'x');
  const struct {
    const char* label;
    std::string text;
    L lines;
  } cases[] = {
      {"empty input", "", {}},
      {"LF, CR LF and CR all end a line", "a\nb\r\nc\rd", {"a", "b", "c", "d"}},
      {"blank lines vanish", "a\r\n\r\n\n\r\rb\n\n", {"a", "b"}},
      {"only a break at the start gives an empty line", "\n\r\na", {"", "a"}},
      {"a zero byte is kept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
      {"511 bytes are one line", x511 + "\r\ny", {x511, "y"}},
      {"longer lines come in 511-byte pieces", x511 + x511 + "zz\n", {x511, x511, "zz"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Lines(c.text), c.lines) << c.label;
  }
}

struct Decoded {
  bool complete;
  std::string data;
  std::string name;
  std::int32_t mode;
};

Decoded Decode(const std::string& text) {
  ExactBytes input(text);
  ByteBuffer data;
  ByteBuffer name;
  std::int32_t mode = 0;
  const bool complete = uuDecodeBody(input.view(), data, name, mode);
  return Decoded{complete, Text(data), Text(name), mode};
}

void ExpectDecoded(const char* label, const std::string& text, const Decoded& expected) {
  const Decoded got = Decode(text);
  EXPECT_EQ(got.complete, expected.complete) << label;
  EXPECT_EQ(got.data, expected.data) << label;
  EXPECT_EQ(got.name, expected.name) << label;
  EXPECT_EQ(got.mode, expected.mode) << label;
}

TEST(UuDecodeBody, Blocks) {
  const std::string ones84(84, '!');  // every value 1: the bytes 04 10 41 over and over
  std::string bytes63;
  for (int i = 0; i < 21; ++i) bytes63 += "\x04\x10\x41";
  const struct {
    const char* label;
    std::string text;
    Decoded expected;
  } cases[] = {
      {"worked example with CR LF and lines before it",
       "From: somebody\r\n\r\nsee below\r\nbegin 755 cat.txt\r\n#0V%T\r\n`\r\nend\r\n", {true, "Cat", "cat.txt", 493}},
      {"blank stands for the backquote", "begin 755 a\n!00  \n \nend\n", {true, "A", "a", 493}},
      {"blank lines and CR-only ends", "begin 755 cat.txt\r\r\n\n#0V%T\r\r\n`\rend\r", {true, "Cat", "cat.txt", 493}},
      {"a name with a blank gives its first word", "begin 644 my file\n#0V%T\n`\nend\n", {true, "Cat", "my", 420}},
      {"white space between the fields", "begin \t 644 \t x\n`\n", {true, "", "x", 420}},
      {"body of only the zero-length line", "begin 644 x\n`\nend\n", {true, "", "x", 420}},
      {"missing zero-length line: end is a count-5 line", "begin 644 x\n#0V%T\nend\n", {false, std::string("Cat8@\0\0\0", 8), "x", 420}},
      {"input ends after the header", "begin 644 x\n", {false, "", "x", 420}},
      {"M line gives 45 bytes", "begin 0 x\nM" + std::string(60, '`') + "\n`\n", {true, std::string(45, '\0'), "x", 0}},
      {"_ line of 84 characters gives 63 bytes", "begin 0 x\n_" + ones84 + "\n`\n", {true, bytes63, "x", 0}},
      {"characters after the count's need are ignored", "begin 0 x\n!00``extra\n`\n", {true, "A", "x", 0}},
      {"characters missing from a line stand for 0", "begin 0 x\n#0V\n_\n`\n", {true, std::string("C`\0", 3) + std::string(63, '\0'), "x", 0}},
      {"every byte is a length character, modulo 64", "begin 0 x\n\xA1" "00``\n`\n", {true, "A", "x", 0}},
      {"only the first block", "begin 1 one\n!00``\n`\nend\nbegin 2 two\n#0V%T\n`\nend\n", {true, "A", "one", 1}},
      {"the header is case-sensitive", "Begin 644 x\n`\nend\n", {false, "", "", 0}},
      {"the base64 form is not a block", "begin-base64 644 x\nQ2F0\n====\n", {false, "", "", 0}},
      {"no header at all", "just text\n", {false, "", "", 0}},
      {"empty input", "", {false, "", "", 0}},
      {"no name after the mode", "begin 644\n!00``\n`\n", {true, "A", "", 420}},
      {"a mode that does not scan: mode 0, no name", "begin abc x\n!00``\n`\n", {true, "A", "", 0}},
      {"a sign alone does not scan", "begin - x\n`\n", {true, "", "", 0}},
      {"a signed mode wraps like the unsigned conversion", "begin -1 x\n`\n", {true, "", "x", -1}},
      {"the name ends at a zero byte", std::string("begin 644 ab\0cd\n`\n", 18), {true, "", "ab", 420}},
  };
  for (const auto& c : cases) {
    ExpectDecoded(c.label, c.text, c.expected);
  }
}

TEST(UuDecodeBody, ModesAt32BitEdgesAndBeyond) {
  const struct {
    const char* digits;
    std::int32_t mode;
  } cases[] = {
      {"0", 0},
      {"17777777777", INT32_MAX},
      {"20000000000", INT32_MIN},
      {"37777777777", -1},
      {"40000000000", 0},                // 2^32
      {"100000000007", 7},               // 2^33 + 7
      {"777777777777777777777777", -1},  // 72 bits of ones
      {"0000000000000000000000755", 493},
  };
  for (const auto& c : cases) {
    ExpectDecoded(c.digits, std::string("begin ") + c.digits + " x\n`\n", {true, "", "x", c.mode});
  }
}

TEST(UuDecodeBody, LongHeaders) {
  const auto header = [](std::size_t length) {  // "begin 644 " and a name filling the rest
    return "begin 644 " + std::string(length - 10, 'n');
  };
  const std::string name501(501, 'n');
  // 511 bytes fit one line; a 512th byte becomes a body line of count 14
  // whose characters are all missing, so it yields 14 zero bytes.
  ExpectDecoded("511-byte header", header(511) + "\n`\n", {true, "", name501, 420});
  ExpectDecoded("512-byte header", header(512) + "\n`\n", {true, std::string(14, '\0'), name501, 420});
  ExpectDecoded("header over 511 bytes, rest decoded as a body line", header(511) + "!00``\n`\nend\n",
                {true, "A", name501, 420});
  // The mode digits end at the first non-octal byte, so the name can start
  // right after them: 504 bytes on a 511-byte line.
  ExpectDecoded("504-byte name", "begin 7" + std::string(504, 'z') + "\n`\n", {true, "", std::string(504, 'z'), 7});

  const Decoded huge = Decode(header(10000) + "\n`\n");
  EXPECT_TRUE(huge.complete);
  EXPECT_EQ(huge.name, name501);
  EXPECT_EQ(huge.data.size(), 19u * 14u);  // 18 pieces of 511 bytes and one of 291, 14 bytes each
}

}  // namespace
}  // namespace zrk::uu
