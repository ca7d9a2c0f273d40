// Installs every host service's entry points into the entry table.
#pragma once

namespace zrkhost {
void InstallAllServices();
}  // namespace zrkhost
