// "PluginGetStringData" and "PluginDisposeStringData": a string's text in
// an asked-for encoding, in a record the plug-in provides. The host's data
// stays allocated until the record is disposed; the ledger counts records
// still open.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "registry/registry_layout.h"
#include "resolver/entry_guard.h"
#include "resolver/entry_table.h"
#include "system/address_space.h"
#include "system/host_heap.h"
#include "text/encodings.h"
#include "text/string_store.h"

namespace zrkhost {
namespace {

using Lock = std::lock_guard<std::mutex>;

// The string-data record as the host fills it: the text's address at
// offset 0, its length at 4, three words of the host's own from 8, 20
// bytes in all, written out here as the host reads it: an independent
// reading catches a layout mistake on either side, where a shared one
// would agree with itself.
namespace stringdata {
constexpr std::size_t kData = 0, kLength = 4, kHostWords = 8, kSize = 20;
constexpr std::size_t kToken = kHostWords;  // the host's name for the open record
}  // namespace stringdata
static_assert(sizeof(void*) == 4, "the host reads and writes the records as 32-bit words");

std::uint32_t AddressWord(const void* address) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
}

// The upper bytes carry noise on purpose: only the low byte counts.
constexpr RBBoolean kTrue = 0x7F3E0001u;
constexpr RBBoolean kFalse = 0x7F3E0000u;

RBBoolean FillRecord(REALstring text, std::uint32_t encoding, void* record) {
  StringState& state = Strings();
  Lock lock(state.mutex);
  if (record == nullptr || state.stringDataFails) return kFalse;
  std::string source;
  std::uint32_t sourceEncoding = encoding;  // a null string is empty in any encoding
  std::uint32_t serial = 0;
  if (text != nullptr) {
    HostString* string = FindLive(state, text);
    if (string == nullptr) {
      state.faults.push_back("PluginGetStringData on a string that is not alive");
      return kFalse;
    }
    source = TextOf(string);
    sourceEncoding = string->encoding;
    serial = string->serial;
  }
  const auto converted = ConvertText(source, sourceEncoding, encoding);
  if (!converted) return kFalse;

  // One byte more than the text: a zero, or on request a non-zero byte
  // that a reader must not take for part of the text.
  std::unique_ptr<char, FreeBuffer> data;
  if (!PastAllocationLimit(state, converted->size() + 1)) {
    data.reset(static_cast<char*>(HostAllocate(converted->size() + 1)));
  }
  if (!data) {
    NoteHostFailure("PluginGetStringData", converted->size() + 1);
    return kFalse;
  }
  std::memcpy(data.get(), converted->data(), converted->size());
  data.get()[converted->size()] = state.stringDataUnterminated ? 'Z' : '\0';

  NoteAddress(data.get());
  const std::uint32_t token = state.nextToken++;
  state.openRecords[token] = OpenRecord{data.get(), serial};
  std::memset(record, 0, stringdata::kSize);
  layout::SetWordAt(record, stringdata::kData, AddressWord(data.release()));
  layout::SetWordAt(record, stringdata::kLength, static_cast<std::uint32_t>(converted->size()));
  layout::SetWordAt(record, stringdata::kToken, token);
  return kTrue;
}

extern "C" RBBoolean HostGetStringData(REALstring text, std::uint32_t encoding, void* record) {
  return AnswerWithoutThrowing("PluginGetStringData", kFalse, [&] { return FillRecord(text, encoding, record); });
}

extern "C" void HostDisposeStringData(void* record) {
  if (record == nullptr) return;
  DoWithoutThrowing("PluginDisposeStringData", [&] {
    StringState& state = Strings();
    Lock lock(state.mutex);
    auto it = state.openRecords.find(layout::WordAt(record, stringdata::kToken));
    if (it == state.openRecords.end() || it->second.data != layout::AddressAt(record, stringdata::kData)) {
      state.faults.push_back("PluginDisposeStringData of a record that is not open");
      return;
    }
    HostRelease(it->second.data);
    state.openRecords.erase(it);
    std::memset(record, 0, stringdata::kSize);
  });
}



}  // namespace

void InstallStringData() {
  Offer<entry::PluginGetStringData>(&HostGetStringData);
  Offer<entry::PluginDisposeStringData>(&HostDisposeStringData);
}

}  // namespace zrkhost
