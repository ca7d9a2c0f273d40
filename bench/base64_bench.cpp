// Throughput of the Base64 codec: every kernel table and the dispatched
// public functions, against OpenSSL's EVP functions and memcpy of the same
// number of bytes. Throughput is counted in binary bytes for encoding and
// decoding alike (the encoder's input, the decoder's output), so every
// figure compares directly with memcpy. scripts/bench prints the ratios.
#include <openssl/evp.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base64/base64_codec.h"
#include "base64/base64_dispatch.h"
#include "base64/base64_kernels.h"

namespace {

using Bytes = std::vector<unsigned char>;
using zrk::base64::Kernels;

// The two line forms: 76 characters + CR LF (MIME) and 64 + LF (PEM).
struct LineForm {
  std::int32_t breakposition;
  const unsigned char* breakBytes;
  std::int32_t L;
};
const unsigned char kCrLf[] = {'\r', '\n'};
const unsigned char kLf[] = {'\n'};
constexpr LineForm kNoBreaks = {0, nullptr, 0};
constexpr LineForm kLines76 = {76, kCrLf, 2};
constexpr LineForm kLines64 = {64, kLf, 1};

struct Inputs {
  Bytes binary;
  Bytes clean;    // no breaks
  Bytes lines;    // 76 characters + CR LF
  Bytes lines64;  // 64 characters + LF
};

Bytes Encoded(const Bytes& binary, const LineForm& form) {
  const auto n = static_cast<std::int32_t>(binary.size());
  Bytes text(static_cast<std::size_t>(Base64EncodedLength(n, form.breakposition, form.L)));
  Base64EncodeBuffer(binary.data(), text.data(), n, form.breakposition, form.breakBytes, form.L);
  return text;
}

// One set of inputs per size, made on first use and kept.
const Inputs& InputsOf(std::size_t size) {
  static std::map<std::size_t, Inputs> bySize;
  Inputs& in = bySize[size];
  if (in.binary.size() != size) {
    std::mt19937 random(42);
    in.binary.resize(size);
    for (auto& b : in.binary) b = static_cast<unsigned char>(random());
    in.clean = Encoded(in.binary, kNoBreaks);
    in.lines = Encoded(in.binary, kLines76);
    in.lines64 = Encoded(in.binary, kLines64);
  }
  return in;
}

const Bytes& TextOf(const Inputs& in, const LineForm& form) {
  return form.L == 0 ? in.clean : form.breakposition == kLines76.breakposition ? in.lines : in.lines64;
}

void Count(benchmark::State& state, std::size_t binaryBytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(binaryBytes));
}

void EncodeWith(benchmark::State& state, const Kernels* kernels, const LineForm& form) {
  const Inputs& in = InputsOf(static_cast<std::size_t>(state.range(0)));
  const auto n = static_cast<std::int32_t>(in.binary.size());
  Bytes out(TextOf(in, form).size());
  for (auto _ : state) {
    const auto r = kernels != nullptr
                       ? zrk::base64::EncodeRun(*kernels, in.binary.data(), out.data(), n, form.breakposition,
                                                form.breakBytes, form.L, {})
                       : Base64EncodeWithCheckpoints(in.binary.data(), out.data(), n, form.breakposition,
                                                     form.breakBytes, form.L, {});
    benchmark::DoNotOptimize(r);
    benchmark::ClobberMemory();
  }
  Count(state, in.binary.size());
}

void DecodeWith(benchmark::State& state, const Kernels* kernels, const LineForm& form) {
  const Inputs& in = InputsOf(static_cast<std::size_t>(state.range(0)));
  const Bytes& text = TextOf(in, form);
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
void OpenSslDecodeLines(benchmark::State& state, const LineForm& form) {
  const Inputs& in = InputsOf(static_cast<std::size_t>(state.range(0)));
  const Bytes& text = TextOf(in, form);
  Bytes out(text.size());
  EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
  for (auto _ : state) {
    int written = 0, last = 0;
    EVP_DecodeInit(ctx);
    const int status =
        EVP_DecodeUpdate(ctx, out.data(), &written, text.data(), static_cast<int>(text.size()));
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

// Every case at 16 KiB (first-level cache), 1 MiB (second and third
// level) and 64 MiB (memory-bound).
template <typename Fn>
void Add(const std::string& name, Fn fn) {
  benchmark::RegisterBenchmark(name.c_str(), fn)
      ->Arg(16 << 10)
      ->Arg(1 << 20)
      ->Arg(64 << 20)
      ->Unit(benchmark::kMicrosecond)
      ->MinTime(0.1);
}

void RegisterAll() {
  const zrk::base64::KernelList list = zrk::base64::SupportedKernels();
  std::vector<std::pair<std::string, const Kernels*>> entries;
  for (int k = 0; k < list.count; ++k) entries.emplace_back(list.tables[k]->name, list.tables[k]);
  entries.emplace_back("dispatched", nullptr);
  const std::pair<const char*, const LineForm*> forms[] = {
      {"plain", &kNoBreaks}, {"lines", &kLines76}, {"lines64", &kLines64}};
  for (const auto& [name, kernels] : entries) {
    const Kernels* table = kernels;
    for (const auto& [formName, form] : forms) {
      const LineForm* f = form;
      Add(std::string("encode/") + formName + "/" + name, [table, f](benchmark::State& s) { EncodeWith(s, table, *f); });
    }
    for (const auto& [formName, form] : forms) {
      const LineForm* f = form;
      Add(std::string("decode/") + formName + "/" + name, [table, f](benchmark::State& s) { DecodeWith(s, table, *f); });
    }
  }
  Add("encode/url/dispatched", EncodeURL);
  Add("decode/url/dispatched", DecodeURL);
  Add("encode/plain/openssl", OpenSslEncodeBlock);
  // OpenSSL's streaming encoder writes 64 + LF lines only.
  Add("encode/lines/openssl", OpenSslEncodeLines);
  Add("decode/plain/openssl", OpenSslDecodeBlock);
  Add("decode/lines/openssl", [](benchmark::State& s) { OpenSslDecodeLines(s, kLines76); });
  Add("decode/lines64/openssl", [](benchmark::State& s) { OpenSslDecodeLines(s, kLines64); });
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
