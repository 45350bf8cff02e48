// The tiled picture record: allocation, tiles from the picture's own pool, clearing, copying,
// and what each of them does when memory runs out.
#include "raster/picture/tpicture.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/picture/undo_journal.h"
#include "raster/picture/rast_error.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/support/picture_model.h"

namespace picture_tpicture_test {

namespace {

class TPictureTest : public HeapCheckedTest {
 protected:
  std::mt19937 random_{4711};
};

std::vector<TileSlot> SlotValues(TPicture* picture) {
  return std::vector<TileSlot>(TPictureSlots(picture), TPictureSlots(picture) + picture->tileCount);
}

TEST_F(TPictureTest, AllocatesAWhitePictureWithItsTileGrid) {
  TPicture* picture = AllocTPicture(33, 40);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->magic, kTPictureMagic);
  EXPECT_EQ(picture->rows, 33u);
  EXPECT_EQ(picture->columns, 40u);
  EXPECT_EQ(picture->tileRows, 2u);
  EXPECT_EQ(picture->tileColumns, 2u);
  EXPECT_EQ(picture->tileCount, 4u);
  EXPECT_EQ(SlotValues(picture), std::vector<TileSlot>(4, kWhiteSlot));
  EXPECT_EQ(picture->rowDirectory[1], picture->rowDirectory[0] + 2);
  EXPECT_EQ(picture->undoJournal, nullptr);
  EXPECT_EQ(picture->undoCount, 0u);
  EXPECT_EQ(picture->undoRecording, 0);
  EXPECT_EQ(picture->tilePool.elementSize, 128);
  EXPECT_EQ(picture->tilePool.perChunk, 31);
  EXPECT_NE(picture->tilePool.heap, nullptr);
  EXPECT_EQ(picture->tilePool.firstChunk, nullptr) << "no tile before one is asked for";
  FreeTPicture(picture);
}

TEST_F(TPictureTest, EmptyPictureHasAValidRecord) {
  TPicture* picture = AllocTPicture(0, 0);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->magic, kTPictureMagic);
  EXPECT_EQ(picture->tileCount, 0u);
  ClearTPicture(picture);
  TPicture* copy = CopyTPicture(picture);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->tileCount, 0u);
  FreeTPicture(copy);
  FreeTPicture(picture);
}

TEST_F(TPictureTest, DirectoryHasRoomForTheLongerSide) {
  // A transpose in place rebuilds the directory for the other number of tile rows.
  TPicture* picture = AllocTPicture(20, 300);
  ASSERT_EQ(picture->tileRows, 1u);
  ASSERT_EQ(picture->tileColumns, 10u);
  for (int i = 0; i < 10; ++i) picture->rowDirectory[i] = picture->rowDirectory[0];
  FreeTPicture(picture);
}

TEST_F(TPictureTest, RefusesSidesOutOfRange) {
  ErrorCapture capture;
  EXPECT_EQ(AllocTPicture(100, (1u << 20) + 1), nullptr);
  EXPECT_EQ(AllocTPicture(0xFFFFFFFFu, 100), nullptr);
  EXPECT_EQ(RastLastError, 9);
  EXPECT_TRUE(capture.reported(9, "AllocTPicture"));
}

TEST_F(TPictureTest, RegisterPictureTakesSizeAndResolutions) {
  TPicture* model = AllocTPicture(70, 50);
  model->rowDpi = 300.0f;
  model->columnDpi = 150.0f;
  TPicture* picture = AllocRegisterTPicture(model);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->rows, 70u);
  EXPECT_EQ(picture->columns, 50u);
  EXPECT_EQ(picture->rowDpi, 300.0f);
  EXPECT_EQ(picture->columnDpi, 150.0f);
  FreeTPicture(picture);
  FreeTPicture(model);
}

TEST_F(TPictureTest, TileFilledWithTheWord) {
  TPicture* picture = AllocTPicture(32, 32);
  Tile* tile = AllocTPictureTile(picture, -1);
  ASSERT_NE(tile, nullptr);
  for (auto word : tile->words) EXPECT_EQ(word, 0xFFFFFFFFu);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(tile) % 8, 0u) << "bit 0 must stay free for the mark";
  FreeTPicture(picture);
}

TEST_F(TPictureTest, ReturnedTileIsReusedOnceTheLastChunkIsFull) {
  TPicture* picture = AllocTPicture(32, 32);
  Tile* first = GetTPictureTile(picture);
  Tile* second = GetTPictureTile(picture);
  FreeTPictureTile(picture, first);
  for (int i = 2; i < 31; ++i) EXPECT_NE(GetTPictureTile(picture), first) << i;
  EXPECT_EQ(GetTPictureTile(picture), first);
  FreeTPictureTile(picture, second);
  EXPECT_EQ(GetTPictureTile(picture), second);
  void* before = picture->tilePool.lastChunk;
  GetTPictureTile(picture);
  EXPECT_NE(picture->tilePool.lastChunk, before) << "free list empty: a new chunk";
  FreeTPicture(picture);
}

// A 2 x 3-tile picture: a black marker, a tile, a white marker, a tile, white, white.
TPicture* MixedPicture() {
  TPicture* picture = AllocTPicture(64, 96);
  TileSlot* slots = TPictureSlots(picture);
  slots[0] = kBlackSlot;
  Tile* tile = AllocTPictureTile(picture, 0);
  tile->words[3] = 0x00F0000F;
  slots[1] = TileAsSlot(tile);
  slots[3] = TileAsSlot(AllocTPictureTile(picture, 0x12345678));
  return picture;
}

TEST_F(TPictureTest, ClearWhileRecordingJournalsEachNonWhiteSlotOnce) {
  TPicture* picture = MixedPicture();
  std::vector<TileSlot> old = SlotValues(picture);
  old[2] = kBlackSlot;
  TPictureSlots(picture)[2] = kBlackSlot;
  ASSERT_EQ(UndoProtectTPicture(picture), 1);

  ClearTPicture(picture);
  EXPECT_EQ(picture->undoCount, 4u);
  EXPECT_EQ(SlotValues(picture), (std::vector<TileSlot>{1, 1, 1, 1, 0, 0}));
  for (std::uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(picture->undoJournal[i].slot, &TPictureSlots(picture)[i]);
    EXPECT_EQ(picture->undoJournal[i].saved, old[i]);
  }
  ClearTPicture(picture);
  EXPECT_EQ(picture->undoCount, 4u);
  EXPECT_EQ(picture->tilePool.freeList, nullptr) << "saved tiles belong to the journal";
  FreeTPicture(picture);
}

TEST_F(TPictureTest, ClearWhileRecordingReturnsPrivateTiles) {
  TPicture* picture = AllocTPicture(32, 32);
  ASSERT_EQ(UndoProtectTPicture(picture), 1);
  TileSlot* slot = TPictureSlots(picture);
  JournalSlot(picture, slot);
  Tile* priv = AllocTPictureTile(picture, -1);
  *slot = TileAsSlot(priv) | kJournalMark;
  ClearTPicture(picture);
  EXPECT_EQ(*slot, kWhiteSlot | kJournalMark);
  EXPECT_EQ(picture->undoCount, 1u);
  EXPECT_EQ(picture->tilePool.freeList, priv);
  FreeTPicture(picture);
}

TEST_F(TPictureTest, ClearReturnsTilesToThePool) {
  TPicture* picture = MixedPicture();
  ClearTPicture(picture);
  EXPECT_EQ(SlotValues(picture), std::vector<TileSlot>(6, kWhiteSlot));
  int freed = 0;
  for (void* e = picture->tilePool.freeList; e != nullptr; e = *static_cast<void**>(e)) ++freed;
  EXPECT_EQ(freed, 2);
  FreeTPicture(picture);
}

TEST_F(TPictureTest, CopyOfARecordingPictureIsIndependentAndUnprotected) {
  BitPicture model = RandomBlockPicture(150, 170, random_);
  TPicture* picture = MakePicture(model);
  picture->rowDpi = 400.0f;
  picture->columnDpi = 200.0f;
  ASSERT_EQ(UndoProtectTPicture(picture), 1);
  ClearTPicture(picture);
  UndoToggleTPicture(picture);  // content back, every non-white slot marked
  ASSERT_GT(CountSlots(picture).marked, 0u);

  TPicture* copy = CopyTPicture(picture);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(ReadTileGrid(copy), ReadTileGrid(picture));
  EXPECT_EQ(ReadPixels(copy), model);
  EXPECT_EQ(copy->undoJournal, nullptr);
  EXPECT_EQ(copy->undoRecording, 0);
  EXPECT_EQ(CountSlots(copy).marked, 0u);
  EXPECT_EQ(copy->rowDpi, 400.0f);
  EXPECT_EQ(copy->columnDpi, 200.0f);
  for (std::uint32_t i = 0; i < copy->tileCount; ++i) {
    TileSlot mine = TPictureSlots(copy)[i];
    if (SlotIsTile(mine)) {
      EXPECT_NE(SlotTile(mine), SlotTile(TPictureSlots(picture)[i]));
    }
  }
  FreeTPicture(picture);
  EXPECT_EQ(ReadPixels(copy), model) << "the copy outlives the original";
  FreeTPicture(copy);
}

TEST_F(TPictureTest, FreeDestroysThePictureHeap) {
  std::uint64_t heaps = heapfault::LiveHeaps();
  std::uint64_t blocks = heapfault::LiveBlocks();
  TPicture* picture = MakePicture(RandomBlockPicture(300, 300, random_));
  ASSERT_EQ(UndoProtectTPicture(picture), 1);
  EXPECT_EQ(heapfault::LiveHeaps(), heaps + 1);
  FreeTPicture(picture);
  EXPECT_EQ(heapfault::LiveHeaps(), heaps);
  EXPECT_EQ(heapfault::LiveBlocks(), blocks);
}

// ---- Running out of memory ----

TEST_F(TPictureTest, AllocFailsCleanlyAtEachOfItsAllocations) {
  // 1: the heap, 2: the record, 3: the slot array.
  for (std::uint64_t n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    ErrorCapture capture;
    rastClearLastError();
    heapfault::FailNthAllocation(n);
    EXPECT_EQ(AllocTPicture(100, 100), nullptr);
    heapfault::FailNthAllocation(0);
    EXPECT_EQ(RastLastError, 1);
    EXPECT_EQ(capture.reports(), (std::vector<std::pair<int, std::string>>{{1, "AllocTPicture"}}));
  }
  heapfault::FailNthAllocation(4);
  TPicture* picture = AllocTPicture(100, 100);
  EXPECT_NE(picture, nullptr) << "three allocations are all it takes";
  heapfault::FailNthAllocation(0);
  FreeTPicture(picture);
}

TEST_F(TPictureTest, TileRequestsFailWithoutAChunk) {
  TPicture* picture = AllocTPicture(32, 32);
  ErrorCapture capture;
  heapfault::FailFromNthAllocation(1);
  EXPECT_EQ(GetTPictureTile(picture), nullptr);
  EXPECT_TRUE(capture.reports().empty()) << "the pool's callers report";
  EXPECT_EQ(RastLastError, 0);
  EXPECT_EQ(AllocTPictureTile(picture, 0), nullptr);
  heapfault::FailNthAllocation(0);
  EXPECT_EQ(RastLastError, 1);
  EXPECT_EQ(capture.reports(),
            (std::vector<std::pair<int, std::string>>{{1, "AllocTPictureTile"}}));
  EXPECT_NE(AllocTPictureTile(picture, 0), nullptr);
  FreeTPicture(picture);
}

TEST_F(TPictureTest, CopyFailsWithoutLeavingAPartialCopy) {
  TPicture* picture = MakePicture(RandomBlockPicture(300, 300, random_), UniformTiles::AsTiles);
  int tileFailures = 0;
  for (std::uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    ErrorCapture capture;
    std::uint64_t heaps = heapfault::LiveHeaps();
    heapfault::FailNthAllocation(n);
    TPicture* copy = CopyTPicture(picture);
    bool injected = heapfault::AttemptedAllocations() >= n;
    heapfault::FailNthAllocation(0);
    if (!injected) {
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(ReadTileGrid(copy), ReadTileGrid(picture));
      FreeTPicture(copy);
      break;
    }
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(heapfault::LiveHeaps(), heaps);
    EXPECT_EQ(RastLastError, 1);
    ASSERT_EQ(capture.reports().size(), 1u);
    EXPECT_EQ(capture.reports()[0].second, n <= 3 ? "AllocTPicture" : "CopyTPicture");
    tileFailures += n > 3;
  }
  EXPECT_GE(tileFailures, 2);
  FreeTPicture(picture);
}

}  // namespace

}  // namespace picture_tpicture_test
