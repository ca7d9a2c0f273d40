#include "loading/loader.h"

#include "resolver/entry_table.h"

namespace zrkhost {

void RunPluginMain(const LoadedPlugin& plugin) {
  if (plugin.pluginMain != nullptr) plugin.pluginMain(&HostResolve);
}

}  // namespace zrkhost
