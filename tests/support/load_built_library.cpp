// The plug-in under test is the built library, loaded as the host loads it.
#include <gtest/gtest.h>

#include <string>

#include "loading/loader.h"

void LoadPluginUnderTest() {
  zrkhost::LoadedPlugin plugin;
  std::string error;
  ASSERT_TRUE(zrkhost::LoadPlugin(ZRK_PLUGIN_PATH, plugin, error)) << error;
  zrkhost::RunPluginMain(plugin);
}
