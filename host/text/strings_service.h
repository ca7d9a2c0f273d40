// The host stand-in's strings: the string entry points the plug-in calls,
// the calls a test makes to set up arguments and look at results, and the
// switches that make the host fail on purpose. The reference ledger that
// checks the plug-in's use of them is in ledger/ledger.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "resolver/host_abi.h"

namespace zrkhost {

// --- Strings a test makes and reads ---

// A new string held by the host (one reference, not the plug-in's), as a
// method argument arrives. An empty text gives a string object of length 0
// whose buffer word is null.
REALstring NewString(const std::string& bytes, std::uint32_t encoding);
// As NewString, with a byte other than zero right after the stored text: a
// host's text need not be zero-terminated where it lies.
REALstring NewUnterminatedString(const std::string& bytes, std::uint32_t encoding);
// As NewString, with the bytes of `file` from its position to its end,
// read straight into the string's own buffer: the one copy of the input,
// and no other buffer of its size. Null with the reason in `error` when the
// file cannot be read, holds more than 0x7FFFFFFF bytes, or the host has no
// memory for it.
REALstring NewStringFromFile(std::FILE* file, std::uint32_t encoding, std::string& error);
// The bytes of a live string in the host's own buffer, without a copy:
// valid while the string is held. False for null or a string not alive.
bool StringData(REALstring text, const char*& data, std::size_t& length);
// Drops one of the host's references (the test is done with an argument).
void ReleaseString(REALstring text);
// The host takes over one of the plug-in's references, as it does with a
// method's result or a by-reference argument the plug-in wrote. Null is
// accepted. Returns `text`.
REALstring AdoptResult(REALstring text);
// The plug-in takes over one of the host's references (a by-reference
// argument whose old value the plug-in is to release).
void HandToPlugin(REALstring text);

// The stored bytes and the encoding; empty / 0xFFFFFFFF for null or a
// string that is not alive.
std::string StringBytes(REALstring text);
std::uint32_t StringEncoding(REALstring text);
// The reference count, -1 when `text` is not a live string.
int RefCount(REALstring text);
bool IsLiveString(REALstring text);

// --- Switches (all off after ResetStrings) ---

// Every string allocation of the host fails (REALBuildString,
// REALBuildStringWithEncoding and REALConvertString give null).
void FailAllStringAllocations(bool fail);
// Only the k-th string allocation from now on fails (1 = the next); 0 off.
void FailStringAllocationAt(int k);
// PluginGetStringData answers false (and fills nothing).
void SetStringDataFails(bool fail);
// PluginGetStringData's text is followed by a non-zero byte (still inside
// the host's allocation, so reading it is safe).
void SetStringDataUnterminated(bool unterminated);
// The next REALBuildString or REALBuildStringWithEncoding call throws
// (a std::bad_alloc, or an int for an exception of no standard type)
// instead of building: how a test reaches the guard of the builder. The
// only way an exception leaves a host entry point; for tests that link the
// plug-in's objects in.
enum class BuildThrow { none, badAlloc, unnamed };
void ThrowFromNextBuild(BuildThrow kind);

// A string the host makes for the plug-in (REALBuildString,
// REALBuildStringWithEncoding, REALConvertString, PluginGetStringData)
// gets no memory once it is larger than `largest` bytes, as on a system
// with no block that big: the allocation gives null (malloc's way) or
// throws std::bad_alloc (operator new's way). The entry point answers null
// (false) either way, and the failure is noted (resolver/entry_guard.h); smaller
// strings are still made. SIZE_MAX: off.
enum class LargeAllocation { kReturnsNull, kThrows };
void FailStringAllocationsAbove(std::size_t largest, LargeAllocation how);

// Frees every string and string-data record, forgets faults, switches off.
void ResetStrings();

// Puts the string entry points into the entry table.
void InstallStrings();

}  // namespace zrkhost
