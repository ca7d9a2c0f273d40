#include "base64_api_fixture.h"

#include "system/address_space.h"
#include "registry/registry.h"
#include "resolver/services.h"

namespace base64_api {

// The plug-in registers once per process, as in a host; with the low
// address space filled first when the environment asks for it.
void Base64Api::SetUpTestSuite() {
  static const bool loaded = [] {
    zrkhost::FillLowAddressSpaceIfAsked();
    zrkhost::TakeNotedAddresses();
    zrkhost::InstallAllServices();
    zrkhost::ClearRegistrations();
    LoadPluginUnderTest();
    return true;
  }();
  (void)loaded;
}

void Base64Api::ExpectHighAddresses() {
  if (!zrkhost::HighAddressesAsked()) return;
  const zrkhost::NotedAddresses noted = zrkhost::TakeNotedAddresses();
  if (noted.count == 0) return;
  EXPECT_GE(noted.lowest, zrkhost::kTwoGiB) << "of " << noted.count << " addresses the host handed out or was handed, "
                                             << "the lowest lies below 2 GiB";
}

}  // namespace base64_api
