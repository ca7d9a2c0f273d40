#include <windows.h>

#include <cstdio>
#include <vector>

#include "system/address_space.h"

namespace zrkhost {
namespace {

constexpr std::size_t kLargestRange = std::size_t{1} << 28;  // 256 MiB
constexpr std::size_t kGranularity = 64 * 1024;              // of VirtualAlloc's reservations
constexpr std::size_t kLargestBlock = std::size_t{1} << 20;
constexpr std::size_t kHeapStep = 8;  // a heap's smallest unit of size

bool Low(const void* address) { return reinterpret_cast<std::uintptr_t>(address) < kTwoGiB; }

std::string Hex(const void* address) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(address)));
  return text;
}

bool LargeAddressAware() {
  const auto* image = reinterpret_cast<const unsigned char*>(::GetModuleHandleA(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  return (nt->FileHeader.Characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE) != 0;
}

// Reserves every free range below 2 GiB for good, the largest pieces
// first. Ranges the system gives above 2 GiB are held until the end, so
// that each size is asked for until nothing of it is left anywhere, and
// then given back.
void ReserveLowRanges() {
  std::vector<void*> high;
  for (std::size_t size = kLargestRange; size >= kGranularity; size /= 2) {
    while (void* range = ::VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS)) {
      if (!Low(range)) high.push_back(range);
    }
  }
  for (void* range : high) ::VirtualFree(range, 0, MEM_RELEASE);
}

// Takes the room a heap still has below 2 GiB, for every block size from
// large to small: blocks that land low are kept for good, the first that
// lands high (in a part the heap had to add above 2 GiB) is given back.
template <typename Allocate, typename Release>
void UseUpLowHeapRoom(Allocate allocate, Release release) {
  for (std::size_t size = kLargestBlock; size >= kHeapStep; size = size > 4096 ? size / 2 : size - kHeapStep) {
    while (void* block = allocate(size)) {
      if (!Low(block)) {
        release(block);
        break;
      }
    }
  }
}

}  // namespace

bool FillLowAddressSpace(std::string& error) {
  if (!LargeAddressAware()) {
    error = "the program is not large-address-aware: it has no addresses above 2 GiB";
    return false;
  }
  ReserveLowRanges();
  const HANDLE processHeap = ::GetProcessHeap();  // GlobalAlloc's
  UseUpLowHeapRoom([&](std::size_t size) { return ::HeapAlloc(processHeap, 0, size); },
                   [&](void* block) { ::HeapFree(processHeap, 0, block); });

  // Small and large blocks as the plug-in takes them from now on.
  error.clear();
  for (std::size_t size : {std::size_t{16}, kLargestBlock}) {
    void* block = ::GlobalAlloc(GMEM_ZEROINIT, size);
    if (block == nullptr) error = "no room above 2 GiB for a block of " + std::to_string(size) + " bytes";
    else if (Low(block)) error = "a new block still lands at " + Hex(block);
    if (block != nullptr) ::GlobalFree(block);
    if (!error.empty()) return false;
  }
  return true;
}

}  // namespace zrkhost
