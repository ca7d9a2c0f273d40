#include "string_store.h"

#include <cstring>

namespace zrkhost {

StringState& Strings() {
  static StringState state;
  return state;
}

HostString* FindLive(StringState& state, REALstring text) {
  auto* string = reinterpret_cast<HostString*>(text);
  return state.live.count(string) != 0 ? string : nullptr;
}

HostString* CreateString(StringState& state, const std::string& bytes, std::uint32_t encoding, bool forPlugin) {
  auto* string = new HostString{};
  string->tag = kLiveTag;
  if (!bytes.empty()) {
    // Byte 0 is the host's, the text follows, and a zero byte after it.
    string->buffer = new char[bytes.size() + 2]();
    std::memcpy(string->buffer + 1, bytes.data(), bytes.size());
  }
  string->length = static_cast<std::int32_t>(bytes.size());
  string->refCount = 1;
  string->encoding = encoding;
  string->pluginRefs = forPlugin ? 1 : 0;
  string->serial = state.nextSerial++;
  state.live.insert(string);
  return string;
}

bool AllocationFails(StringState& state) {
  if (state.failAllAllocations) return true;
  if (state.allocationsUntilFailure > 0) return --state.allocationsUntilFailure == 0;
  return false;
}

void DropReference(StringState& state, HostString* string) {
  if (--string->refCount > 0) return;
  state.live.erase(string);
  string->tag = 0;
  delete[] string->buffer;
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
    delete[] string->buffer;
    delete string;
  }
  state.live.clear();
  for (auto& entry : state.openRecords) delete[] entry.second.data;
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
