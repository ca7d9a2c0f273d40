// Differential libFuzzer target: every kernel table this CPU can run must
// give exactly the scalar reference's output, count and checkpoint
// positions. Buffers are exact-size heap blocks, so the sanitizers catch a
// kernel that reads or writes past an end. Any deviation aborts.
// Input layout: 1 byte breakposition (0..127), 1 byte break length (0..63:
// around the kernels' own limits of 16 and 32 bytes),
// the break string, then the data, used both as bytes to encode and as
// text to decode.
// --table=<name> (libFuzzer passes on arguments that begin with "--"):
// that kernel table alone; where this CPU cannot run it, the program ends
// at once with the code the replay's CTest entry counts as skipped.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "base64/base64_codec.h"
#include "base64/base64_dispatch.h"
#include "base64/base64_kernels.h"
#include "base64/base64_scalar.h"

namespace {

using Bytes = std::vector<unsigned char>;
using zrk::base64::Kernels;

void Check(bool ok) {
  if (!ok) std::abort();
}

struct Outcome {
  Bytes out;
  std::int32_t count = 0;
  std::vector<std::int32_t> checkpoints;
  bool operator==(const Outcome& o) const {
    return out == o.out && count == o.count && checkpoints == o.checkpoints;
  }
};

bool Record(void* context, std::int32_t position) {
  static_cast<std::vector<std::int32_t>*>(context)->push_back(position);
  return false;
}

// A copy in a heap block that ends where the bytes end.
Bytes Exact(const unsigned char* data, std::size_t size) { return Bytes(data, data + size); }

// Hooked, the run cuts the input at the checkpoints; without a hook the
// kernels get the rest of it in one call.
Outcome Encode(const Kernels& kernels, const Bytes& input, std::int32_t breakposition,
               const Bytes& breakString,
               zrk::base64::Alphabet alphabet = zrk::base64::Alphabet::kStandard,
               bool hooked = true) {
  const auto n = static_cast<std::int32_t>(input.size());
  const auto L = static_cast<std::int32_t>(breakString.size());
  Outcome o;
  o.out.assign(static_cast<std::size_t>(Base64EncodedLength(n, breakposition, L)), 0);
  o.count = zrk::base64::EncodeRun(kernels, input.empty() ? nullptr : input.data(),
                                   o.out.empty() ? nullptr : o.out.data(), n, breakposition,
                                   breakString.empty() ? nullptr : breakString.data(), L,
                                   hooked ? Base64Checkpoint{&Record, &o.checkpoints} : Base64Checkpoint{},
                                   alphabet)
                .count;
  return o;
}

// The destination is floor(3n / 4) bytes, filled first so that a byte
// written past the count shows in the comparison. Without a hook the run
// takes other spans (the rest of the text at once), which must give the
// same bytes.
Outcome Decode(const Kernels& kernels, const Bytes& text, bool hooked = true) {
  Outcome o;
  o.out.assign(text.size() * 3 / 4, 0xA5);
  const Base64Checkpoint hook = hooked ? Base64Checkpoint{&Record, &o.checkpoints} : Base64Checkpoint{};
  o.count = zrk::base64::DecodeRun(kernels, text.empty() ? nullptr : text.data(),
                                   o.out.empty() ? nullptr : o.out.data(),
                                   static_cast<std::int32_t>(text.size()), hook)
                .count;
  return o;
}

// The same run without a hook: the hooked run's bytes, and no checkpoints.
Outcome Unhooked(Outcome hooked) {
  hooked.checkpoints.clear();
  return hooked;
}

// The tables each input is checked with: every one this CPU can run, or
// the one that --table names.
zrk::base64::KernelList gTables = zrk::base64::SupportedKernels();

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  constexpr char kOption[] = "--table=";
#define ZRK_BUILD_TABLE(Name, feature) &zrk::base64::k##Name##Kernels,
  const Kernels* const buildTables[] = {&zrk::base64::kScalarKernels, ZRK_SIMD_KERNEL_SETS(ZRK_BUILD_TABLE)};
#undef ZRK_BUILD_TABLE
  for (int i = 1; i < *argc; ++i) {
    const char* arg = (*argv)[i];
    if (std::strncmp(arg, kOption, sizeof kOption - 1) != 0) continue;
    const char* name = arg + sizeof kOption - 1;
    const Kernels* const* named = std::find_if(std::begin(buildTables), std::end(buildTables),
                                               [name](const Kernels* t) { return std::strcmp(t->name, name) == 0; });
    if (named == std::end(buildTables)) {
      std::fprintf(stderr, "no kernel table %s in this build\n", name);
      std::exit(2);
    }
    const bool supported = std::find(gTables.tables, gTables.tables + gTables.count, *named) !=
                           gTables.tables + gTables.count;
    if (!supported) {
      std::printf("skipped: this CPU or system cannot run the %s kernel table\n", name);
      std::exit(ZRK_TEST_SKIP_CODE);
    }
    gTables = zrk::base64::KernelList{};
    gTables.tables[gTables.count++] = *named;
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::int32_t breakposition = data[0] & 0x7F;
  const std::size_t breakLength = data[1] & 0x3F;
  if (size < 2 + breakLength) return 0;
  const Bytes breakString = Exact(data + 2, breakLength);
  const Bytes payload = Exact(data + 2 + breakLength, size - 2 - breakLength);

  const Kernels& scalar = zrk::base64::kScalarKernels;
  const Outcome encoded = Encode(scalar, payload, breakposition, breakString);
  const Outcome decoded = Decode(scalar, payload);
  const Outcome roundTrip = Decode(scalar, encoded.out);
  // The URL-safe form is the standard output rewritten, break strings too.
  Outcome urlEncoded = encoded;
  if (urlEncoded.count > 0) zrk::base64::ToURLScalar(urlEncoded.out.data(), urlEncoded.count);
  for (int k = 0; k < gTables.count; ++k) {
    const Kernels& kernels = *gTables.tables[k];
    Check(Encode(kernels, payload, breakposition, breakString) == encoded);
    Check(Encode(kernels, payload, breakposition, breakString, zrk::base64::Alphabet::kStandard, false) ==
          Unhooked(encoded));
    Check(Decode(kernels, payload) == decoded);
    Check(Decode(kernels, encoded.out) == roundTrip);
    Check(Decode(kernels, payload, false) == Unhooked(decoded));
    Check(Decode(kernels, encoded.out, false) == Unhooked(roundTrip));
    Check(Encode(kernels, payload, breakposition, breakString, zrk::base64::Alphabet::kURLSafe) == urlEncoded);
    if (!payload.empty()) {
      // Copy and rewrite in one pass: nothing written past the n bytes.
      Bytes copied(payload.size() + 3, 0xA5), expected = payload;
      const auto n = static_cast<std::int32_t>(payload.size());
      kernels.copyFromURL(payload.data(), copied.data(), n);
      zrk::base64::CopyFromURLScalar(expected.data(), expected.data(), n);
      expected.insert(expected.end(), 3, 0xA5);
      Check(copied == expected);
    }
    if (!payload.empty()) {
      // Both rewrites in place.
      const auto n = static_cast<std::int32_t>(payload.size());
      Bytes got = payload, expected = payload;
      kernels.toURL(got.data(), n);
      zrk::base64::ToURLScalar(expected.data(), n);
      Check(got == expected);
      got = payload;
      expected = payload;
      kernels.copyFromURL(got.data(), got.data(), n);
      zrk::base64::CopyFromURLScalar(expected.data(), expected.data(), n);
      Check(got == expected);
    }
  }
  return 0;
}
