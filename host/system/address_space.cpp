/*
 * Runs the fill of the low address space at most once per process, when asked for, and keeps the
 * lowest noted address and the number of notes, without a lock, until they are taken.
 */
#include "system/address_space.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zrkhost {
namespace {

std::atomic<std::uintptr_t> gLowest{UINTPTR_MAX};
std::atomic<std::uint64_t> gCount{0};

}  // namespace

bool HighAddressesAsked() {
  const char* value = std::getenv(kHighAddressesVariable);
  return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

void FillLowAddressSpaceIfAsked() {
  // A static's initializer runs once even when several threads arrive together; the others wait
  // for it.
  static const bool filled = [] {
    if (!HighAddressesAsked()) return false;
    std::string error;
    if (!FillLowAddressSpace(error)) {
      std::fprintf(stderr, "%s: %s\n", kHighAddressesVariable, error.c_str());
      std::exit(1);
    }
    return true;
  }();
  (void)filled;
}

void NoteAddress(const void* address) {
  if (address == nullptr) return;
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::uintptr_t lowest = gLowest.load(std::memory_order_relaxed);
  // A failed exchange reloads lowest, so the loop ends once this address is stored or one at least
  // as low is there.
  while (at < lowest && !gLowest.compare_exchange_weak(lowest, at, std::memory_order_relaxed)) {
  }
  gCount.fetch_add(1, std::memory_order_relaxed);
}

NotedAddresses TakeNotedAddresses() {
  NotedAddresses noted;
  noted.lowest = gLowest.exchange(UINTPTR_MAX, std::memory_order_relaxed);
  noted.count = gCount.exchange(0, std::memory_order_relaxed);
  return noted;
}

}  // namespace zrkhost
