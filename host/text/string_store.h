// The host stand-in's string objects and the bookkeeping the ledger reads.
// Internal to the host's string and exception services; tests use
// text/strings_service.h and ledger/ledger.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "resolver/host_abi.h"

namespace zrkhost {

// The host's string object. The plug-in reads the buffer address at offset
// 4 (its text begins at buffer + 1 and is followed by a zero byte) and the
// length at offset 12; the rest is the host's own. The host is built for
// 32-bit code only, as the plug-in is (string_data.cpp asserts it too).
struct HostString {
  std::uint32_t tag;       // kLiveTag while alive
  char* buffer;            // null for the empty string
  std::uint32_t reserved;  // keeps the length at offset 12
  std::int32_t length;
  std::int32_t refCount;   // every reference: the host's and the plug-in's
  std::uint32_t encoding;
  std::int32_t pluginRefs;  // of refCount, those the plug-in holds
  std::uint32_t serial;     // the ledger's name for the string
};

static_assert(offsetof(HostString, buffer) == 4, "buffer address at offset 4");
static_assert(offsetof(HostString, length) == 12, "length at offset 12");
static_assert(std::is_trivially_destructible<HostString>::value, "released without a destructor");

constexpr std::uint32_t kLiveTag = 0x53545231;  // "STR1"

// A string-data record the host filled and the plug-in has not disposed.
struct OpenRecord {
  char* data;
  std::uint32_t serial;  // of the string it was taken from
};

struct StringState {
  std::mutex mutex;
  std::set<HostString*> live;
  std::uint32_t nextSerial = 1;
  std::vector<std::string> faults;
  std::map<std::uint32_t, OpenRecord> openRecords;  // by token in hostWords[0]
  std::uint32_t nextToken = 1;
  // Switches.
  bool failAllAllocations = false;
  int allocationsUntilFailure = 0;  // k-th from now fails; 0: off
  bool stringDataFails = false;
  bool stringDataUnterminated = false;
  int throwFromBuild = 0;  // 0: off, 1: std::bad_alloc, 2: an int
  std::size_t largestForPlugin = SIZE_MAX;  // larger strings for the plug-in get no memory
  bool largestThrows = false;               // ... by a std::bad_alloc instead of null
};

// The one state; lock its mutex around every use.
StringState& Strings();

// A string's text buffer while it is filled: byte 0 is the host's, the
// text follows, and a zero byte after it. Grows in place where the system
// can; never throws.
class TextBuffer {
 public:
  TextBuffer() = default;
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;
  ~TextBuffer();

  // Room for `capacity` bytes of text; false (the text kept) when the
  // system has no memory for it.
  bool Reserve(std::size_t capacity);
  std::size_t capacity() const { return capacity_; }
  char* text() { return buffer_ != nullptr ? buffer_ + 1 : nullptr; }
  std::size_t size() const { return size_; }
  void set_size(std::size_t size) { size_ = size; }  // at most the capacity
  // The buffer with its zero byte written, for a string (null when empty);
  // the TextBuffer holds none afterwards.
  char* Release();

 private:
  char* buffer_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

// Under the lock:
HostString* FindLive(StringState& state, REALstring text);
// A new object that takes over `text` (at most 0x7FFFFFFF bytes), one
// reference, held by the plug-in or not. Null, with `text` kept, when there
// is no memory for the object.
HostString* AdoptText(StringState& state, TextBuffer& text, std::uint32_t encoding, bool forPlugin);
// A new object holding a copy of the `count` bytes at `data`, one
// reference, held by the plug-in or not: one allocation for the text and
// one copy of it, as a host builds a string. Null when there is no memory
// for it (the allocation itself never throws; the set of live strings may).
HostString* CreateString(StringState& state, const void* data, std::size_t count, std::uint32_t encoding,
                         bool forPlugin);
// Whether the next allocation of a plug-in request is to fail.
bool AllocationFails(StringState& state);
// Whether `count` bytes for the plug-in are past the test's limit
// (FailStringAllocationsAbove); throws std::bad_alloc instead when the
// limit is to fail as operator new does.
bool PastAllocationLimit(const StringState& state, std::size_t count);
struct FreeBuffer {
  void operator()(char* buffer) const;  // HostRelease
};
// Drops one reference (frees the object at zero).
void DropReference(StringState& state, HostString* string);
std::string TextOf(const HostString* string);
std::string Describe(const HostString* string);
void FreeAll(StringState& state);

// References the host itself takes and drops (an object's property).
void TakeHostReference(REALstring text);
void DropHostReference(REALstring text);

// Puts "PluginGetStringData" and "PluginDisposeStringData" into the table.
void InstallStringData();

}  // namespace zrkhost
