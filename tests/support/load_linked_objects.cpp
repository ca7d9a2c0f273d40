// The plug-in under test is linked in: its allocation seam is reachable.
#include "resolver/entry_table.h"
#include "frame/entry_points.h"
#include "frame/startup.h"

void LoadPluginUnderTest() {
  zrk::ClearEntryPointCache();
  REALPluginMain(&zrkhost::HostResolve);
}
