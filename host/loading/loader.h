// Loading a plug-in file the way the host does: find its one export,
// REALPluginMain, and call it with the stand-in's resolver.
//
// A plug-in keeps its globals for the life of the process, and loading the
// same file twice gives the same copy. LoadFreshPluginCopy copies the file
// to a new unique name first and loads that, so each call gets a plug-in
// with fresh globals in the same process (start-up tests need this). The
// copies stay loaded for the rest of the process, as a host keeps every
// plug-in it loaded; the copy's file is removed as soon as the system
// allows (POSIX: right after loading; Windows: at process exit). Windows
// copies carry the process id in their names, so processes running at once
// never share one, and a process removes what an earlier process of its id
// left behind.
#pragma once
#include <string>

extern "C" {
typedef void (*REALPluginMainProc)(void* (*resolver)(const char* entryName));
}

namespace zrkhost {

struct LoadedPlugin {
  void* handle = nullptr;
  REALPluginMainProc pluginMain = nullptr;
  std::string path;  // the file actually loaded
};

// Loads `path` (on Windows an absolute POSIX path becomes "Z:\..."). On
// failure returns false and says why in `error`.
bool LoadPlugin(const std::string& path, LoadedPlugin& plugin, std::string& error);
bool LoadFreshPluginCopy(const std::string& path, LoadedPlugin& plugin, std::string& error);

// Calls the plug-in's REALPluginMain with HostResolve.
void RunPluginMain(const LoadedPlugin& plugin);

}  // namespace zrkhost
