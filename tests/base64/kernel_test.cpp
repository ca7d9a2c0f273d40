// One suite for every kernel table and for the dispatched entry: each must
// give the scalar reference's bytes, its counts and its checkpoints, at
// every length and start offset around the SIMD block sizes, for every byte
// class at every position, on line-broken text and on text with bytes to
// skip at irregular places. Inputs sit at the very
// end of exact-size heap buffers, so ASan sees any read past the end.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base64_text_layouts.h"
#include "kernel_suite.h"

namespace zrk::testing {
namespace {

// A copy of `bytes` placed `offset` bytes into a heap buffer that ends where
// the bytes end.
class PlacedBytes {
 public:
  PlacedBytes(const Bytes& bytes, std::size_t offset) : storage_(offset + bytes.size()), offset_(offset) {
    std::copy(bytes.begin(), bytes.end(), storage_.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  const unsigned char* data() const { return storage_.empty() ? nullptr : storage_.data() + offset_; }
  std::int32_t size() const { return static_cast<std::int32_t>(storage_.size() - offset_); }

 private:
  Bytes storage_;
  std::size_t offset_;
};

Bytes RandomBytes(std::mt19937& random, std::size_t count) {
  Bytes bytes(count);
  for (auto& byte : bytes) byte = static_cast<unsigned char>(random());
  return bytes;
}

Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

struct Encoded {
  Bytes bytes;
  std::int32_t count;
  bool operator==(const Encoded& other) const { return bytes == other.bytes && count == other.count; }
};

// Output into a buffer of exactly the encoder's length, with a guard zone
// after it.
template <typename Entry>
Encoded EncodeWith(const Bytes& input, std::size_t offset, std::int32_t breakposition,
                   const Bytes& breakString) {
  const PlacedBytes src(input, offset);
  const PlacedBytes brk(breakString, 0);
  const auto length = Base64EncodedLength(src.size(), breakposition, brk.size());
  GuardedOutput out(static_cast<std::size_t>(length));
  const auto result =
      Entry::Encode(src.data(), out.data(), src.size(), breakposition, brk.data(), brk.size());
  EXPECT_TRUE(out.GuardIntact()) << "encode wrote past its output: n=" << input.size()
                                 << " breakposition=" << breakposition << " L=" << breakString.size();
  return {out.Contents(), result.count};
}

// Output into a buffer of exactly floor(3n / 4) bytes, filled beforehand so
// that a byte written past the count shows, with a guard zone after it.
template <typename Entry>
Encoded DecodeWith(const Bytes& text, std::size_t offset, base64::Alphabet alphabet = base64::Alphabet::kStandard) {
  const PlacedBytes src(text, offset);
  GuardedOutput out(text.size() * 3 / 4, 0xA5);
  const std::int32_t count = alphabet == base64::Alphabet::kURLSafe
                                 ? Entry::DecodeURL(src.data(), out.data(), src.size())
                                 : Entry::Decode(src.data(), out.data(), src.size()).count;
  EXPECT_TRUE(out.GuardIntact()) << "decode wrote past its output: n=" << text.size();
  return {out.Contents(), count};
}

// The URL-safe decoder as two steps, the form it replaces: the text copied
// with room for three more bytes, rewritten and padded by
// Base64FromURLForm, then decoded by the scalar table, into a buffer as
// DecodeWith gives it (the padding adds nothing to the output).
Encoded RewrittenThenDecoded(const Bytes& text) {
  const auto n = static_cast<std::int32_t>(text.size());
  Bytes work(text);
  work.resize(text.size() + 3);
  const std::int32_t padded = Base64FromURLForm(n == 0 ? nullptr : work.data(), n);
  GuardedOutput out(text.size() * 3 / 4, 0xA5);
  const std::int32_t count = ScalarTable::Decode(work.data(), out.data(), padded).count;
  EXPECT_TRUE(out.GuardIntact()) << "the two steps wrote past the output: n=" << text.size();
  return {out.Contents(), count};
}

template <typename Entry>
void ExpectSameAsScalar(const Bytes& input, std::size_t offset, std::int32_t breakposition,
                        const Bytes& breakString) {
  const Encoded expected = EncodeWith<ScalarTable>(input, 0, breakposition, breakString);
  ASSERT_EQ(EncodeWith<Entry>(input, offset, breakposition, breakString), expected)
      << "encode n=" << input.size() << " offset=" << offset << " breakposition=" << breakposition;
  ASSERT_EQ(DecodeWith<Entry>(expected.bytes, offset), DecodeWith<ScalarTable>(expected.bytes, 0))
      << "decode n=" << expected.bytes.size() << " offset=" << offset;
}

template <typename Entry>
void ExpectDecodeSameAsScalar(const Bytes& text, const char* what) {
  ASSERT_EQ(DecodeWith<Entry>(text, 0), DecodeWith<ScalarTable>(text, 0))
      << what << " n=" << text.size();
}

// Lengths where SIMD steps begin and end: everything up to 200, then the
// neighbourhood of each multiple of 16 up to 1100.
std::vector<std::size_t> BoundaryLengths() {
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 200; ++n) lengths.push_back(n);
  for (std::size_t m = 208; m <= 1100; m += 16) {
    for (std::size_t n = m - 3; n <= m + 3; ++n) lengths.push_back(n);
  }
  return lengths;
}

template <typename Entry>
class KernelTest : public KernelFixture<Entry> {};

TYPED_TEST_SUITE(KernelTest, AllKernels, KernelNames);

TYPED_TEST(KernelTest, EncodeGroupsKernelMatchesScalarKernel) {
  const base64::Kernels& kernels = *TypeParam::Kernels();
  std::mt19937 random(1);
  for (std::int32_t groups = 0; groups <= 100; ++groups) {
    const Bytes input = RandomBytes(random, 3 * static_cast<std::size_t>(groups));
    Bytes expected(4 * static_cast<std::size_t>(groups));
    base64::EncodeGroupsScalar(input.data(), expected.data(), groups);
    for (std::size_t offset = 0; offset < 32; ++offset) {
      const PlacedBytes src(input, offset);
      Bytes out(expected.size());
      kernels.encodeGroups(src.data(), out.empty() ? nullptr : out.data(), groups);
      ASSERT_EQ(out, expected) << "groups=" << groups << " offset=" << offset;
    }
  }
}

TYPED_TEST(KernelTest, CodecTableCases) {
  const Bytes twelve = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  struct EncodeCase {
    Bytes input;
    std::int32_t breakposition;
    std::string breakString;
    std::string expected;
  };
  const EncodeCase encodeCases[] = {
      {B("A"), 0, "", "QQ=="},
      {B("AB"), 0, "", "QUI="},
      {B("ABC"), 0, "", "QUJD"},
      {twelve, 4, "|", "AAEC|AwQF|BgcI|CQoL|"},
      {twelve, 5, "|", "AAECAwQF|BgcICQoL|"},
      {twelve, 9, "|", "AAECAwQFBgcI|CQoL"},
      {twelve, -4, "|", "AAECAwQFBgcICQoL"},
      {Bytes{0xFB, 0xFF}, 0, "", "+/8="},
  };
  for (const auto& c : encodeCases) {
    const Encoded got = EncodeWith<TypeParam>(c.input, 0, c.breakposition, B(c.breakString));
    EXPECT_EQ(std::string(got.bytes.begin(), got.bytes.end()), c.expected);
  }
  struct DecodeCase {
    std::string text;
    Bytes expected;
  };
  const DecodeCase decodeCases[] = {
      {"QQ==", B("A")},          {"Q", {}},
      {"QUI", B("AB")},          {"QUJD\r\nRA==", B("ABCD")},
      {"QQ==QUJD", B("A")},      {"=QUJD", B("ABC")},
      {"Q=UJD", B("ABC")},       {"QU=JD", B("A")},
      {"QUJ=D", B("AB")},        {"QQ\r\n==", B("A")},
      {"QR==", B("A")},          {"Q-_B", Bytes{0x40}},
      {"Q\x80UJD", B("ABC")},
  };
  for (const auto& c : decodeCases) {
    const Encoded got = DecodeWith<TypeParam>(B(c.text), 0);
    EXPECT_EQ(Bytes(got.bytes.begin(), got.bytes.begin() + got.count), c.expected) << c.text;
  }
}

TYPED_TEST(KernelTest, EveryLengthAndOffsetMatchesScalar) {
  std::mt19937 random(2);
  const Bytes crlf = B("\r\n");
  for (const std::size_t n : BoundaryLengths()) {
    const Bytes input = RandomBytes(random, n);
    const std::size_t offsets = n <= 200 ? 32 : 4;
    for (std::size_t offset = 0; offset < offsets; ++offset) {
      ExpectSameAsScalar<TypeParam>(input, offset, 0, {});
      ExpectSameAsScalar<TypeParam>(input, offset, 76, crlf);
    }
  }
}

TYPED_TEST(KernelTest, LargeInputsMatchScalar) {
  std::mt19937 random(3);
  for (const std::size_t n : {std::size_t{100000}, std::size_t{(1u << 20) + 5}}) {
    const Bytes input = RandomBytes(random, n);
    ExpectSameAsScalar<TypeParam>(input, 0, 0, {});
    ExpectSameAsScalar<TypeParam>(input, 1, 76, B("\r\n"));
  }
}

// Each byte class the decoder tells apart, at every position of a clean and
// of a line-broken text.
TYPED_TEST(KernelTest, EveryPositionTakesEachByteClass) {
  const unsigned char classes[] = {'Q', '=', '\r', '\n', ' ', '-', '_', 0x80, 0xFF, 0x00};
  std::mt19937 random(4);
  const Bytes data = RandomBytes(random, 114);
  const Bytes texts[] = {EncodeWith<ScalarTable>(data, 0, 0, {}).bytes,
                         EncodeWith<ScalarTable>(data, 0, 76, B("\r\n")).bytes};
  for (const Bytes& text : texts) {
    for (std::size_t at = 0; at < text.size(); ++at) {
      for (const unsigned char byte : classes) {
        Bytes changed = text;
        changed[at] = byte;
        ASSERT_EQ(DecodeWith<TypeParam>(changed, 0), DecodeWith<ScalarTable>(changed, 0))
            << "position " << at << " byte " << int{byte};
      }
    }
  }
}

// The same in texts of many lines, where a kernel has learnt the line
// layout by the time the changed byte comes: every position of the later
// lines, for the line lengths that have fast paths of their own and one
// that has not.
TYPED_TEST(KernelTest, EveryPositionOfLaterLinesTakesEachByteClass) {
  const unsigned char classes[] = {'Q', '=', '\r', '\n', ' ', '-', '_', 0x80, 0xFF, 0x00};
  std::mt19937 random(12);
  for (const std::int32_t breakposition : {76, 64, 72}) {
    const Bytes data = RandomBytes(random, static_cast<std::size_t>(breakposition / 4 * 3 * 8));
    const Bytes text = EncodeWith<ScalarTable>(data, 0, breakposition, B("\r\n")).bytes;
    const std::size_t lineBytes = static_cast<std::size_t>(breakposition) + 2;
    for (std::size_t at = 3 * lineBytes; at < text.size(); ++at) {
      for (const unsigned char byte : classes) {
        Bytes changed = text;
        changed[at] = byte;
        ASSERT_EQ(DecodeWith<TypeParam>(changed, 0), DecodeWith<ScalarTable>(changed, 0))
            << "line length " << breakposition << " position " << at << " byte " << int{byte};
      }
    }
  }
}

TYPED_TEST(KernelTest, LineBrokenTextsMatchScalar) {
  const std::string breakStrings[] = {"\r\n", "\n", "|", " \t", "=", "==", std::string("\r\n-_\xFF\0", 6)};
  std::mt19937 random(5);
  for (std::int32_t breakposition = 1; breakposition <= 80; ++breakposition) {
    for (const std::string& breakString : breakStrings) {
      const Bytes input = RandomBytes(random, random() % 700);
      ExpectSameAsScalar<TypeParam>(input, random() % 4, breakposition, B(breakString));
    }
  }
}

// Lines of the same layout, also of lengths that are not whole groups and
// with a stray byte inside one line: what a kernel may learn from one line
// must not be applied to another that differs.
TYPED_TEST(KernelTest, RepeatedLineLayoutsMatchScalar) {
  std::mt19937 random(9);
  for (std::size_t chars = 60; chars <= 84; ++chars) {
    for (const std::string& breakString : {std::string("\r\n"), std::string("\n"),
                                           std::string("\r\n\r\n"), std::string("\x01\0", 2)}) {
      Bytes text;
      for (int line = 0; line < 30; ++line) {
        // The first line one character shorter: counted from one byte before
        // the text, it would look like the others.
        const std::size_t length = chars - (line == 0 ? 1 : 0);
        for (std::size_t k = 0; k < length; ++k) {
          text.push_back(static_cast<unsigned char>(Base64Alphabet[random() % 64]));
        }
        if (line == 12) text[text.size() - 20] = 0x01;
        text.insert(text.end(), breakString.begin(), breakString.end());
      }
      ExpectDecodeSameAsScalar<TypeParam>(text, "repeated lines");
    }
  }
}

// Long break strings (up to the widest block) between lines of the usual
// lengths, where a kernel checks later breaks against the first one, one
// line or two lines at a time: an alphabet character at each place of a
// later line's break must be decoded, not skipped as the known break.
TYPED_TEST(KernelTest, LongBreakStringsAreComparedWhole) {
  std::mt19937 random(15);
  for (const std::size_t chars : {64, 76}) {
    for (const std::size_t breakLength : {15, 16, 17, 24, 31}) {
      std::string breakString;
      for (std::size_t k = 0; k < breakLength; ++k) breakString.push_back(" \t\r\n"[k % 4]);
      Bytes text;
      std::vector<std::size_t> breakStarts;
      for (int line = 0; line < 12; ++line) {
        for (std::size_t k = 0; k < chars; ++k) {
          text.push_back(static_cast<unsigned char>(Base64Alphabet[random() % 64]));
        }
        breakStarts.push_back(text.size());
        text.insert(text.end(), breakString.begin(), breakString.end());
      }
      for (const int line : {7, 8}) {
        for (std::size_t k = 0; k < breakLength; ++k) {
          Bytes changed = text;
          changed[breakStarts[static_cast<std::size_t>(line)] + k] = 'A';
          ASSERT_EQ(DecodeWith<TypeParam>(changed, 0), DecodeWith<ScalarTable>(changed, 0))
              << "line length " << chars << " break length " << breakLength << " line " << line
              << " place " << k;
        }
      }
    }
  }
}

// Text of runs of characters with stray bytes and some "=" in between.
TYPED_TEST(KernelTest, TextsWithStrayBytesMatchScalar) {
  const std::string stray = std::string("\r\n \t-_=\x80\xFF:", 10) + std::string(1, '\0');
  std::mt19937 random(6);
  for (int round = 0; round < 400; ++round) {
    const unsigned strayPerMille = random() % 400;
    const unsigned paddingPerMille = round % 4 == 0 ? 0 : random() % 20;
    Bytes text(random() % 3000);
    for (auto& byte : text) {
      const unsigned roll = random() % 1000;
      if (roll < paddingPerMille) byte = '=';
      else if (roll < paddingPerMille + strayPerMille) byte = static_cast<unsigned char>(stray[random() % stray.size()]);
      else byte = static_cast<unsigned char>(Base64Alphabet[random() % 64]);
    }
    ExpectDecodeSameAsScalar<TypeParam>(text, "stray bytes");
  }
}

TYPED_TEST(KernelTest, URLRewritesMatchScalar) {
  const base64::Kernels& kernels = *TypeParam::Kernels();
  const unsigned char mix[] = {'+', '/', '-', '_', 'A', '=', '\n', 0x2B + 0x80, 0x2F + 0x80, 0x00};
  std::mt19937 random(8);
  for (std::size_t n = 0; n <= 100; ++n) {
    Bytes text(n);
    for (auto& byte : text) byte = mix[random() % sizeof mix];
    // Each rewrite in place: toURL, and the reverse as a copy onto itself.
    const auto inPlaceFromURL = [](const base64::CopyFromURLFn copy) {
      return [copy](unsigned char* t, std::int32_t count) { copy(t, t, count); };
    };
    using InPlace = std::function<void(unsigned char*, std::int32_t)>;
    const std::pair<InPlace, InPlace> rewrites[] = {
        {kernels.toURL, &base64::ToURLScalar},
        {inPlaceFromURL(kernels.copyFromURL), inPlaceFromURL(&base64::CopyFromURLScalar)}};
    for (const auto& [rewrite, reference] : rewrites) {
      Bytes expected = text;
      reference(expected.data(), static_cast<std::int32_t>(n));
      for (std::size_t offset = 0; offset < 16; ++offset) {
        PlacedBytes placed(text, offset);
        rewrite(const_cast<unsigned char*>(placed.data()), placed.size());
        ASSERT_EQ(Bytes(placed.data(), placed.data() + n), expected) << "n=" << n;
      }
    }
  }
}

// The URL-safe encoder of each table against the scalar standard output
// rewritten afterwards: every length around the block sizes, break strings
// with "+" and "/" in them, short ones (rewritten once) and one longer than
// the stack buffer (rewritten where it is copied).
TYPED_TEST(KernelTest, URLSafeEncoderIsTheRewrittenStandardOutput) {
  const base64::Kernels& kernels = *TypeParam::Kernels();
  const std::string longBreak = "\r\n" + std::string(40, '+') + std::string(40, '/') + "\xFF-_";
  const struct {
    std::int32_t breakposition;
    std::string breakString;
  } layouts[] = {{0, ""}, {76, "\r\n"}, {4, "+/"}, {77, "=/+x"}, {64, longBreak}, {1, longBreak}};
  std::mt19937 random(10);
  for (const std::size_t n : BoundaryLengths()) {
    const Bytes input = RandomBytes(random, n);
    for (const auto& layout : layouts) {
      const Bytes breakString = B(layout.breakString);
      Encoded expected = EncodeWith<ScalarTable>(input, 0, layout.breakposition, breakString);
      base64::ToURLScalar(expected.bytes.empty() ? nullptr : expected.bytes.data(), expected.count);
      const std::size_t offset = random() % 8;
      const PlacedBytes src(input, offset);
      const PlacedBytes brk(breakString, 0);
      Bytes out(expected.bytes.size());
      const std::int32_t count =
          base64::EncodeRun(kernels, src.data(), out.empty() ? nullptr : out.data(), src.size(),
                            layout.breakposition, brk.data(), brk.size(), {}, base64::Alphabet::kURLSafe)
              .count;
      ASSERT_EQ((Encoded{out, count}), expected)
          << "n=" << n << " breakposition=" << layout.breakposition << " L=" << breakString.size();
      if constexpr (std::is_same_v<TypeParam, DispatchedEntry>) {
        // The public one-pass form: the same bytes, the same shortened count.
        Bytes rewritten = expected.bytes;
        const std::int32_t shortened =
            Base64ToURLForm(rewritten.empty() ? nullptr : rewritten.data(), expected.count);
        Bytes direct(expected.bytes.size());
        ASSERT_EQ(Base64EncodeURLBuffer(src.data(), direct.empty() ? nullptr : direct.data(), src.size(),
                                        layout.breakposition, brk.data(), brk.size()),
                  shortened);
        ASSERT_EQ(direct, rewritten);
      }
    }
  }
}

// The URL-safe decoder of each table against the two steps it replaces,
// on the layouts of user text laid over URL-safe text (their bytes to skip
// include "-" and "_", which are characters here), on random text with
// "-", "_", "+", "/" and "=" anywhere at every length around the block
// sizes, and on long texts that cross many windows: "=" before most groups
// (the kernels hand back at each), runs of bytes to skip longer than half
// a window, "=" after such a run.
TYPED_TEST(KernelTest, URLSafeDecoderIsTheRewriteThenDecode) {
  std::mt19937 random(16);
  const auto expectSame = [](const Bytes& text, std::size_t offset, const char* what) {
    ASSERT_EQ(DecodeWith<TypeParam>(text, offset, base64::Alphabet::kURLSafe), RewrittenThenDecoded(text))
        << what << " n=" << text.size() << " offset=" << offset;
  };
  Bytes url = EncodeWith<ScalarTable>(RandomBytes(random, 24000), 0, 0, {}).bytes;
  base64::ToURLScalar(url.data(), static_cast<std::int32_t>(url.size()));
  expectSame(url, 1, "clean");
  for (const NamedLayout& named : UserLayouts()) {
    expectSame(LayOut(url, named.layout, static_cast<std::uint32_t>(random())), 0, named.name);
    if (this->HasFatalFailure()) return;
  }

  // Alphabet characters, both pairs for 62 and 63, "=", bytes to skip (with
  // "-" and "_" above 0x7F).
  const auto mixed = [&random](std::size_t n, unsigned paddingPerMille) {
    const unsigned char others[] = {'-', '_', '+', '/', ' ', '\n', '.', 0x2D + 0x80, 0x5F + 0x80, 0x00};
    Bytes text(n);
    for (auto& byte : text) {
      const unsigned roll = random() % 1000;
      if (roll < paddingPerMille) byte = '=';
      else if (roll < paddingPerMille + 200) byte = others[random() % sizeof others];
      else byte = static_cast<unsigned char>(Base64Alphabet[random() % 64]);
    }
    return text;
  };
  for (const std::size_t n : BoundaryLengths()) {
    expectSame(mixed(n, n % 3 == 0 ? 0 : 20), n % 8, "mixed");
    if (this->HasFatalFailure()) return;
  }
  for (const std::size_t n : {4095, 4096, 4097, 6143, 100003}) {
    expectSame(mixed(n, 0), 0, "mixed, no \"=\"");
    if (this->HasFatalFailure()) return;
  }

  Bytes paddedGroups;
  while (paddedGroups.size() < 30000) {
    paddedGroups.push_back('=');
    for (int k = 0; k < 4; ++k) paddedGroups.push_back(static_cast<unsigned char>(base64::kURLSafeCharacters[random() % 64]));
  }
  expectSame(paddedGroups, 0, "\"=\" before every group");

  for (const bool paddingAfterRun : {false, true}) {
    Bytes runs;
    for (int run = 0; run < 12; ++run) {
      const Bytes characters = mixed(1 + random() % 3000, 0);
      runs.insert(runs.end(), characters.begin(), characters.end());
      runs.insert(runs.end(), 2000 + random() % 5000, run % 2 == 0 ? ' ' : '\n');
      if (paddingAfterRun && run == 9) runs.push_back('=');
    }
    expectSame(runs, 0, paddingAfterRun ? "long runs, then \"=\"" : "long runs");
  }
}

// The rewrite of URL-safe text as a copy (the URL decoder's window),
// against a copy rewritten in place; the destination is filled first so a
// stray write shows.
TYPED_TEST(KernelTest, CopyFromURLIsTheRewrittenCopy) {
  const base64::Kernels& kernels = *TypeParam::Kernels();
  const unsigned char mix[] = {'+', '/', '-', '_', 'A', '=', '\n', 0x2D + 0x80, 0x5F + 0x80, 0x00};
  std::mt19937 random(11);
  for (std::size_t n = 0; n <= 200; ++n) {
    Bytes text(n);
    for (auto& byte : text) byte = mix[random() % sizeof mix];
    Bytes expected = text;
    base64::CopyFromURLScalar(expected.data(), expected.data(), static_cast<std::int32_t>(n));
    for (std::size_t offset = 0; offset < 8; ++offset) {
      const PlacedBytes src(text, offset);
      Bytes work(n + 3, 0xA5);
      kernels.copyFromURL(src.data(), work.data(), src.size());
      ASSERT_EQ(Bytes(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(n)), expected) << "n=" << n;
      ASSERT_EQ(Bytes(work.begin() + static_cast<std::ptrdiff_t>(n), work.end()), Bytes(3, 0xA5)) << "n=" << n;
    }
  }
}

// The line encoder of each table with break strings around its own limits
// (4, 16 and 32 bytes), for lines of 8 groups and more, in numbers of lines
// that reach every part of its loops (the first line, two lines a round, a
// line left before the last, the last): the kernel itself and the run that
// calls it, against the scalar reference; every output sits in front of a
// guard zone and every input at the end of its heap block.
TYPED_TEST(KernelTest, EncodeLinesAroundTheBreakLengthLimits) {
  const base64::Kernels& kernels = *TypeParam::Kernels();
  std::mt19937 random(13);
  for (const std::int32_t lineGroups : {8, 9, 12, 16, 19, 20, 24, 27}) {
    for (std::int32_t L = 1; L <= 40; ++L) {
      const Bytes breakString = RandomBytes(random, static_cast<std::size_t>(L));
      for (const std::int32_t lines : {1, 2, 3, 5, 8}) {
        const Bytes input = RandomBytes(random, 3 * static_cast<std::size_t>(lineGroups * lines));
        const std::size_t offset = random() % 4;
        const std::int32_t breakposition = 4 * lineGroups - static_cast<std::int32_t>(random() % 4);
        if (kernels.encodeLines != nullptr) {
          const Encoded expected = EncodeWith<ScalarTable>(input, 0, breakposition, breakString);
          const PlacedBytes src(input, offset);
          const PlacedBytes brk(breakString, 0);
          GuardedOutput out(expected.bytes.size());
          kernels.encodeLines(src.data(), out.data(), lines, lineGroups, brk.data(), L);
          ASSERT_EQ(out.Contents(), expected.bytes)
              << "line groups " << lineGroups << " L=" << L << " lines " << lines;
          ASSERT_TRUE(out.GuardIntact()) << "line groups " << lineGroups << " L=" << L << " lines " << lines;
        }
        // Through the run, with a partial line after the whole ones.
        Bytes longer = input;
        longer.resize(input.size() + random() % (3 * static_cast<std::size_t>(lineGroups)));
        ExpectSameAsScalar<TypeParam>(longer, offset, breakposition, breakString);
      }
    }
  }
}

// The decoder kernel on its own, with spans of every length over clean,
// line-broken and stray-byte text: it stops at a group start, has decoded
// exactly the text before that, and writes nothing past what it counts.
// The long texts take a loop that packs the characters past bytes to skip
// through its first decodes of what it has packed (thousands of
// characters each), so that spans end before, at and after each of them.
TYPED_TEST(KernelTest, DecodeKernelWritesExactlyWhatItCounts) {
  const base64::Kernels& kernels = *TypeParam::Kernels();
  std::mt19937 random(14);
  const Bytes data = RandomBytes(random, 600);
  const Bytes clean = EncodeWith<ScalarTable>(data, 0, 0, {}).bytes;
  const Bytes longClean = EncodeWith<ScalarTable>(RandomBytes(random, 5000), 0, 0, {}).bytes;
  Bytes stray = clean;
  for (std::size_t at = 5; at < stray.size(); at += 1 + random() % 50) stray[at] = ' ';
  const Bytes texts[] = {LayOut(longClean, BlankEvery(4), 4),
                         LayOut(longClean, Strays(64), 5),
                         clean,
                         EncodeWith<ScalarTable>(data, 0, 76, B("\r\n")).bytes,
                         EncodeWith<ScalarTable>(data, 0, 64, B("\n")).bytes,
                         EncodeWith<ScalarTable>(data, 0, 72, B(" \t")).bytes,
                         stray,
                         LayOut(clean, BlankEvery(4), 1),
                         LayOut(clean, Strays(3, 40), 2),
                         LayOut(clean, LinesOf(60, 80, "\r\n"), 3)};
  for (const Bytes& text : texts) {
    for (std::size_t count = 0; count <= text.size(); ++count) {
      const PlacedBytes span(Bytes(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count)), 0);
      GuardedOutput out(count * 3 / 4, 0xA5);
      const base64::DecodedGroups done = kernels.decodeGroups(span.data(), span.size(), out.data());
      ASSERT_TRUE(out.GuardIntact()) << "span " << count;
      ASSERT_LE(done.read, span.size());
      // The scalar decoder on the text read gives the bytes written, and
      // every byte after them is untouched.
      const Encoded reference = DecodeWith<ScalarTable>(Bytes(text.begin(), text.begin() + done.read), 0);
      ASSERT_EQ(done.written, reference.count) << "span " << count;
      const Bytes got = out.Contents();
      ASSERT_TRUE(std::equal(got.begin(), got.begin() + done.written, reference.bytes.begin())) << "span " << count;
      ASSERT_TRUE(std::all_of(got.begin() + done.written, got.end(), [](unsigned char b) { return b == 0xA5; }))
          << "span " << count;
      // A group start: the reference stops there too, with the same count.
      ASSERT_EQ(done.written % 3, 0) << "span " << count;
    }
  }
}

// The decoder at every placement of its text and its output against 64-byte
// lines (a kernel may take steps to align either before its wide steps):
// clean text of several whole steps and an end that is none, and the same
// text with a line break after its first stretch. Bytes are compared with
// the scalar kernel's, and nothing around the output may change.
TYPED_TEST(KernelTest, EveryPlacementOfTextAndOutputMatchesScalar) {
  std::mt19937 random(15);
  const Bytes clean = EncodeWith<ScalarTable>(RandomBytes(random, 1000), 0, 0, {}).bytes;
  Bytes broken = clean;
  broken.insert(broken.begin() + 700, {'\r', '\n'});
  constexpr std::size_t kLine = 64;
  constexpr unsigned char kFill = 0xA5;
  for (const Bytes& text : {clean, broken}) {
    const Encoded expected = DecodeWith<ScalarTable>(text, 0);
    for (std::size_t textOffset = 0; textOffset < kLine; ++textOffset) {
      const PlacedBytes src(text, textOffset);
      for (std::size_t outOffset = 0; outOffset < kLine; ++outOffset) {
        GuardedOutput out(outOffset + expected.bytes.size(), kFill);
        const auto result = TypeParam::Decode(src.data(), out.data() + outOffset, src.size());
        ASSERT_TRUE(out.GuardIntact()) << "text offset " << textOffset << " output offset " << outOffset;
        const Bytes got = out.Contents();
        const auto first = got.begin() + static_cast<std::ptrdiff_t>(outOffset);
        ASSERT_TRUE(std::all_of(got.begin(), first, [](unsigned char b) { return b == kFill; }))
            << "text offset " << textOffset << " output offset " << outOffset;
        ASSERT_EQ(result.count, expected.count) << "text offset " << textOffset << " output offset " << outOffset;
        ASSERT_TRUE(std::equal(first, got.end(), expected.bytes.begin()))
            << "text offset " << textOffset << " output offset " << outOffset;
      }
    }
  }
}

// Each byte class at every position of a clean text long enough for several
// wide steps, at a few placements of the text and of the output against
// 64-byte lines: a step with any byte that is no alphabet character in any
// of its blocks must store nothing of itself.
TYPED_TEST(KernelTest, EveryPositionOfWideStepsTakesEachByteClass) {
  const unsigned char classes[] = {'=', '\n', ' ', '-', 0x80, 0xC1, 0xFF, 0x00};
  std::mt19937 random(16);
  const Bytes text = EncodeWith<ScalarTable>(RandomBytes(random, 900), 0, 0, {}).bytes;
  constexpr std::size_t kLine = 64;
  // The offset into `at` of the first address `line` bytes past a line start.
  const auto offsetToLine = [](const unsigned char* at, std::size_t line) {
    return (line - reinterpret_cast<std::uintptr_t>(at)) % kLine;
  };
  for (const std::size_t textLine : {0, 20, 52}) {
    for (const std::size_t outLine : {0, 16, 32, 48}) {
      for (std::size_t at = 0; at < text.size(); ++at) {
        for (const unsigned char byte : classes) {
          Bytes changed = text;
          changed[at] = byte;
          const Encoded expected = DecodeWith<ScalarTable>(changed, 0);
          Bytes placed(kLine + changed.size());
          const std::size_t textOffset = offsetToLine(placed.data(), textLine);
          std::copy(changed.begin(), changed.end(), placed.begin() + static_cast<std::ptrdiff_t>(textOffset));
          GuardedOutput out(kLine + expected.bytes.size(), 0xA5);
          const std::size_t outOffset = offsetToLine(out.data(), outLine);
          const auto result = TypeParam::Decode(placed.data() + textOffset, out.data() + outOffset,
                                                static_cast<std::int32_t>(changed.size()));
          const Bytes got = out.Contents();
          ASSERT_EQ(result.count, expected.count) << "position " << at << " byte " << int{byte};
          ASSERT_TRUE(std::equal(expected.bytes.begin(), expected.bytes.end(),
                                 got.begin() + static_cast<std::ptrdiff_t>(outOffset)))
              << "text at " << textLine << " output at " << outLine << " position " << at << " byte "
              << int{byte};
        }
      }
    }
  }
}

struct CheckpointLog {
  std::vector<std::int32_t> positions;
  std::size_t cancelAt = 0;  // 0: never cancel
  static bool Record(void* context, std::int32_t position) {
    auto* log = static_cast<CheckpointLog*>(context);
    log->positions.push_back(position);
    return log->cancelAt != 0 && log->positions.size() == log->cancelAt;
  }
};

template <typename Entry>
std::vector<std::int32_t> DecodeCheckpoints(const Bytes& text, std::size_t cancelAt,
                                            ::Base64RunResult* result) {
  CheckpointLog log;
  log.cancelAt = cancelAt;
  Bytes out(text.size());
  *result = Entry::Decode(text.data(), out.data(), static_cast<std::int32_t>(text.size()),
                          {&CheckpointLog::Record, &log});
  return log.positions;
}

template <typename Entry>
std::vector<std::int32_t> EncodeCheckpoints(const Bytes& input, std::int32_t breakposition,
                                            const Bytes& breakString,
                                            ::Base64RunResult* result) {
  CheckpointLog log;
  const auto n = static_cast<std::int32_t>(input.size());
  const auto L = static_cast<std::int32_t>(breakString.size());
  Bytes out(static_cast<std::size_t>(Base64EncodedLength(n, breakposition, L)));
  *result = Entry::Encode(input.data(), out.data(), n, breakposition, breakString.data(), L,
                          {&CheckpointLog::Record, &log});
  return log.positions;
}

TYPED_TEST(KernelTest, CheckpointsFallWhereScalarPutsThem) {
  std::mt19937 random(7);
  const Bytes data = RandomBytes(random, 60000);
  Bytes stray = EncodeWith<ScalarTable>(data, 0, 0, {}).bytes;
  for (std::size_t at = 0; at < stray.size(); at += 1 + random() % 40) stray[at] = '\n';
  const Bytes clean = EncodeWith<ScalarTable>(data, 0, 0, {}).bytes;
  // Blanks and stray bytes in every block: each span between checkpoints
  // goes through the loop that packs the characters, and ends inside it.
  const Bytes texts[] = {clean,
                         EncodeWith<ScalarTable>(data, 0, 76, B("\r\n")).bytes,
                         EncodeWith<ScalarTable>(data, 0, 64, B("\n")).bytes,
                         stray,
                         LayOut(clean, BlankEvery(4), 6),
                         LayOut(clean, Strays(8), 7)};
  for (const Bytes& text : texts) {
    ::Base64RunResult got, expected;
    ASSERT_EQ(DecodeCheckpoints<TypeParam>(text, 0, &got),
              DecodeCheckpoints<ScalarTable>(text, 0, &expected));
    EXPECT_EQ(got.count, expected.count);
    ASSERT_EQ(DecodeCheckpoints<TypeParam>(text, 3, &got).size(), 3u);
    EXPECT_TRUE(got.canceled);
    EXPECT_EQ(got.count, 0);
  }
  for (const std::int32_t breakposition : {0, 76, 5}) {
    ::Base64RunResult got, expected;
    ASSERT_EQ(EncodeCheckpoints<TypeParam>(data, breakposition, B("\r\n"), &got),
              EncodeCheckpoints<ScalarTable>(data, breakposition, B("\r\n"), &expected));
    EXPECT_EQ(got.count, expected.count);
  }
}

// Layouts beyond the regular lines: what users paste, and shapes that reach
// every part of a kernel that packs the characters past bytes to skip:
// skips before every character down to rare ones, runs of them longer than
// any vector, a blank between every k characters, lines of random length,
// and "=" at random places.
std::vector<TextLayout> IrregularLayouts() {
  std::vector<TextLayout> layouts;
  for (const NamedLayout& named : UserLayouts()) layouts.push_back(named.layout);
  for (const std::int32_t oneIn : {1, 2, 3, 5, 16, 64, 300}) {
    for (const std::int32_t runMax : {1, 3, 40, 130}) layouts.push_back(Strays(oneIn, runMax));
  }
  for (std::int32_t k = 1; k <= 7; ++k) layouts.push_back(BlankEvery(k));
  for (const TextLayout& lines : {LinesOf(1, 6, "\n"), LinesOf(3, 30, "\r\n", 0, 3), LinesOf(50, 90, "\r\n"),
                                  LinesOf(70, 80, "\n", 1, 9, '\t'), LinesOf(60, 80, "\r")}) {
    layouts.push_back(lines);
  }
  TextLayout blanksInLines = LinesOf(60, 80, "\r\n");
  blanksInLines.blankEvery = 4;
  layouts.push_back(blanksInLines);
  TextLayout straysInLines = LinesOf(20, 100, "\n", 0, 4);
  straysInLines.strayOneIn = 32;
  straysInLines.strayRunMax = 70;
  layouts.push_back(straysInLines);
  for (const std::int32_t oneIn : {50, 700, 5000}) {
    TextLayout padded = Strays(9, 20);
    padded.paddingOneIn = oneIn;
    layouts.push_back(padded);
  }
  return layouts;
}

// A clean text of `dataBytes` random bytes, laid out.
Bytes IrregularText(std::mt19937& random, std::size_t dataBytes, const TextLayout& layout) {
  const Bytes clean = EncodeWith<ScalarTable>(RandomBytes(random, dataBytes), 0, 0, {}).bytes;
  return LayOut(clean, layout, static_cast<std::uint32_t>(random()));
}

TYPED_TEST(KernelTest, IrregularLayoutsMatchScalar) {
  std::mt19937 random(16);
  const std::vector<TextLayout> layouts = IrregularLayouts();
  for (std::size_t l = 0; l < layouts.size(); ++l) {
    for (const std::size_t dataBytes : {std::size_t{random() % 100}, std::size_t{random() % 3000}, std::size_t{12000}}) {
      const Bytes text = IrregularText(random, dataBytes, layouts[l]);
      const std::size_t offset = random() % 4;
      ASSERT_EQ(DecodeWith<TypeParam>(text, offset), DecodeWith<ScalarTable>(text, 0))
          << "layout " << l << " n=" << text.size() << " offset " << offset;
    }
  }
}

// Prefixes of irregular texts at every length around the block sizes, at
// every start offset: every way such a text can end, at every alignment.
TYPED_TEST(KernelTest, EveryLengthAndOffsetOfIrregularTextsMatchesScalar) {
  std::mt19937 random(17);
  for (const TextLayout& layout : {BlankEvery(3), Strays(7, 40), Strays(2), LinesOf(5, 20, "\n", 0, 2)}) {
    const Bytes text = IrregularText(random, 900, layout);
    for (const std::size_t n : BoundaryLengths()) {
      const Bytes prefix(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(n, text.size())));
      const Encoded expected = DecodeWith<ScalarTable>(prefix, 0);
      const std::size_t offsets = n <= 200 ? 32 : 4;
      for (std::size_t offset = 0; offset < offsets; ++offset) {
        ASSERT_EQ(DecodeWith<TypeParam>(prefix, offset), expected) << "n=" << prefix.size() << " offset " << offset;
      }
    }
  }
}

// "=" put in at every place of irregular texts: at a group's first two
// places it is skipped, at the last two it ends the data, wherever the
// skipped bytes have moved the group's places to. The longer text puts
// "=" past the first decodes of what the loop that packs the characters
// has packed.
TYPED_TEST(KernelTest, PaddingAtEveryPlaceOfIrregularTexts) {
  std::mt19937 random(18);
  const struct {
    TextLayout layout;
    std::size_t dataBytes;
  } cases[] = {{BlankEvery(3), 240}, {Strays(4, 20), 240}, {LinesOf(10, 30, "\r\n", 0, 2), 240}, {BlankEvery(4), 2400}};
  for (const auto& [layout, dataBytes] : cases) {
    const Bytes text = IrregularText(random, dataBytes, layout);
    for (std::size_t at = 0; at <= text.size(); ++at) {
      Bytes padded = text;
      padded.insert(padded.begin() + static_cast<std::ptrdiff_t>(at), '=');
      ASSERT_EQ(DecodeWith<TypeParam>(padded, 0), DecodeWith<ScalarTable>(padded, 0)) << "\"=\" at " << at;
    }
  }
}

// A run of bytes to skip shorter than, as long as and longer than each
// vector, at every place where it straddles a block edge (16, 32, 64 bytes
// and more) or the checkpoint spacing: the bytes, the count, and with
// checkpoints their positions.
TYPED_TEST(KernelTest, SkipRunsStraddlingBlockEdgesAndCheckpoints) {
  std::mt19937 random(19);
  constexpr std::int32_t kSpacing = base64::kCheckpointSpacing;
  for (const std::size_t edge : {16, 32, 48, 64, 128, kSpacing, 2 * kSpacing}) {
    const Bytes clean = EncodeWith<ScalarTable>(RandomBytes(random, (edge + 300) / 4 * 3), 0, 0, {}).bytes;
    for (const std::size_t run : {1, 2, 3, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100}) {
      Bytes skipped(run);
      for (std::size_t k = 0; k < run; ++k) skipped[k] = static_cast<unsigned char>(kStrayBytes[k % kStrayBytes.size()]);
      for (std::size_t start = edge - std::min(edge, run + 1); start <= edge + 1; ++start) {
        Bytes text = clean;
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(start), skipped.begin(), skipped.end());
        ASSERT_EQ(DecodeWith<TypeParam>(text, 0), DecodeWith<ScalarTable>(text, 0))
            << "edge " << edge << " run " << run << " from " << start;
        if (edge < static_cast<std::size_t>(kSpacing)) continue;
        ::Base64RunResult got, expected;
        ASSERT_EQ(DecodeCheckpoints<TypeParam>(text, 0, &got), DecodeCheckpoints<ScalarTable>(text, 0, &expected))
            << "edge " << edge << " run " << run << " from " << start;
        ASSERT_EQ(got.count, expected.count);
      }
    }
  }
}

}  // namespace
}  // namespace zrk::testing
