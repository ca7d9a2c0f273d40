#include "string_store.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace zrkhost {

StringState& Strings() {
  static StringState state;
  return state;
}

HostString* FindLive(StringState& state, REALstring text) {
  auto* string = reinterpret_cast<HostString*>(text);
  return state.live.count(string) != 0 ? string : nullptr;
}

void FreeBuffer::operator()(char* buffer) const { std::free(buffer); }

namespace {

// The text buffer of a string of `count` bytes: byte 0 is the host's, the
// text follows, and a zero byte after it. malloc, so that no allocation
// failure becomes an exception on its way back to the plug-in.
char* AllocateBuffer(std::size_t count) {
  if (count > SIZE_MAX - 2) return nullptr;
  auto* buffer = static_cast<char*>(std::malloc(count + 2));
  if (buffer == nullptr) return nullptr;
  buffer[0] = '\0';
  buffer[count + 1] = '\0';
  return buffer;
}

}  // namespace

HostString* CreateString(StringState& state, const void* data, std::size_t count, std::uint32_t encoding,
                         bool forPlugin) {
  if (count > static_cast<std::size_t>(INT32_MAX)) return nullptr;  // the length word is 32-bit
  if (forPlugin && PastAllocationLimit(state, count)) return nullptr;
  std::unique_ptr<char, FreeBuffer> buffer;
  if (count > 0) {
    buffer.reset(AllocateBuffer(count));
    if (!buffer) return nullptr;
    std::memcpy(buffer.get() + 1, data, count);
  }
  std::unique_ptr<HostString> string(new (std::nothrow) HostString{});
  if (!string) return nullptr;
  string->tag = kLiveTag;
  string->buffer = buffer.get();
  string->length = static_cast<std::int32_t>(count);
  string->refCount = 1;
  string->encoding = encoding;
  string->pluginRefs = forPlugin ? 1 : 0;
  string->serial = state.nextSerial++;
  state.live.insert(string.get());
  buffer.release();
  return string.release();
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
  std::free(string->buffer);
  delete string;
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
    std::free(string->buffer);
    delete string;
  }
  state.live.clear();
  for (auto& entry : state.openRecords) std::free(entry.second.data);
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
