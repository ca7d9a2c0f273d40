#include "services.h"

namespace zrkhost {

// Each service file has an Install function; one line per service here.
void InstallAllServices() {
}

}  // namespace zrkhost
