// The class Base64ZRK: its instance data and the records that describe it
// to the host. The class's methods find their data through the class
// record and ask for their event handlers with its event records.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frame/definitions.h"

// The class's data block within an instance: the class record's dataSize
// is its size, and the host reads and writes Yield at its offset through
// its standard accessors. The rest of the block is neither read nor written.
struct Base64ProgressData {
  void* startHandler;
  void* finishedHandler;
  void* workingHandler;
  unsigned char Yield;
  unsigned char unused[7];
};
// The layout is shared with the host.
static_assert(offsetof(Base64ProgressData, startHandler) == 0);
static_assert(offsetof(Base64ProgressData, finishedHandler) == 4);
static_assert(offsetof(Base64ProgressData, workingHandler) == 8);
static_assert(offsetof(Base64ProgressData, Yield) == 12);
static_assert(sizeof(Base64ProgressData) == 20);

extern ClassDefinition gBase64ZRKClass;

// The class's events, in the order of their positions in its event table.
// These records keep their identifier word at every level (at level 9 it
// points at the record's converted copy), so the class asks for its
// handlers with them rather than through the class record, whose event
// table level 9 replaces.
enum Base64ZRKEvent : std::int32_t { kStartEvent, kWorkingEvent, kFinishedEvent, kBase64ZRKEventCount };
extern EventDefinition gBase64ZRKEvents[kBase64ZRKEventCount];
