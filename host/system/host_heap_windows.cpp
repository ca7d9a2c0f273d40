#include <windows.h>

#include "system/address_space.h"
#include "system/host_heap.h"

namespace zrkhost {
namespace {

// Made at the first block. Filling the low address space afterwards is no
// substitute: a heap that already has regions below 2 GiB can go on
// handing out room there that no sweep of allocations reaches.
HANDLE TheHeap() {
  static const HANDLE heap = [] {
    FillLowAddressSpaceIfAsked();
    return ::HeapCreate(0, 0, 0);
  }();
  return heap;
}

}  // namespace

void* HostAllocate(std::size_t size) {
  const HANDLE heap = TheHeap();
  return heap != nullptr ? ::HeapAlloc(heap, 0, size) : nullptr;
}

void* HostReallocate(void* block, std::size_t size) {
  if (block == nullptr) return HostAllocate(size);
  return ::HeapReAlloc(TheHeap(), 0, block, size);
}

void HostRelease(void* block) {
  if (block != nullptr) ::HeapFree(TheHeap(), 0, block);
}

}  // namespace zrkhost
