// The checkpointed runs: the same bytes as the plain functions, checkpoints
// at the positions the progress events report, and a cancel that stops
// writing at once.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codec_helpers.h"

namespace zrk::testing {
namespace {

constexpr unsigned char kUntouched = 0xEE;

// Records every checkpoint; cancels at the `cancelAt`-th one (1 = the first).
struct Recorder {
  std::vector<std::int32_t> positions;
  std::size_t cancelAt = 0;

  static bool Hook(void* context, std::int32_t position) {
    auto* self = static_cast<Recorder*>(context);
    self->positions.push_back(position);
    return self->positions.size() == self->cancelAt;
  }
  Base64Checkpoint checkpoint() { return Base64Checkpoint{&Recorder::Hook, this}; }
};

Bytes RandomBytes(std::size_t count) {
  std::mt19937 random(static_cast<unsigned>(count));
  Bytes bytes(count);
  for (auto& byte : bytes) byte = static_cast<unsigned char>(random());
  return bytes;
}

struct CheckedRun {
  Bytes out;  // the whole buffer, untouched bytes included
  Base64RunResult result;
};

CheckedRun EncodeChecked(const Bytes& input, std::int32_t breakposition, const Bytes& breakString,
                  Recorder& recorder) {
  const auto n = static_cast<std::int32_t>(input.size());
  const auto L = static_cast<std::int32_t>(breakString.size());
  CheckedRun run;
  run.out.assign(static_cast<std::size_t>(Base64EncodedLength(n, breakposition, L)), kUntouched);
  run.result = Base64EncodeWithCheckpoints(DataOrNull(input), run.out.data(), n, breakposition,
                                           DataOrNull(breakString), L, recorder.checkpoint());
  return run;
}

CheckedRun DecodeChecked(const Bytes& text, Recorder& recorder) {
  const auto n = static_cast<std::int32_t>(text.size());
  CheckedRun run;
  run.out.assign(static_cast<std::size_t>(3 * static_cast<std::int64_t>(n) / 4), kUntouched);
  run.result = Base64DecodeWithCheckpoints(DataOrNull(text), run.out.data(), n,
                                           recorder.checkpoint());
  return run;
}

Bytes Head(const CheckedRun& run) {
  return Bytes(run.out.begin(), run.out.begin() + run.result.count);
}

std::vector<double> Fractions(const Recorder& recorder, std::size_t n) {
  std::vector<double> fractions;
  for (std::int32_t position : recorder.positions) {
    fractions.push_back(static_cast<double>(position) / static_cast<double>(n));
  }
  return fractions;
}

TEST(Base64Checkpoints, EncoderEveryTwelveThousandBytes) {
  const Bytes input = RandomBytes(25600);
  for (std::int32_t breakposition : {0, 76}) {
    SCOPED_TRACE(breakposition);
    Recorder recorder;
    const CheckedRun run = EncodeChecked(input, breakposition, ToBytes("\r\n"), recorder);
    EXPECT_FALSE(run.result.canceled);
    EXPECT_EQ(Head(run), Encode(input, breakposition, ToBytes("\r\n")));
    EXPECT_EQ(recorder.positions, (std::vector<std::int32_t>{0, 12288, 24576}));
    EXPECT_EQ(Fractions(recorder, input.size()), (std::vector<double>{0.0, 0.48, 0.96}));
  }
}

TEST(Base64Checkpoints, EncoderOfOneGroupChecksOnceAtZero) {
  Recorder recorder;
  const CheckedRun run = EncodeChecked(ToBytes("ABC"), 0, {}, recorder);
  EXPECT_EQ(ToString(Head(run)), "QUJD");
  EXPECT_EQ(recorder.positions, (std::vector<std::int32_t>{0}));
  Recorder none;
  EXPECT_EQ(EncodeChecked({}, 0, {}, none).result.count, 0);
  EXPECT_TRUE(none.positions.empty());
}

// Line breaks shift the group starts: in 200 lines of 76 characters and
// CR LF, 8192 and 12288 are never one.
TEST(Base64Checkpoints, DecoderAtGroupStartsThatAreMultiples) {
  struct Case {
    const char* what;
    Bytes text;
    std::vector<std::int32_t> expected;
  };
  const Case cases[] = {
      {"4100 clean characters", Encode(RandomBytes(3075), 0, {}), {0, 4096}},
      {"4096 clean characters end before 4096", Encode(RandomBytes(3072), 0, {}), {0}},
      {"200 broken lines", Encode(RandomBytes(200 * 57), 76, ToBytes("\r\n")), {0, 4096}},
  };
  ASSERT_EQ(cases[0].text.size(), 4100u);
  ASSERT_EQ(cases[2].text.size(), 15600u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder recorder;
    const CheckedRun run = DecodeChecked(c.text, recorder);
    EXPECT_EQ(Head(run), Decode(c.text));
    EXPECT_EQ(recorder.positions, c.expected);
  }
}

TEST(Base64Checkpoints, DecoderStopsCheckingAtPadding) {
  Bytes text = Encode(RandomBytes(6144), 0, {});  // 8192 characters
  const Bytes padded = ToBytes("QQ==");
  std::copy(padded.begin(), padded.end(), text.begin() + 100);
  Recorder recorder;
  const CheckedRun run = DecodeChecked(text, recorder);
  EXPECT_EQ(run.result.count, 76);
  EXPECT_EQ(Head(run), Decode(text));
  EXPECT_EQ(recorder.positions, (std::vector<std::int32_t>{0}));
}

TEST(Base64Checkpoints, CancelAtTheFirstCheckpointWritesNothing) {
  const Bytes input = RandomBytes(30000);
  Recorder encoding{{}, 1};
  const CheckedRun encoded = EncodeChecked(input, 76, ToBytes("\r\n"), encoding);
  EXPECT_TRUE(encoded.result.canceled);
  EXPECT_EQ(encoded.result.count, 0);
  EXPECT_EQ(encoding.positions, (std::vector<std::int32_t>{0}));
  EXPECT_EQ(encoded.out, Bytes(encoded.out.size(), kUntouched));

  Recorder decoding{{}, 1};
  const CheckedRun decoded = DecodeChecked(Encode(input, 0, {}), decoding);
  EXPECT_TRUE(decoded.result.canceled);
  EXPECT_EQ(decoded.result.count, 0);
  EXPECT_EQ(decoding.positions, (std::vector<std::int32_t>{0}));
  EXPECT_EQ(decoded.out, Bytes(decoded.out.size(), kUntouched));
}

// A later cancel leaves everything after the checkpoint's group unwritten.
TEST(Base64Checkpoints, CancelLaterStopsBeforeTheCheckpointedGroup) {
  const Bytes input = RandomBytes(30000);
  const Bytes plain = Encode(input, 0, {});
  Recorder encoding{{}, 2};
  const CheckedRun encoded = EncodeChecked(input, 0, {}, encoding);
  EXPECT_TRUE(encoded.result.canceled);
  const std::ptrdiff_t encodedSoFar = 4 * 4096;  // the groups before input position 12288
  EXPECT_EQ(Bytes(encoded.out.begin(), encoded.out.begin() + encodedSoFar),
            Bytes(plain.begin(), plain.begin() + encodedSoFar));
  EXPECT_EQ(Bytes(encoded.out.begin() + encodedSoFar, encoded.out.end()),
            Bytes(encoded.out.size() - encodedSoFar, kUntouched));

  Recorder decoding{{}, 2};
  const CheckedRun decoded = DecodeChecked(plain, decoding);
  EXPECT_TRUE(decoded.result.canceled);
  EXPECT_EQ(decoding.positions, (std::vector<std::int32_t>{0, 4096}));
  const std::ptrdiff_t decodedSoFar = 3 * 1024;  // the groups before text position 4096
  EXPECT_EQ(Bytes(decoded.out.begin(), decoded.out.begin() + decodedSoFar),
            Bytes(input.begin(), input.begin() + decodedSoFar));
  EXPECT_EQ(Bytes(decoded.out.begin() + decodedSoFar, decoded.out.end()),
            Bytes(decoded.out.size() - decodedSoFar, kUntouched));
}

// Every start-of-group position that is a multiple of 4096 gets its
// checkpoint, whatever the skipped bytes: compared with a walk of the
// group starts.
TEST(Base64Checkpoints, DecoderPositionsFollowTheGroupStarts) {
  std::mt19937 random(99);
  const std::string strangers = "\r\n -_\x80=";
  for (int trial = 0; trial < 20; ++trial) {
    Bytes text = Encode(RandomBytes(12000 + trial), 0, {});
    text.resize(text.size() - 4);  // drop the last group and any padding in it
    for (auto& byte : text) {
      if (random() % 23 == 0) byte = static_cast<unsigned char>(strangers[random() % 6]);
    }
    std::vector<std::int32_t> expected;
    std::size_t kept = 0;
    bool atGroupStart = true;
    for (std::size_t at = 0; at < text.size(); ++at) {
      if (atGroupStart && at % 4096 == 0) expected.push_back(static_cast<std::int32_t>(at));
      atGroupStart = false;
      if (zrk::base64::IsAlphabetClass(zrk::base64::kDecodeTable[text[at]])) {
        atGroupStart = ++kept % 4 == 0;
      }
    }
    Recorder recorder;
    DecodeChecked(text, recorder);
    EXPECT_EQ(recorder.positions, expected) << "trial " << trial;
  }
}

}  // namespace
}  // namespace zrk::testing
