// The Base64 codec on plain byte buffers: the line-breaking encoder, the
// URL-safe rewrite, the tolerant decoder. Pure functions: no host calls, no
// allocation, no failure. The caller owns and sizes every buffer.
//
// How the pieces fit:
//  - base64_encode.cpp / base64_decode.cpp hold the one copy of the codec
//    rules (lines, break strings, padding, the tolerant group step, the
//    checkpoints). They do bulk work through a table of kernels
//    (base64_kernels.h), which only ever sees whole groups.
//  - base64_scalar.cpp holds the scalar kernels and the reference entries
//    zrk::base64::EncodeScalar / DecodeScalar, which every faster kernel must
//    match byte for byte.
//  - base64_dispatch.cpp chooses the kernel table once; the functions below
//    go through it, so a faster kernel plugs in there without touching any
//    caller.
//
// Checkpoints: the *WithCheckpoints forms call a hook before certain groups
// and stop when it asks to cancel; with no hook they are the plain functions
// (which are written on top of them), so both give the same bytes.
//  - encoder: before each group whose first input position is a multiple of
//    4096 (that is 0, 12288, 24576, ...: positions step by 3);
//  - decoder: before each group whose start (the next unread byte, before
//    any skipped byte) is a multiple of 4096. Skipped bytes shift the group
//    starts, so some multiples are never a group start and get no call.
// A checkpoint only ever comes before a group that has input left to read,
// so position / n stays below 1.
#pragma once
#include <cstdint>

#include "base64_codec/base64_alphabet.h"

// Exact number of bytes Base64EncodeBuffer writes for these arguments:
// 4 per group of 3 input bytes (the last one padded), plus L after every
// line of ceil(breakposition / 4) groups when L > 0 and breakposition > 0.
// 64-bit, because it passes 2^31 - 1 for long inputs or long break strings;
// callers refuse such a length rather than encode.
std::int64_t Base64EncodedLength(std::int32_t n, std::int32_t breakposition, std::int32_t L);

// Room the decoder's callers give it: n + 20 bytes (the decoder writes at
// most floor(3n / 4)). 64-bit for the same reason.
std::int64_t Base64DecodeBound(std::int32_t n);

// Encodes n source bytes into dst and returns the bytes written (0 for
// n <= 0). With L > 0 and breakposition > 0 the L bytes of breakBytes are
// copied after every complete line, the last one included; a short last line
// gets none. A null breakBytes counts as L = 0 (size dst for L = 0 then).
// dst must hold Base64EncodedLength(n, breakposition, L) bytes, which must
// not exceed 2^31 - 1. No terminating zero.
std::int32_t Base64EncodeBuffer(const unsigned char* src, unsigned char* dst, std::int32_t n,
                                std::int32_t breakposition, const unsigned char* breakBytes,
                                std::int32_t L);

// Rewrites encoder output in place to the URL-safe form ("+" to "-", "/" to
// "_" in every byte, break strings included), drops up to two "=" at the very
// end, and returns the new count. Padding in front of a final break string
// stays; a final break string that is itself "=" goes, since only the last
// bytes are looked at.
std::int32_t Base64ToURLForm(unsigned char* text, std::int32_t count);

// Base64EncodeBuffer and then Base64ToURLForm, in one pass: the encoder
// writes "-" and "_" itself and rewrites the copied break strings. Same
// buffer size, same bytes, same count.
std::int32_t Base64EncodeURLBuffer(const unsigned char* src, unsigned char* dst, std::int32_t n,
                                   std::int32_t breakposition, const unsigned char* breakBytes,
                                   std::int32_t L);

// Decodes n text bytes into dst and returns the bytes written. Every byte
// that is not an alphabet character is skipped; "=" ends the data at the
// third or fourth place of a group and is skipped at the first two; a lone
// final character yields nothing; leftover bits are dropped. Reads only the
// n bytes, writes only the bytes it counts (at most floor(3n / 4)).
std::int32_t Base64DecodeBuffer(const unsigned char* text, unsigned char* dst, std::int32_t n);

// Prepares a copy of URL-safe text for Base64DecodeBuffer: "-" to "+", "_" to
// "/", then "=" appended up to a multiple of 4 of the whole length. work holds
// the n bytes and has room for n + 3. Returns the new length.
std::int32_t Base64FromURLForm(unsigned char* work, std::int32_t n);

// Decodes URL-safe text in one pass, without a copy: the bytes that
// Base64DecodeBuffer gives for the text after Base64FromURLForm. So "-" and
// "_" read as "+" and "/", which read too, and every other rule is
// Base64DecodeBuffer's. Reads only the n bytes, writes only the bytes it
// counts (at most floor(3n / 4)).
std::int32_t Base64DecodeURLBuffer(const unsigned char* text, unsigned char* dst, std::int32_t n);

// Checkpoint hook: called with the input position before a checkpointed
// group; returns true to cancel the run. Must not touch the buffers.
using Base64CheckpointFn = bool (*)(void* context, std::int32_t position);

struct Base64Checkpoint {
  Base64CheckpointFn callback = nullptr;  // null: no checkpoints at all
  void* context = nullptr;
};

// Outcome of a checkpointed run. A cancelled run has count 0: what it wrote
// before the cancel is not part of any result, and nothing is written after.
struct Base64RunResult {
  std::int32_t count = 0;
  bool canceled = false;
};

// Base64EncodeBuffer and Base64DecodeBuffer with checkpoints; same
// buffers, same bytes.
Base64RunResult Base64EncodeWithCheckpoints(const unsigned char* src, unsigned char* dst,
                                            std::int32_t n, std::int32_t breakposition,
                                            const unsigned char* breakBytes, std::int32_t L,
                                            Base64Checkpoint checkpoint);
Base64RunResult Base64DecodeWithCheckpoints(const unsigned char* text, unsigned char* dst,
                                            std::int32_t n, Base64Checkpoint checkpoint);
