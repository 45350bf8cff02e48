#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/heap/win32_heap.h"
#include "raster/picture/ogmm.h"
#include "raster/picture/rast_error.h"
#include "tests/support/picture_model.h"

namespace picture_ogmm_test {

namespace {

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Each test holds the pool for its whole run and must leave no heap behind.
class OgmmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    heapsBefore_ = heapfault::LiveHeaps();
    ASSERT_EQ(JOV_initOGMMPool(), 1);
    blocksAfterInit_ = heapfault::LiveBlocks();
  }
  void TearDown() override {
    heapfault::FailNthAllocation(0);
    JOV_destroyOGMMPool();
    EXPECT_EQ(heapfault::LiveHeaps(), heapsBefore_);
    EXPECT_EQ(JOV_allocOGMMBlock(8), nullptr);
  }
  // Chunks and direct blocks the pool holds in its heap.
  std::uint64_t HeldBlocks() const { return heapfault::LiveBlocks() - blocksAfterInit_; }

 private:
  std::uint64_t heapsBefore_ = 0;
  std::uint64_t blocksAfterInit_ = 0;
};

}  // namespace

TEST_F(OgmmTest, BlocksAreAlignedWhateverWasAskedBefore) {
  EXPECT_EQ(JOV_allocOGMMBlock(0), nullptr);  // no chunk yet: no current position
  char* first = static_cast<char*>(JOV_allocOGMMBlock(10));
  char* second = static_cast<char*>(JOV_allocOGMMBlock(10));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second - first, 16);
  EXPECT_EQ(HeldBlocks(), 1u);
  for (std::uint32_t size : {1u, 3u, 7u, 8u, 13u, 17u, 31u, 100u, 1001u}) {
    void* block = JOV_allocOGMMBlock(size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Address(block) % 16, 0u) << size;
    std::memset(block, 0xAB, size);
  }
  // A request of 0 bytes answers where the next block will start, reserving nothing.
  void* here = JOV_allocOGMMBlock(0);
  EXPECT_EQ(JOV_allocOGMMBlock(4), here);
  EXPECT_EQ(JOV_freeOGMMBlock(first), 1);
  EXPECT_NE(JOV_allocOGMMBlock(10), first);  // freed blocks are not reused one by one
}

TEST_F(OgmmTest, ARequestThatDoesNotFitStartsANewChunk) {
  char* big = static_cast<char*>(JOV_allocOGMMBlock(200000));
  ASSERT_NE(big, nullptr);
  char* next = static_cast<char*>(JOV_allocOGMMBlock(100000));
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(HeldBlocks(), 2u);
  // The rest of the first chunk is abandoned: the small block follows in the new chunk.
  char* small = static_cast<char*>(JOV_allocOGMMBlock(1000));
  EXPECT_EQ(small, next + 100000);
  std::memset(big, 1, 200000);
  std::memset(next, 2, 100000);
  EXPECT_EQ(big[199999], 1);
}

TEST_F(OgmmTest, ChunkSizeIsHalvedWhileTheHeapRefuses) {
  // Every attempt fails: 256000, 128000, ... 2000 for 1000 bytes, then the size is not above
  // 2 x 1008 + 12 and the request gives up.
  heapfault::FailFromNthAllocation(1);
  EXPECT_EQ(JOV_allocOGMMBlock(1000), nullptr);
  EXPECT_EQ(heapfault::AttemptedAllocations(), 8u);
  heapfault::FailFromNthAllocation(1);
  EXPECT_EQ(JOV_allocOGMMBlock(kOgmmChunkSize / 4 - 1000), nullptr);
  EXPECT_EQ(heapfault::AttemptedAllocations(), 3u);  // the full, half and quarter chunk size
  heapfault::FailFromNthAllocation(0);

  // A refused first attempt gives a half-size chunk, filled to its last byte before the next.
  heapfault::FailNthAllocation(1);
  char* block = static_cast<char*>(JOV_allocOGMMBlock(1000));
  ASSERT_NE(block, nullptr);
  char* rest = static_cast<char*>(JOV_allocOGMMBlock(kOgmmChunkSize / 2 - 16 - 1008));
  EXPECT_EQ(rest, block + 1008);
  EXPECT_EQ(HeldBlocks(), 1u);
  std::memset(rest, 3, kOgmmChunkSize / 2 - 16 - 1008);
  EXPECT_NE(JOV_allocOGMMBlock(16), nullptr);
  EXPECT_EQ(HeldBlocks(), 2u);
}

TEST_F(OgmmTest, LargeRequestsGetAChunkOfTheirOwn) {
  char* before = static_cast<char*>(JOV_allocOGMMBlock(32));
  std::uint32_t huge = 8 * 40000;  // a run raster's row table for a tall image
  char* block = static_cast<char*>(JOV_allocOGMMBlock(huge));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(Address(block) % 16, 0u);
  std::memset(block, 0x5A, huge);  // the whole block is usable (ASan checks the bounds)
  EXPECT_EQ(HeldBlocks(), 2u);
  // The current chunk goes on serving small requests.
  EXPECT_EQ(JOV_allocOGMMBlock(32), before + 32);

  void* zeroed = JOV_callocOGMMBlock(1000, 300);
  ASSERT_NE(zeroed, nullptr);
  const char* bytes = static_cast<const char*>(zeroed);
  for (int i = 0; i < 300000; i += 997) EXPECT_EQ(bytes[i], 0);
  // A product beyond 32 bits is refused instead of wrapping round to a small block.
  EXPECT_EQ(JOV_callocOGMMBlock(65536, 65537), nullptr);
  EXPECT_EQ(JOV_callocOGMM(65536, 65537), nullptr);

  EXPECT_EQ(JOV_freeOGMMTag(0), 1);
  EXPECT_EQ(HeldBlocks(), 0u);
}

TEST_F(OgmmTest, LargeFirstRequestThenSmallOnes) {
  char* block = static_cast<char*>(JOV_allocOGMMBlock(kOgmmChunkSize));
  ASSERT_NE(block, nullptr);
  std::memset(block, 1, kOgmmChunkSize);
  void* small = JOV_allocOGMMBlock(16);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(HeldBlocks(), 2u);
}

TEST_F(OgmmTest, BulkReleaseByTag) {
  EXPECT_EQ(JOV_freeOGMMTag(0), 1);  // an empty pool
  EXPECT_EQ(JOV_freeOGMMTag(5), 0);  // nothing set aside under 5

  JOV_allocOGMMBlock(200000);
  JOV_allocOGMMBlock(200000);
  EXPECT_EQ(HeldBlocks(), 2u);
  JOV_tagOGMMChunks(5);
  char* later = static_cast<char*>(JOV_allocOGMMBlock(100));
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(HeldBlocks(), 3u);

  EXPECT_EQ(JOV_freeOGMMTag(5), 1);  // only the group set aside
  EXPECT_EQ(HeldBlocks(), 1u);
  later[99] = 1;
  EXPECT_EQ(JOV_freeOGMMTag(5), 0);
  EXPECT_EQ(JOV_freeOGMMTag(0), 1);
  EXPECT_EQ(HeldBlocks(), 0u);

  // A tag set on an empty list frees its slot and answers 0.
  JOV_tagOGMMChunks(6);
  EXPECT_EQ(JOV_freeOGMMTag(6), 0);
  EXPECT_EQ(JOV_freeOGMMTag(6), 0);

  // After a release the next block comes from a fresh chunk.
  EXPECT_NE(JOV_allocOGMMBlock(8), nullptr);
  EXPECT_EQ(HeldBlocks(), 1u);
}

TEST_F(OgmmTest, TrimKeepsTheNewestChunk) {
  JOV_allocOGMMBlock(200000);
  char* newest = static_cast<char*>(JOV_allocOGMMBlock(200000));
  JOV_allocOGMMBlock(400000);  // a chunk of its own, behind the newest
  EXPECT_EQ(HeldBlocks(), 3u);
  EXPECT_EQ(JOV_trimOGMMPool(), 1);
  EXPECT_EQ(HeldBlocks(), 1u);
  EXPECT_EQ(JOV_allocOGMMBlock(200000), newest);
  EXPECT_EQ(JOV_allocOGMMBlock(kOgmmChunkSize - 16 - 200000), newest + 200000);
  EXPECT_EQ(HeldBlocks(), 1u);
}

TEST_F(OgmmTest, ResetForgetsWithoutFreeing) {
  JOV_allocOGMMBlock(100);
  JOV_tagOGMMChunks(3);
  JOV_allocOGMMBlock(100);
  EXPECT_EQ(HeldBlocks(), 2u);
  JOV_resetOGMMPool();
  EXPECT_EQ(JOV_freeOGMMTag(3), 0);
  EXPECT_EQ(JOV_freeOGMMTag(0), 1);
  EXPECT_EQ(HeldBlocks(), 2u);  // forgotten chunks stay until the pool is destroyed

  JOV_allocOGMMBlock(100);
  JOV_tagOGMMChunks(4);
  JOV_clearOGMMState();  // keeps what was set aside
  EXPECT_EQ(JOV_freeOGMMTag(4), 1);
}

TEST_F(OgmmTest, DirectBlocks) {
  auto* zeroed = static_cast<unsigned char*>(JOV_callocOGMM(10, 100));
  ASSERT_NE(zeroed, nullptr);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(zeroed[i], 0);
  void* plain = JOV_allocOGMM(64);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(HeldBlocks(), 2u);
  EXPECT_EQ(JOV_freeOGMM(zeroed), 1);
  EXPECT_EQ(JOV_freeOGMM(plain), 1);
  EXPECT_EQ(HeldBlocks(), 0u);
  heapfault::FailNthAllocation(1);
  EXPECT_EQ(JOV_callocOGMM(1, 8), nullptr);
}

TEST_F(OgmmTest, NestedCreateAndDestroyKeepThePool) {
  char* outer = static_cast<char*>(JOV_allocOGMMBlock(64));
  ASSERT_NE(outer, nullptr);
  // An inner user (a cleaning step inside an engine call) creates and destroys the pool.
  ASSERT_EQ(JOV_initOGMMPool(), 1);
  EXPECT_EQ(JOV_allocOGMMBlock(64), outer + 64);  // the same pool, its state untouched
  JOV_destroyOGMMPool();
  // The outer user's blocks are still there and the pool still allocates.
  std::memset(outer, 7, 64);
  EXPECT_NE(JOV_allocOGMMBlock(64), nullptr);
  EXPECT_NE(JOV_callocOGMM(1, 8), nullptr);
}

TEST_F(OgmmTest, SizeClassModeReusesFreedBlocksOfTheirClass) {
  ASSERT_EQ(JOV_setOGMMMode(kOgmmSizeClassMode), 1);
  char* a = static_cast<char*>(JOV_allocOGMMBlock(40));
  char* b = static_cast<char*>(JOV_allocOGMMBlock(40));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Address(a) % 16, 0u);
  EXPECT_EQ(b - a, 48 + 16) << "each block follows its 16-byte header";
  EXPECT_EQ(JOV_freeOGMMBlock(a), 1);
  EXPECT_EQ(JOV_freeOGMMBlock(b), 1);
  // The last freed of a class comes back first, for any size of the class (33 .. 48).
  EXPECT_EQ(JOV_allocOGMMBlock(33), b);
  EXPECT_EQ(JOV_allocOGMMBlock(48), a);
  EXPECT_NE(JOV_allocOGMMBlock(40), a);
  // Other classes and blocks of 3200 bytes or more are not served from that list.
  char* c = static_cast<char*>(JOV_allocOGMMBlock(40));
  JOV_freeOGMMBlock(c);
  EXPECT_NE(JOV_allocOGMMBlock(49), c);
  EXPECT_EQ(JOV_allocOGMMBlock(32 + 1), c);
  void* large = JOV_allocOGMMBlock(3200);
  JOV_freeOGMMBlock(large);
  EXPECT_NE(JOV_allocOGMMBlock(3200), large);
  void* below = JOV_allocOGMMBlock(3199);
  JOV_freeOGMMBlock(below);
  EXPECT_EQ(JOV_allocOGMMBlock(3190), below);
  // A zeroed block taken from a list is zeroed again.
  auto* used = static_cast<unsigned char*>(JOV_allocOGMMBlock(24));
  std::memset(used, 0xEE, 24);
  JOV_freeOGMMBlock(used);
  EXPECT_EQ(JOV_callocOGMMBlock(3, 8), used);
  for (int i = 0; i < 24; ++i) ASSERT_EQ(used[i], 0) << i;
}

TEST_F(OgmmTest, ExactSizeModeReusesOnlyTheSameSize) {
  ASSERT_EQ(JOV_setOGMMMode(kOgmmExactSizeMode), 1);
  void* forty = JOV_allocOGMMBlock(40);
  JOV_freeOGMMBlock(forty);
  EXPECT_NE(JOV_allocOGMMBlock(33), forty);
  EXPECT_EQ(JOV_allocOGMMBlock(40), forty);
  // Sizes get their lists as blocks of them are freed, up to 199 different sizes.
  for (std::uint32_t size = 1; size <= 198; ++size) JOV_freeOGMMBlock(JOV_allocOGMMBlock(size));
  void* lastListed = JOV_allocOGMMBlock(5000);
  JOV_freeOGMMBlock(lastListed);
  void* unlisted = JOV_allocOGMMBlock(6000);
  JOV_freeOGMMBlock(unlisted);
  EXPECT_EQ(JOV_allocOGMMBlock(5000), lastListed);
  EXPECT_NE(JOV_allocOGMMBlock(6000), unlisted);
  // Freeing chunks forgets the lists: nothing freed comes back from a chunk that went away.
  void* kept = JOV_allocOGMMBlock(40);
  JOV_freeOGMMBlock(kept);
  EXPECT_EQ(JOV_freeOGMMTag(0), 1);
  EXPECT_EQ(HeldBlocks(), 0u);
  void* fresh = JOV_allocOGMMBlock(40);
  ASSERT_NE(fresh, nullptr);
  std::memset(fresh, 1, 40);
  EXPECT_EQ(HeldBlocks(), 1u);
}

TEST_F(OgmmTest, ModeChangesOnlyWhileNoBlockCanBeOut) {
  EXPECT_EQ(JOV_setOGMMMode(3), 0);
  EXPECT_EQ(JOV_setOGMMMode(-1), 0);
  void* bumped = JOV_allocOGMMBlock(40);
  EXPECT_EQ(JOV_setOGMMMode(kOgmmSizeClassMode), 0) << "a block is out";
  JOV_tagOGMMChunks(2);
  EXPECT_EQ(JOV_setOGMMMode(kOgmmSizeClassMode), 0) << "set aside, still out";
  EXPECT_EQ(JOV_freeOGMMTag(2), 1);
  ASSERT_EQ(JOV_setOGMMMode(kOgmmSizeClassMode), 1);
  // Reuse lists die with the chunks they point into, also for a group set aside.
  void* early = JOV_allocOGMMBlock(40);
  JOV_tagOGMMChunks(3);
  JOV_freeOGMMBlock(early);
  EXPECT_EQ(JOV_freeOGMMTag(3), 1);
  EXPECT_EQ(HeldBlocks(), 0u);
  void* later = JOV_allocOGMMBlock(40);
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(HeldBlocks(), 1u) << "a fresh chunk, not the freed block";
  std::memset(later, 2, 40);
  // Forgotten chunks may still hand blocks back, so the mode stays.
  JOV_resetOGMMPool();
  EXPECT_EQ(JOV_setOGMMMode(kOgmmBumpMode), 0);
  EXPECT_NE(bumped, nullptr);
  JOV_destroyOGMMPool();
  EXPECT_EQ(JOV_setOGMMMode(kOgmmBumpMode), 0) << "no pool";
  ASSERT_EQ(JOV_initOGMMPool(), 1);
  // A new pool starts in the bump mode: freed blocks are not reused.
  void* first = JOV_allocOGMMBlock(40);
  JOV_freeOGMMBlock(first);
  EXPECT_NE(JOV_allocOGMMBlock(40), first);
}

TEST(Ogmm, AllocationsAnswerNullWithoutAPool) {
  EXPECT_EQ(JOV_allocOGMMBlock(8), nullptr);
  EXPECT_EQ(JOV_callocOGMMBlock(2, 8), nullptr);
  EXPECT_EQ(JOV_callocOGMM(2, 8), nullptr);
  EXPECT_EQ(JOV_allocOGMM(8), nullptr);
  EXPECT_EQ(JOV_freeOGMMTag(0), 1);
  EXPECT_EQ(JOV_trimOGMMPool(), 1);
  JOV_destroyOGMMPool();  // nothing to destroy

  ASSERT_EQ(JOV_initOGMMPool(), 1);
  EXPECT_NE(JOV_allocOGMMBlock(8), nullptr);
  JOV_destroyOGMMPool();
  EXPECT_EQ(JOV_allocOGMMBlock(8), nullptr);
  ASSERT_EQ(JOV_initOGMMPool(), 1);  // a new, empty pool
  EXPECT_EQ(JOV_allocOGMMBlock(0), nullptr);
  JOV_destroyOGMMPool();
}

TEST(Ogmm, FailedCreationReportsNoMemory) {
  rastClearLastError();
  ErrorCapture capture;
  heapfault::FailNthAllocation(1);
  EXPECT_EQ(JOV_initOGMMPool(), 0);
  heapfault::FailNthAllocation(0);
  EXPECT_EQ(RastLastError, 1);
  EXPECT_TRUE(capture.reported(1, "JOV_initOGMMPool"));
  EXPECT_EQ(JOV_allocOGMMBlock(8), nullptr);
  JOV_destroyOGMMPool();  // a failed creation counts no user
  ASSERT_EQ(JOV_initOGMMPool(), 1);
  JOV_destroyOGMMPool();
  EXPECT_EQ(JOV_allocOGMMBlock(8), nullptr);
  rastClearLastError();
}

}  // namespace picture_ogmm_test
