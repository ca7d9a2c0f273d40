#include "text/string_store.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "system/address_space.h"
#include "system/host_heap.h"

namespace zrkhost {

namespace {

HostString* NewHostString() {
  void* block = HostAllocate(sizeof(HostString));
  return block != nullptr ? new (block) HostString{} : nullptr;
}

// With its text.
void ReleaseHostString(HostString* string) {
  HostRelease(string->buffer);
  HostRelease(string);
}

}  // namespace

StringState& Strings() {
  static StringState state;
  return state;
}

HostString* FindLive(StringState& state, REALstring text) {
  auto* string = reinterpret_cast<HostString*>(text);
  return state.live.count(string) != 0 ? string : nullptr;
}

void FreeBuffer::operator()(char* buffer) const { HostRelease(buffer); }

TextBuffer::~TextBuffer() { HostRelease(buffer_); }

bool TextBuffer::Reserve(std::size_t capacity) {
  if (capacity <= capacity_) return true;
  if (capacity > SIZE_MAX - 2) return false;
  // A large block grows in place where the system can.
  auto* grown = static_cast<char*>(HostReallocate(buffer_, capacity + 2));
  if (grown == nullptr) return false;
  if (buffer_ == nullptr) grown[0] = '\0';
  buffer_ = grown;
  capacity_ = capacity;
  return true;
}

char* TextBuffer::Release() {
  char* taken = buffer_;
  if (taken != nullptr && size_ == 0) {
    HostRelease(taken);  // an empty string has no buffer
    taken = nullptr;
  }
  if (taken != nullptr) taken[size_ + 1] = '\0';
  buffer_ = nullptr;
  capacity_ = size_ = 0;
  return taken;
}

HostString* AdoptText(StringState& state, TextBuffer& text, std::uint32_t encoding, bool forPlugin) {
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;  // the length word is 32-bit
  std::unique_ptr<HostString, ReleaseHostBlock> string(NewHostString());
  if (!string) return nullptr;
  string->tag = kLiveTag;
  string->length = static_cast<std::int32_t>(text.size());
  string->refCount = 1;
  string->encoding = encoding;
  string->pluginRefs = forPlugin ? 1 : 0;
  string->serial = state.nextSerial;
  state.live.insert(string.get());
  ++state.nextSerial;
  string->buffer = text.Release();
  NoteAddress(string.get());
  NoteAddress(string->buffer);
  return string.release();
}

HostString* CreateString(StringState& state, const void* data, std::size_t count, std::uint32_t encoding,
                         bool forPlugin) {
  if (count > static_cast<std::size_t>(INT32_MAX)) return nullptr;
  if (forPlugin && PastAllocationLimit(state, count)) return nullptr;
  // One allocation of exactly the text's size and one copy into it.
  TextBuffer text;
  if (!text.Reserve(count)) return nullptr;
  if (count > 0) std::memcpy(text.text(), data, count);
  text.set_size(count);
  return AdoptText(state, text, encoding, forPlugin);
}

bool AllocationFails(StringState& state) {
  if (state.failAllAllocations) return true;
  if (state.allocationsUntilFailure > 0) return --state.allocationsUntilFailure == 0;
  return false;
}

bool PastAllocationLimit(const StringState& state, std::size_t count) {
  if (count <= state.largestForPlugin) return false;
  if (state.largestThrows) throw std::bad_alloc();
  return true;
}

void DropReference(StringState& state, HostString* string) {
  if (--string->refCount > 0) return;
  state.live.erase(string);
  string->tag = 0;
  ReleaseHostString(string);
}

std::string TextOf(const HostString* string) {
  return string->buffer != nullptr ? std::string(string->buffer + 1, static_cast<std::size_t>(string->length))
                                   : std::string();
}

std::string Describe(const HostString* string) {
  std::string text = TextOf(string);
  if (text.size() > 40) text = text.substr(0, 40) + "...";
  return "string #" + std::to_string(string->serial) + " \"" + text + "\"";
}

void FreeAll(StringState& state) {
  for (HostString* string : state.live) {
    string->tag = 0;
    ReleaseHostString(string);
  }
  state.live.clear();
  for (auto& entry : state.openRecords) HostRelease(entry.second.data);
  state.openRecords.clear();
}

void TakeHostReference(REALstring text) {
  StringState& state = Strings();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (HostString* string = FindLive(state, text)) ++string->refCount;
}

void DropHostReference(REALstring text) {
  StringState& state = Strings();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (HostString* string = FindLive(state, text)) DropReference(state, string);
}

}  // namespace zrkhost
