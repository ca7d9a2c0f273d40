// The Base64 global methods called as the host calls them, through the host
// stand-in: the plug-in is linked in and registered through REALPluginMain,
// each method is taken from its registered record and called with a host
// string that exists before the timing starts (as the caller's string does).
// One call covers what the plug-in does for the user: the views, the
// zero-filled block, the codec, building the result string (with the
// 7-bit check behind the encoding); the host then takes the result over and
// lets it go. Beside each call runs its floor: the memory work that no
// conversion can avoid, with memcpy in place of the codec. scripts/bench
// sets each call against its floor and against the codec alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base64_codec/base64_codec.h"
#include "resolver/entry_table.h"
#include "registry/registry.h"
#include "resolver/services.h"
// The start-up header and the working blocks' header, where this revision
// keeps them (the benchmark also builds against older revisions for the
// baseline rounds).
#if __has_include("frame/startup.h")
#include "frame/startup.h"
#else
#include "frame/plugin_main.h"
#endif
#if __has_include("platform/blocks.h")
#include "platform/blocks.h"
#else
#include "strings/blocks.h"
#endif
#include "text/strings_service.h"

namespace {

using EncodeProc = REALstring (*)(REALstring s, std::int32_t breakposition, REALstring breakstring);
using DecodeProc = REALstring (*)(REALstring s);

constexpr std::int32_t kLine = 76;
constexpr std::size_t kSize = 1u << 20;

// The plug-in registers once per process, as in a host.
void LoadPlugin() {
  static const bool loaded = [] {
    zrkhost::InstallAllServices();
    zrkhost::ClearRegistrations();
    REALPluginMain(&zrkhost::HostResolve);
    return true;
  }();
  (void)loaded;
}

void* Registered(const std::string& name) {
  LoadPlugin();
  const auto found = zrkhost::FindMethod(name + "(");
  return found.has_value() ? found->function : nullptr;
}

// The host's strings for the calls, made once: the binary data, its text
// without breaks and with 76 characters + CR LF lines, the line end.
struct HostInputs {
  REALstring binary = nullptr;
  REALstring clean = nullptr;
  REALstring lines = nullptr;
  REALstring crlf = nullptr;
  REALstring url = nullptr;  // the clean text in the URL-safe form
};

std::string EncodedText(const std::string& binary, std::int32_t breakposition, const std::string& breaks) {
  const auto n = static_cast<std::int32_t>(binary.size());
  const auto L = static_cast<std::int32_t>(breaks.size());
  std::string text(static_cast<std::size_t>(Base64EncodedLength(n, breakposition, L)), '\0');
  Base64EncodeBuffer(reinterpret_cast<const unsigned char*>(binary.data()),
                     reinterpret_cast<unsigned char*>(&text[0]), n, breakposition,
                     reinterpret_cast<const unsigned char*>(breaks.data()), L);
  return text;
}

const HostInputs& Inputs() {
  static const HostInputs inputs = [] {
    LoadPlugin();
    std::mt19937 random(42);
    std::string binary(kSize, '\0');
    for (char& c : binary) c = static_cast<char>(random());
    constexpr std::uint32_t kUnknown = 0x0000FFFF;
    HostInputs in;
    in.binary = zrkhost::NewString(binary, kUnknown);
    in.clean = zrkhost::NewString(EncodedText(binary, 0, ""), kUnknown);
    in.lines = zrkhost::NewString(EncodedText(binary, kLine, "\r\n"), kUnknown);
    in.crlf = zrkhost::NewString("\r\n", kUnknown);
    std::string url = EncodedText(binary, 0, "");
    url.resize(static_cast<std::size_t>(
        Base64ToURLForm(reinterpret_cast<unsigned char*>(&url[0]), static_cast<std::int32_t>(url.size()))));
    in.url = zrkhost::NewString(url, kUnknown);
    return in;
  }();
  return inputs;
}

// The host's part after a call: take the result over and drop it.
void HostTakesResult(REALstring result) {
  zrkhost::AdoptResult(result);
  zrkhost::ReleaseString(result);
}

void Count(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}

void CallEncode(benchmark::State& state, const char* method, bool lines) {
  const HostInputs& in = Inputs();
  const auto encode = reinterpret_cast<EncodeProc>(Registered(method));
  if (encode == nullptr) {
    state.SkipWithError("method not registered");
    return;
  }
  for (auto _ : state) {
    REALstring result = lines ? encode(in.binary, kLine, in.crlf) : encode(in.binary, 0, nullptr);
    if (result == nullptr) {
      state.SkipWithError("the call returned nil");
      break;
    }
    HostTakesResult(result);
  }
  Count(state);
}

// `lines` picks the line-broken text; the URL decoder gets the URL-safe text.
void CallDecode(benchmark::State& state, const char* method, bool lines) {
  const HostInputs& in = Inputs();
  const bool url = std::string(method) == "DecodeBase64URLZRK";
  REALstring text = url ? in.url : lines ? in.lines : in.clean;
  const auto decode = reinterpret_cast<DecodeProc>(Registered(method));
  if (decode == nullptr) {
    state.SkipWithError("method not registered");
    return;
  }
  for (auto _ : state) {
    REALstring result = decode(text);
    if (result == nullptr) {
      state.SkipWithError("the call returned nil");
      break;
    }
    HostTakesResult(result);
  }
  Count(state);
}

// The floor of a call whose result is `size` bytes: one zero-filled
// working block of the result's size written in full (memcpy standing in
// for the codec), one copy of it as the host makes its string of it, the
// block freed.
void Floor(benchmark::State& state, std::size_t size) {
  const std::vector<unsigned char> result(size, 'A');
  for (auto _ : state) {
    BlockOwner block(AllocZeroed(static_cast<std::int64_t>(size)));
    std::memcpy(block.get(), result.data(), size);
    void* hostCopy = std::malloc(size);
    std::memcpy(hostCopy, block.get(), size);
    benchmark::DoNotOptimize(hostCopy);
    benchmark::ClobberMemory();
    std::free(hostCopy);
  }
  Count(state);
}

// Same naming as base64_bench.cpp: case/kind/how/size.
void Add(const char* name, void (*fn)(benchmark::State&, const char*, bool), const char* method, bool lines) {
  benchmark::RegisterBenchmark(name, [=](benchmark::State& s) { fn(s, method, lines); })
      ->Arg(static_cast<std::int64_t>(kSize))
      ->Unit(benchmark::kMicrosecond)
      ->MinTime(0.2);
}

void AddFloor(const char* name, std::int64_t resultSize) {
  benchmark::RegisterBenchmark(name, [=](benchmark::State& s) { Floor(s, static_cast<std::size_t>(resultSize)); })
      ->Arg(static_cast<std::int64_t>(kSize))
      ->Unit(benchmark::kMicrosecond)
      ->MinTime(0.2);
}

const bool kRegistered = [] {
  constexpr auto n = static_cast<std::int32_t>(kSize);
  const std::int64_t plainText = Base64EncodedLength(n, 0, 0);
  // The URL-safe text drops the padding of a last group of one or two bytes.
  const std::int64_t urlText = plainText - (n % 3 == 0 ? 0 : 3 - n % 3);
  Add("encode/plain/call", CallEncode, "EncodeBase64ZRK", false);
  AddFloor("encode/plain/floor", plainText);
  Add("encode/lines/call", CallEncode, "EncodeBase64ZRK", true);
  AddFloor("encode/lines/floor", Base64EncodedLength(n, kLine, 2));
  Add("decode/plain/call", CallDecode, "DecodeBase64ZRK", false);
  AddFloor("decode/plain/floor", n);
  Add("decode/lines/call", CallDecode, "DecodeBase64ZRK", true);
  AddFloor("decode/lines/floor", n);
  Add("encode/url/call", CallEncode, "EncodeBase64URLZRK", false);
  AddFloor("encode/url/floor", urlText);
  Add("decode/url/call", CallDecode, "DecodeBase64URLZRK", false);
  AddFloor("decode/url/floor", n);
  return true;
}();

}  // namespace
