// The codecs' headers, where this revision keeps them: the benchmark also
// builds against older revisions for the baseline rounds (scripts/bench),
// some from before the codecs had folders of their own.
#pragma once
#if __has_include("base64_codec/base64_codec.h")
#include "base64_codec/base64_codec.h"
#include "base64_codec/base64_dispatch.h"
#include "base64_codec/base64_kernels.h"
#include "uu_codec/byte_buffer.h"
#include "uu_codec/uu_decode.h"
#include "uu_codec/uu_encode.h"
#define ZRK_UU_DISPATCH_HEADER "uu_codec/uu_dispatch.h"
#else
#include "base64/base64_codec.h"
#include "base64/base64_dispatch.h"
#include "base64/base64_kernels.h"
#include "uu/byte_buffer.h"
#include "uu/uu_decode.h"
#include "uu/uu_encode.h"
#define ZRK_UU_DISPATCH_HEADER "uu/uu_dispatch.h"
#endif
// The uu kernel tables; without them (a revision from before the kernels)
// the uu benchmark builds its dispatched rows only.
#if __has_include(ZRK_UU_DISPATCH_HEADER)
#define ZRK_UU_KERNELS 1
#include ZRK_UU_DISPATCH_HEADER
#endif
