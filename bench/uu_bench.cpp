// The uu codec against the byte-at-a-time reference loops, 1 MiB of binary
// data: the whole text for encoding, the first block's bytes for decoding,
// each into a buffer reserved as the methods reserve it. Beside them their
// floors: the same buffer reserved and its result written with memset, the
// memory work no codec avoids. Throughput is counted in binary bytes, as
// for Base64.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// The per-kernel rows need the kernel tables (ZRK_UU_KERNELS).
#include "codec_headers.h"
#include "uu_reference.h"

namespace {

using zrk::uu::ByteBuffer;
using zrk::uu::ByteView;

// 1,048,576 is not a multiple of the 45 bytes a full uu line carries: 23,301 lines leave 31 bytes,
// so a short last line is part of each run.
constexpr std::size_t kSize = 1u << 20;
// Octal, and printed with %o in the reference's header, so the text opens with "begin 644
// data.bin".
constexpr std::int32_t kMode = 0644;
constexpr char kName[] = "data.bin";

struct UuInputs {
  std::vector<unsigned char> binary;
  std::vector<unsigned char> text;  // the codec's text of `binary`
};

// Built once, at the first call, and kept for the life of the program, so the views below stay
// valid. The fixed seed gives every run the same bytes. The text comes from the codec itself, so
// the decoding rows depend on a working encoder.
const UuInputs& Inputs() {
  static const UuInputs inputs = [] {
    UuInputs in;
    std::mt19937 random(7);
    in.binary.resize(kSize);
    for (auto& b : in.binary) b = static_cast<unsigned char>(random());
    ByteBuffer text;
    zrk::uu::uuEncodeText(ByteView{in.binary.data(), static_cast<std::int64_t>(kSize)}, kName, kMode, text);
    in.text.assign(text.data(), text.data() + text.size());
    return in;
  }();
  return inputs;
}

ByteView BinaryView() { return ByteView{Inputs().binary.data(), static_cast<std::int64_t>(kSize)}; }
ByteView TextView() {
  return ByteView{Inputs().text.data(), static_cast<std::int64_t>(Inputs().text.size())};
}

// Call it after the timing loop, when the iteration count is final. The casts keep the product in
// 64 bits: 2,048 iterations already reach 2^31 bytes.
void Count(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}

void EncodeCodec(benchmark::State& state) {
  for (auto _ : state) {
    ByteBuffer out;
    zrk::uu::uuEncodeText(BinaryView(), kName, kMode, out);
    benchmark::DoNotOptimize(out.data());
  }
  Count(state);
}

#ifdef ZRK_UU_KERNELS
// The same through one kernel table.
void EncodeWith(benchmark::State& state, const zrk::uu::uuKernels& kernels) {
  const ByteView input = BinaryView();
  for (auto _ : state) {
    ByteBuffer out;
    // The body and the closing line are appended to what is already there, so header, body and
    // "end" must keep this order.
    out.Reserve(zrk::uu::uuEncodeReserve(input.length));
    zrk::uu::uuEncodeHeader(kMode, kName, out);
    zrk::uu::uuEncodeBodyWith(kernels, input, out);
    out.Append("end\n", 4);
    benchmark::DoNotOptimize(out.data());
  }
  Count(state);
}
#endif

void EncodeReference(benchmark::State& state) {
  const ByteView input = BinaryView();
  for (auto _ : state) {
    ByteBuffer out;
    out.Reserve(zrk::uu::uuEncodeReserve(input.length));
    // Room enough for any mode: "begin ", at most 11 octal digits, a space and the final zero take
    // 19 bytes.
    char header[30];
    const int length = std::snprintf(header, sizeof header, "begin %o ", static_cast<unsigned>(kMode));
    out.Append(header, length);
    // The size less one leaves out the terminating zero, so 8 bytes are appended.
    out.Append(kName, sizeof kName - 1);
    out.Append("\n", 1);
    zrk::uu::reference::EncodeBody(input, out);
    out.Append("end\n", 4);
    benchmark::DoNotOptimize(out.data());
  }
  Count(state);
}

void DecodeCodec(benchmark::State& state) {
  // Taken before the loop, so that building the inputs is not timed.
  const ByteView input = TextView();
  for (auto _ : state) {
    ByteBuffer data, name;
    data.Reserve(input.length * 2);
    std::int32_t mode = 0;
    // The size is looked at only after a successful decode; a short result would otherwise pass as
    // a fast one. SkipWithError does not leave the loop, hence the break.
    if (!zrk::uu::uuDecodeBody(input, data, name, mode) || data.size() != static_cast<std::int64_t>(kSize)) {
      state.SkipWithError("the codec did not decode the block");
      break;
    }
    benchmark::DoNotOptimize(data.data());
  }
  Count(state);
}

#ifdef ZRK_UU_KERNELS
void DecodeWith(benchmark::State& state, const zrk::uu::uuKernels& kernels) {
  const ByteView input = TextView();
  for (auto _ : state) {
    ByteBuffer data, name;
    data.Reserve(input.length * 2);
    std::int32_t mode = 0;
    if (!zrk::uu::uuDecodeBodyWith(kernels, input, data, name, mode) ||
        data.size() != static_cast<std::int64_t>(kSize)) {
      state.SkipWithError("the codec did not decode the block");
      break;
    }
    benchmark::DoNotOptimize(data.data());
  }
  Count(state);
}
#endif

void DecodeReference(benchmark::State& state) {
  const ByteView input = TextView();
  for (auto _ : state) {
    ByteBuffer data;
    data.Reserve(input.length * 2);
    std::int32_t mode = 0;
    if (!zrk::uu::reference::DecodeBody(input, data, mode) || data.size() != static_cast<std::int64_t>(kSize)) {
      state.SkipWithError("the reference did not decode the block");
      break;
    }
    benchmark::DoNotOptimize(data.data());
  }
  Count(state);
}

// A buffer reserved at `reserve` bytes with `written` of them written.
void Floor(benchmark::State& state, std::int64_t reserve, std::int64_t written) {
  // The buffer is made anew each time, so allocation and first touch of its pages count. `written`
  // must not exceed `reserve`, or growth would be measured too. DoNotOptimize lets the pointer
  // escape first; ClobberMemory then makes the compiler keep the memset's stores.
  for (auto _ : state) {
    ByteBuffer out;
    out.Reserve(reserve);
    std::memset(out.Extend(written), 'M', static_cast<std::size_t>(written));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  Count(state);
}

void EncodeFloor(benchmark::State& state) {
  Floor(state, zrk::uu::uuEncodeReserve(static_cast<std::int64_t>(kSize)), static_cast<std::int64_t>(Inputs().text.size()));
}

// Same sizes as the decoding rows: twice the text reserved, 1 MiB written.
void DecodeFloor(benchmark::State& state) {
  Floor(state, static_cast<std::int64_t>(Inputs().text.size()) * 2, static_cast<std::int64_t>(kSize));
}

// A template, so that plain functions and capturing lambdas both fit. The Arg only labels the row
// with the size; no benchmark here reads it.
template <typename Fn>
void Add(const std::string& name, Fn fn) {
  benchmark::RegisterBenchmark(name.c_str(), fn)
      ->Arg(static_cast<std::int64_t>(kSize))
      ->Unit(benchmark::kMicrosecond)
      ->MinTime(0.2);
}

// Initializing this constant registers the rows before main runs; its value carries nothing.
const bool kRegistered = [] {
  // "codec": the dispatched table, as the methods run it.
  Add("uuencode/codec", EncodeCodec);
  Add("uuencode/reference", EncodeReference);
  Add("uuencode/floor", EncodeFloor);
  Add("uudecode/codec", DecodeCodec);
  Add("uudecode/reference", DecodeReference);
  Add("uudecode/floor", DecodeFloor);
#ifdef ZRK_UU_KERNELS
  const zrk::uu::uuKernelList list = zrk::uu::uuSupportedKernels();
  for (int k = 0; k < list.count; ++k) {
    const zrk::uu::uuKernels* table = list.tables[k];
    // The table pointer is captured by value because the benchmark runs later, when `list` and `k`
    // are gone; the table itself must still exist then.
    Add(std::string("uuencode/") + table->name, [table](benchmark::State& s) { EncodeWith(s, *table); });
    Add(std::string("uudecode/") + table->name, [table](benchmark::State& s) { DecodeWith(s, *table); });
  }
#endif
  return true;
}();

}  // namespace
