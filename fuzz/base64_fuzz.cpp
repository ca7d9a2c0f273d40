// libFuzzer target for the Base64 codec. Every buffer is a heap block of
// exactly the size the contracts promise, so the sanitizers catch a read or
// write past it. Checks:
//  - the encoder fills exactly Base64EncodedLength bytes, puts the break
//    string after every complete line only, and decodes back to the input
//    when the break string holds only skipped bytes;
//  - the decoder, on the raw input as text, agrees with a bit-accumulator
//    model of the tolerant rules, directly and through the URL form (the
//    rewrite and then the decoder, and the URL-safe decoder in one pass);
//  - the checkpointed forms give the same bytes as the plain ones.
// Input layout: 2 bytes breakposition (signed), 1 byte break length (0..7),
// the break string, then the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base64_codec/base64_codec.h"

namespace {

// A heap block of exactly `size` bytes (one byte for 0, never read).
struct Block {
  explicit Block(std::size_t size) : bytes(new unsigned char[size == 0 ? 1 : size]), size(size) {}
  std::unique_ptr<unsigned char[]> bytes;
  std::size_t size;
};

// memcpy with a count of 0 may get the fuzzer's null data.
void CopyBytes(unsigned char* to, const unsigned char* from, std::size_t count) {
  if (count > 0) std::memcpy(to, from, count);
}

bool SameBytes(const unsigned char* a, const unsigned char* b, std::size_t count) {
  return count == 0 || std::memcmp(a, b, count) == 0;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

bool Skipped(unsigned char byte) {
  return byte != '=' && std::memchr(Base64Alphabet, byte, 64) == nullptr;
}

// The tolerant decoder told another way: collect 6 bits per alphabet
// character, emit a byte whenever 8 are there; "=" ends the data once a
// group holds 2 or 3 characters.
std::vector<unsigned char> ModelDecode(const unsigned char* text, std::size_t n) {
  std::vector<unsigned char> out;
  unsigned bits = 0;
  int bitCount = 0;
  int place = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const void* found = std::memchr(Base64Alphabet, text[k], 64);
    if (found == nullptr) {
      if (text[k] == '=' && place >= 2) break;
      continue;
    }
    bits = (bits << 6) | static_cast<unsigned>(static_cast<const char*>(found) - Base64Alphabet);
    bitCount += 6;
    if (bitCount >= 8) {
      bitCount -= 8;
      out.push_back(static_cast<unsigned char>(bits >> bitCount));
    }
    bits &= (1u << bitCount) - 1;
    place = (place + 1) % 4;
    if (place == 0) bitCount = 0;
  }
  return out;
}

bool CountCheckpoint(void* context, std::int32_t position) {
  Check(position % 4096 == 0);
  ++*static_cast<int*>(context);
  return false;
}

void CheckDecoder(const unsigned char* data, std::size_t size) {
  const auto n = static_cast<std::int32_t>(size);
  Block text(size);
  CopyBytes(text.bytes.get(), data, size);
  Block out(3 * size / 4);
  const std::int32_t written = Base64DecodeBuffer(text.bytes.get(), out.bytes.get(), n);
  const std::vector<unsigned char> model = ModelDecode(data, size);
  Check(written == static_cast<std::int32_t>(model.size()));
  Check(SameBytes(out.bytes.get(), model.data(), model.size()));

  int checkpoints = 0;
  Block again(3 * size / 4);
  const Base64RunResult run = Base64DecodeWithCheckpoints(
      text.bytes.get(), again.bytes.get(), n, Base64Checkpoint{CountCheckpoint, &checkpoints});
  Check(!run.canceled && run.count == written);
  Check(std::memcmp(again.bytes.get(), out.bytes.get(), static_cast<std::size_t>(written)) == 0);
  Check((size == 0) == (checkpoints == 0));

  // URL form: a work copy with room for n + 3.
  Block work(size + 3);
  CopyBytes(work.bytes.get(), data, size);
  const std::int32_t padded = Base64FromURLForm(work.bytes.get(), n);
  Check(padded >= n && padded <= n + 3 && padded % 4 == 0);
  Block urlOut(3 * static_cast<std::size_t>(padded) / 4);
  const std::int32_t urlWritten = Base64DecodeBuffer(work.bytes.get(), urlOut.bytes.get(), padded);
  const std::vector<unsigned char> urlModel =
      ModelDecode(work.bytes.get(), static_cast<std::size_t>(padded));
  Check(urlWritten == static_cast<std::int32_t>(urlModel.size()));
  Check(SameBytes(urlOut.bytes.get(), urlModel.data(), urlModel.size()));

  // The URL-safe decoder in one pass gives the same, reading the text itself.
  Block oneStep(3 * size / 4);
  Check(Base64DecodeURLBuffer(text.bytes.get(), oneStep.bytes.get(), n) == urlWritten);
  Check(SameBytes(oneStep.bytes.get(), urlModel.data(), urlModel.size()));
}

void CheckEncoder(const unsigned char* data, std::size_t size, std::int32_t breakposition,
                  const unsigned char* breakBytes, std::int32_t L) {
  const auto n = static_cast<std::int32_t>(size);
  Block source(size);
  CopyBytes(source.bytes.get(), data, size);
  Block breakString(static_cast<std::size_t>(L));
  CopyBytes(breakString.bytes.get(), breakBytes, static_cast<std::size_t>(L));

  const auto length = static_cast<std::size_t>(Base64EncodedLength(n, breakposition, L));
  Block encoded(length);
  const std::int32_t written = Base64EncodeBuffer(source.bytes.get(), encoded.bytes.get(), n,
                                                  breakposition, breakString.bytes.get(), L);
  Check(static_cast<std::size_t>(written) == length);

  // Take the break strings out where the lines end; what is left is the
  // unbroken encoding.
  const auto plainLength = static_cast<std::size_t>(Base64EncodedLength(n, 0, 0));
  Block plain(plainLength);
  Check(Base64EncodeBuffer(source.bytes.get(), plain.bytes.get(), n, 0, nullptr, 0) ==
        static_cast<std::int32_t>(plainLength));
  const bool breaking = L > 0 && breakposition > 0;
  const std::size_t line =
      breaking ? (static_cast<std::size_t>(breakposition) + 3) / 4 * 4 : plainLength + 1;
  std::size_t at = 0;
  for (std::size_t start = 0; start < plainLength; start += line) {
    const std::size_t chars = std::min(line, plainLength - start);
    Check(std::memcmp(encoded.bytes.get() + at, plain.bytes.get() + start, chars) == 0);
    at += chars;
    if (chars == line) {
      Check(std::memcmp(encoded.bytes.get() + at, breakString.bytes.get(),
                        static_cast<std::size_t>(L)) == 0);
      at += static_cast<std::size_t>(L);
    }
  }
  Check(at == length);

  int checkpoints = 0;
  Block again(length);
  const Base64RunResult run =
      Base64EncodeWithCheckpoints(source.bytes.get(), again.bytes.get(), n, breakposition,
                                  breakString.bytes.get(), L,
                                  Base64Checkpoint{CountCheckpoint, &checkpoints});
  Check(!run.canceled && run.count == written);
  Check(std::memcmp(again.bytes.get(), encoded.bytes.get(), length) == 0);

  bool breaksAreSkipped = true;
  for (std::int32_t k = 0; k < L; ++k) breaksAreSkipped = breaksAreSkipped && Skipped(breakBytes[k]);
  if (breaksAreSkipped) {
    Block decoded(3 * length / 4);
    const std::int32_t back =
        Base64DecodeBuffer(encoded.bytes.get(), decoded.bytes.get(), written);
    Check(back == n && SameBytes(decoded.bytes.get(), data, size));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckDecoder(data, size);
  if (size < 3) return 0;
  const auto breakposition = static_cast<std::int32_t>(static_cast<std::int16_t>(data[0] | (data[1] << 8)));
  const std::size_t L = data[2] % 8;
  if (size < 3 + L) return 0;
  CheckEncoder(data + 3 + L, size - 3 - L, breakposition, data + 3, static_cast<std::int32_t>(L));
  return 0;
}
