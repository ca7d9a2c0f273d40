// libFuzzer target for the uudecode reader: any bytes in, no crash, no read
// past the input, the name and the data within their bounds, every kernel
// table decoding (and encoding again) exactly as the scalar line code, and
// a decoded block that encodes and decodes again to the same bytes, name
// and mode.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "uu_codec/uu_decode.h"
#include "uu_codec/uu_dispatch.h"
#include "uu_codec/uu_encode.h"

namespace {

using zrk::uu::ByteBuffer;
using zrk::uu::ByteView;

void Require(bool condition) {
  if (!condition) std::abort();
}

bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool Equal(const ByteBuffer& a, const ByteBuffer& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), static_cast<std::size_t>(a.size())) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const ByteView input{bytes, static_cast<std::int64_t>(size)};
  ByteBuffer data;
  ByteBuffer name;
  std::int32_t mode = 0;
  const bool complete = zrk::uu::uuDecodeBodyWith(zrk::uu::kScalarUuKernels, input, data, name, mode);

  // Every table this CPU runs, with the data buffer reserved as the method
  // reserves it, gives the scalar code's result to the byte.
  const zrk::uu::uuKernelList tables = zrk::uu::uuSupportedKernels();
  for (int k = 0; k < tables.count; ++k) {
    ByteBuffer kernelData, kernelName;
    kernelData.Reserve(input.length * 2);
    std::int32_t kernelMode = 0;
    Require(zrk::uu::uuDecodeBodyWith(*tables.tables[k], input, kernelData, kernelName, kernelMode) == complete);
    Require(Equal(kernelData, data) && Equal(kernelName, name) && kernelMode == mode);
    ByteBuffer scalarBody, kernelBody;
    zrk::uu::uuEncodeBodyWith(zrk::uu::kScalarUuKernels, ByteView{data.data(), data.size()}, scalarBody);
    zrk::uu::uuEncodeBodyWith(*tables.tables[k], ByteView{data.data(), data.size()}, kernelBody);
    Require(Equal(kernelBody, scalarBody));
  }

  // A name is one word of a 511-byte header line after "begin " and a digit.
  Require(name.size() <= 504);
  for (std::int64_t i = 0; i < name.size(); ++i) {
    Require(name.data()[i] != 0 && !IsSpace(name.data()[i]));
  }
  // Every line of input gives at most 63 bytes, and a line is at least one
  // byte long.
  Require(data.size() <= 63 * input.length);

  if (complete) {
    // The encoder's text for what was read reads back the same, as long as
    // its header fits one line.
    ByteBuffer zeroTerminatedName;
    zeroTerminatedName.Append(name.data(), name.size());
    zeroTerminatedName.Append("", 1);
    ByteBuffer text;
    zrk::uu::uuEncodeText(ByteView{data.data(), data.size()},
                          reinterpret_cast<const char*>(zeroTerminatedName.data()), mode, text);
    const void* headerEnd = std::memchr(text.data(), '\n', static_cast<std::size_t>(text.size()));
    if (static_cast<const unsigned char*>(headerEnd) - text.data() > 511) return 0;
    ByteBuffer again;
    ByteBuffer againName;
    std::int32_t againMode = 0;
    Require(zrk::uu::uuDecodeBody(ByteView{text.data(), text.size()}, again, againName, againMode));
    Require(Equal(again, data) && Equal(againName, name) && againMode == mode);
  }
  return 0;
}
