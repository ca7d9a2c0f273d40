#include <windows.h>

#include <mutex>

#include "resolver/entry_guard.h"
#include "system/debug_capture.h"

#ifndef DBG_PRINTEXCEPTION_C
#define DBG_PRINTEXCEPTION_C 0x40010006
#endif

namespace zrkhost {
namespace {

struct Capture {
  std::mutex mutex;
  PVOID handler = nullptr;
  std::vector<std::string> lines;
};

Capture& State() {
  static Capture capture;
  return capture;
}

// OutputDebugStringA raises DBG_PRINTEXCEPTION_C with the text's length
// (zero byte included) and address; continuing execution tells it that a
// debugger took the text. The call is synchronous, so a line is in the
// list before OutputDebugStringA returns.
LONG CALLBACK OnDebugString(PEXCEPTION_POINTERS info) {
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  if (record->ExceptionCode != DBG_PRINTEXCEPTION_C || record->NumberParameters < 2) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  const auto length = static_cast<std::size_t>(record->ExceptionInformation[0]);
  const auto* text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
  // Runs inside the plug-in's call: a line the host has no memory for is lost.
  DoWithoutThrowing("OutputDebugStringA", [&] {
    std::string line;
    if (text != nullptr && length > 0) line.assign(text, length - 1);
    std::lock_guard<std::mutex> lock(State().mutex);
    State().lines.push_back(std::move(line));
  });
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

void StartDebugCapture() {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().lines.clear();
  if (State().handler == nullptr) State().handler = ::AddVectoredExceptionHandler(1, &OnDebugString);
}

std::vector<std::string> TakeDebugLines() {
  std::lock_guard<std::mutex> lock(State().mutex);
  std::vector<std::string> taken;
  taken.swap(State().lines);
  return taken;
}

void StopDebugCapture() {
  PVOID handler;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    handler = State().handler;
    State().handler = nullptr;
  }
  if (handler != nullptr) ::RemoveVectoredExceptionHandler(handler);
}

void WriteOriginalStderr(const std::string& text) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace zrkhost
