// Every uu kernel table against the scalar line code: full lines straight
// through the kernels in exact-size heap buffers (so a sanitizer sees any
// access past them), and whole bodies through the codec, where the kernels
// must hand every line they do not take to the tolerant line reader
// untouched. A table the CPU cannot run is skipped.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "skewed_stack.h"
#include "uu_codec/uu_decode.h"
#include "uu_codec/uu_dispatch.h"
#include "uu_codec/uu_encode.h"
#include "uu_codec/uu_kernels.h"
#include "uu_kernel_choices.h"
#include "uu_test_bytes.h"

namespace zrk::uu {
namespace {

using testing::ExactBytes;
using testing::RandomBytes;
using testing::Text;

// An exact-size heap block (none for 0 bytes) filled with `fill`.
class HeapBytes {
 public:
  HeapBytes(std::size_t n, unsigned char fill) : bytes_(n == 0 ? nullptr : new unsigned char[n]), size_(n) {
    if (n != 0) std::memset(bytes_.get(), fill, n);
  }
  explicit HeapBytes(const std::string& from) : HeapBytes(from.size(), 0) {
    if (!from.empty()) std::memcpy(bytes_.get(), from.data(), from.size());
  }
  unsigned char* data() const { return bytes_.get(); }
  std::string str() const { return std::string(reinterpret_cast<const char*>(bytes_.get()), size_); }

 private:
  std::unique_ptr<unsigned char[]> bytes_;
  std::size_t size_;
};

class UuKernels : public ::testing::TestWithParam<const uuKernels*> {
 protected:
  void SetUp() override {
    const uuKernelList list = uuSupportedKernels();
    for (int k = 0; k < list.count; ++k) {
      if (list.tables[k] == GetParam()) return;
    }
    GTEST_SKIP() << "this CPU or system cannot run the " << GetParam()->name << " kernel table";
  }
  const uuKernels& kernels() const { return *GetParam(); }
};

// What the scalar code writes for whole lines of `bytes`.
std::string ScalarLines(const std::string& bytes) {
  const std::int64_t lines = static_cast<std::int64_t>(bytes.size()) / kLineBytes;
  HeapBytes out(static_cast<std::size_t>(lines * kFullLineLength), 0);
  kScalarUuKernels.encodeLines(reinterpret_cast<const unsigned char*>(bytes.data()), out.data(), lines);
  return out.str();
}

TEST_P(UuKernels, EncodesFullLinesAsTheScalarCode) {
  std::mt19937 random(3);
  // Bytes whose values give every character, the backquote among them, in
  // every position of a group.
  std::string patterns;
  for (int v = 0; v < 64; ++v) patterns += {static_cast<char>(v << 2 | v >> 4), static_cast<char>(v << 4 | v >> 2),
                                            static_cast<char>(v << 6 | v)};
  for (const std::string& bytes :
       {std::string(), std::string(45, '\0'), std::string(45, '\xFF'), patterns.substr(0, 180), RandomBytes(random, 45 * 37)}) {
    const std::int64_t lines = static_cast<std::int64_t>(bytes.size()) / kLineBytes;
    const HeapBytes input(bytes);
    HeapBytes out(static_cast<std::size_t>(lines * kFullLineLength), 0);
    kernels().encodeLines(input.data(), out.data(), lines);
    EXPECT_EQ(out.str(), ScalarLines(bytes)) << lines << " lines";
  }
}

TEST_P(UuKernels, EncodedBodyForEveryLengthAroundTheLines) {
  std::mt19937 random(5);
  const std::string bytes = RandomBytes(random, 45 * 9 + 3);
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    const ExactBytes input(bytes.substr(0, n));
    ByteBuffer fast, slow;
    uuEncodeBodyWith(kernels(), input.view(), fast);
    uuEncodeBodyWith(kScalarUuKernels, input.view(), slow);
    ASSERT_EQ(Text(fast), Text(slow)) << n << " bytes";
  }
}

// Full lines as the encoder writes them, each ended by `end`.
std::string FullLines(const std::string& bytes, const std::string& end) {
  std::string text;
  const std::string lines = ScalarLines(bytes);
  for (std::size_t at = 0; at < lines.size(); at += kFullLineLength) {
    text += lines.substr(at, kFullLineLength - 1) + end;
  }
  return text;
}

TEST_P(UuKernels, DecodesFullLinesExactlyAndStopsAtAnyOther) {
  if (kernels().decodeLines == nullptr) GTEST_SKIP() << "the line reader decodes every line";
  std::mt19937 random(7);
  const std::string bytes = RandomBytes(random, 45 * 6);
  const std::string good = FullLines(bytes, "\n");
  const std::string line2 = good.substr(2 * 62, 62);
  const struct {
    const char* label;
    std::string text;
    std::int64_t maxLines;
    std::int64_t lines;  // taken
    std::int64_t read;
  } cases[] = {
      {"six LF lines", good, 6, 6, 6 * 62},
      {"at most four", good, 4, 4, 4 * 62},
      {"none asked", good, 0, 0, 0},
      {"CR LF", FullLines(bytes, "\r\n"), 6, 6, 6 * 63},
      {"CR alone", FullLines(bytes, "\r"), 6, 6, 6 * 62},
      {"blank lines after each", FullLines(bytes, "\n\r\n\n"), 6, 6, 6 * 65},
      {"the last line's end missing", good.substr(0, good.size() - 1), 6, 5, 5 * 62},
      {"nothing after the first line end", good.substr(0, 62), 1, 1, 62},
      {"text ends inside a line", good.substr(0, 62 + 40), 6, 1, 62},
      {"a short line", good.substr(0, 62) + "!00``\n" + line2, 6, 1, 62},
      {"another length character", good.substr(0, 124) + "m" + line2.substr(1), 6, 2, 124},
      {"a longer line", good.substr(0, 62) + line2.substr(0, 61) + "XX\n" + line2, 6, 1, 62},
      {"a line end inside", good.substr(0, 62) + line2.substr(0, 30) + "\n" + line2.substr(31), 6, 1, 62},
      {"a CR at the last character", good.substr(0, 62) + line2.substr(0, 60) + "\r\n", 6, 1, 62},
      {"a line end first", "\n" + good, 6, 0, 0},
  };
  for (const auto& c : cases) {
    const HeapBytes text(c.text);
    const std::size_t room = static_cast<std::size_t>(c.maxLines * kLineBytes);
    HeapBytes out(room, 0xA5);
    const DecodedLines done = kernels().decodeLines(text.data(), static_cast<std::int64_t>(c.text.size()), c.maxLines,
                                                    out.data());
    EXPECT_EQ(done.read, c.read) << c.label;
    ASSERT_EQ(done.written, c.lines * kLineBytes) << c.label;
    const std::string written = out.str().substr(0, static_cast<std::size_t>(done.written));
    EXPECT_EQ(written, bytes.substr(0, written.size())) << c.label;
    // Nothing past the bytes counted.
    EXPECT_EQ(out.str().substr(written.size()), std::string(room - written.size(), '\xA5')) << c.label;
  }
}

struct Decoded {
  bool complete = false;
  std::string data;
  std::string name;
  std::int32_t mode = 0;
  bool operator==(const Decoded& other) const {
    return complete == other.complete && data == other.data && name == other.name && mode == other.mode;
  }
};

Decoded DecodeWith(const uuKernels& kernels, const std::string& text, std::int64_t reserve) {
  const ExactBytes input(text);
  ByteBuffer data, name;
  data.Reserve(reserve);
  Decoded d;
  d.complete = uuDecodeBodyWith(kernels, input.view(), data, name, d.mode);
  d.data = Text(data);
  d.name = Text(name);
  return d;
}

// Whole bodies, full lines damaged at every position in every way the
// reader tolerates, through the codec with this table and with the scalar
// one; the data buffer reserved as the method reserves it, and not at all
// (the kernel then only gets the room that growing leaves).
TEST_P(UuKernels, DecodedBodiesAreTheScalarCodesEvenWithOddLines) {
  std::mt19937 random(9);
  const std::string bytes = RandomBytes(random, 45 * 4 + 10);
  ByteBuffer encoded;
  const ExactBytes input(bytes);
  uuEncodeText(input.view(), "f.bin", 0644, encoded);
  const std::string text = Text(encoded);
  const std::size_t body = text.find('\n') + 1;
  const unsigned char strays[] = {'\r', '\n', ' ', '`', 'M', 0x00, 0x0D - 0x20 + 0x40, 0x7F, 0x8D, 0xFF};
  std::vector<std::string> texts = {text, "junk\r\n" + text, text.substr(0, text.size() - 8)};
  for (const char* end : {"\r\n", "\r", "\n\n", "\r\r\n\n"}) {
    std::string other;
    for (char c : text) other += c == '\n' ? std::string(end) : std::string(1, c);
    texts.push_back(other);
  }
  // Every byte of the second full line (and its line end) replaced, and
  // removed, and one inserted before it.
  for (std::size_t at = body + 62; at < body + 2 * 62; ++at) {
    for (unsigned char stray : strays) {
      std::string damaged = text;
      damaged[at] = static_cast<char>(stray);
      texts.push_back(damaged);
    }
    texts.push_back(text.substr(0, at) + text.substr(at + 1));
    texts.push_back(text.substr(0, at) + "\n" + text.substr(at));
  }
  for (std::size_t cut = body; cut <= text.size(); cut += 7) texts.push_back(text.substr(0, cut));
  for (const std::string& t : texts) {
    const Decoded slow = DecodeWith(kScalarUuKernels, t, static_cast<std::int64_t>(t.size()) * 2);
    for (std::int64_t reserve : {static_cast<std::int64_t>(t.size()) * 2, std::int64_t{0}}) {
      const Decoded fast = DecodeWith(kernels(), t, reserve);
      ASSERT_TRUE(fast == slow) << "reserve " << reserve << ", text:\n" << t;
    }
  }
}

// 32-bit Windows code may call in with a stack aligned to 4 bytes only,
// ARM code with 8 (skewed_stack.h).
TEST_P(UuKernels, RunsOnAStackAtEveryOffsetCallersMayLeave) {
#if defined(__SANITIZE_ADDRESS__)
  // ASan keeps its own account of stack frames, which a hand-moved stack
  // pointer confuses; the plain builds run this.
  GTEST_SKIP() << "not under AddressSanitizer";
#endif
  std::mt19937 random(13);
  const std::string bytes = RandomBytes(random, 45 * 3);
  const std::string expected = ScalarLines(bytes);
  for (unsigned skew = 0; skew < 32; skew += zrk::testing::kStackSkewStep) {
    const HeapBytes input(bytes);
    HeapBytes text(expected.size(), 0);
    HeapBytes decoded(bytes.size(), 0);
    DecodedLines done;
    std::function<void()> job = [&] {
      kernels().encodeLines(input.data(), text.data(), 3);
      if (kernels().decodeLines != nullptr) {
        done = kernels().decodeLines(text.data(), static_cast<std::int64_t>(expected.size()), 3, decoded.data());
      }
    };
    zrk::testing::CallWithSkewedStack(job, skew);
    EXPECT_EQ(text.str(), expected) << "skew " << skew;
    if (kernels().decodeLines != nullptr) {
      EXPECT_EQ(done.written, 3 * kLineBytes) << "skew " << skew;
      EXPECT_EQ(decoded.str(), bytes) << "skew " << skew;
    }
  }
}

// The scalar table and each SIMD table of the build (platform/kernel_sets.h).
#define ZRK_TABLE_UNDER_TEST(Name, feature) &k##Name##UuKernels,
const uuKernels* const kTablesUnderTest[] = {&kScalarUuKernels, ZRK_SIMD_KERNEL_SETS(ZRK_TABLE_UNDER_TEST)};
#undef ZRK_TABLE_UNDER_TEST

INSTANTIATE_TEST_SUITE_P(Tables, UuKernels, ::testing::ValuesIn(kTablesUnderTest),
                         [](const ::testing::TestParamInfo<const uuKernels*>& info) {
                           return std::string(info.param->name);
                         });

// The choice for any machine: the best table its features allow, the
// scalar one always last; this machine's is the first of its list.
TEST(UuDispatch, BestTableTheFeaturesAllowScalarLast) {
  for (const zrk::testing::UuChoice& c : zrk::testing::UuChoices()) {
    const uuKernelList list = uuKernelsFor(c.cpu);
    EXPECT_EQ(std::vector<const uuKernels*>(list.tables, list.tables + list.count), c.tables) << c.what;
  }
  EXPECT_EQ(&uuActiveKernels(), uuSupportedKernels().tables[0]);
}

}  // namespace
}  // namespace zrk::uu
