#include "base64_api_fixture.h"

#include "registry.h"
#include "services.h"

namespace base64_api {

// The plug-in registers once per process, as in a host.
void Base64Api::SetUpTestSuite() {
  static const bool loaded = [] {
    zrkhost::InstallAllServices();
    zrkhost::ClearRegistrations();
    LoadPluginUnderTest();
    return true;
  }();
  (void)loaded;
}

}  // namespace base64_api
