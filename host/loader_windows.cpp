#include <windows.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "loader.h"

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

bool UniqueCopyName(std::string& name) {
  char directory[MAX_PATH];
  char file[MAX_PATH];
  const DWORD length = ::GetTempPathA(MAX_PATH, directory);
  if (length == 0 || length >= MAX_PATH) return false;
  // Creates the empty file, so the name stays ours; ".dll" keeps the
  // loader from adding an extension of its own.
  if (::GetTempFileNameA(directory, "zrk", 0, file) == 0) return false;
  const std::string reserved = file;
  name = reserved + ".dll";
  if (!::MoveFileExA(reserved.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    ::DeleteFileA(reserved.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool LoadPlugin(const std::string& path, LoadedPlugin& plugin, std::string& error) {
  return Open(WindowsPath(path), plugin, error);
}

bool LoadFreshPluginCopy(const std::string& path, LoadedPlugin& plugin, std::string& error) {
  const std::string source = WindowsPath(path);
  std::string copy;
  if (!UniqueCopyName(copy) || !::CopyFileA(source.c_str(), copy.c_str(), FALSE)) {
    if (!copy.empty()) ::DeleteFileA(copy.c_str());
    error = "cannot copy " + source;
    return false;
  }
  if (!Open(copy, plugin, error)) {
    ::DeleteFileA(copy.c_str());
    return false;
  }
  std::lock_guard<std::mutex> lock(Copies().mutex);
  Copies().loaded.emplace_back(static_cast<HMODULE>(plugin.handle), copy);
  return true;
}

}  // namespace zrkhost
