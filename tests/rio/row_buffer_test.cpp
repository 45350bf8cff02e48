#include "raster/rio/row_buffer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/picture/scratch_heap.h"
#include "raster/rio/status.h"

namespace rio_row_buffer_test {

namespace {

using Runs = std::vector<std::int32_t>;

Runs ListOf(const sline* list) {
  Runs out;
  for (; list[0] != -1; list += 2) out.insert(out.end(), {list[0], list[1]});
  out.insert(out.end(), {-1, -1});
  return out;
}

RCB* RcbWithColumns(std::int32_t columns) {
  RCB* rcb = rioAllocRCB(nullptr);
  rcb->columns = columns;
  return rcb;
}

TEST(RowBuffer, SizedForTheWidestRow) {
  RastScratchScope scope;
  const std::pair<std::int32_t, std::uint64_t> sizes[] = {
      {3, 32}, {0, 16}, {1, 24}, {32767, 131088}};
  for (auto [columns, bytes] : sizes) {
    RCB* rcb = RcbWithColumns(columns);
    ASSERT_EQ(rioAllocRowBuffer(rcb), 0);
    EXPECT_EQ(rcb->rowBufferBytes, bytes) << columns;
    EXPECT_EQ(ListOf(rcb->row), (Runs{-1, -1}));
    EXPECT_EQ(rcb->row[-2], 0);
    EXPECT_EQ(rcb->row[-1], 0);
    // The widest row (a run on every other pixel) and its end pair fit.
    EXPECT_GE(rioRowBufferValues(rcb), 2 * ((columns + 1) / 2) + 2);
    rioFreeRCB(rcb);
  }
  RCB* three = RcbWithColumns(3);
  rioAllocRowBuffer(three);
  EXPECT_EQ(rioRowBufferValues(three), 6);  // 0-1, 2-3 and the end pair
  rioFreeRCB(three);
}

TEST(RowBuffer, PairAllocatesOnceAndFreesBoth) {
  RastScratchScope scope;
  RCB* rcb = RcbWithColumns(100);
  ASSERT_EQ(rioAllocRowBufferPair(rcb), 0);
  EXPECT_EQ(rcb->rowBufferCount, 2);
  sline* row = rcb->row;
  sline* reference = rcb->referenceRow;
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(rioAllocRowBufferPair(rcb), 0);
  EXPECT_EQ(rcb->row, row);
  EXPECT_EQ(rcb->referenceRow, reference);
  EXPECT_EQ(rioSwapRasterSline(rcb), 0);
  EXPECT_EQ(rcb->row, reference);
  EXPECT_EQ(rioFreeRowBuffers(rcb), 0);
  EXPECT_EQ(rcb->row, nullptr);
  EXPECT_EQ(rcb->referenceRow, nullptr);
  EXPECT_EQ(rcb->rowBufferCount, 0);
  rioFreeRCB(rcb);
}

TEST(RowBuffer, FailuresRecordTheirCode) {
  RastScratchScope scope;
  std::uint64_t blocks = heapfault::LiveBlocks();
  RCB* rcb = RcbWithColumns(100);
  heapfault::FailNthAllocation(1);
  EXPECT_EQ(rioAllocRowBuffer(rcb), kRioNoMemory);
  EXPECT_EQ(rcb->status, kRioNoMemory);
  rcb->status = 0;
  heapfault::FailNthAllocation(2);  // the reference row
  EXPECT_EQ(rioAllocRowBufferPair(rcb), kRioNoMemory);
  EXPECT_EQ(rcb->row, nullptr);
  EXPECT_EQ(rcb->rowBufferCount, 0);
  heapfault::FailNthAllocation(0);
  rcb->status = 0;
  for (std::int32_t columns : {-1, kRioMaxPageSide + 1}) {
    rcb->columns = columns;
    EXPECT_EQ(rioAllocRowBuffer(rcb), kRioBadColumns) << columns;
    rcb->status = 0;
  }
  rioFreeRCB(rcb);
  EXPECT_EQ(heapfault::LiveBlocks(), blocks);
}

TEST(RowBuffer, ClipRasterSline) {
  struct Case {
    Runs in;
    std::int32_t columns;
    Runs out;
  } cases[] = {
      {{5, 10, 10, 20, 30, 40, -1, -1}, 35, {5, 20, 30, 35, -1, -1}},
      {{40, 50, -1, -1}, 35, {-1, -1}},
      {{3, 3, 4, 6, -1, -1}, 35, {4, 6, -1, -1}},
      {{0, 4, 3, 6, -1, -1}, 10, {0, 6, -1, -1}},
      // Negative starts are raised to 0 and never write before the list.
      {{-7, -3, -5, 2, 4, 5, -1, -1}, 10, {0, 2, 4, 5, -1, -1}},
      // Out of order: merged into what was written, never shortened or reversed.
      {{10, 20, 2, 5, 25, 30, -1, -1}, 40, {10, 20, 25, 30, -1, -1}},
      {{-1, -1}, 10, {-1, -1}},
  };
  for (Case& c : cases) {
    Runs list = c.in;
    list.insert(list.begin(), {0, 0});  // a prefix, as row buffers have
    rioClipRasterSline(list.data() + 2, c.columns);
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(list[1], 0);
    EXPECT_EQ(ListOf(list.data() + 2), c.out);
  }
}

TEST(RowBuffer, AppendShiftedSline) {
  struct Case {
    Runs destination;
    std::size_t lastIndex;
    Runs source;
    std::int32_t offset;
    Runs out;
    std::size_t newLastIndex;
  } cases[] = {
      {{0, 10, -1, -1}, 1, {0, 5, 8, 9, -1, -1}, 10, {0, 15, 18, 19, -1, -1}, 3},
      {{0, 10, -1, -1}, 1, {0, 5, 8, 9, -1, -1}, 11, {0, 10, 11, 16, 19, 20, -1, -1}, 5},
      {{-1, -1}, 0, {2, 4, -1, -1}, 512, {514, 516, -1, -1}, 1},
      {{0, 10, -1, -1}, 1, {-1, -1}, 10, {0, 10, -1, -1}, 1},
      {{0, 10, -1, -1}, 1, {0, 3, -1, -1}, 10, {0, 13, -1, -1}, 1},
  };
  for (Case& c : cases) {
    Runs buffer = c.destination;
    buffer.resize(16, 99);
    sline* last = rioAppendShiftedSline(buffer.data() + c.lastIndex, c.source.data(), c.offset);
    EXPECT_EQ(ListOf(buffer.data()), c.out);
    EXPECT_EQ(last - buffer.data(), std::ptrdiff_t(c.newLastIndex));
  }
}

}  // namespace

}  // namespace rio_row_buffer_test
