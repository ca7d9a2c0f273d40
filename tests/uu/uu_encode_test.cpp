// The uuencode text, byte for byte.
#include "uu_codec/uu_encode.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "uu_test_bytes.h"

namespace zrk::uu {
namespace {

using testing::ExactBytes;
using testing::Text;

std::string Encode(const std::string& data, const char* name, std::int32_t mode) {
  ExactBytes input(data);
  ByteBuffer out;
  uuEncodeText(input.view(), name, mode, out);
  return Text(out);
}

std::string Bytes0To(int n) {
  std::string bytes;
  for (int i = 0; i < n; ++i) bytes += static_cast<char>(i);
  return bytes;
}

struct EncodeCase {
  const char* label;
  std::string data;
  const char* name;
  std::int32_t mode;
  std::string text;
};

TEST(UuEncodeText, Table) {
  const std::string full0To44 = "M``$\"`P0%!@<(\"0H+#`T.#Q`1$A,4%187&!D:&QP='A\\@(2(C)\"4F)R@I*BLL\n";
  const EncodeCase cases[] = {
      {"worked example", "Cat", "cat.txt", 493, "begin 755 cat.txt\n#0V%T\n`\nend\n"},
      {"empty data", "", "a", 493, "begin 755 a\n`\nend\n"},
      {"nil name keeps the blank", "Cat", nullptr, 493, "begin 755 \n#0V%T\n`\nend\n"},
      {"empty name keeps the blank", "", "", 493, "begin 755 \n`\nend\n"},
      {"one byte 0x41", "A", "a", 493, "begin 755 a\n!00``\n`\nend\n"},
      {"three zero bytes are backquotes", std::string(3, '\0'), "a", 493, "begin 755 a\n#````\n`\nend\n"},
      {"mode 0", "", "a", 0, "begin 0 a\n`\nend\n"},
      {"mode -1 is the unsigned pattern", "", "a", -1, "begin 37777777777 a\n`\nend\n"},
      {"mode INT32_MIN", "", "a", INT32_MIN, "begin 20000000000 a\n`\nend\n"},
      {"name with blanks and UTF-8, unchanged", "", "my f\xC3\xA9le.txt", 0644,
       "begin 644 my f\xC3\xA9le.txt\n`\nend\n"},
      {"45 bytes: one full line", Bytes0To(45), "a", 493, "begin 755 a\n" + full0To44 + "`\nend\n"},
      {"46 bytes: a full line and a ! line", Bytes0To(45) + "-", "a", 493,
       "begin 755 a\n" + full0To44 + "!+0``\n`\nend\n"},
  };
  for (const EncodeCase& c : cases) {
    EXPECT_EQ(Encode(c.data, c.name, c.mode), c.text) << c.label;
  }
}

TEST(UuEncodeText, LinesCarry45BytesAndNeverCR) {
  for (int count : {44, 89, 90, 91, 1000}) {
    const std::string text = Encode(std::string(static_cast<std::size_t>(count), '\xFF'), "x", 493);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    std::size_t start = text.find('\n') + 1;  // after the header
    int carried = 0;
    // Every line ends in LF; the walk stops at the first one that does not.
    for (;;) {
      const std::size_t end = text.find('\n', start);
      ASSERT_NE(end, std::string::npos) << "count " << count << ": no LF after byte " << start;
      const std::string line = text.substr(start, end - start);
      start = end + 1;
      if (line == "`") break;
      ASSERT_FALSE(line.empty()) << "count " << count << ": an empty body line";
      const int n = line[0] - 0x20;
      ASSERT_EQ(line.size(), 1 + 4 * static_cast<std::size_t>((n + 2) / 3)) << count;
      if (carried + n < count) {
        ASSERT_EQ(n, 45) << "only the last line may be short, count " << count;
      }
      carried += n;
    }
    EXPECT_EQ(carried, count);
    EXPECT_EQ(text.substr(start), "end\n");
  }
}

TEST(UuEncodeText, ReservesOnceAtTwiceTheCountPlus1024) {
  ExactBytes input(std::string(1000, 'x'));
  ByteBuffer out;
  uuEncodeText(input.view(), "x", 493, out);
  EXPECT_EQ(out.capacity(), 3024);
  // A name too long for the reservation makes the buffer grow, nothing lost.
  const std::string longName(5000, 'n');
  ByteBuffer grown;
  uuEncodeText(ExactBytes("").view(), longName.c_str(), 493, grown);
  EXPECT_EQ(Text(grown), "begin 755 " + longName + "\n`\nend\n");
}

TEST(UuEncodeText, ReservationPastTheLimitIsALengthFailure) {
  // count x 2 + 1024 passes 2^31 - 1 from this count on; a 32-bit product
  // would wrap instead. Nothing is read before the reservation fails.
  const unsigned char byte = 0;
  for (std::int64_t count : {std::int64_t{1073741312}, std::int64_t{0x7FFFFFFF}}) {
    ByteBuffer out;
    EXPECT_THROW(uuEncodeText(ByteView{&byte, count}, "x", 493, out), std::length_error) << count;
    EXPECT_EQ(out.capacity(), 0);
  }
  EXPECT_EQ(uuEncodeReserve(0x7FFFFFFF), std::int64_t{0x7FFFFFFF} * 2 + 1024);
}

}  // namespace
}  // namespace zrk::uu
