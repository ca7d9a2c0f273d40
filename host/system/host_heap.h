// The host's own blocks: the string objects and texts it hands the
// plug-in, the string data it gives out, the instances' data. On Windows
// they come from a heap of the host's own; with ZRKHOST_HIGH_ADDRESSES set
// that heap is made only after the address space below 2 GiB is filled, so
// that every one of its blocks lies above, as in a large-address-aware
// host whose low memory is used up. Elsewhere they come from malloc.
// None of these throws; an allocation gives null when there is no memory.
#pragma once
#include <cstddef>

namespace zrkhost {

void* HostAllocate(std::size_t size);
// As realloc: a null block allocates; `size` is not 0.
void* HostReallocate(void* block, std::size_t size);
void HostRelease(void* block);

struct ReleaseHostBlock {
  void operator()(void* block) const { HostRelease(block); }
};

}  // namespace zrkhost
