// The tile undo journal: protection states, toggle, reset, inquire, and its contract with the
// journalling writers over random sequences of steps.
#include "raster/picture/undo_journal.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/picture/booleans.h"
#include "raster/picture/rast_error.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/support/picture_model.h"

namespace picture_undo_journal_test {

namespace {

class UndoJournalTest : public HeapCheckedTest {
 protected:
  std::mt19937 random_{777};
};

// A 1 x 3-tile picture: a black marker, a tile with one black pixel, and white.
TPicture* MarkerTileWhitePicture(Tile** tile) {
  TPicture* picture = AllocTPicture(32, 96);
  *tile = AllocTPictureTile(picture, 0);
  (*tile)->words[5] = TileWordWithPixel(0, 9, 1);
  TPictureSlots(picture)[0] = kBlackSlot;
  TPictureSlots(picture)[1] = TileAsSlot(*tile);
  return picture;
}

std::vector<TileSlot> SlotValues(TPicture* picture) {
  return std::vector<TileSlot>(TPictureSlots(picture), TPictureSlots(picture) + picture->tileCount);
}

TEST_F(UndoJournalTest, ToggleAfterClearBringsBothBackAndToggleAgainClears) {
  Tile* tile;
  TPicture* picture = MarkerTileWhitePicture(&tile);
  ASSERT_EQ(UndoProtectTPicture(picture), 1);
  EXPECT_EQ(picture->undoRecording, 1);
  ClearTPicture(picture);
  EXPECT_EQ(picture->undoCount, 2u);

  UndoToggleTPicture(picture);
  EXPECT_EQ(SlotValues(picture), (std::vector<TileSlot>{kBlackSlot | 1, TileAsSlot(tile) | 1, 0}));
  UndoToggleTPicture(picture);
  EXPECT_EQ(SlotValues(picture), (std::vector<TileSlot>{1, 1, 0}));
  EXPECT_EQ(picture->undoCount, 2u);
  FreeTPicture(picture);
}

TEST_F(UndoJournalTest, ResetGivesUpTheSavedTilesAndClearsTheMarks) {
  Tile* tile;
  TPicture* picture = MarkerTileWhitePicture(&tile);
  ASSERT_EQ(UndoProtectTPicture(picture), 1);
  ClearTPicture(picture);
  UndoResetTPicture(picture);
  EXPECT_EQ(picture->undoCount, 0u);
  EXPECT_EQ(SlotValues(picture), (std::vector<TileSlot>{0, 0, 0}));
  EXPECT_EQ(picture->tilePool.freeList, tile);
  EXPECT_EQ(picture->undoRecording, 1) << "reset keeps recording";
  FreeTPicture(picture);
}

TEST_F(UndoJournalTest, ResetAfterToggleKeepsTheUndoneState) {
  Tile* tile;
  TPicture* picture = MarkerTileWhitePicture(&tile);
  BitPicture original = ReadTileGrid(picture);
  ASSERT_EQ(UndoProtectTPicture(picture), 1);
  ASSERT_EQ(NotTPicture(picture), 1);
  UndoToggleTPicture(picture);
  UndoResetTPicture(picture);
  EXPECT_EQ(ReadTileGrid(picture), original);
  EXPECT_EQ(CountSlots(picture).marked, 0u);
  // The inverted tile of the step was saved by the toggle and has gone back to the pool.
  EXPECT_NE(picture->tilePool.freeList, nullptr);
  EXPECT_NE(picture->tilePool.freeList, static_cast<void*>(tile));
  FreeTPicture(picture);
}

TEST_F(UndoJournalTest, ProtectLeavesAProtectedPictureAsItIs) {
  TPicture* picture = AllocTPicture(64, 64);
  ASSERT_EQ(UndoProtectTPicture(picture), 1);
  ClearTPicture(picture);
  ASSERT_EQ(UndoDisableTPicture(picture), 1);
  UndoEntry* journal = picture->undoJournal;
  EXPECT_EQ(UndoProtectTPicture(picture), 1);
  EXPECT_EQ(picture->undoRecording, 0) << "recording stays off";
  EXPECT_EQ(picture->undoJournal, journal);

  ASSERT_EQ(UndoEnableTPicture(picture), 1);
  TPictureSlots(picture)[0] = kBlackSlot;
  ClearTPicture(picture);
  ASSERT_EQ(picture->undoCount, 1u);
  EXPECT_EQ(UndoProtectTPicture(picture), 1);
  EXPECT_EQ(picture->undoCount, 1u) << "recorded changes stay";
  FreeTPicture(picture);
}

TEST_F(UndoJournalTest, DisableKeepsTheContentAndEmptiesTheJournal) {
  TPicture* picture = MakePicture(RandomBlockPicture(100, 100, random_));
  ASSERT_EQ(UndoProtectTPicture(picture), 1);
  ASSERT_EQ(NotTPicture(picture), 1);
  BitPicture changed = ReadTileGrid(picture);
  std::vector<TileSlot> slots;
  for (TileSlot slot : SlotValues(picture)) slots.push_back(slot & ~kJournalMark);

  ASSERT_EQ(UndoDisableTPicture(picture), 1);
  EXPECT_EQ(picture->undoCount, 0u);
  EXPECT_EQ(picture->undoRecording, 0);
  EXPECT_EQ(SlotValues(picture), slots) << "content kept, marks cleared";
  UndoToggleTPicture(picture);
  EXPECT_EQ(ReadTileGrid(picture), changed);

  // Idle: writers no longer journal.
  ASSERT_EQ(NotTPicture(picture), 1);
  EXPECT_EQ(picture->undoCount, 0u);
  EXPECT_EQ(CountSlots(picture).marked, 0u);
  ASSERT_EQ(UndoEnableTPicture(picture), 1);
  EXPECT_EQ(picture->undoRecording, 1);
  FreeTPicture(picture);
}

TEST_F(UndoJournalTest, AbandonFreesTheJournalAndKeepsTheContent) {
  TPicture* picture = MakePicture(RandomBlockPicture(100, 100, random_));
  std::uint64_t blocksUnprotected = heapfault::LiveBlocks();
  ASSERT_EQ(UndoProtectTPicture(picture), 1);
  EXPECT_EQ(heapfault::LiveBlocks(), blocksUnprotected + 1);
  ASSERT_EQ(NotTPicture(picture), 1);
  BitPicture changed = ReadTileGrid(picture);
  std::uint64_t blocks = heapfault::LiveBlocks();

  UndoAbandonTPicture(picture);
  EXPECT_EQ(heapfault::LiveBlocks(), blocks - 1);
  EXPECT_EQ(picture->undoJournal, nullptr);
  EXPECT_EQ(picture->undoCount, 0u);
  EXPECT_EQ(picture->undoRecording, 0);
  EXPECT_EQ(CountSlots(picture).marked, 0u);
  EXPECT_EQ(ReadTileGrid(picture), changed);
  FreeTPicture(picture);
}

TEST_F(UndoJournalTest, OperationsOnAnUnprotectedPictureDoNothing) {
  TPicture* picture = MakePicture(RandomBlockPicture(70, 70, random_));
  std::vector<TileSlot> slots = SlotValues(picture);
  TPicture* target = AllocTPicture(70, 70);
  EXPECT_EQ(UndoEnableTPicture(picture), 0);
  EXPECT_EQ(UndoDisableTPicture(picture), 0);
  UndoResetTPicture(picture);
  UndoToggleTPicture(picture);
  UndoAbandonTPicture(picture);
  EXPECT_EQ(UndoInquireTPicture(picture, target), 1);
  EXPECT_EQ(SlotValues(picture), slots);
  EXPECT_EQ(picture->undoRecording, 0);
  EXPECT_EQ(CountSlots(target).white, target->tileCount);
  FreeTPicture(target);
  FreeTPicture(picture);
}

TEST_F(UndoJournalTest, InquireFindsTheOnePixelAnOrBlackened) {
  TPicture* picture = MakePicture(RandomBlockPicture(90, 90, random_));
  TPictureSlots(picture)[4] = kWhiteSlot;
  ASSERT_EQ(UndoProtectTPicture(picture), 1);
  TPicture* target = AllocTPicture(90, 90);
  EXPECT_EQ(UndoInquireTPicture(picture, target), 1) << "nothing recorded yet";
  EXPECT_EQ(CountSlots(target).white, 9u);

  BitPicture dot(90, 90);
  dot.set(40, 37, 1);
  TPicture* source = MakePicture(dot);
  ASSERT_EQ(TPictureOrTPicture(picture, source, 0), 1);
  ASSERT_EQ(UndoInquireTPicture(picture, target), 1);
  EXPECT_EQ(ReadTileGrid(target), ReadTileGrid(source));
  FreeTPicture(source);
  FreeTPicture(target);
  FreeTPicture(picture);
}

TEST_F(UndoJournalTest, InquireCoversEveryPairOfCurrentAndSaved) {
  // Slots 0..8 hold (current, saved) = white, black or a tile on each side.
  TPicture* picture = AllocTPicture(32, 9 * 32);
  TileSlot* slots = TPictureSlots(picture);
  auto make = [&](int kind) -> TileSlot {
    if (kind == 0) return kWhiteSlot;
    if (kind == 1) return kBlackSlot;
    Tile* tile = GetTPictureTile(picture);
    for (auto& word : tile->words) word = std::uint32_t(random_());
    return TileAsSlot(tile);
  };
  for (int i = 0; i < 9; ++i) slots[i] = make(i / 3);
  BitPicture saved = ReadTileGrid(picture);
  ASSERT_EQ(UndoProtectTPicture(picture), 1);
  for (int i = 0; i < 9; ++i) {
    TileSlot current = make(i % 3);
    JournalSlot(picture, &slots[i]);
    slots[i] = current | kJournalMark;
  }
  TPicture* target = AllocTPicture(32, 9 * 32);
  ASSERT_EQ(UndoInquireTPicture(picture, target), 1);
  EXPECT_EQ(ReadTileGrid(target), Xor(saved, ReadTileGrid(picture)));
  // Equal markers leave the target slot unwritten; a tile stays a tile even where it is white.
  SlotCensus census = CountSlots(target);
  EXPECT_EQ(census.white, 2u);
  EXPECT_EQ(census.black, 2u);
  EXPECT_EQ(census.tiles, 5u);
  FreeTPicture(target);
  FreeTPicture(picture);
}

TEST_F(UndoJournalTest, UndoCountIsTheNumberOfDistinctSlotsChanged) {
  TPicture* picture = MakePicture(RandomBlockPicture(160, 200, random_));
  TPicture* source = MakePicture(RandomBlockPicture(160, 200, random_));
  ASSERT_EQ(UndoProtectTPicture(picture), 1);
  std::vector<TileSlot> before = SlotValues(picture);
  ASSERT_EQ(TPictureXorTPicture(picture, source, 0), 1);
  std::uint32_t changed = 0;
  std::vector<TileSlot> after = SlotValues(picture);
  for (std::size_t i = 0; i < after.size(); ++i) changed += (after[i] & ~kJournalMark) != before[i];
  EXPECT_GT(changed, 0u);
  EXPECT_EQ(picture->undoCount, changed);
  for (int again = 0; again < 3; ++again) ASSERT_EQ(TPictureXorTPicture(picture, source, 0), 1);
  EXPECT_EQ(picture->undoCount, changed);
  FreeTPicture(source);
  FreeTPicture(picture);
}

// A journal set aside for a command comes back whole when the command left the pixels as they
// were: number, count and marks, so that the undo takes back the change before and a new change
// of the same tiles is not recorded twice. After a command that changed the pixels it is given up
// and the command's own journal stays.
TEST_F(UndoJournalTest, AJournalSetAsideComesBackOnlyOverTheSamePixels) {
  TPicture* picture = MakePicture(RandomBlockPicture(96, 128, random_));
  TPicture* source = MakePicture(RandomBlockPicture(96, 128, random_));
  const BitPicture original = ReadTileGrid(picture);
  ASSERT_EQ(UndoProtectTPicture(picture), 1);
  ASSERT_EQ(TPictureXorTPicture(picture, source, 0), 1);
  const BitPicture changed = ReadTileGrid(picture);
  const std::uint32_t count = picture->undoCount;
  const std::uint64_t epoch = picture->undoEpoch;
  ASSERT_GT(count, 0u);

  ASSERT_EQ(UndoSetAsideTPicture(picture, 2), 1);
  EXPECT_EQ(picture->undoCount, 0u);
  EXPECT_NE(picture->undoEpoch, epoch);
  for (TileSlot slot : SlotValues(picture)) EXPECT_EQ(slot & kJournalMark, 0u);
  // Packing the same pixels into markers and tiles leaves the digest as it was.
  PackWhiteTPicture(picture);
  EXPECT_TRUE(UndoAsideStandsTPicture(picture, 2));
  EXPECT_FALSE(UndoAsideStandsTPicture(picture, 4));
  UndoPutBackTPicture(picture);
  EXPECT_EQ(picture->undoCount, count);
  EXPECT_EQ(picture->undoEpoch, epoch);
  ASSERT_EQ(TPictureXorTPicture(picture, source, 0), 1);
  ASSERT_EQ(TPictureXorTPicture(picture, source, 0), 1);
  EXPECT_EQ(picture->undoCount, count) << "a tile recorded twice";
  UndoToggleTPicture(picture);
  EXPECT_EQ(ReadTileGrid(picture), original);
  UndoToggleTPicture(picture);
  EXPECT_EQ(ReadTileGrid(picture), changed);

  ASSERT_EQ(UndoSetAsideTPicture(picture, 6), 1);
  ASSERT_EQ(TPictureXorTPicture(picture, source, 0), 1);
  EXPECT_FALSE(UndoAsideStandsTPicture(picture, 6));
  UndoDropAsideTPicture(picture);
  UndoToggleTPicture(picture);
  EXPECT_EQ(ReadTileGrid(picture), changed) << "the undo takes back the last change only";
  FreeTPicture(source);
  FreeTPicture(picture);
}

// Random steps of every journalling writer; after each one the journal must undo and redo the
// whole recording exactly and inquire must answer what changed.
TEST_F(UndoJournalTest, RandomStepsAreUndoneAndRedoneExactly) {
  for (int run = 0; run < 12; ++run) {
    SCOPED_TRACE(testing::Message() << "run " << run);
    std::uint32_t rows = 40 + random_() % 200, columns = 40 + random_() % 200;
    TPicture* picture = MakePicture(RandomBlockPicture(rows, columns, random_),
                                    run % 2 ? UniformTiles::AsTiles : UniformTiles::AsMarkers);
    ASSERT_EQ(UndoProtectTPicture(picture), 1);
    BitPicture original = ReadTileGrid(picture);
    std::set<TileSlot*> touched;
    for (int step = 0; step < 8; ++step) {
      std::vector<TileSlot> before = SlotValues(picture);
      TPicture* source =
          MakePicture(RandomBlockPicture(40 + random_() % 200, 40 + random_() % 200, random_));
      Tile pattern;
      for (auto& word : pattern.words) word = std::uint32_t(random_());
      std::uint32_t writer = random_() % 8;
      switch (writer) {
        case 0:
          ASSERT_EQ(TPictureOrTPicture(picture, source, 0), 1);
          break;
        case 1:
          ASSERT_EQ(TPictureAndTPicture(picture, source, 1), 1);
          break;
        case 2:
          ASSERT_EQ(TPictureXorTPicture(picture, source, 0), 1);
          break;
        case 3:
          ASSERT_EQ(TPictureAndNotTPicture(picture, source, 0), 1);
          break;
        case 4:
          ASSERT_EQ(NotTPicture(picture), 1);
          break;
        case 5:
          ClearTPicture(picture);
          break;
        case 6:
          ASSERT_EQ(TPictureAndTile(picture, &pattern), 1);
          break;
        default:
          PackWhiteTPicture(picture);
          PackBlackTPicture(picture);
          break;
      }
      FreeTPicture(source);
      // A first recorded change always gives the slot a new value: its old tile stays with the
      // journal. Packing changes values without changing content and journals nothing.
      std::vector<TileSlot> after = SlotValues(picture);
      for (std::size_t i = 0; i < after.size() && writer != 7; ++i) {
        if ((after[i] & ~kJournalMark) != (before[i] & ~kJournalMark) &&
            !(before[i] & kJournalMark))
          touched.insert(&TPictureSlots(picture)[i]);
      }
      EXPECT_EQ(picture->undoCount, touched.size());
      EXPECT_EQ(CountSlots(picture).marked, picture->undoCount);

      BitPicture now = ReadTileGrid(picture);
      TPicture* changes = AllocTPicture(rows, columns);
      ASSERT_EQ(UndoInquireTPicture(picture, changes), 1);
      EXPECT_EQ(ReadTileGrid(changes), Xor(original, now));
      FreeTPicture(changes);
      UndoToggleTPicture(picture);
      ASSERT_EQ(ReadTileGrid(picture), original);
      UndoToggleTPicture(picture);
      ASSERT_EQ(ReadTileGrid(picture), now);
    }
    FreeTPicture(picture);
  }
}

TEST_F(UndoJournalTest, ProtectWithoutMemoryLeavesThePictureUnprotected) {
  TPicture* picture = AllocTPicture(100, 100);
  ErrorCapture capture;
  heapfault::FailNthAllocation(1);
  EXPECT_EQ(UndoProtectTPicture(picture), 0);
  heapfault::FailNthAllocation(0);
  EXPECT_EQ(RastLastError, 1);
  EXPECT_TRUE(capture.reported(1, "UndoProtectTPicture"));
  EXPECT_EQ(picture->undoJournal, nullptr);
  EXPECT_EQ(picture->undoRecording, 0);
  EXPECT_EQ(UndoProtectTPicture(picture), 1);
  FreeTPicture(picture);
}

TEST_F(UndoJournalTest, InquireWithoutTilesForTheTargetFails) {
  TPicture* picture = MakePicture(RandomBlockPicture(100, 300, random_), UniformTiles::AsTiles);
  ASSERT_EQ(UndoProtectTPicture(picture), 1);
  ASSERT_EQ(NotTPicture(picture), 1);
  TPicture* target = AllocTPicture(100, 300);
  ErrorCapture capture;
  heapfault::FailFromNthAllocation(2);  // one chunk of 31 tiles, then nothing
  EXPECT_EQ(UndoInquireTPicture(picture, target), 0);
  heapfault::FailNthAllocation(0);
  EXPECT_EQ(RastLastError, 1);
  EXPECT_TRUE(capture.reported(1, "CopyTile"));
  EXPECT_EQ(CountSlots(target).tiles, 31u);
  FreeTPicture(target);
  FreeTPicture(picture);
}

TEST_F(UndoJournalTest, InquireRefusesATargetOfAnotherGrid) {
  TPicture* picture = MakePicture(RandomBlockPicture(100, 100, random_));
  ASSERT_EQ(UndoProtectTPicture(picture), 1);
  ASSERT_EQ(NotTPicture(picture), 1);
  TPicture* target = AllocTPicture(64, 64);
  ErrorCapture capture;
  EXPECT_EQ(UndoInquireTPicture(picture, target), 0);
  EXPECT_TRUE(capture.reported(9, "UndoInquireTPicture"));
  EXPECT_EQ(CountSlots(target).white, 4u);
  FreeTPicture(target);
  FreeTPicture(picture);
}

}  // namespace

}  // namespace picture_undo_journal_test
