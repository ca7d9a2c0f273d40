#include "plugin/plugin_main.h"

#include "base64/base64_progress_class.h"
#include "exceptions/host_exception.h"
#include "frame/registration.h"
#include "frame/startup.h"
#include "plugin/plugin_tables.h"

extern "C" void REALPluginMain(HostResolver resolver) {
  if (ConnectToHost(resolver)) PartMain();
}

void PartMain() {
  zrk::InstallStringBuilderGuard();
  PluginStartup("Base64");
  RegisterClassDefinition(&gBase64ZRKClass);
  RegisterGlobalMethods(gGlobalMethods, zrk::CountOf(gGlobalMethods));
}
