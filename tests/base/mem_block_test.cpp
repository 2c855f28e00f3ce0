/*
 * Follows the length and capacity of a CMemBlock separately through appends, pops and copies.
 */
#include "adas_svc/base/mem_block.h"

#include <gtest/gtest.h>

#include <string>

namespace zq::rpc {
namespace {

std::string Text(const CMemBlock& block) { return {block.View().begin(), block.View().end()}; }

TEST(MemBlock, GrowsByItsRateAndKeepsItsContent) {
  CMemBlock block;
  block.SetAutoResizeRate(0.5);
  block.Append("0123456789", 10);
  // 10 bytes needed, plus half as much again, give 15; likewise 16 give 24 below.
  EXPECT_EQ(block.GetMaxLen(), 15U);
  block.FillBack('x', 5);
  EXPECT_EQ(block.GetMaxLen(), 15U);
  block.AppendU8('!');
  EXPECT_EQ(block.GetMaxLen(), 24U);
  block.AppendU16(0x4142, true);
  block.AppendU32(0x43444546, false);
  block.FillBack('y', 3);
  // FillBack takes exactly the 25 bytes it needs, without the extra half.
  EXPECT_EQ(block.GetMaxLen(), 25U);
  EXPECT_FALSE(block.FillBack('z', UINT32_MAX));
  EXPECT_EQ(Text(block), "0123456789xxxxx!ABFEDCyyy");
}

TEST(MemBlock, ShrinksWithoutReleasingAndCopiesDeeply) {
  CMemBlock block(16);
  block.Set("abcdef", 6);
  const CMemBlock copy = block;
  block.PopFront(3);
  block.PopBack(1);
  EXPECT_EQ(Text(block), "de");
  block.PopFront(10);
  EXPECT_EQ(Text(block), "");
  block.Set("ab", 2);
  // A null source empties the block whatever the length says, and the capacity stays.
  block.Set(nullptr, 5);
  EXPECT_EQ(block.GetLen(), 0U);
  EXPECT_EQ(block.GetMaxLen(), 16U);
  EXPECT_EQ(Text(copy), "abcdef");
  EXPECT_EQ(copy.GetMaxLen(), 16U);
}

}  // namespace
}  // namespace zq::rpc
