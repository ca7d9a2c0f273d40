#include <windows.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "loading/loader.h"

namespace zrkhost {
namespace {

// Tests running under wine pass the plug-in's Unix path; wine maps the
// Unix root to drive Z:.
std::string WindowsPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  std::string converted = "Z:" + path;
  for (char& c : converted) {
    if (c == '/') c = '\\';
  }
  return converted;
}

bool Open(const std::string& path, LoadedPlugin& plugin, std::string& error) {
  HMODULE module = ::LoadLibraryA(path.c_str());
  if (module == nullptr) {
    error = "cannot load " + path + ": error " + std::to_string(::GetLastError());
    return false;
  }
  FARPROC entry = ::GetProcAddress(module, "REALPluginMain");
  if (entry == nullptr) {
    error = path + " has no REALPluginMain";
    ::FreeLibrary(module);
    return false;
  }
  plugin.handle = module;
  plugin.pluginMain = reinterpret_cast<REALPluginMainProc>(reinterpret_cast<void*>(entry));
  plugin.path = path;
  return true;
}

// A loaded DLL's file cannot be deleted; the copies are unloaded and
// removed when the process ends.
struct FreshCopies {
  std::mutex mutex;
  std::vector<std::pair<HMODULE, std::string>> loaded;
  unsigned next = 0;            // number of this process's next copy
  bool swept = false;           // leftovers of an earlier process removed

  ~FreshCopies() {
    for (auto& [module, file] : loaded) {
      ::FreeLibrary(module);
      ::DeleteFileA(file.c_str());
    }
  }
};

FreshCopies& Copies() {
  static FreshCopies copies;
  return copies;
}

// Copies are named "zrk-<process id>-<n>.dll" in the temporary folder. A
// process id belongs to one live process at a time, so no other running
// process makes or removes these names; a file with this process's id is
// the leftover of an earlier process that did not end normally, and goes.
std::string CopyPrefix() {
  char directory[MAX_PATH];
  const DWORD length = ::GetTempPathA(MAX_PATH, directory);
  if (length == 0 || length >= MAX_PATH) return "";
  return std::string(directory) + "zrk-" + std::to_string(::GetCurrentProcessId()) + "-";
}

void RemoveLeftovers(const std::string& prefix) {
  WIN32_FIND_DATAA found;
  HANDLE search = ::FindFirstFileA((prefix + "*.dll").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  const std::string directory = prefix.substr(0, prefix.find_last_of('\\') + 1);
  do {
    ::DeleteFileA((directory + found.cFileName).c_str());
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
}

// Copies `source` to a name no other copy has; never replaces a file.
bool CopyToNewName(const std::string& source, FreshCopies& copies, std::string& copy, std::string& error) {
  const std::string prefix = CopyPrefix();
  if (prefix.empty()) {
    error = "cannot copy " + source + ": no temporary folder";
    return false;
  }
  if (!copies.swept) {
    RemoveLeftovers(prefix);
    copies.swept = true;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    copy = prefix + std::to_string(copies.next++) + ".dll";
    if (::CopyFileA(source.c_str(), copy.c_str(), TRUE)) return true;
    const DWORD why = ::GetLastError();
    if (why != ERROR_FILE_EXISTS && why != ERROR_ALREADY_EXISTS) {
      error = "cannot copy " + source + " to " + copy + ": error " + std::to_string(why);
      return false;
    }
  }
  error = "cannot copy " + source + ": every name of " + prefix + "*.dll is taken";
  return false;
}

}  // namespace

bool LoadPlugin(const std::string& path, LoadedPlugin& plugin, std::string& error) {
  return Open(WindowsPath(path), plugin, error);
}

bool LoadFreshPluginCopy(const std::string& path, LoadedPlugin& plugin, std::string& error) {
  FreshCopies& copies = Copies();
  std::lock_guard<std::mutex> lock(copies.mutex);
  std::string copy;
  if (!CopyToNewName(WindowsPath(path), copies, copy, error)) return false;
  if (!Open(copy, plugin, error)) {
    ::DeleteFileA(copy.c_str());
    return false;
  }
  copies.loaded.emplace_back(static_cast<HMODULE>(plugin.handle), copy);
  return true;
}

}  // namespace zrkhost
