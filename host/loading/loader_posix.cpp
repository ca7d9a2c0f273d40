#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "loading/loader.h"

namespace zrkhost {
namespace {

bool Open(const std::string& path, LoadedPlugin& plugin, std::string& error) {
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    error = "cannot load " + path + ": " + (why != nullptr ? why : "unknown error");
    return false;
  }
  void* entry = ::dlsym(handle, "REALPluginMain");
  if (entry == nullptr) {
    error = path + " has no REALPluginMain";
    ::dlclose(handle);
    return false;
  }
  plugin.handle = handle;
  plugin.pluginMain = reinterpret_cast<REALPluginMainProc>(entry);
  plugin.path = path;
  return true;
}

// Copies `from` to a new file in the temporary directory; its name is
// unique, so the loader sees a library it has never loaded.
bool CopyToUniqueFile(const std::string& from, std::string& copy, std::string& error) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/zrkplugin-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int out = ::mkstemp(name.data());
  if (out < 0) {
    error = "cannot create a copy of " + from;
    return false;
  }
  copy = name.data();
  const int in = ::open(from.c_str(), O_RDONLY);
  bool ok = in >= 0;
  char buffer[65536];
  while (ok) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got == 0) break;
    ok = got > 0 && ::write(out, buffer, static_cast<std::size_t>(got)) == got;
  }
  if (in >= 0) ::close(in);
  ok = (::close(out) == 0) && ok;
  if (!ok) {
    ::unlink(copy.c_str());
    error = "cannot copy " + from;
  }
  return ok;
}

}  // namespace

bool LoadPlugin(const std::string& path, LoadedPlugin& plugin, std::string& error) {
  // A bare file name means the file here, not a search of the library path.
  return Open(path.find('/') == std::string::npos ? "./" + path : path, plugin, error);
}

bool LoadFreshPluginCopy(const std::string& path, LoadedPlugin& plugin, std::string& error) {
  std::string copy;
  if (!CopyToUniqueFile(path, copy, error)) return false;
  const bool loaded = Open(copy, plugin, error);
  // The mapping outlives the name.
  ::unlink(copy.c_str());
  return loaded;
}

}  // namespace zrkhost
