// The codec held to a literal, one-group-at-a-time transcription of its
// rules, written without the kernels or the run's stretches: the same
// bytes, the same counts, the same checkpoint positions, on random inputs
// that cross many checkpoints and mix in every kind of stray byte ("=" at
// every group place included).
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codec_helpers.h"

namespace zrk::testing {
namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValueOf(unsigned char c) {
  for (int v = 0; v < 64; ++v) {
    if (static_cast<unsigned char>(kAlphabet[v]) == c) return v;
  }
  return -1;
}

struct LiteralRun {
  Bytes out;
  std::vector<std::int32_t> checkpoints;
};

// Encoding, group by group, the column counter stepping by 4.
LiteralRun LiteralEncode(const Bytes& src, std::int32_t breakposition, const Bytes& breaks) {
  LiteralRun run;
  const auto n = static_cast<std::int32_t>(src.size());
  const auto L = static_cast<std::int32_t>(breaks.size());
  const bool breaking = L > 0 && breakposition > 0;
  std::int64_t column = 0;
  for (std::int32_t i = 0; i < n; i += 3) {
    if ((i & 0xFFF) == 0) run.checkpoints.push_back(i);
    const unsigned b0 = src[i];
    const unsigned b1 = i + 1 < n ? src[i + 1] : 0;
    const unsigned b2 = i + 2 < n ? src[i + 2] : 0;
    run.out.push_back(kAlphabet[b0 >> 2]);
    run.out.push_back(kAlphabet[((b0 & 0x03) << 4) | (b1 >> 4)]);
    run.out.push_back(i + 1 < n ? kAlphabet[((b1 & 0x0F) << 2) | (b2 >> 6)] : '=');
    run.out.push_back(i + 2 < n ? kAlphabet[b2 & 0x3F] : '=');
    if (breaking) {
      column += 4;
      if (column >= breakposition) {
        run.out.insert(run.out.end(), breaks.begin(), breaks.end());
        column = 0;
      }
    }
  }
  return run;
}

// Decoding, place by place, checkpoints at group starts before skipping.
LiteralRun LiteralDecode(const Bytes& text) {
  LiteralRun run;
  const auto n = static_cast<std::int32_t>(text.size());
  std::int32_t i = 0;
  while (i < n) {
    if ((i & 0xFFF) == 0) run.checkpoints.push_back(i);
    while (i < n && ValueOf(text[i]) < 0) ++i;
    if (i >= n) break;
    const unsigned a = static_cast<unsigned>(ValueOf(text[i++]));
    while (i < n && ValueOf(text[i]) < 0) ++i;
    if (i >= n) break;
    const unsigned b = static_cast<unsigned>(ValueOf(text[i++]));
    run.out.push_back(static_cast<unsigned char>((a << 2) | (b >> 4)));
    if (i >= n) break;
    while (i < n && ValueOf(text[i]) < 0 && text[i] != '=') ++i;
    if (i >= n || text[i] == '=') break;
    const unsigned c = static_cast<unsigned>(ValueOf(text[i++]));
    run.out.push_back(static_cast<unsigned char>(((b & 0x0F) << 4) | (c >> 2)));
    if (i >= n) break;
    while (i < n && ValueOf(text[i]) < 0 && text[i] != '=') ++i;
    if (i >= n || text[i] == '=') break;
    const unsigned d = static_cast<unsigned>(ValueOf(text[i++]));
    run.out.push_back(static_cast<unsigned char>(((c & 0x03) << 6) | d));
  }
  return run;
}

Bytes LiteralToURL(Bytes text) {
  for (auto& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
  if (!text.empty() && text.back() == '=') text.pop_back();
  if (!text.empty() && text.back() == '=') text.pop_back();
  return text;
}

Bytes LiteralFromURL(Bytes text) {
  for (auto& c : text) c = c == '-' ? '+' : c == '_' ? '/' : c;
  while (text.size() % 4 != 0) text.push_back('=');
  return text;
}

struct Recorder {
  std::vector<std::int32_t> positions;
  static bool Hook(void* context, std::int32_t position) {
    static_cast<Recorder*>(context)->positions.push_back(position);
    return false;
  }
};

Bytes RandomBytes(std::mt19937& random, std::size_t count) {
  Bytes bytes(count);
  for (auto& byte : bytes) byte = static_cast<unsigned char>(random());
  return bytes;
}

TEST(Base64Literal, EncoderMatchesGroupByGroup) {
  std::mt19937 random(2024);
  const Bytes breakStrings[] = {{}, ToBytes("|"), ToBytes("\r\n"), ToBytes("+/=\x80="), Bytes(70, '/')};
  for (int trial = 0; trial < 400; ++trial) {
    const std::size_t n = trial < 100 ? static_cast<std::size_t>(trial) : random() % 30000;
    const Bytes input = RandomBytes(random, n);
    const std::int32_t breakposition =
        trial % 7 == 0 ? static_cast<std::int32_t>(random() % 20000) - 10 : static_cast<std::int32_t>(random() % 90) - 3;
    const Bytes& breaks = breakStrings[random() % 5];
    SCOPED_TRACE(::testing::Message() << "n " << n << " at " << breakposition << " L " << breaks.size());
    const LiteralRun expected = LiteralEncode(input, breakposition, breaks);
    const auto count = static_cast<std::int32_t>(n);
    const auto L = static_cast<std::int32_t>(breaks.size());
    ASSERT_EQ(Base64EncodedLength(count, breakposition, L), static_cast<std::int64_t>(expected.out.size()));

    Recorder recorder;
    Bytes out(expected.out.size() + 8, 0xEE);
    const Base64RunResult result =
        Base64EncodeWithCheckpoints(DataOrNull(input), out.data(), count, breakposition, DataOrNull(breaks), L,
                                    Base64Checkpoint{&Recorder::Hook, &recorder});
    ASSERT_FALSE(result.canceled);
    ASSERT_EQ(Bytes(out.begin(), out.begin() + result.count), expected.out);
    EXPECT_EQ(Bytes(out.end() - 8, out.end()), Bytes(8, 0xEE));
    EXPECT_EQ(recorder.positions, expected.checkpoints);

    Bytes url(expected.out.size() + 8, 0xEE);
    const std::int32_t urlCount =
        Base64EncodeURLBuffer(DataOrNull(input), url.data(), count, breakposition, DataOrNull(breaks), L);
    ASSERT_EQ(Bytes(url.begin(), url.begin() + urlCount), LiteralToURL(expected.out));
    EXPECT_EQ(ToURL(expected.out), LiteralToURL(expected.out));
  }
}

TEST(Base64Literal, DecoderMatchesPlaceByPlace) {
  std::mt19937 random(77);
  const std::string strangers = "\r\n \t-_=\x80\xFF.";
  for (int trial = 0; trial < 400; ++trial) {
    const std::size_t n = trial < 60 ? static_cast<std::size_t>(trial) : random() % 20000;
    // Stray bytes from none to many; "=" rarely, so that most runs go far.
    const unsigned strayPerMille = trial % 4 == 0 ? 0 : random() % 300;
    const unsigned paddingPerMille = trial % 3 == 0 ? 0 : random() % 3;
    Bytes text(n);
    for (auto& byte : text) {
      const unsigned roll = random() % 1000;
      if (roll < paddingPerMille) byte = '=';
      else if (roll < paddingPerMille + strayPerMille) byte = static_cast<unsigned char>(strangers[random() % strangers.size()]);
      else byte = static_cast<unsigned char>(kAlphabet[random() % 64]);
    }
    SCOPED_TRACE(::testing::Message() << "trial " << trial << " n " << n);
    const LiteralRun expected = LiteralDecode(text);
    Recorder recorder;
    Bytes out(n + 20, 0xEE);
    const Base64RunResult result = Base64DecodeWithCheckpoints(DataOrNull(text), out.data(), static_cast<std::int32_t>(n),
                                                               Base64Checkpoint{&Recorder::Hook, &recorder});
    ASSERT_FALSE(result.canceled);
    ASSERT_EQ(Bytes(out.begin(), out.begin() + result.count), expected.out);
    EXPECT_EQ(recorder.positions, expected.checkpoints);
    EXPECT_EQ(Decode(text), expected.out);

    // The URL-safe preparation, on a copy with room for three more bytes.
    Bytes work(text);
    work.resize(n + 3, 0);
    const std::int32_t padded = Base64FromURLForm(n == 0 ? nullptr : work.data(), static_cast<std::int32_t>(n));
    EXPECT_EQ(Bytes(work.begin(), work.begin() + padded), LiteralFromURL(text));
  }
}

}  // namespace
}  // namespace zrk::testing
