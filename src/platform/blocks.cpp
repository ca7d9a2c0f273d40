#include "platform/blocks.h"

#include <atomic>

#include "platform/platform.h"

namespace {

constexpr std::int64_t kLargestBlock = 0x7FFFFFFF;

// Fault injection for tests. gAllocationsUntilFailure counts down once per
// served-size request; the request that takes it from 1 to 0 fails. Zero
// means injection is off. A compare-exchange loop keeps the count exact
// when several threads allocate at once: exactly one request fails.
std::atomic<std::int64_t> gAllocationsUntilFailure{0};
std::atomic<std::int64_t> gLiveBlocks{0};

bool InjectedFailure() {
  std::int64_t remaining = gAllocationsUntilFailure.load(std::memory_order_relaxed);
  while (remaining > 0) {
    if (gAllocationsUntilFailure.compare_exchange_weak(remaining, remaining - 1, std::memory_order_relaxed)) {
      return remaining == 1;
    }
  }
  return false;
}

}  // namespace

void* AllocZeroed(std::int64_t count) {
  // Sizes the system is never asked for: nothing, negative, 2 GB and more.
  if (count < 1 || count > kLargestBlock) return nullptr;
  if (InjectedFailure()) return nullptr;
  void* block = zrk::platform::AllocZeroedBlock(static_cast<std::uint32_t>(count));
  if (block != nullptr) gLiveBlocks.fetch_add(1, std::memory_order_relaxed);
  return block;
}

void FreeBlock(void* block) {
  if (block == nullptr) return;
  gLiveBlocks.fetch_sub(1, std::memory_order_relaxed);
  zrk::platform::FreeZeroedBlock(block);
}

namespace zrk::testing {

void FailAllocationAt(std::int64_t k) {
  gAllocationsUntilFailure.store(k > 0 ? k : 0, std::memory_order_relaxed);
}

std::int64_t LiveBlocks() { return gLiveBlocks.load(std::memory_order_relaxed); }

}  // namespace zrk::testing
