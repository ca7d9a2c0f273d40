// Differential libFuzzer target: every kernel table this CPU can run must
// give exactly the scalar reference's output, count and checkpoint
// positions. Buffers are exact-size heap blocks, so the sanitizers catch a
// kernel that reads or writes past an end. Any deviation aborts.
// Input layout: 1 byte breakposition (0..127), 1 byte break length (0..63:
// around the kernels' own limits of 16 and 32 bytes; the top bit: a text
// layout follows the break string), the break string, the layout's 6 bytes
// if any (see LayoutFrom), then the data, used both as bytes to encode and
// as text to decode, in the standard and the URL-safe alphabet. With a
// layout, the encoder's output (each form by its own decoder) is also
// decoded with bytes to skip and "=" put in at random places.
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

#include "base64_codec/base64_codec.h"
#include "base64_codec/base64_dispatch.h"
#include "base64_codec/base64_kernels.h"
#include "base64_codec/base64_scalar.h"
#include "base64_text_layouts.h"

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
Outcome Decode(const Kernels& kernels, const Bytes& text, bool hooked = true,
               zrk::base64::Alphabet alphabet = zrk::base64::Alphabet::kStandard) {
  Outcome o;
  o.out.assign(text.size() * 3 / 4, 0xA5);
  const Base64Checkpoint hook = hooked ? Base64Checkpoint{&Record, &o.checkpoints} : Base64Checkpoint{};
  o.count = zrk::base64::DecodeRun(kernels, text.empty() ? nullptr : text.data(),
                                   o.out.empty() ? nullptr : o.out.data(),
                                   static_cast<std::int32_t>(text.size()), hook, alphabet)
                .count;
  return o;
}

// What the URL-safe decoder must give: the text rewritten and padded by
// Base64FromURLForm, then the scalar decoder, into a destination of the
// text's own floor(3n / 4) bytes (the padding decodes to nothing). The
// checkpoints come at the same places: padding follows only a length that
// is no multiple of 4, so no multiple of the spacing falls on it.
Outcome RewrittenThenDecoded(const Bytes& text) {
  Bytes work(text);
  work.resize(text.size() + 3);
  const auto n = static_cast<std::int32_t>(text.size());
  const std::int32_t padded = Base64FromURLForm(n == 0 ? nullptr : work.data(), n);
  Outcome o;
  o.out.assign(text.size() * 3 / 4, 0xA5);
  o.count = zrk::base64::DecodeRun(zrk::base64::kScalarKernels, work.data(), o.out.empty() ? nullptr : o.out.data(),
                                   padded, Base64Checkpoint{&Record, &o.checkpoints})
                .count;
  return o;
}

constexpr std::size_t kLayoutBytes = 6;
constexpr std::size_t kMaxLaidOut = 1 << 16;

// Bytes to skip at random places and densities, and "=" at random places:
//   [0] a run of stray bytes before 1 in [0] characters (0: none)
//   [1] runs of 1 to 1 + [1] % 80 bytes (past the widest vector)
//   [2] low nibble: a blank between every that many characters (0: none);
//       high nibble h: lines of 6h to 6h + 24 characters (0: none)
//   [3] bits 0-1: the line end (CR LF, LF, CR, LF and two tabs);
//       bits 2-7: "=" before 1 in 64 times that many characters (0: none)
//   [4], [5] the seed of the places
zrk::testing::TextLayout LayoutFrom(const std::uint8_t* bytes) {
  zrk::testing::TextLayout layout;
  layout.strayOneIn = bytes[0];
  layout.strayRunMax = 1 + bytes[1] % 80;
  layout.blankEvery = bytes[2] & 0x0F;
  layout.lineMin = 6 * (bytes[2] >> 4);
  layout.lineMax = layout.lineMin == 0 ? 0 : layout.lineMin + 24;
  const char* const lineEnds[] = {"\r\n", "\n", "\r", "\n\t\t"};
  layout.lineEnd = lineEnds[bytes[3] & 3];
  layout.paddingOneIn = 64 * (bytes[3] >> 2);
  return layout;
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
  const std::size_t layoutLength = (data[1] & 0x80) != 0 ? kLayoutBytes : 0;
  if (size < 2 + breakLength + layoutLength) return 0;
  const Bytes breakString = Exact(data + 2, breakLength);
  const std::uint8_t* layout = layoutLength != 0 ? data + 2 + breakLength : nullptr;
  const std::size_t header = 2 + breakLength + layoutLength;
  const Bytes payload = Exact(data + header, size - header);

  const Kernels& scalar = zrk::base64::kScalarKernels;
  const Outcome encoded = Encode(scalar, payload, breakposition, breakString);
  const Outcome decoded = Decode(scalar, payload);
  const Outcome roundTrip = Decode(scalar, encoded.out);
  Bytes laidOut =
      layout != nullptr
          ? zrk::testing::LayOut(encoded.out, LayoutFrom(layout), static_cast<std::uint32_t>(layout[4] << 8 | layout[5]))
          : Bytes();
  // Dense long runs make a text up to 40 times longer: a prefix of a size
  // that still spans many checkpoints keeps every run quick.
  laidOut.resize(std::min(laidOut.size(), kMaxLaidOut));
  const Outcome laidOutDecoded = Decode(scalar, laidOut);
  // The URL-safe form is the standard output rewritten, break strings too.
  Outcome urlEncoded = encoded;
  if (urlEncoded.count > 0) zrk::base64::ToURLScalar(urlEncoded.out.data(), urlEncoded.count);
  // The URL-safe decoder on the data as text and on the URL-safe output
  // with the layout's bytes to skip (which hold "-" and "_") and "=".
  const Outcome urlDecoded = RewrittenThenDecoded(payload);
  Bytes urlLaidOut =
      layout != nullptr
          ? zrk::testing::LayOut(urlEncoded.out, LayoutFrom(layout), static_cast<std::uint32_t>(layout[4] << 8 | layout[5]))
          : Bytes();
  urlLaidOut.resize(std::min(urlLaidOut.size(), kMaxLaidOut));
  const Outcome urlLaidOutDecoded = RewrittenThenDecoded(urlLaidOut);
  for (int k = 0; k < gTables.count; ++k) {
    const Kernels& kernels = *gTables.tables[k];
    Check(Encode(kernels, payload, breakposition, breakString) == encoded);
    Check(Encode(kernels, payload, breakposition, breakString, zrk::base64::Alphabet::kStandard, false) ==
          Unhooked(encoded));
    Check(Decode(kernels, payload) == decoded);
    Check(Decode(kernels, encoded.out) == roundTrip);
    Check(Decode(kernels, payload, false) == Unhooked(decoded));
    Check(Decode(kernels, encoded.out, false) == Unhooked(roundTrip));
    if (layout != nullptr) {
      Check(Decode(kernels, laidOut) == laidOutDecoded);
      Check(Decode(kernels, laidOut, false) == Unhooked(laidOutDecoded));
    }
    Check(Encode(kernels, payload, breakposition, breakString, zrk::base64::Alphabet::kURLSafe) == urlEncoded);
    Check(Decode(kernels, payload, true, zrk::base64::Alphabet::kURLSafe) == urlDecoded);
    Check(Decode(kernels, payload, false, zrk::base64::Alphabet::kURLSafe) == Unhooked(urlDecoded));
    if (layout != nullptr) {
      Check(Decode(kernels, urlLaidOut, false, zrk::base64::Alphabet::kURLSafe) == Unhooked(urlLaidOutDecoded));
    }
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
