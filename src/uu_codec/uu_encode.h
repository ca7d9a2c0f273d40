// The uuencode text: a header line with the Unix mode and the file name,
// body lines of up to 45 bytes, the zero-length line and "end".
#pragma once
#include <cstdint>

#include "uu_codec/byte_buffer.h"
#include "uu_codec/byte_view.h"
#include "uu_codec/uu_kernels.h"

namespace zrk::uu {

// What the output of `count` input bytes is reserved at before anything is
// written: count x 2 + 1024, in 64 bits so that it can never wrap.
std::int64_t uuEncodeReserve(std::int64_t count);

// Appends "begin ", the mode's 32-bit pattern in unsigned octal, a blank,
// `name` up to its first zero byte (null reads as empty) and LF.
void uuEncodeHeader(std::int32_t mode, const char* name, ByteBuffer& out);

// Appends the body lines for `input` and the zero-length line "`\n", the
// full lines through the dispatched kernel table (uuEncodeBodyWith: through
// `kernels`). Throws as ByteBuffer.
void uuEncodeBody(ByteView input, ByteBuffer& out);
void uuEncodeBodyWith(const uuKernels& kernels, ByteView input, ByteBuffer& out);

// The whole text: reserves uuEncodeReserve(input.length) (nothing new when
// the caller has), then header, body and "end\n". Throws as ByteBuffer.
void uuEncodeText(ByteView input, const char* name, std::int32_t mode, ByteBuffer& out);

}  // namespace zrk::uu
