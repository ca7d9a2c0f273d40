// Throughput of the Base64 codec: every kernel table and the dispatched
// public functions, against OpenSSL's EVP functions and memcpy of the same
// number of bytes. Throughput is counted in binary bytes for encoding and
// decoding alike (the encoder's input, the decoder's output), so every
// figure compares directly with memcpy. scripts/bench prints the ratios.
//   base64_bench [Google Benchmark's options]
//   base64_bench --write-texts=DIR   writes every text the decode rows read,
//                                    for the CPython comparison, and exits
#include <openssl/evp.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

// Found beside this file where scripts/bench builds a baseline revision.
#include "base64_text_layouts.h"
#include "codec_headers.h"

// Revisions from before the one-pass URL-safe decoder (for the baseline
// rounds) have no Base64DecodeURLBuffer: there this template stands in with
// the two steps they ran, a rewritten and padded copy in a block kept for
// the process, then the decoder. Where the function exists, it is the
// better match, and this is never instantiated.
template <typename Byte>
std::int32_t Base64DecodeURLBuffer(const Byte* text, unsigned char* dst, std::int32_t n) {
  static std::vector<unsigned char> work;
  if (work.size() < static_cast<std::size_t>(n) + 4) work.resize(static_cast<std::size_t>(n) + 4);
  return Base64DecodeBuffer(work.data(), dst, Base64CopyFromURLForm(text, work.data(), n));
}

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

// The clean text of one size laid out as UserLayouts()[layout] lays it
// out, made on first use and kept (apart from Inputs, so that sizes
// without layout rows make none).
const Bytes& LaidOutText(std::size_t size, std::size_t layout) {
  static std::map<std::pair<std::size_t, std::size_t>, Bytes> texts;
  Bytes& text = texts[{size, layout}];
  if (text.empty()) {
    text = zrk::testing::LayOut(InputsOf(size).clean, zrk::testing::UserLayouts()[layout].layout,
                                zrk::testing::kUserLayoutSeed);
  }
  return text;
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

// Decodes `text`, whose data is `binaryBytes` long.
void DecodeText(benchmark::State& state, const Kernels* kernels, const Bytes& text, std::size_t binaryBytes) {
  const auto n = static_cast<std::int32_t>(text.size());
  Bytes out(text.size() + 20);
  for (auto _ : state) {
    const auto r = kernels != nullptr ? zrk::base64::DecodeRun(*kernels, text.data(), out.data(), n, {})
                                      : Base64DecodeWithCheckpoints(text.data(), out.data(), n, {});
    benchmark::DoNotOptimize(r);
    benchmark::ClobberMemory();
  }
  Count(state, binaryBytes);
}

void DecodeWith(benchmark::State& state, const Kernels* kernels, const LineForm& form) {
  const Inputs& in = InputsOf(static_cast<std::size_t>(state.range(0)));
  DecodeText(state, kernels, TextOf(in, form), in.binary.size());
}

void DecodeLaidOut(benchmark::State& state, const Kernels* kernels, std::size_t layout) {
  const auto size = static_cast<std::size_t>(state.range(0));
  DecodeText(state, kernels, LaidOutText(size, layout), size);
}

// The URL-safe forms as the global methods run them: the URL-safe encoder,
// the URL-safe decoder.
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
  const unsigned char* text = url.data();
  Bytes out(url.size() + 20);
  for (auto _ : state) {
    benchmark::DoNotOptimize(Base64DecodeURLBuffer(text, out.data(), n));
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
// level) and 64 MiB (memory-bound); the layouts of user text at the first
// two only (their texts would take most of the 32-bit address space at
// 64 MiB).
constexpr std::int64_t kAllSizes[] = {16 << 10, 1 << 20, 64 << 20};
constexpr std::int64_t kLayoutSizes[] = {16 << 10, 1 << 20};

template <typename Fn, std::size_t count = std::size(kAllSizes)>
void Add(const std::string& name, Fn fn, const std::int64_t (&sizes)[count] = kAllSizes) {
  benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name.c_str(), fn);
  for (const std::int64_t size : sizes) b->Arg(size);
  b->Unit(benchmark::kMicrosecond)->MinTime(0.1);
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
    // In the process of the same table's plain form, for the ratios to it.
    for (std::size_t layout = 0; layout < zrk::testing::UserLayouts().size(); ++layout) {
      Add(std::string("decode/layout/") + zrk::testing::UserLayouts()[layout].name + "/" + name,
          [table, layout](benchmark::State& s) { DecodeLaidOut(s, table, layout); }, kLayoutSizes);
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

// Writes every text the decode rows read and the data each decodes to,
// with a manifest of one tab-separated line per text: case, size, text
// file, data file, description.
bool WriteTexts(const std::string& folder) {
  std::ofstream manifest(folder + "/manifest.tsv");
  const auto write = [&folder](const std::string& file, const Bytes& bytes) {
    std::ofstream out(folder + "/" + file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
  };
  bool ok = static_cast<bool>(manifest);
  for (const std::int64_t size : kLayoutSizes) {
    const Inputs& in = InputsOf(static_cast<std::size_t>(size));
    const std::string suffix = "." + std::to_string(size);
    const std::string data = "data" + suffix + ".bin";
    ok = ok && write(data, in.binary);
    const auto add = [&](const std::string& form, const Bytes& text, const char* description) {
      std::string file = form + suffix + ".txt";
      std::replace(file.begin(), file.end(), '/', '-');
      ok = ok && write(file, text);
      manifest << "decode/" << form << '\t' << size << '\t' << file << '\t' << data << '\t' << description << '\n';
    };
    add("plain", in.clean, "no breaks");
    add("lines", in.lines, "76 + CR LF");
    add("lines64", in.lines64, "64 + LF");
    for (std::size_t layout = 0; layout < zrk::testing::UserLayouts().size(); ++layout) {
      const zrk::testing::NamedLayout& named = zrk::testing::UserLayouts()[layout];
      add(std::string("layout/") + named.name, LaidOutText(static_cast<std::size_t>(size), layout),
          named.description);
    }
  }
  return ok && static_cast<bool>(manifest.flush());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string writeTexts = "--write-texts=";
  if (argc == 2 && std::strncmp(argv[1], writeTexts.c_str(), writeTexts.size()) == 0) {
    if (WriteTexts(argv[1] + writeTexts.size())) return 0;
    std::fprintf(stderr, "base64_bench: cannot write the texts into %s\n", argv[1] + writeTexts.size());
    return 1;
  }
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
