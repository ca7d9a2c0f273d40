#include <atomic>

#include "resolver/entry_guard.h"

namespace zrkhost {
namespace {

// Lock-free, so that noting a failure can itself never fail: the first
// failure's facts are written by whoever raises the count from zero.
std::atomic<int> gCount{0};
std::atomic<const char*> gEntryPoint{nullptr};
std::atomic<std::size_t> gBytes{0};

}  // namespace

void NoteHostFailure(const char* entryPoint, std::size_t bytes) noexcept {
  if (gCount.fetch_add(1) == 0) {
    gEntryPoint.store(entryPoint);
    gBytes.store(bytes);
  }
}

HostFailures TakeHostFailures() noexcept {
  HostFailures failures;
  failures.entryPoint = gEntryPoint.exchange(nullptr);
  failures.bytes = gBytes.exchange(0);
  failures.count = gCount.exchange(0);
  return failures;
}

}  // namespace zrkhost
