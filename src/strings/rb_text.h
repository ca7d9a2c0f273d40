// A host string as zero-terminated UTF-8 text.
#pragma once
#include <cstdint>

#include "frame/entry_points.h"
#include "frame/host_types.h"

struct rbTextProbe;  // test access to the guard words

class rbText {
 public:
  // Wraps `source` (may be null) under a reference of rbText's own. Text of
  // unknown encoding with bytes above 0x7F is re-declared Windows Latin 1.
  explicit rbText(REALstring source);
  // Checks the guard words and releases everything held.
  ~rbText();
  rbText(const rbText&) = delete;
  rbText& operator=(const rbText&) = delete;

  // The zero-terminated UTF-8 text; never null. Made on the first call,
  // the same address afterwards.
  const char* GetUTF8();
  // Byte length of GetUTF8()'s text.
  std::int32_t UTF8Length();

  // Whether the UTF-8 text was lost (the host's data, a conversion or the
  // copy failed), so that an empty result can be told from an empty name.
  // Complete once GetUTF8 has run. OutOfMemory: lost for want of a block.
  bool Failed() const { return failed_; }
  bool OutOfMemory() const { return outOfMemory_; }

 private:
  friend struct rbTextProbe;
  enum class Kind { ascii, unchecked, convert };

  void Reset();
  void DetectAscii();
  void DeclareWindowsLatin1();
  void MakeUTF8();
  void TakeUTF8FromHost();
  void EnsureTerminated();

  std::uint32_t Check1;
  REALstring text;
  REALstring utf8String;
  std::int32_t utf8Length;
  const char* utf8Data;
  void* utf8Copy;
  REALstringData utf8Record;
  bool utf8RecordHeld;
  std::uint32_t encoding;
  Kind kind;
  bool failed_ = false;
  bool outOfMemory_ = false;
  std::uint32_t Check2;
};
