#include "resolver/services.h"

#include "exception_objects/exceptions.h"
#include "loading/host_settings.h"
#include "registry/instances.h"
#include "registry/registry.h"
#include "registry/yield.h"
#include "text/strings_service.h"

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
