// A small timing program for builds without Google Benchmark (the Windows
// build under wine): medians of repeated runs for every Base64 and uu
// kernel table this CPU can run, against memcpy of the same number of
// binary bytes, and the decoder on the layouts of user text against the
// same table's plain text.
//   base64_timing [repetitions]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "base64_text_layouts.h"
#include "codec_headers.h"

namespace {

using Bytes = std::vector<unsigned char>;
constexpr std::size_t kSize = 1 << 20;
constexpr int kRunsPerSample = 20;
const unsigned char kCrLf[] = {'\r', '\n'};

// Median MB/s of `samples` samples of kRunsPerSample calls of `run`.
double MedianMBps(int samples, const std::function<void()>& run) {
  std::vector<double> rates;
  for (int s = 0; s < samples; ++s) {
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < kRunsPerSample; ++r) run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    rates.push_back(static_cast<double>(kSize) * kRunsPerSample / took.count() / 1e6);
  }
  std::sort(rates.begin(), rates.end());
  return rates[rates.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::mt19937 random(42);
  Bytes binary(kSize);
  for (auto& b : binary) b = static_cast<unsigned char>(random());
  const auto n = static_cast<std::int32_t>(kSize);
  Bytes clean(static_cast<std::size_t>(Base64EncodedLength(n, 0, 0)));
  Bytes lines(static_cast<std::size_t>(Base64EncodedLength(n, 76, 2)));
  Base64EncodeBuffer(binary.data(), clean.data(), n, 0, nullptr, 0);
  Base64EncodeBuffer(binary.data(), lines.data(), n, 76, kCrLf, 2);
  Bytes out(lines.size() + 20);

  Bytes copy(kSize);
  const double memcpyRate = MedianMBps(samples, [&] {
    std::memcpy(copy.data(), binary.data(), kSize);
    // Keeps the copy from being dropped as unused.
    if (copy[kSize / 2] != binary[kSize / 2]) std::abort();
  });
  std::printf("%-10s %12s %12s %12s %12s\n", "1 MiB", "enc plain", "enc 76CRLF", "dec plain",
              "dec 76CRLF");
  std::printf("%-10s %12.0f   (MB/s)\n", "memcpy", memcpyRate);
  const zrk::base64::KernelList list = zrk::base64::SupportedKernels();
  std::vector<double> decodePlain;
  for (int k = 0; k < list.count; ++k) {
    const zrk::base64::Kernels& kernels = *list.tables[k];
    const double rates[] = {
        MedianMBps(samples, [&] { zrk::base64::EncodeRun(kernels, binary.data(), out.data(), n, 0, nullptr, 0, {}); }),
        MedianMBps(samples, [&] { zrk::base64::EncodeRun(kernels, binary.data(), out.data(), n, 76, kCrLf, 2, {}); }),
        MedianMBps(samples, [&] {
          zrk::base64::DecodeRun(kernels, clean.data(), out.data(), static_cast<std::int32_t>(clean.size()), {});
        }),
        MedianMBps(samples, [&] {
          zrk::base64::DecodeRun(kernels, lines.data(), out.data(), static_cast<std::int32_t>(lines.size()), {});
        }),
    };
    std::printf("%-10s %12.0f %12.0f %12.0f %12.0f   (x memcpy %.2f %.2f %.2f %.2f)\n", kernels.name,
                rates[0], rates[1], rates[2], rates[3], rates[0] / memcpyRate, rates[1] / memcpyRate,
                rates[2] / memcpyRate, rates[3] / memcpyRate);
    decodePlain.push_back(rates[2]);
  }
  std::printf("dispatched: %s\n", zrk::base64::ActiveKernels().name);

  // The benchmark's texts of the layouts; the plain figures above come from
  // this process too.
  std::printf("\n%-12s", "decode 1 MiB");
  for (int k = 0; k < list.count; ++k) std::printf(" %16s", list.tables[k]->name);
  std::printf("   (MB/s, / plain)\n");
  for (const zrk::testing::NamedLayout& named : zrk::testing::UserLayouts()) {
    const Bytes text = zrk::testing::LayOut(clean, named.layout, zrk::testing::kUserLayoutSeed);
    std::printf("%-12s", named.name);
    for (int k = 0; k < list.count; ++k) {
      const double rate = MedianMBps(samples, [&] {
        zrk::base64::DecodeRun(*list.tables[k], text.data(), out.data(), static_cast<std::int32_t>(text.size()), {});
      });
      std::printf(" %9.0f %6.2f", rate, rate / decodePlain[static_cast<std::size_t>(k)]);
    }
    std::printf("\n");
  }

  // uu: the whole text into a buffer reserved as uuEncodeZRK reserves it,
  // and the block's bytes back into one reserved as uuDecodeZRK does.
  using zrk::uu::ByteBuffer;
  const zrk::uu::ByteView input{binary.data(), static_cast<std::int64_t>(kSize)};
  ByteBuffer uuText;
  zrk::uu::uuEncodeText(input, "data.bin", 0644, uuText);
  const zrk::uu::ByteView text{uuText.data(), uuText.size()};
  std::printf("\n%-10s %12s %12s\n", "uu 1 MiB", "encode", "decode");
  const zrk::uu::uuKernelList uuList = zrk::uu::uuSupportedKernels();
  for (int k = 0; k < uuList.count; ++k) {
    const zrk::uu::uuKernels& kernels = *uuList.tables[k];
    const double encode = MedianMBps(samples, [&] {
      ByteBuffer out;
      out.Reserve(zrk::uu::uuEncodeReserve(input.length));
      zrk::uu::uuEncodeHeader(0644, "data.bin", out);
      zrk::uu::uuEncodeBodyWith(kernels, input, out);
      out.Append("end\n", 4);
      if (out.size() != uuText.size()) std::abort();
    });
    const double decode = MedianMBps(samples, [&] {
      ByteBuffer data, name;
      data.Reserve(text.length * 2);
      std::int32_t mode = 0;
      if (!zrk::uu::uuDecodeBodyWith(kernels, text, data, name, mode) || data.size() != input.length) std::abort();
    });
    std::printf("%-10s %12.0f %12.0f   (x memcpy %.2f %.2f)\n", kernels.name, encode, decode, encode / memcpyRate,
                decode / memcpyRate);
  }
  std::printf("dispatched: %s\n", zrk::uu::uuActiveKernels().name);
  return 0;
}
