// The class Base64ZRK: its instance data and the records that describe it
// to the host. The class's methods find their data through the class
// record and ask for their event handlers with its event records.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frame/definitions.h"

// The class's data block within an instance; the host reads and writes
// Yield at offset 12 through its standard accessors.
struct Base64ProgressData {
  void* startHandler;
  void* finishedHandler;
  void* workingHandler;
  unsigned char Yield;
};
static_assert(offsetof(Base64ProgressData, startHandler) == 0);
static_assert(offsetof(Base64ProgressData, finishedHandler) == 4);
static_assert(offsetof(Base64ProgressData, workingHandler) == 8);
static_assert(offsetof(Base64ProgressData, Yield) == 12);

extern ClassDefinition gBase64ZRKClass;

// The class's events, in the order Start, Working, Finished. These records
// keep their identifier word at every level (at level 9 it points at the
// record's converted copy), so the class asks for its handlers with them
// rather than through the class record, whose event table level 9 replaces.
constexpr std::int32_t kBase64ZRKEventCount = 3;
extern EventDefinition gBase64ZRKEvents[kBase64ZRKEventCount];
