// Zero-filled working blocks. Every working buffer of the plug-in comes
// from AllocZeroed and goes back through FreeBlock (or a BlockOwner).
#pragma once
#include <cstdint>

// A block of `count` zero bytes, or null. Counts outside 1..0x7FFFFFFF give
// null without asking the system.
void* AllocZeroed(std::int64_t count);
// Returns a block from AllocZeroed; null is ignored.
void FreeBlock(void* block);

// Scoped holder of one block: frees it on every way out of the scope.
// Release() frees early and empties the owner.
class BlockOwner {
 public:
  BlockOwner() = default;
  explicit BlockOwner(void* block) : block_(block) {}
  ~BlockOwner() { Release(); }
  BlockOwner(const BlockOwner&) = delete;
  BlockOwner& operator=(const BlockOwner&) = delete;

  void* get() const { return block_; }
  unsigned char* bytes() const { return static_cast<unsigned char*>(block_); }
  explicit operator bool() const { return block_ != nullptr; }
  void Release() noexcept {
    if (block_ != nullptr) {
      void* block = block_;
      block_ = nullptr;
      FreeBlock(block);
    }
  }

 private:
  void* block_ = nullptr;
};

namespace zrk::testing {
// Fault-injection seam: the k-th AllocZeroed from now on (1 = the next)
// that asks for a servable size (1..0x7FFFFFFF), and only it, gives null;
// 0 switches injection off. Safe to call while other threads allocate.
// LiveBlocks counts blocks handed out and not yet freed, process-wide.
void FailAllocationAt(std::int64_t k);
std::int64_t LiveBlocks();
}  // namespace zrk::testing
