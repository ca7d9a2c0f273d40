// The table of every method that the tests take their calls from names
// exactly the methods the built library registers, so a method added to
// the plug-in cannot slip past the fault walk, the bad-host-input test,
// the out-of-memory test and the thread test.
#include <set>
#include <string>

#include "base64_api_fixture.h"
#include "plugin_methods.h"
#include "registry/registry.h"

namespace base64_api {
namespace {

// "EncodeBase64ZRK(s as string, ...) as string" -> "EncodeBase64ZRK"
std::string NameOf(const zrkhost::Text& declaration) {
  return declaration.has_value() ? declaration->substr(0, declaration->find('(')) : "(null)";
}

using PluginMethodsTable = Base64Api;

TEST_F(PluginMethodsTable, NamesEveryRegisteredMethodOnce) {
  std::multiset<std::string> registered;
  for (const zrkhost::ModuleRegistration& module : zrkhost::RegisteredModules()) {
    for (const zrkhost::RegisteredMethod& m : module.methods) registered.insert(NameOf(m.declaration));
  }
  for (const zrkhost::RegisteredMethod& m : zrkhost::RegisteredGlobalMethods()) registered.insert(NameOf(m.declaration));
  for (const zrkhost::ClassRegistration& c : zrkhost::RegisteredClasses()) {
    for (const zrkhost::RegisteredMethod& m : c.methods) registered.insert(*c.name + "." + NameOf(m.declaration));
  }
  std::multiset<std::string> tabled;
  for (const zrktest::PluginMethod& m : zrktest::PluginMethods()) tabled.insert(m.method);
  EXPECT_EQ(tabled, registered);
}

}  // namespace
}  // namespace base64_api
