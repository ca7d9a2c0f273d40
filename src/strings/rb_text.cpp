#include "strings/rb_text.h"

#include <cstring>

#include "frame/globals.h"
#include "frame/log.h"
#include "platform/blocks.h"
#include "strings/host_string.h"
#include "strings/rb_bytes.h"
#include "strings/seven_bit.h"

namespace {

using namespace zrk::encoding;

constexpr std::uint32_t kGuardValue = 0x7A724B54;
const char kEmptyText[] = "";

bool IsUncheckedEncoding(std::uint32_t encoding) {
  switch (encoding) {
    case kMacRoman:
    case kISOLatin1:
    case kWindowsLatin1:
    case kASCII:
    case kUTF8:
    case kUnknown:
      return true;
    default:
      return false;
  }
}

void LogWhenDebugging(const char* message) {
  if (zrk::DebugLogOn()) LogDebug(message);
}

}  // namespace

rbText::rbText(REALstring source) : Check1(kGuardValue), Check2(kGuardValue) {
  Reset();
  if (source == nullptr) return;
  REALLockString(source);
  text = source;
  encoding = REALGetStringEncoding(source);
  utf8Length = -1;
  kind = IsUncheckedEncoding(encoding) ? Kind::unchecked : Kind::convert;
  if (encoding != kUnknown) return;
  DetectAscii();
  if (kind == Kind::convert) DeclareWindowsLatin1();
}

// Raw bytes with a byte above 0x7F: the host is told they are Windows
// Latin 1, so that it can convert them later.
void rbText::DeclareWindowsLatin1() {
  rbBytes view(text);
  // A test that a block of this size is still to be had; freed at once.
  void* probe = AllocZeroed(std::int64_t{view.length()} + 4);
  if (probe == nullptr) {
    LogWhenDebugging("Out of Memory.");
    outOfMemory_ = true;
    return;
  }
  FreeBlock(probe);

  REALstring rebuilt = REALBuildUnicodeString(view.data(), view.length(), kWindowsLatin1);
  if (rebuilt != nullptr) {
    REALLockString(rebuilt);
    REALUnlockString(text);
    text = rebuilt;
    encoding = REALGetStringEncoding(rebuilt);
    REALUnlockString(rebuilt);  // the builder's reference; ours stays
  } else {
    LogWhenDebugging("REALBuildUnicodeString failed");
    REALUnlockString(text);
    text = nullptr;
    failed_ = true;
  }
}

rbText::~rbText() {
  if (Check1 != kGuardValue && zrk::DebugLogOn()) LogDebug("Check1 in rbText invalid", Check1);
  if (Check2 != kGuardValue && zrk::DebugLogOn()) LogDebug("Check2 in rbText invalid", Check2);
  if (text != nullptr) {
    REALUnlockString(text);
    text = nullptr;
  }
  if (utf8String != nullptr) {
    REALUnlockString(utf8String);
    utf8String = nullptr;
  }
  if (utf8RecordHeld) {
    PluginDisposeStringData(&utf8Record);
    utf8RecordHeld = false;
  }
  if (utf8Copy != nullptr) {
    FreeBlock(utf8Copy);
    utf8Copy = nullptr;
  }
  Reset();
}

void rbText::Reset() {
  text = nullptr;
  utf8String = nullptr;
  utf8Copy = nullptr;
  utf8Length = 0;
  utf8Data = kEmptyText;
  utf8Record = REALstringData{};
  utf8RecordHeld = false;
  kind = Kind::ascii;
  encoding = kASCII;
}

const char* rbText::GetUTF8() {
  if (utf8Length < 0) MakeUTF8();
  return utf8Data;
}

std::int32_t rbText::UTF8Length() {
  GetUTF8();
  return utf8Length;
}

void rbText::DetectAscii() {
  if (kind != Kind::unchecked) return;
  bool sevenBit;
  {
    rbBytes view(text);
    sevenBit = zrk::IsSevenBit(view.data(), view.length());
  }
  if (!sevenBit) {
    kind = Kind::convert;
    return;
  }
  kind = Kind::ascii;
  // The stored bytes serve as the UTF-8 text; an empty text keeps the
  // static one, whatever the empty string's buffer word holds.
  const std::int32_t length = zrk::HostStringLength(text);
  const unsigned char* stored = zrk::HostStringText(text);
  utf8Length = stored != nullptr ? length : 0;
  if (utf8Length > 0) utf8Data = reinterpret_cast<const char*>(stored);
  // The stored bytes are handed out as a zero-terminated text, so they are
  // checked for the terminator as every other UTF-8 text is.
  EnsureTerminated();
}

void rbText::MakeUTF8() {
  utf8Length = 0;
  utf8Data = kEmptyText;
  if (text == nullptr) return;
  DetectAscii();
  if (kind == Kind::ascii) return;
  if (encoding == kASCII || encoding == kUTF8) {
    const unsigned char* stored = zrk::HostStringText(text);
    if (stored != nullptr && zrk::HostStringLength(text) > 0) {
      utf8Data = reinterpret_cast<const char*>(stored);
      utf8Length = zrk::HostStringLength(text);
    }
    utf8RecordHeld = false;
  } else {
    TakeUTF8FromHost();
  }
  EnsureTerminated();
}

// The host's UTF-8 for `text`: the string-data record on newer hosts, a
// converted string before 2012.0. Either is held until destruction.
void rbText::TakeUTF8FromHost() {
  if (gHostVersion >= zrk::hostversion::k2012_0) {
    if (!PluginGetStringData(text, kUTF8, &utf8Record)) {
      LogWhenDebugging("REALGetStringData failed.");
      failed_ = true;
      return;
    }
    utf8RecordHeld = true;
    if (utf8Record.data != nullptr && utf8Record.length > 0) {
      utf8Data = static_cast<const char*>(utf8Record.data);
      utf8Length = utf8Record.length;
    }
    return;
  }
  utf8String = REALConvertString(text, kUTF8);
  if (utf8String == nullptr) {
    LogWhenDebugging("REALConvertString failed");
    failed_ = true;
    return;
  }
  const unsigned char* stored = zrk::HostStringText(utf8String);
  if (stored != nullptr && zrk::HostStringLength(utf8String) > 0) {
    utf8Data = reinterpret_cast<const char*>(stored);
    utf8Length = zrk::HostStringLength(utf8String);
  }
}

void rbText::EnsureTerminated() {
  if (utf8Length <= 0 || utf8Data[utf8Length] == '\0') return;
  LogWhenDebugging("String is not zero terminated. Fixed.");
  void* copy = AllocZeroed(std::int64_t{utf8Length} + 4);
  if (copy == nullptr) {
    LogWhenDebugging("Out of memory");
    utf8Data = kEmptyText;
    utf8Length = 0;
    failed_ = true;
    outOfMemory_ = true;
    return;
  }
  std::memcpy(copy, utf8Data, static_cast<std::size_t>(utf8Length));
  utf8Copy = copy;
  utf8Data = static_cast<const char*>(copy);
}
