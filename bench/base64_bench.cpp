// Throughput of the Base64 codec: every kernel table and the dispatched
// public functions, against OpenSSL's EVP functions and memcpy of the same
// number of bytes. Throughput is counted in binary bytes for encoding and
// decoding alike (the encoder's input, the decoder's output), so every
// figure compares directly with memcpy. scripts/bench prints the ratios.
#include <openssl/evp.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base64/base64_codec.h"
#include "base64/base64_dispatch.h"
#include "base64/base64_kernels.h"

namespace {

using Bytes = std::vector<unsigned char>;
using zrk::base64::Kernels;

constexpr std::int32_t kLine = 76;
const unsigned char kCrLf[] = {'\r', '\n'};
// The other line form the kernels have a fast path for: 64 characters + LF.
constexpr std::int32_t kLine64 = 64;
const unsigned char kLf[] = {'\n'};

struct Inputs {
  Bytes binary;
  Bytes clean;    // no breaks
  Bytes lines;    // 76 characters + CR LF
  Bytes lines64;  // 64 characters + LF
};

const Inputs& InputsOf(std::size_t size) {
  static Inputs tiny, small, large;
  Inputs& in = size <= (16u << 10) ? tiny : size <= (1u << 20) ? small : large;
  if (in.binary.size() != size) {
    std::mt19937 random(42);
    in.binary.resize(size);
    for (auto& b : in.binary) b = static_cast<unsigned char>(random());
    const auto n = static_cast<std::int32_t>(size);
    in.clean.resize(static_cast<std::size_t>(Base64EncodedLength(n, 0, 0)));
    Base64EncodeBuffer(in.binary.data(), in.clean.data(), n, 0, nullptr, 0);
    in.lines.resize(static_cast<std::size_t>(Base64EncodedLength(n, kLine, 2)));
    Base64EncodeBuffer(in.binary.data(), in.lines.data(), n, kLine, kCrLf, 2);
    in.lines64.resize(static_cast<std::size_t>(Base64EncodedLength(n, kLine64, 1)));
    Base64EncodeBuffer(in.binary.data(), in.lines64.data(), n, kLine64, kLf, 1);
  }
  return in;
}

void Count(benchmark::State& state, std::size_t binaryBytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(binaryBytes));
}

void EncodeWith(benchmark::State& state, const Kernels* kernels, std::int32_t breakposition) {
  const Inputs& in = InputsOf(static_cast<std::size_t>(state.range(0)));
  const auto n = static_cast<std::int32_t>(in.binary.size());
  const unsigned char* const breakBytes = breakposition == kLine64 ? kLf : kCrLf;
  const std::int32_t L = breakposition == 0 ? 0 : breakposition == kLine64 ? 1 : 2;
  Bytes out(static_cast<std::size_t>(Base64EncodedLength(n, breakposition, L)));
  for (auto _ : state) {
    const auto r = kernels != nullptr
                       ? zrk::base64::EncodeRun(*kernels, in.binary.data(), out.data(), n,
                                                breakposition, breakBytes, L, {})
                       : Base64EncodeWithCheckpoints(in.binary.data(), out.data(), n,
                                                     breakposition, breakBytes, L, {});
    benchmark::DoNotOptimize(r);
    benchmark::ClobberMemory();
  }
  Count(state, in.binary.size());
}

// The text of `Inputs` to decode.
using TextOf = const Bytes Inputs::*;

void DecodeWith(benchmark::State& state, const Kernels* kernels, TextOf which) {
  const Inputs& in = InputsOf(static_cast<std::size_t>(state.range(0)));
  const Bytes& text = in.*which;
  const auto n = static_cast<std::int32_t>(text.size());
  Bytes out(text.size() + 20);
  for (auto _ : state) {
    const auto r = kernels != nullptr ? zrk::base64::DecodeRun(*kernels, text.data(), out.data(), n, {})
                                      : Base64DecodeWithCheckpoints(text.data(), out.data(), n, {});
    benchmark::DoNotOptimize(r);
    benchmark::ClobberMemory();
  }
  Count(state, in.binary.size());
}

// The URL-safe forms as the global methods run them: the URL-safe encoder;
// copy, rewrite and pad in one pass, decode.
void EncodeURL(benchmark::State& state) {
  const Inputs& in = InputsOf(static_cast<std::size_t>(state.range(0)));
  const auto n = static_cast<std::int32_t>(in.binary.size());
  Bytes out(static_cast<std::size_t>(Base64EncodedLength(n, 0, 0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(Base64EncodeURLBuffer(in.binary.data(), out.data(), n, 0, nullptr, 0));
    benchmark::ClobberMemory();
  }
  Count(state, in.binary.size());
}

void DecodeURL(benchmark::State& state) {
  const Inputs& in = InputsOf(static_cast<std::size_t>(state.range(0)));
  Bytes url(in.clean);
  const std::int32_t n = Base64ToURLForm(url.data(), static_cast<std::int32_t>(url.size()));
  Bytes work(url.size() + 4);
  Bytes out(url.size() + 24);
  for (auto _ : state) {
    const std::int32_t padded = Base64CopyFromURLForm(url.data(), work.data(), n);
    benchmark::DoNotOptimize(Base64DecodeBuffer(work.data(), out.data(), padded));
    benchmark::ClobberMemory();
  }
  Count(state, in.binary.size());
}

void OpenSslEncodeBlock(benchmark::State& state) {
  const Inputs& in = InputsOf(static_cast<std::size_t>(state.range(0)));
  Bytes out(in.clean.size() + 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        EVP_EncodeBlock(out.data(), in.binary.data(), static_cast<int>(in.binary.size())));
    benchmark::ClobberMemory();
  }
  Count(state, in.binary.size());
}

// OpenSSL's streaming encoder: its own lines of 64 characters and LF.
void OpenSslEncodeLines(benchmark::State& state) {
  const Inputs& in = InputsOf(static_cast<std::size_t>(state.range(0)));
  Bytes out(in.lines.size() + in.lines.size() / 32 + 80);
  EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
  for (auto _ : state) {
    int written = 0, last = 0;
    EVP_EncodeInit(ctx);
    EVP_EncodeUpdate(ctx, out.data(), &written, in.binary.data(), static_cast<int>(in.binary.size()));
    EVP_EncodeFinal(ctx, out.data() + written, &last);
    benchmark::DoNotOptimize(written + last);
    benchmark::ClobberMemory();
  }
  EVP_ENCODE_CTX_free(ctx);
  Count(state, in.binary.size());
}

void OpenSslDecodeBlock(benchmark::State& state) {
  const Inputs& in = InputsOf(static_cast<std::size_t>(state.range(0)));
  Bytes out(in.clean.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        EVP_DecodeBlock(out.data(), in.clean.data(), static_cast<int>(in.clean.size())));
    benchmark::ClobberMemory();
  }
  Count(state, in.binary.size());
}

// The block function rejects line breaks; the streaming decoder takes them.
void OpenSslDecodeLines(benchmark::State& state) {
  const Inputs& in = InputsOf(static_cast<std::size_t>(state.range(0)));
  Bytes out(in.lines.size());
  EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
  for (auto _ : state) {
    int written = 0, last = 0;
    EVP_DecodeInit(ctx);
    const int status = EVP_DecodeUpdate(ctx, out.data(), &written, in.lines.data(),
                                        static_cast<int>(in.lines.size()));
    EVP_DecodeFinal(ctx, out.data() + written, &last);
    if (status < 0 || static_cast<std::size_t>(written + last) != in.binary.size()) {
      state.SkipWithError("OpenSSL rejected the text");
      break;
    }
    benchmark::ClobberMemory();
  }
  EVP_ENCODE_CTX_free(ctx);
  Count(state, in.binary.size());
}

void Memcpy(benchmark::State& state) {
  const Inputs& in = InputsOf(static_cast<std::size_t>(state.range(0)));
  Bytes out(in.binary.size());
  for (auto _ : state) {
    std::memcpy(out.data(), in.binary.data(), in.binary.size());
    benchmark::ClobberMemory();
  }
  Count(state, in.binary.size());
}

// Every case at 16 KiB (in the first-level cache), 1 MiB (in cache) and
// 64 MiB (memory-bound).
template <typename Fn>
void Add(const std::string& name, Fn fn) {
  benchmark::RegisterBenchmark(name.c_str(), fn)
      ->Arg(16 << 10)
      ->Arg(1 << 20)
      ->Arg(64 << 20)
      ->Unit(benchmark::kMicrosecond)
      ->MinTime(0.2);
}

void RegisterAll() {
  const zrk::base64::KernelList list = zrk::base64::SupportedKernels();
  std::vector<std::pair<std::string, const Kernels*>> entries;
  for (int k = 0; k < list.count; ++k) entries.emplace_back(list.tables[k]->name, list.tables[k]);
  entries.emplace_back("dispatched", nullptr);
  for (const auto& [name, kernels] : entries) {
    const Kernels* table = kernels;
    Add("encode/plain/" + name,
                                 [table](benchmark::State& s) { EncodeWith(s, table, 0); });
    Add("encode/lines/" + name,
                                 [table](benchmark::State& s) { EncodeWith(s, table, kLine); });
    Add("encode/lines64/" + name,
                                 [table](benchmark::State& s) { EncodeWith(s, table, kLine64); });
    Add("decode/plain/" + name,
                                 [table](benchmark::State& s) { DecodeWith(s, table, &Inputs::clean); });
    Add("decode/lines/" + name,
                                 [table](benchmark::State& s) { DecodeWith(s, table, &Inputs::lines); });
    Add("decode/lines64/" + name,
                                 [table](benchmark::State& s) { DecodeWith(s, table, &Inputs::lines64); });
  }
  Add("encode/url/dispatched", EncodeURL);
  Add("decode/url/dispatched", DecodeURL);
  Add("encode/plain/openssl", OpenSslEncodeBlock);
  Add("encode/lines/openssl", OpenSslEncodeLines);
  Add("decode/plain/openssl", OpenSslDecodeBlock);
  Add("decode/lines/openssl", OpenSslDecodeLines);
  Add("memcpy", Memcpy);
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
