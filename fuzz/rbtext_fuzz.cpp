// libFuzzer target for rbText: arbitrary bytes in any encoding identifier,
// on old and new hosts, with the host's failure switches and a failing
// working block thrown in. Checks:
//  - GetUTF8 never gives null, its text is zero-terminated at UTF8Length,
//    and a second call gives the same address;
//  - unless the text was reported lost, it is the host's own UTF-8 of the
//    bytes (the stored bytes for ASCII and UTF-8 strings and for 7-bit
//    text; raw bytes with a byte above 0x7F read as Windows Latin 1);
//  - once the wrapper is gone the ledger is clean and no block is left.
// Built in the 32-bit build: rbText reads the host's string record in
// place, and the plug-in's records are laid out for 32-bit hosts.
// Input layout: 1 byte encoding choice, 1 byte switches, then the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "text/encodings.h"
#include "resolver/entry_table.h"
#include "frame/entry_points.h"
#include "frame/globals.h"
#include "ledger/ledger.h"
#include "platform/blocks.h"
#include "resolver/services.h"
#include "strings/rb_text.h"
#include "text/strings_service.h"

namespace {

using namespace zrk::encoding;

void Check(bool ok) {
  if (!ok) std::abort();
}

// Every identifier the bridge treats in its own way, plus ones the host
// cannot convert (the choice byte's other values pass themselves on).
constexpr std::uint32_t kEncodings[] = {kMacRoman, kUTF16,   kISOLatin1, kWindowsLatin1, kASCII,  kUnknown,
                                        kUTF8,     kUTF32,   kUTF16BE,   kUTF16LE,       kUTF32BE, kUTF32LE,
                                        0x00000601, 0xFFFFFFFFu};
constexpr std::size_t kEncodingCount = sizeof kEncodings / sizeof kEncodings[0];

enum Switch : std::uint8_t {
  kOldHost = 1,           // before 2012.0: conversion through REALConvertString
  kStringDataFails = 2,   // PluginGetStringData answers false
  kUnterminated = 4,      // the host's UTF-8 is not followed by a zero byte
  kFailBlock = 8,         // the first working block fails
  kFailStrings = 16,      // every host string allocation fails
  kDebugging = 32,        // the diagnostics lines are written
};

bool SevenBit(const std::string& bytes) {
  for (unsigned char c : bytes) {
    if (c > 0x7F) return false;
  }
  return true;
}

// What GetUTF8 must give when the text was not lost; nothing when the
// host cannot convert this encoding at all.
std::optional<std::string> ExpectedUTF8(const std::string& bytes, std::uint32_t encoding) {
  if (encoding == kASCII || encoding == kUTF8 || SevenBit(bytes)) {
    if (encoding == kASCII || encoding == kUTF8 || encoding == kUnknown || encoding == kMacRoman ||
        encoding == kISOLatin1 || encoding == kWindowsLatin1) {
      return bytes;
    }
  }
  if (encoding == kUnknown) return zrkhost::ConvertText(bytes, kWindowsLatin1, kUTF8);
  return zrkhost::ConvertText(bytes, encoding, kUTF8);
}

void SetUpHostOnce() {
  static const bool ready = [] {
    zrkhost::InstallAllServices();
    gHostResolver = &zrkhost::HostResolve;
    return true;
  }();
  (void)ready;
}

// While debugging runs, the diagnostics lines (written to standard error)
// go nowhere, so that the fuzzer's own reports stay readable.
class QuietStderr {
 public:
  explicit QuietStderr(bool on) {
    if (!on) return;
    saved_ = ::dup(STDERR_FILENO);
    const int sink = ::open("/dev/null", O_WRONLY);
    if (saved_ < 0 || sink < 0 || ::dup2(sink, STDERR_FILENO) < 0) std::abort();
    ::close(sink);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

void SwitchesOff() {
  zrkhost::FailAllStringAllocations(false);
  zrkhost::SetStringDataFails(false);
  zrkhost::SetStringDataUnterminated(false);
  zrk::testing::FailAllocationAt(0);
  gDebugging = false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  SetUpHostOnce();
  const std::uint8_t choice = data[0];
  const std::uint8_t switches = data[1];
  const std::uint32_t encoding = kEncodings[choice % kEncodingCount];
  const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  zrkhost::Ledger::Reset();
  gHostVersion = (switches & kOldHost) != 0 ? 2011.04 : 2021.03;
  zrk::ClearEntryPointCache();
  const REALstring source = zrkhost::NewString(bytes, encoding);
  const zrkhost::LedgerSnapshot before = zrkhost::Ledger::Snapshot();
  const std::int64_t blocksBefore = zrk::testing::LiveBlocks();

  zrkhost::SetStringDataFails((switches & kStringDataFails) != 0);
  zrkhost::SetStringDataUnterminated((switches & kUnterminated) != 0);
  zrkhost::FailAllStringAllocations((switches & kFailStrings) != 0);
  if ((switches & kFailBlock) != 0) zrk::testing::FailAllocationAt(1);
  gDebugging = (switches & kDebugging) != 0;
  const bool injected = (switches & (kStringDataFails | kFailBlock | kFailStrings)) != 0;
  {
    const QuietStderr quiet(gDebugging);
    rbText text(source);
    const char* utf8 = text.GetUTF8();
    Check(utf8 != nullptr);
    const std::int32_t length = text.UTF8Length();
    Check(length >= 0 && utf8[length] == '\0');
    Check(text.GetUTF8() == utf8);
    Check(!text.Failed() || length == 0);
    Check(!text.OutOfMemory() || text.Failed() || (switches & kFailBlock) != 0);
    if (!text.Failed()) {
      const std::optional<std::string> expected = ExpectedUTF8(bytes, encoding);
      if (expected.has_value()) {
        Check(std::string(utf8, static_cast<std::size_t>(length)) == *expected);
      } else {
        // Only text the host could not convert may come back empty.
        Check(injected || length == 0 || encoding == kASCII || encoding == kUTF8);
      }
    }
  }
  SwitchesOff();
  Check(zrkhost::Ledger::Problems(before).empty());
  Check(zrk::testing::LiveBlocks() == blocksBefore);
  zrkhost::ReleaseString(source);
  return 0;
}
