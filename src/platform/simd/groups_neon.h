// The 3-to-4 split and the 4-to-3 join of groups in NEON registers, written
// once for the Base64 and the uu kernels, at both register widths: sixteen
// groups in Q registers, eight in D registers. A group is three bytes
// b0 b1 b2 and the four 6-bit fields of their 24 bits, most significant
// first; what the fields stand for is each codec's own.
//
// The groups are kept deinterleaved, as vld3 and vst3 move bytes and vld4
// and vst4 move characters: bytes.val[k] holds byte k of every group,
// fields.val[k] field k. So the split and the join are shifts alone, with
// no lane shuffling.
//
// Kernel-only: included by kernel files compiled with -mfpu=neon; internal
// linkage on purpose, so no copy built with those flags can stand in for a
// function of a file built without them.
#pragma once
#include <arm_neon.h>

namespace zrk::platform::simd {
namespace {

// Plain shifts and shift-and-insert at both widths, so that each step
// below is written once. InsertLeft<n>(low, high) is (high << n) with the
// n low bits of `low` kept below it.
template <int n>
inline uint8x16_t ShiftRight(uint8x16_t v) { return vshrq_n_u8(v, n); }
template <int n>
inline uint8x8_t ShiftRight(uint8x8_t v) { return vshr_n_u8(v, n); }
template <int n>
inline uint8x16_t InsertLeft(uint8x16_t low, uint8x16_t high) { return vsliq_n_u8(low, high, n); }
template <int n>
inline uint8x8_t InsertLeft(uint8x8_t low, uint8x8_t high) { return vsli_n_u8(low, high, n); }

template <class Bytes>
struct FieldsOf;
template <>
struct FieldsOf<uint8x16x3_t> {
  using type = uint8x16x4_t;
};
template <>
struct FieldsOf<uint8x8x3_t> {
  using type = uint8x8x4_t;
};

template <class Fields>
struct BytesOf;
template <>
struct BytesOf<uint8x16x4_t> {
  using type = uint8x16x3_t;
};
template <>
struct BytesOf<uint8x8x4_t> {
  using type = uint8x8x3_t;
};

// The four 6-bit fields of each group from its three bytes.
template <class Bytes>
inline typename FieldsOf<Bytes>::type SplitGroups(const Bytes& bytes) {
  typename FieldsOf<Bytes>::type fields;
  fields.val[0] = ShiftRight<2>(bytes.val[0]);
  fields.val[1] = InsertLeft<4>(ShiftRight<4>(bytes.val[1]), bytes.val[0]) & 0x3F;
  fields.val[2] = InsertLeft<2>(ShiftRight<6>(bytes.val[2]), bytes.val[1]) & 0x3F;
  fields.val[3] = bytes.val[2] & 0x3F;
  return fields;
}

// Each group's three bytes from its four 6-bit fields (the bits above the
// low six of every field must be zero).
template <class Fields>
inline typename BytesOf<Fields>::type JoinGroups(const Fields& fields) {
  typename BytesOf<Fields>::type bytes;
  bytes.val[0] = InsertLeft<2>(ShiftRight<4>(fields.val[1]), fields.val[0]);
  bytes.val[1] = InsertLeft<4>(ShiftRight<2>(fields.val[2]), fields.val[1]);
  bytes.val[2] = InsertLeft<6>(fields.val[3], fields.val[2]);
  return bytes;
}

}  // namespace
}  // namespace zrk::platform::simd
