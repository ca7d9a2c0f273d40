// The encoder's and the decoder's edge cases, one table each.
#include <climits>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "codec_helpers.h"

namespace zrk::testing {
namespace {

Bytes Counting(int count) {
  Bytes bytes;
  for (int k = 0; k < count; ++k) bytes.push_back(static_cast<unsigned char>(k));
  return bytes;
}

const std::string k57 = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4";
const std::string k60 = k57 + "OTo7";

struct EncodeCase {
  const char* what;
  Bytes input;
  std::int32_t breakposition;
  std::string breakString;
  std::string expected;
  std::string expectedURL;
};

TEST(Base64Encoder, EdgeCases) {
  const Bytes twelve = Counting(12);
  const EncodeCase cases[] = {
      {"empty input", {}, 76, "\r\n", "", ""},
      {"one byte pads twice", {0x41}, 0, "", "QQ==", "QQ"},
      {"two bytes pad once", {0x41, 0x42}, 0, "", "QUI=", "QUI"},
      {"a whole group has no padding", {0x41, 0x42, 0x43}, 0, "", "QUJD", "QUJD"},
      {"+ and / become - and _", {0xFB, 0xFF}, 0, "", "+/8=", "-_8"},
      {"break after every group, the last too", twelve, 4, "|", "AAEC|AwQF|BgcI|CQoL|",
       "AAEC|AwQF|BgcI|CQoL|"},
      {"lines of 1 to 4 characters are 4 long", twelve, 1, "|", "AAEC|AwQF|BgcI|CQoL|",
       "AAEC|AwQF|BgcI|CQoL|"},
      {"breakposition 5 rounds up to 8", twelve, 5, "|", "AAECAwQF|BgcICQoL|",
       "AAECAwQF|BgcICQoL|"},
      {"breakposition 8", twelve, 8, "|", "AAECAwQF|BgcICQoL|", "AAECAwQF|BgcICQoL|"},
      {"no break after a short last line", twelve, 9, "|", "AAECAwQFBgcI|CQoL",
       "AAECAwQFBgcI|CQoL"},
      {"breakposition 0 means no breaks", twelve, 0, "|", "AAECAwQFBgcICQoL", "AAECAwQFBgcICQoL"},
      {"negative breakposition means no breaks", twelve, -4, "|", "AAECAwQFBgcICQoL",
       "AAECAwQFBgcICQoL"},
      {"empty break string means no breaks", twelve, 4, "", "AAECAwQFBgcICQoL",
       "AAECAwQFBgcICQoL"},
      {"largest breakposition: one endless line", twelve, INT32_MAX, "|", "AAECAwQFBgcICQoL",
       "AAECAwQFBgcICQoL"},
      {"one below the largest", twelve, INT32_MAX - 1, "|", "AAECAwQFBgcICQoL",
       "AAECAwQFBgcICQoL"},
      {"smallest breakposition", twelve, INT32_MIN, "|", "AAECAwQFBgcICQoL", "AAECAwQFBgcICQoL"},
      {"57 bytes fill one 76-character line", Counting(57), 76, "\r\n", k57 + "\r\n",
       k57 + "\r\n"},
      {"58 bytes start a second line", Counting(58), 76, "\r\n", k57 + "\r\nOQ==",
       k57 + "\r\nOQ"},
      {"breakposition 75 also gives 76", Counting(58), 75, "\r\n", k57 + "\r\nOQ==",
       k57 + "\r\nOQ"},
      {"breakposition 77 gives 80", Counting(60), 77, "\n", k60 + "\n", k60 + "\n"},
      {"padding stays before a final break string", {0x41}, 4, "\r\n", "QQ==\r\n", "QQ==\r\n"},
      {"a break string of = is dropped by the end rule", {0x41, 0x42, 0x43}, 4, "=", "QUJD=",
       "QUJD"},
      {"break strings are rewritten too", {0x41, 0x42, 0x43}, 4, "+/", "QUJD+/", "QUJD-_"},
      {"break bytes above 0x7F are copied as they are", {0x41, 0x42, 0x43, 0x44}, 4, "\xFF\x80",
       "QUJD\xFF\x80RA==\xFF\x80", "QUJD\xFF\x80RA==\xFF\x80"},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes encoded = Encode(c.input, c.breakposition, ToBytes(c.breakString));
    EXPECT_EQ(ToString(encoded), c.expected);
    EXPECT_EQ(ToString(ToURL(encoded)), c.expectedURL);
  }
}

TEST(Base64Encoder, URLFormOfNothingIsNothing) {
  EXPECT_EQ(Base64ToURLForm(nullptr, 0), 0);
  unsigned char pads[] = {'=', '=', '='};
  EXPECT_EQ(Base64ToURLForm(pads, 3), 1);  // at most two go
}

// 32-bit figures that would overflow: the lengths are 64-bit.
TEST(Base64Encoder, LengthsPastTwoGigabytes) {
  struct LengthCase {
    std::int32_t n, breakposition, L;
    std::int64_t expected;
  };
  const LengthCase cases[] = {
      {0, 76, 2, 0},
      {-5, 76, 2, 0},
      {3, 4, 2, 6},
      {4, 4, 2, 12},
      {57, 76, 2, 78},
      {58, 76, 2, 82},
      {INT32_MAX, 0, 2, 2863311532LL},
      {INT32_MAX, 1, 2, 4294967298LL},
      {INT32_MAX, 1, INT32_MAX, 1537228675672440833LL},
      {INT32_MAX, INT32_MAX, 2, 2863311534LL},  // lines of 536870912 groups
      {INT32_MAX, INT32_MIN, 2, 2863311532LL},
      {INT32_MAX, 76, 0, 2863311532LL},
      {INT32_MAX, 76, -1, 2863311532LL},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.n << " bytes at " << c.breakposition << ", L " << c.L);
    EXPECT_EQ(Base64EncodedLength(c.n, c.breakposition, c.L), c.expected);
  }
  EXPECT_EQ(Base64DecodeBound(INT32_MAX), 2147483667LL);
  EXPECT_EQ(Base64DecodeBound(4), 24);
}

struct DecodeCase {
  const char* what;
  std::string text;
  Bytes expected;
  bool throughURLForm;
};

TEST(Base64Decoder, EdgeCases) {
  const DecodeCase cases[] = {
      {"empty text", "", {}, false},
      {"padded one byte", "QQ==", {0x41}, false},
      {"unpadded one byte", "QQ", {0x41}, false},
      {"a lone character yields nothing", "Q", {}, false},
      {"three characters", "QUI", {0x41, 0x42}, false},
      {"three characters padded", "QUI=", {0x41, 0x42}, false},
      {"a whole group", "QUJD", {0x41, 0x42, 0x43}, false},
      {"line break between groups", "QUJD\r\nRA==", {0x41, 0x42, 0x43, 0x44}, false},
      {"text after padding is ignored", "QQ==QUJD", {0x41}, false},
      {"= at place 1 is skipped", "=QUJD", {0x41, 0x42, 0x43}, false},
      {"= at place 2 is skipped", "Q=UJD", {0x41, 0x42, 0x43}, false},
      {"= at place 3 ends the data", "QU=JD", {0x41}, false},
      {"= at place 4 ends the data", "QUJ=D", {0x41, 0x42}, false},
      {"= after skipped bytes still ends", "QQ\r\n==", {0x41}, false},
      {"leftover bits are dropped", "QR==", {0x41}, false},
      {"- and _ are skipped", "Q-_B", {0x40}, false},
      {"bytes above 0x7F are skipped", "Q\x80UJD", {0x41, 0x42, 0x43}, false},
      {"a trailing line break changes nothing", "QUJDRA==\r\n", {0x41, 0x42, 0x43, 0x44}, false},
      {"a line break inside a group", "QU\nJD", {0x41, 0x42, 0x43}, false},
      {"no alphabet characters at all", "  \r\n-_!\xFF", {}, false},
      {"a lone character after a group", "QUJDR\r\n", {0x41, 0x42, 0x43}, false},
      {"URL form: - and _ become + and /", "Q-_B", {0x43, 0xEF, 0xC1}, true},
      {"URL form: the padding is put back", "-_8", {0xFB, 0xFF}, true},
      {"URL form accepts + and /", "+/8", {0xFB, 0xFF}, true},
      {"URL form of padded text", "QUJDRA==", {0x41, 0x42, 0x43, 0x44}, true},
      {"URL form with a line break", "QUJD\r\nRA", {0x41, 0x42, 0x43, 0x44}, true},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes text = ToBytes(c.text);
    EXPECT_EQ(c.throughURLForm ? DecodeURL(text) : Decode(text), c.expected);
  }
}

TEST(Base64Decoder, URLFormPadsTheWholeLength) {
  Bytes work = {'-', '_', '8', 0, 0, 0};
  EXPECT_EQ(Base64FromURLForm(work.data(), 3), 4);
  EXPECT_EQ(ToString(work), std::string("+/8=\0\0", 6));
  Bytes aligned = {'Q', 'U', 'J', 'D', 0, 0, 0};
  EXPECT_EQ(Base64FromURLForm(aligned.data(), 4), 4);
  EXPECT_EQ(aligned[4], 0);
  EXPECT_EQ(Base64FromURLForm(nullptr, 0), 0);
}

}  // namespace
}  // namespace zrk::testing
