#include <cstdlib>

#include "system/host_heap.h"

namespace zrkhost {

// A 32-bit Linux process on a 64-bit kernel has its 4 GiB from the start.
void* HostAllocate(std::size_t size) { return std::malloc(size); }
void* HostReallocate(void* block, std::size_t size) { return std::realloc(block, size); }
void HostRelease(void* block) { std::free(block); }

}  // namespace zrkhost
