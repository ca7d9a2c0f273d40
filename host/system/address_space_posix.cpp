#include "system/address_space.h"

namespace zrkhost {

// A 32-bit Linux process on a 64-bit kernel has its 4 GiB from the start,
// and its large blocks are mapped from the top down already.
bool FillLowAddressSpace(std::string& error) {
  error = "only the Windows host fills the address space below 2 GiB";
  return false;
}

}  // namespace zrkhost
