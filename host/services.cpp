#include "services.h"

#include "host_settings.h"
#include "registry.h"
#include "instances.h"
#include "yield.h"
#include "strings_service.h"
#include "exceptions.h"

namespace zrkhost {

// Each service file has an Install function; one line per service here.
void InstallAllServices() {
  InstallHostSettings();
  InstallRegistry();
  InstallInstances();
  InstallYield();
  InstallStrings();
  InstallExceptions();
}

}  // namespace zrkhost
