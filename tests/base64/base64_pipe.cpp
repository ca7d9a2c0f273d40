// Runs the codec on standard input and writes the result to standard
// output, for the cross-checks against Python's base64 and binascii.
//   base64_pipe encode [breakposition [breakstring]] | encode-url | decode | decode-url
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

#include "codec_helpers.h"

using zrk::testing::Bytes;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: base64_pipe encode|encode-url|decode|decode-url [breakposition [breakstring]]\n");
    return 2;
  }
  std::freopen(nullptr, "rb", stdin);
  std::freopen(nullptr, "wb", stdout);
  const Bytes input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  const std::string mode = argv[1];
  const auto breakposition = static_cast<std::int32_t>(argc > 2 ? std::atol(argv[2]) : 0);
  const Bytes breakString = argc > 3 ? zrk::testing::ToBytes(argv[3]) : Bytes();
  Bytes output;
  if (mode == "encode") {
    output = zrk::testing::Encode(input, breakposition, breakString);
  } else if (mode == "encode-url") {
    output = zrk::testing::ToURL(zrk::testing::Encode(input, breakposition, breakString));
  } else if (mode == "decode") {
    output = zrk::testing::Decode(input);
  } else if (mode == "decode-url") {
    output = zrk::testing::DecodeURL(input);
  } else {
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
  }
  if (!output.empty()) std::fwrite(output.data(), 1, output.size(), stdout);
  return 0;
}
