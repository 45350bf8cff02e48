// Named private heaps and block pools: the order elements are handed out in, reuse, reset and
// the failure paths.
#include "raster/picture/block_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/picture/rast_error.h"
#include "raster/picture/scratch_heap.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/support/picture_model.h"

namespace picture_block_pool_test {

namespace {

using BlockPoolTest = HeapCheckedTest;
using Reports = std::vector<std::pair<int, std::string>>;

char* Bytes(void* p) { return static_cast<char*>(p); }
void* ChunkLink(void* chunk) { return *static_cast<void**>(chunk); }

TEST_F(BlockPoolTest, InitPoolMakesTheFirstRequestGrow) {
  for (int size : {16, 24, 32, 64, 80, 128, 4088}) {
    BlockPool pool;
    std::memset(&pool, 0x5a, sizeof pool);
    EXPECT_EQ(InitPool(&pool, size), 1);
    EXPECT_EQ(pool.heap, nullptr);
    EXPECT_EQ(pool.firstChunk, nullptr);
    EXPECT_EQ(pool.lastChunk, nullptr);
    EXPECT_EQ(pool.freeList, nullptr);
    EXPECT_EQ(pool.perChunk, 4088 / size);
    EXPECT_EQ(pool.usedInLast, pool.perChunk);
    EXPECT_EQ(pool.elementSize, size);
  }
}

TEST_F(BlockPoolTest, ElementsAreCutFromChunksInOrder) {
  BlockPool* pool = AllocPool(128, "test pool");
  ASSERT_NE(pool, nullptr);
  void* first = GetPoolElement(pool);
  ASSERT_NE(pool->firstChunk, nullptr);
  EXPECT_EQ(first, Bytes(pool->firstChunk) + 8);
  for (int i = 1; i < 31; ++i)
    EXPECT_EQ(GetPoolElement(pool), Bytes(pool->firstChunk) + 8 + 128 * i);
  void* thirtySecond = GetPoolElement(pool);
  EXPECT_NE(pool->lastChunk, pool->firstChunk);
  EXPECT_EQ(ChunkLink(pool->firstChunk), pool->lastChunk);
  EXPECT_EQ(ChunkLink(pool->lastChunk), nullptr);
  EXPECT_EQ(thirtySecond, Bytes(pool->lastChunk) + 8);
  EXPECT_EQ(pool->usedInLast, 1);
  FreePool(pool);
}

TEST_F(BlockPoolTest, ReturnedElementsComeBackLastInFirstOutAfterTheChunkIsFull) {
  BlockPool* pool = AllocPool(16, "test pool");
  std::vector<void*> taken;
  for (int i = 0; i < 10; ++i) taken.push_back(GetPoolElement(pool));
  PutPoolElement(pool, taken[2]);
  PutPoolElement(pool, taken[7]);
  std::set<void*> seen(taken.begin(), taken.end());
  for (int i = 10; i < 255; ++i) EXPECT_TRUE(seen.insert(GetPoolElement(pool)).second) << i;
  EXPECT_EQ(GetPoolElement(pool), taken[7]);
  EXPECT_EQ(GetPoolElement(pool), taken[2]);
  void* chunk = pool->lastChunk;
  GetPoolElement(pool);
  EXPECT_NE(pool->lastChunk, chunk);
  FreePool(pool);
}

TEST_F(BlockPoolTest, EightByteElementsAreNeverReused) {
  BlockPool* pool = AllocPool(8, "test pool");
  ASSERT_EQ(pool->perChunk, 511);
  void* element = GetPoolElement(pool);
  PutPoolElement(pool, element);
  EXPECT_EQ(pool->freeList, nullptr);
  for (int i = 0; i < 2 * 511; ++i) EXPECT_NE(GetPoolElement(pool), element);
  FreePool(pool);
}

TEST_F(BlockPoolTest, ResetWithoutAHeapReleasesChunksToTheScratchHeapAndStaysUsable) {
  RastScratchScope scratch;
  ASSERT_TRUE(scratch.ok());
  std::uint64_t blocks = heapfault::LiveBlocks();
  BlockPool pool;
  InitPool(&pool, 24);
  for (int i = 0; i < 400; ++i) ASSERT_NE(GetPoolElement(&pool), nullptr);
  EXPECT_EQ(heapfault::LiveBlocks(), blocks + 3);
  ResetPool(&pool);
  EXPECT_EQ(heapfault::LiveBlocks(), blocks);
  EXPECT_EQ(pool.firstChunk, nullptr);
  EXPECT_EQ(pool.freeList, nullptr);
  EXPECT_EQ(pool.usedInLast, pool.perChunk);
  void* element = GetPoolElement(&pool);
  EXPECT_EQ(element, Bytes(pool.firstChunk) + 8) << "a fresh chunk";
  ResetPool(&pool);
}

TEST_F(BlockPoolTest, PoolWithoutAHeapNeedsTheScratchHeap) {
  ASSERT_EQ(RastScratchHeap, nullptr);
  BlockPool pool;
  InitPool(&pool, 32);
  EXPECT_EQ(GetPoolElement(&pool), nullptr);
  EXPECT_EQ(RastLastError, 0);
}

TEST_F(BlockPoolTest, ResetOfAPoolWithAHeapDestroysIt) {
  std::uint64_t heaps = heapfault::LiveHeaps();
  BlockPool* pool = AllocPool(64, "test pool");
  EXPECT_EQ(heapfault::LiveHeaps(), heaps + 1);
  for (int i = 0; i < 200; ++i) GetPoolElement(pool);
  ResetPool(pool);
  EXPECT_EQ(heapfault::LiveHeaps(), heaps);
}

TEST_F(BlockPoolTest, NullIsAcceptedWhereNothingIsToBeReleased) {
  ErrorCapture capture;
  std::uint64_t heaps = heapfault::LiveHeaps();
  std::uint64_t blocks = heapfault::LiveBlocks();
  FreePool(nullptr);
  DestroyNamedHeap(nullptr);
  EXPECT_EQ(heapfault::LiveHeaps(), heaps);
  EXPECT_EQ(heapfault::LiveBlocks(), blocks);
  EXPECT_EQ(RastLastError, 0);
  EXPECT_TRUE(capture.reports().empty());
}

TEST_F(BlockPoolTest, HeapCreationFailureIsReportedUnderTheCallersName) {
  ErrorCapture capture;
  heapfault::FailNthAllocation(1);
  EXPECT_EQ(CreateNamedHeap(0, "Despeckle"), nullptr);
  heapfault::FailNthAllocation(0);
  EXPECT_EQ(RastLastError, 1);
  EXPECT_EQ(capture.reports(), (Reports{{1, "Despeckle"}}));
}

TEST_F(BlockPoolTest, AllocPoolFailsWithoutLeavingAHeap) {
  {
    ErrorCapture capture;
    heapfault::FailNthAllocation(1);
    EXPECT_EQ(AllocPool(16, "RunPool"), nullptr);
    EXPECT_EQ(capture.reports(), (Reports{{1, "RunPool"}}));
  }
  {
    ErrorCapture capture;
    rastClearLastError();
    heapfault::FailNthAllocation(2);
    EXPECT_EQ(AllocPool(16, "RunPool"), nullptr);
    EXPECT_TRUE(capture.reports().empty()) << "the record's failure is not reported";
    EXPECT_EQ(RastLastError, 0);
  }
  heapfault::FailNthAllocation(0);
}

TEST_F(BlockPoolTest, FailedGrowthLeavesThePoolAsItWas) {
  BlockPool* pool = AllocPool(128, "test pool");
  for (int i = 0; i < 31; ++i) GetPoolElement(pool);
  BlockPool before = *pool;
  ErrorCapture capture;
  heapfault::FailNthAllocation(1);
  EXPECT_EQ(GetPoolElement(pool), nullptr);
  heapfault::FailNthAllocation(0);
  EXPECT_EQ(std::memcmp(&before, pool, sizeof before), 0);
  EXPECT_TRUE(capture.reports().empty());
  EXPECT_EQ(RastLastError, 0);
  EXPECT_NE(GetPoolElement(pool), nullptr);
  FreePool(pool);
}

TEST_F(BlockPoolTest, ScratchAllocZeroedFillsWithZeroAndRefusesOverflow) {
  RastScratchScope scratch;
  auto* block = static_cast<unsigned char*>(ScratchAllocZeroed(37, 11));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 37 * 11; ++i) EXPECT_EQ(block[i], 0) << i;
  EXPECT_EQ(ScratchAllocZeroed(SIZE_MAX / 2, 3), nullptr);
}

}  // namespace

}  // namespace picture_block_pool_test
