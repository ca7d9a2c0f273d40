// The plug-in's methods called as the host calls them, through the host
// stand-in: the plug-in is linked in and registered through REALPluginMain,
// each method is taken from its registered record and called with host
// strings that exist before the timing starts (as the caller's strings do).
// One call covers what the plug-in does for the user: the views, the
// working block, the codec, building the result string (with the 7-bit
// check behind the encoding); the host then takes the result over and lets
// it go. Beside each call runs its floor: the memory work that no
// conversion can avoid, with memcpy in place of the codec. Every method and
// the class, at the sizes of a token or a key (64 B), a small file (1 KiB,
// 16 KiB) and a large one (1 MiB); throughput in bytes of data, as for the
// codec. scripts/bench sets each call against its floor and against the
// codec alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "codec_headers.h"
#include "host_headers.h"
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

namespace {

constexpr std::int32_t kLine = 76;
constexpr std::int32_t kMode = 0644;
constexpr std::uint32_t kUnknown = 0x0000FFFF;
// Bytes of data: a token or a key, small files, a large one.
constexpr std::int64_t kSizes[] = {64, 1 << 10, 16 << 10, 1 << 20};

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

// The routine of the registered method whose declaration begins with
// `name` and "(": a global method or one of the class.
template <typename Proc>
Proc Registered(const std::string& name) {
  LoadPlugin();
  const auto found = zrkhost::FindMethod(name + "(");
  return found.has_value() ? reinterpret_cast<Proc>(found->function) : nullptr;
}

// The routines, looked up once, and an instance of the class without
// event handlers.
struct Methods {
  REALstring (*encode)(REALstring s, std::int32_t breakposition, REALstring breakstring) =
      Registered<decltype(encode)>("EncodeBase64ZRK");
  REALstring (*decode)(REALstring s) = Registered<decltype(decode)>("DecodeBase64ZRK");
  REALstring (*encodeURL)(REALstring s, std::int32_t breakposition, REALstring breakstring) =
      Registered<decltype(encodeURL)>("EncodeBase64URLZRK");
  REALstring (*decodeURL)(REALstring s) = Registered<decltype(decodeURL)>("DecodeBase64URLZRK");
  REALstring (*uuEncode)(REALstring data, REALstring name, std::int32_t mode) =
      Registered<decltype(uuEncode)>("uuEncodeZRK");
  REALstring (*uuDecode)(REALstring data, REALstring* name, std::int32_t* mode) =
      Registered<decltype(uuDecode)>("uuDecodeZRK");
  REALstring (*classEncode)(REALobject instance, REALstring s, std::int32_t breakposition, REALstring breakstring) =
      Registered<decltype(classEncode)>("EncodeBase64");
  REALstring (*classDecode)(REALobject instance, REALstring s) = Registered<decltype(classDecode)>("DecodeBase64");
  REALobject instance = static_cast<REALobject>(zrkhost::NewInstance("Base64ZRK"));

  bool Complete() const {
    return encode && decode && encodeURL && decodeURL && uuEncode && uuDecode && classEncode && classDecode &&
           instance;
  }
};

const Methods& TheMethods() {
  static const Methods methods;
  return methods;
}

// The host's strings for the calls with `size` bytes of data: the data,
// its Base64 text without breaks and with 76 characters + CR LF lines, the
// URL-safe text, the uu text (made by uuEncodeZRK itself, so that any
// revision reads its own format), and the arguments they share.
struct HostInputs {
  std::int32_t size = 0;
  REALstring binary = nullptr;
  REALstring clean = nullptr;
  REALstring lines = nullptr;
  REALstring url = nullptr;
  REALstring uu = nullptr;
  std::int64_t uuLength = 0;
  REALstring crlf = nullptr;
  REALstring name = nullptr;  // the uu file name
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

// The host's part after a call: take the result over and drop it.
void HostTakesResult(REALstring result) {
  zrkhost::AdoptResult(result);
  zrkhost::ReleaseString(result);
}

HostInputs MakeInputs(std::int64_t size) {
  std::mt19937 random(42);
  std::string binary(static_cast<std::size_t>(size), '\0');
  for (char& c : binary) c = static_cast<char>(random());
  HostInputs in;
  in.size = static_cast<std::int32_t>(size);
  in.binary = zrkhost::NewString(binary, kUnknown);
  in.clean = zrkhost::NewString(EncodedText(binary, 0, ""), kUnknown);
  in.lines = zrkhost::NewString(EncodedText(binary, kLine, "\r\n"), kUnknown);
  in.crlf = zrkhost::NewString("\r\n", kUnknown);
  std::string url = EncodedText(binary, 0, "");
  url.resize(static_cast<std::size_t>(
      Base64ToURLForm(reinterpret_cast<unsigned char*>(&url[0]), static_cast<std::int32_t>(url.size()))));
  in.url = zrkhost::NewString(url, kUnknown);
  in.name = zrkhost::NewString("data.bin", 0x08000100);
  if (TheMethods().uuEncode != nullptr) {
    REALstring uu = TheMethods().uuEncode(in.binary, in.name, kMode);
    const std::string text = zrkhost::StringBytes(uu);
    HostTakesResult(uu);
    in.uu = zrkhost::NewString(text, kUnknown);
    in.uuLength = static_cast<std::int64_t>(text.size());
  }
  return in;
}

const HostInputs& InputsOf(std::int64_t size) {
  static std::map<std::int64_t, HostInputs> bySize;
  auto found = bySize.find(size);
  if (found == bySize.end()) found = bySize.emplace(size, MakeInputs(size)).first;
  return found->second;
}

// One way to call the plug-in: the call as Xojo code makes it (its result
// for the host to take over), and the size of that result, for the floor.
struct CallForm {
  const char* name;  // <encode|decode>/<form>
  REALstring (*call)(const Methods& m, const HostInputs& in);
  std::int64_t (*resultBytes)(const HostInputs& in);
};

std::int64_t DataBytes(const HostInputs& in) { return in.size; }
std::int64_t PlainTextBytes(const HostInputs& in) { return Base64EncodedLength(in.size, 0, 0); }

const CallForm kForms[] = {
    {"encode/plain", [](const Methods& m, const HostInputs& in) { return m.encode(in.binary, 0, nullptr); },
     PlainTextBytes},
    {"encode/lines", [](const Methods& m, const HostInputs& in) { return m.encode(in.binary, kLine, in.crlf); },
     [](const HostInputs& in) { return Base64EncodedLength(in.size, kLine, 2); }},
    {"decode/plain", [](const Methods& m, const HostInputs& in) { return m.decode(in.clean); }, DataBytes},
    {"decode/lines", [](const Methods& m, const HostInputs& in) { return m.decode(in.lines); }, DataBytes},
    // The URL-safe text drops the padding of a last group of one or two bytes.
    {"encode/url", [](const Methods& m, const HostInputs& in) { return m.encodeURL(in.binary, 0, nullptr); },
     [](const HostInputs& in) { return PlainTextBytes(in) - (in.size % 3 == 0 ? 0 : 3 - in.size % 3); }},
    {"decode/url", [](const Methods& m, const HostInputs& in) { return m.decodeURL(in.url); }, DataBytes},
    {"encode/uu", [](const Methods& m, const HostInputs& in) { return m.uuEncode(in.binary, in.name, kMode); },
     [](const HostInputs& in) { return in.uuLength; }},
    // The name comes back in the caller's variable, which the host takes
    // over as it does the result.
    {"decode/uu",
     [](const Methods& m, const HostInputs& in) {
       REALstring name = nullptr;
       std::int32_t mode = 0;
       REALstring data = m.uuDecode(in.uu, &name, &mode);
       HostTakesResult(name);
       return data;
     },
     DataBytes},
    {"encode/class",
     [](const Methods& m, const HostInputs& in) { return m.classEncode(m.instance, in.binary, 0, nullptr); },
     PlainTextBytes},
    {"decode/class", [](const Methods& m, const HostInputs& in) { return m.classDecode(m.instance, in.clean); },
     DataBytes},
};

void Count(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void Call(benchmark::State& state, const CallForm& form) {
  const Methods& methods = TheMethods();
  if (!methods.Complete()) {
    state.SkipWithError("a method is not registered");
    return;
  }
  const HostInputs& in = InputsOf(state.range(0));
  for (auto _ : state) {
    REALstring result = form.call(methods, in);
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
// for the codec), the host's string made of it through the entry point the
// plug-in builds its results with (the host's own copy), which the host
// takes over and lets go, the block freed.
void Floor(benchmark::State& state, const CallForm& form) {
  using BuildProc = REALstring (*)(const void* data, std::int32_t byteCount, std::uint32_t encoding);
  LoadPlugin();
  const auto build = reinterpret_cast<BuildProc>(zrkhost::HostResolve("REALBuildStringWithEncoding"));
  const std::int64_t size = form.resultBytes(InputsOf(state.range(0)));
  const std::vector<unsigned char> result(static_cast<std::size_t>(size), 'A');
  for (auto _ : state) {
    BlockOwner block(AllocZeroed(size));
    std::memcpy(block.get(), result.data(), static_cast<std::size_t>(size));
    HostTakesResult(build(block.get(), static_cast<std::int32_t>(size), kUnknown));
  }
  Count(state);
}

void Add(const std::string& name, void (*fn)(benchmark::State&, const CallForm&), const CallForm& form) {
  benchmark::internal::Benchmark* b =
      benchmark::RegisterBenchmark(name.c_str(), [fn, &form](benchmark::State& s) { fn(s, form); });
  for (const std::int64_t size : kSizes) b->Arg(size);
  b->Unit(benchmark::kMicrosecond)->MinTime(0.2);
}

const bool kRegistered = [] {
  for (const CallForm& form : kForms) {
    Add(std::string(form.name) + "/call", Call, form);
    Add(std::string(form.name) + "/floor", Floor, form);
  }
  return true;
}();

}  // namespace
