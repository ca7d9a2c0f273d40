// The growable buffer of the uu methods: its limit and its failures.
#include "uu_codec/byte_buffer.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "platform/blocks.h"

namespace zrk::uu {
namespace {

TEST(UuByteBuffer, GrowsAndKeepsItsBytes) {
  ByteBuffer buffer;
  EXPECT_TRUE(buffer.empty());
  buffer.Reserve(0);  // nothing to reserve, no block asked for
  EXPECT_EQ(buffer.capacity(), 0);
  std::string expected;
  for (int i = 0; i < 300; ++i) {
    const std::string piece = std::to_string(i) + ",";
    buffer.Append(piece.data(), static_cast<std::int64_t>(piece.size()));
    expected += piece;
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(buffer.size())),
            expected);
  const unsigned char* extended = buffer.Extend(10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(extended[i], 0) << "new bytes are zero";
}

TEST(UuByteBuffer, PastTheLimitIsALengthFailure) {
  ByteBuffer buffer;
  EXPECT_THROW(buffer.Reserve(std::int64_t{0x7FFFFFFF} + 1), std::length_error);
  EXPECT_THROW(buffer.Reserve(-1), std::length_error);
  buffer.Append("abc", 3);
  EXPECT_THROW(buffer.Extend(std::int64_t{0x7FFFFFFF} - 2), std::length_error);
  EXPECT_THROW(buffer.Extend(-1), std::length_error);
  EXPECT_EQ(buffer.size(), 3) << "a failed growth changes nothing";
}

TEST(UuByteBuffer, AnAllocationThatFailsIsBadAlloc) {
  const std::int64_t liveBefore = zrk::testing::LiveBlocks();
  {
    ByteBuffer buffer;
    buffer.Append("abc", 3);
    zrk::testing::FailAllocationAt(1);
    EXPECT_THROW(buffer.Reserve(4096), std::bad_alloc);
    zrk::testing::FailAllocationAt(0);
    EXPECT_EQ(buffer.size(), 3);
    EXPECT_EQ(buffer.data()[2], 'c');
  }
  EXPECT_EQ(zrk::testing::LiveBlocks(), liveBefore) << "the buffer's blocks all went back";
}

}  // namespace
}  // namespace zrk::uu
