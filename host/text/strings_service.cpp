#include "text/strings_service.h"

#include <new>

#include "resolver/entry_guard.h"
#include "resolver/entry_table.h"
#include "system/address_space.h"
#include "text/encodings.h"
#include "text/string_store.h"

namespace zrkhost {
namespace {

constexpr std::uint32_t kNoEncoding = encoding::kUnknown;

using Lock = std::lock_guard<std::mutex>;

// The one exception a host entry point lets out, on a test's request
// (ThrowFromNextBuild): how a test reaches the plug-in's guard around its
// builder. Outside the entry points' guards on purpose.
void ThrowIfAsked() {
  StringState& state = Strings();
  int kind = 0;
  {
    Lock lock(state.mutex);
    kind = state.throwFromBuild;
    state.throwFromBuild = 0;
  }
  if (kind == 1) throw std::bad_alloc();
  if (kind == 2) throw 42;
}

// A new string for the plug-in, or null with the failure noted with the
// string's size, whether the allocation gave null or threw.
REALstring CreateForPlugin(StringState& state, const char* entryPoint, const void* data, std::size_t count,
                           std::uint32_t encoding) {
  HostString* built = nullptr;
  try {
    if (!AllocationFails(state)) built = CreateString(state, data, count, encoding, true);
  } catch (const std::bad_alloc&) {
    built = nullptr;
  }
  if (built == nullptr) NoteHostFailure(entryPoint, count);
  return reinterpret_cast<REALstring>(built);
}

REALstring Built(const char* entryPoint, const void* data, std::int32_t byteCount, std::uint32_t encoding) {
  if (byteCount < 0 || (data == nullptr && byteCount > 0)) return nullptr;
  if (byteCount > 0) NoteAddress(data);  // the plug-in's working block
  StringState& state = Strings();
  Lock lock(state.mutex);
  return CreateForPlugin(state, entryPoint, data, static_cast<std::size_t>(byteCount), encoding);
}

extern "C" REALstring HostBuildString(const void* data, std::int32_t byteCount) {
  ThrowIfAsked();
  return AnswerWithoutThrowing("REALBuildString", REALstring{nullptr},
                               [&] { return Built("REALBuildString", data, byteCount, kNoEncoding); });
}

extern "C" REALstring HostBuildStringWithEncoding(const void* data, std::int32_t byteCount,
                                                  std::uint32_t encoding) {
  ThrowIfAsked();
  return AnswerWithoutThrowing("REALBuildStringWithEncoding", REALstring{nullptr}, [&] {
    return Built("REALBuildStringWithEncoding", data, byteCount, encoding);
  });
}

extern "C" REALstring HostConvertString(REALstring text, std::uint32_t encoding) {
  if (text == nullptr) return nullptr;
  return AnswerWithoutThrowing("REALConvertString", REALstring{nullptr}, [&]() -> REALstring {
    StringState& state = Strings();
    Lock lock(state.mutex);
    HostString* source = FindLive(state, text);
    if (source == nullptr) {
      state.faults.push_back("REALConvertString on a string that is not alive");
      return nullptr;
    }
    const auto converted = ConvertText(TextOf(source), source->encoding, encoding);
    if (!converted) return nullptr;
    return CreateForPlugin(state, "REALConvertString", converted->data(), converted->size(), encoding);
  });
}

extern "C" void HostSetStringEncoding(REALstring text, std::uint32_t encoding) {
  DoWithoutThrowing("REALSetStringEncoding", [&] {
    StringState& state = Strings();
    Lock lock(state.mutex);
    if (HostString* string = FindLive(state, text)) {
      string->encoding = encoding;
    } else if (text != nullptr) {
      state.faults.push_back("REALSetStringEncoding on a string that is not alive");
    }
  });
}

extern "C" std::uint32_t HostGetStringEncoding(REALstring text) {
  return AnswerWithoutThrowing("REALGetStringEncoding", kNoEncoding, [&] {
    StringState& state = Strings();
    Lock lock(state.mutex);
    if (HostString* string = FindLive(state, text)) return string->encoding;
    if (text != nullptr) state.faults.push_back("REALGetStringEncoding on a string that is not alive");
    return kNoEncoding;
  });
}

extern "C" void HostLockString(REALstring text) {
  if (text == nullptr) return;
  DoWithoutThrowing("REALLockString", [&] {
    StringState& state = Strings();
    Lock lock(state.mutex);
    HostString* string = FindLive(state, text);
    if (string == nullptr) {
      state.faults.push_back("REALLockString on a string that is not alive");
      return;
    }
    ++string->refCount;
    ++string->pluginRefs;
  });
}

extern "C" void HostUnlockString(REALstring text) {
  if (text == nullptr) return;
  DoWithoutThrowing("REALUnlockString", [&] {
    StringState& state = Strings();
    Lock lock(state.mutex);
    HostString* string = FindLive(state, text);
    if (string == nullptr) {
      state.faults.push_back("REALUnlockString on a string that is not alive (unlocked below zero)");
      return;
    }
    // The host's own references are not the plug-in's to release: counted
    // as a fault and left alone, so the test's argument stays valid.
    if (string->pluginRefs <= 0) {
      state.faults.push_back("REALUnlockString of " + Describe(string) + ", which the plug-in does not hold");
      return;
    }
    --string->pluginRefs;
    DropReference(state, string);
  });
}


}  // namespace

REALstring NewString(const std::string& bytes, std::uint32_t encoding) {
  StringState& state = Strings();
  Lock lock(state.mutex);
  return reinterpret_cast<REALstring>(CreateString(state, bytes.data(), bytes.size(), encoding, false));
}

REALstring NewUnterminatedString(const std::string& bytes, std::uint32_t encoding) {
  StringState& state = Strings();
  Lock lock(state.mutex);
  HostString* string = CreateString(state, bytes.data(), bytes.size(), encoding, false);
  // The stored text starts one byte into the buffer; its terminator follows it.
  if (string != nullptr && string->buffer != nullptr) string->buffer[1 + string->length] = 'Z';
  return reinterpret_cast<REALstring>(string);
}

void ReleaseString(REALstring text) {
  if (text == nullptr) return;
  StringState& state = Strings();
  Lock lock(state.mutex);
  HostString* string = FindLive(state, text);
  if (string == nullptr || string->refCount - string->pluginRefs <= 0) {
    state.faults.push_back("the test released a string the host does not hold");
    return;
  }
  DropReference(state, string);
}

REALstring AdoptResult(REALstring text) {
  if (text == nullptr) return nullptr;
  StringState& state = Strings();
  Lock lock(state.mutex);
  HostString* string = FindLive(state, text);
  if (string == nullptr) {
    state.faults.push_back("the plug-in handed back a string that is not alive");
  } else if (string->pluginRefs <= 0) {
    state.faults.push_back("the plug-in handed back " + Describe(string) + " without a reference of its own");
  } else {
    --string->pluginRefs;
  }
  return text;
}

void HandToPlugin(REALstring text) {
  if (text == nullptr) return;
  StringState& state = Strings();
  Lock lock(state.mutex);
  HostString* string = FindLive(state, text);
  if (string != nullptr && string->refCount > string->pluginRefs) ++string->pluginRefs;
}

std::string StringBytes(REALstring text) {
  StringState& state = Strings();
  Lock lock(state.mutex);
  HostString* string = FindLive(state, text);
  return string != nullptr ? TextOf(string) : std::string();
}

bool StringData(REALstring text, const char*& data, std::size_t& length) {
  StringState& state = Strings();
  Lock lock(state.mutex);
  HostString* string = FindLive(state, text);
  if (string == nullptr) return false;
  length = static_cast<std::size_t>(string->length);
  data = string->buffer != nullptr ? string->buffer + 1 : "";
  return true;
}

std::uint32_t StringEncoding(REALstring text) {
  StringState& state = Strings();
  Lock lock(state.mutex);
  HostString* string = FindLive(state, text);
  return string != nullptr ? string->encoding : 0xFFFFFFFFu;
}

int RefCount(REALstring text) {
  StringState& state = Strings();
  Lock lock(state.mutex);
  HostString* string = FindLive(state, text);
  return string != nullptr ? string->refCount : -1;
}

bool IsLiveString(REALstring text) { return RefCount(text) > 0; }

void FailAllStringAllocations(bool fail) {
  Lock lock(Strings().mutex);
  Strings().failAllAllocations = fail;
}

void FailStringAllocationAt(int k) {
  Lock lock(Strings().mutex);
  Strings().allocationsUntilFailure = k > 0 ? k : 0;
}

void SetStringDataFails(bool fail) {
  Lock lock(Strings().mutex);
  Strings().stringDataFails = fail;
}

void SetStringDataUnterminated(bool unterminated) {
  Lock lock(Strings().mutex);
  Strings().stringDataUnterminated = unterminated;
}

void ThrowFromNextBuild(BuildThrow kind) {
  Lock lock(Strings().mutex);
  Strings().throwFromBuild = kind == BuildThrow::badAlloc ? 1 : kind == BuildThrow::unnamed ? 2 : 0;
}

void FailStringAllocationsAbove(std::size_t largest, LargeAllocation how) {
  Lock lock(Strings().mutex);
  Strings().largestForPlugin = largest;
  Strings().largestThrows = how == LargeAllocation::kThrows;
}

void ResetStrings() {
  StringState& state = Strings();
  Lock lock(state.mutex);
  FreeAll(state);
  state.faults.clear();
  state.failAllAllocations = false;
  state.allocationsUntilFailure = 0;
  state.stringDataFails = false;
  state.stringDataUnterminated = false;
  state.throwFromBuild = 0;
  state.largestForPlugin = SIZE_MAX;
  state.largestThrows = false;
}

void InstallStrings() {
  Offer<entry::REALBuildString>(&HostBuildString);
  Offer<entry::REALBuildStringWithEncoding>(&HostBuildStringWithEncoding);
  Offer<entry::REALConvertString>(&HostConvertString);
  Offer<entry::REALSetStringEncoding>(&HostSetStringEncoding);
  Offer<entry::REALGetStringEncoding>(&HostGetStringEncoding);
  Offer<entry::REALLockString>(&HostLockString);
  Offer<entry::REALUnlockString>(&HostUnlockString);
  InstallStringData();
}

}  // namespace zrkhost
