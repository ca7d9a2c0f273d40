// Zero-filled working blocks: the size rules, BlockOwner and the
// fault-injection seam the other tests rely on.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/blocks.h"

namespace {

using zrk::testing::FailAllocationAt;
using zrk::testing::LiveBlocks;

class BlocksTest : public ::testing::Test {
 protected:
  void SetUp() override { FailAllocationAt(0); }
  void TearDown() override { FailAllocationAt(0); }
};

TEST_F(BlocksTest, SizesOutsideTheServedRangeGiveNoBlockWithoutAskingTheSystem) {
  const std::int64_t refused[] = {0, -1, INT64_MIN, 0x80000000LL, 0x100000000LL, INT64_MAX};
  const std::int64_t live = LiveBlocks();
  // An injected failure is consumed only by a request that would reach
  // the system: it is still pending after all the refused sizes.
  FailAllocationAt(1);
  for (std::int64_t count : refused) EXPECT_EQ(AllocZeroed(count), nullptr) << count;
  EXPECT_EQ(AllocZeroed(1), nullptr);
  EXPECT_EQ(LiveBlocks(), live);
}

TEST_F(BlocksTest, TheLargestServedSizeAsksTheSystem) {
  // The failure is injected at the first request that reaches the system;
  // the next small one then succeeds, so 0x7FFFFFFF was such a request.
  FailAllocationAt(1);
  EXPECT_EQ(AllocZeroed(0x7FFFFFFF), nullptr);
  void* block = AllocZeroed(1);
  ASSERT_NE(block, nullptr);
  FreeBlock(block);
}

TEST_F(BlocksTest, BlocksAreZeroFilledAndCounted) {
  const std::int64_t live = LiveBlocks();
  for (std::int64_t count : {std::int64_t{1}, std::int64_t{3}, std::int64_t{4096}}) {
    auto* block = static_cast<unsigned char*>(AllocZeroed(count));
    ASSERT_NE(block, nullptr) << count;
    EXPECT_EQ(LiveBlocks(), live + 1);
    for (std::int64_t i = 0; i < count; ++i) ASSERT_EQ(block[i], 0) << count << " at " << i;
    FreeBlock(block);
    EXPECT_EQ(LiveBlocks(), live);
  }
  FreeBlock(nullptr);
  EXPECT_EQ(LiveBlocks(), live);
}

TEST_F(BlocksTest, OwnerFreesOnEveryWayOutAndReleaseEmptiesIt) {
  const std::int64_t live = LiveBlocks();
  { BlockOwner owner(AllocZeroed(16)); EXPECT_EQ(LiveBlocks(), live + 1); }
  EXPECT_EQ(LiveBlocks(), live);

  EXPECT_THROW(
      {
        BlockOwner owner(AllocZeroed(16));
        throw std::runtime_error("leaving");
      },
      std::runtime_error);
  EXPECT_EQ(LiveBlocks(), live);

  BlockOwner owner(AllocZeroed(8));
  ASSERT_TRUE(owner);
  owner.Release();
  EXPECT_FALSE(owner);
  EXPECT_EQ(owner.get(), nullptr);
  EXPECT_EQ(LiveBlocks(), live);
  owner.Release();  // empty: nothing to free twice
  EXPECT_EQ(LiveBlocks(), live);
}

TEST_F(BlocksTest, InjectedFailureHitsExactlyTheKthRequest) {
  FailAllocationAt(3);
  std::vector<void*> blocks;
  for (int i = 1; i <= 5; ++i) {
    void* block = AllocZeroed(4);
    EXPECT_EQ(block == nullptr, i == 3) << "request " << i;
    blocks.push_back(block);
  }
  for (void* block : blocks) FreeBlock(block);
}

TEST_F(BlocksTest, InjectedFailureIsExactUnderEightThreads) {
  const std::int64_t live = LiveBlocks();
  constexpr int kThreads = 8;
  constexpr int kPerThread = 500;
  FailAllocationAt(kThreads * kPerThread / 2);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&failures] {
      for (int i = 0; i < kPerThread; ++i) {
        BlockOwner owner(AllocZeroed(32));
        if (!owner) failures.fetch_add(1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 1);
  EXPECT_EQ(LiveBlocks(), live);
}

}  // namespace
