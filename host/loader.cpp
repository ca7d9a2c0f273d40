#include "loader.h"

#include "entry_table.h"

namespace zrkhost {

void RunPluginMain(const LoadedPlugin& plugin) {
  if (plugin.pluginMain != nullptr) plugin.pluginMain(&HostResolve);
}

}  // namespace zrkhost
