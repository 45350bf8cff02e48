// Resizing, trimming, tile bounds and the uniformity tests, including every allocation failure of
// resize and trim.
#include <gtest/gtest.h>

#include <random>

#include "platform/heap/win32_heap.h"
#include "raster/picture/booleans.h"
#include "raster/picture/resize.h"
#include "raster/picture/uniformity.h"
#include "raster/picture/undo_journal.h"
#include "raster/picture/rast_error.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/support/picture_model.h"

namespace picture_resize_test {

namespace {

class ResizeTest : public HeapCheckedTest {};

BitPicture GridPart(const BitPicture& grid, std::uint32_t top, std::uint32_t left,
                    std::uint32_t rows, std::uint32_t columns) {
  BitPicture out(rows, columns);
  for (std::uint32_t y = 0; y < rows; ++y)
    for (std::uint32_t x = 0; x < columns; ++x)
      if (top + y < grid.rows && left + x < grid.columns) out.set(x, y, grid.at(left + x, top + y));
  return out;
}

TEST_F(ResizeTest, ResizeKeepsWholeTilesAndResolutions) {
  BitPicture model(100, 100);
  for (std::uint32_t k = 85; k < 100; ++k) {
    model.set(k, k, 1);
    model.set(k, 50, 1);
  }
  TPicture* picture = MakePicture(model);
  picture->columnDpi = 200;
  picture->rowDpi = 300;
  BitPicture grid = ReadTileGrid(picture);
  picture = ResizeTPicture(picture, 90, 90);
  ASSERT_EQ(picture->rows, 90u);
  EXPECT_EQ(picture->columnDpi, 200);
  EXPECT_EQ(picture->rowDpi, 300);
  // The cut rows and columns 90 .. 95 stay in the edge tiles.
  EXPECT_EQ(ReadTileGrid(picture), GridPart(grid, 0, 0, 96, 96));
  picture = ResizeTPicture(picture, 100, 100);
  EXPECT_EQ(ReadPixels(picture), GridPart(GridPart(grid, 0, 0, 96, 96), 0, 0, 100, 100));
  EXPECT_EQ(ReadPixels(picture).at(93, 93), 1);
  EXPECT_EQ(ReadPixels(picture).at(97, 97), 0);
  FreeTPicture(picture);
}

TEST_F(ResizeTest, ResizedProtectedPictureKeepsItsRecordingStateWithAnEmptyJournal) {
  for (int recording : {0, 1}) {
    TPicture* picture = MakePicture(BitPicture(64, 64));
    ASSERT_EQ(UndoProtectTPicture(picture), 1);
    if (!recording) UndoDisableTPicture(picture);
    picture = ResizeTPicture(picture, 40, 70);
    ASSERT_NE(picture->undoJournal, nullptr);
    EXPECT_EQ(picture->undoRecording, recording);
    EXPECT_EQ(picture->undoCount, 0u);
    EXPECT_EQ(CountSlots(picture).marked, 0u);
    FreeTPicture(picture);
  }
}

// Every allocation of a resize can fail in turn: the given picture comes back with its content,
// its journal and its recorded changes, and can still be undone.
TEST_F(ResizeTest, FailedResizeAnswersTheGivenPictureUnchanged) {
  std::mt19937 random(51);
  BitPicture before = RandomBlockPicture(90, 90, random);
  BitPicture after = RandomBlockPicture(90, 90, random);
  bool succeeded = false;
  for (std::uint64_t n = 1; !succeeded; ++n) {
    TPicture* picture = MakePicture(before);
    ASSERT_EQ(UndoProtectTPicture(picture), 1);
    TPicture* change = MakePicture(after);
    ASSERT_EQ(TPictureXorTPicture(picture, change, 0), 1);
    FreeTPicture(change);
    BitPicture current = ReadTileGrid(picture);
    std::uint32_t entries = picture->undoCount;
    heapfault::FailNthAllocation(n);
    TPicture* resized = ResizeTPicture(picture, 120, 60);
    heapfault::FailNthAllocation(0);
    if (resized == picture) {
      EXPECT_EQ(RastLastError, 1);
      EXPECT_EQ(picture->rows, 90u);
      EXPECT_EQ(ReadTileGrid(picture), current);
      EXPECT_EQ(picture->undoCount, entries);
      UndoToggleTPicture(picture);
      EXPECT_EQ(ReadPixels(picture), before) << "allocation " << n;
      FreeTPicture(picture);
    } else {
      succeeded = true;
      EXPECT_EQ(ReadTileGrid(resized), GridPart(current, 0, 0, 128, 64));
      FreeTPicture(resized);
    }
  }
}

TEST_F(ResizeTest, TrimCutsTheBoxOfNonWhiteTiles) {
  BitPicture model(100, 100);
  model.set(70, 5, 1);
  TPicture* picture = MakePicture(model);
  std::int32_t left = -1, top = -1;
  picture = TrimTPicture(picture, &left, &top);
  EXPECT_EQ(left, 64);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(picture->rows, 32u);
  EXPECT_EQ(picture->columns, 32u);
  BitPicture trimmed = ReadPixels(picture);
  EXPECT_EQ(trimmed.blackCount(), 1u);
  EXPECT_EQ(trimmed.at(6, 5), 1);
  FreeTPicture(picture);

  std::mt19937 random(52);
  BitPicture scattered(200, 300);
  scattered.set(40, 70, 1);
  scattered.set(250, 150, 1);
  picture = MakePicture(scattered);
  picture = TrimTPicture(picture, &left, &top);
  EXPECT_EQ(left, 32);
  EXPECT_EQ(top, 64);
  EXPECT_EQ(ReadPixels(picture), GridPart(scattered, 64, 32, 96, 224));
  FreeTPicture(picture);
}

TEST_F(ResizeTest, TrimOfWhiteOrProtectedPictures) {
  TPicture* picture = AllocTPicture(100, 100);
  std::int32_t left = -1, top = -1;
  picture = TrimTPicture(picture, &left, &top);
  EXPECT_EQ(picture->rows, 32u);
  EXPECT_EQ(picture->columns, 32u);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(top, 0);
  FreeTPicture(picture);

  BitPicture model(100, 100);
  model.set(70, 70, 1);
  picture = MakePicture(model);
  ASSERT_EQ(UndoProtectTPicture(picture), 1);
  left = top = -1;
  EXPECT_EQ(TrimTPicture(picture, &left, &top), picture);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(ReadPixels(picture), model);
  FreeTPicture(picture);
}

TEST_F(ResizeTest, FailedTrimAnswersTheGivenPictureUnchanged) {
  std::mt19937 random(53);
  BitPicture model(160, 160);
  BitPicture block = RandomBlockPicture(64, 64, random);
  for (std::uint32_t y = 0; y < 64; ++y)
    for (std::uint32_t x = 0; x < 64; ++x) model.set(x + 64, y + 32, block.at(x, y) | (x == y));
  bool succeeded = false;
  for (std::uint64_t n = 1; !succeeded; ++n) {
    TPicture* picture = MakePicture(model);
    std::int32_t left = -1, top = -1;
    heapfault::FailNthAllocation(n);
    TPicture* trimmed = TrimTPicture(picture, &left, &top);
    heapfault::FailNthAllocation(0);
    if (trimmed == picture) {
      EXPECT_EQ(RastLastError, 1);
      EXPECT_EQ(left, 0);
      EXPECT_EQ(top, 0);
      EXPECT_EQ(ReadPixels(picture), model);
    } else {
      succeeded = true;
      EXPECT_EQ(left, 64);
      EXPECT_EQ(top, 32);
      EXPECT_EQ(ReadPixels(trimmed), GridPart(model, 32, 64, 64, 64));
    }
    FreeTPicture(trimmed);
  }
}

TEST_F(ResizeTest, TileBounds) {
  TPicture* picture = AllocTPicture(100, 100);
  std::uint32_t c0 = 9, r0 = 9, c1 = 9, r1 = 9;
  GetTileBoundsTPicture(picture, &c0, &r0, &c1, &r1);
  EXPECT_EQ(std::tuple(c0, r0, c1, r1), std::tuple(0u, 0u, 0u, 0u));
  picture->rowDirectory[0][0] = kBlackSlot | kJournalMark;
  GetTileBoundsTPicture(picture, &c0, &r0, &c1, &r1);
  EXPECT_EQ(std::tuple(c0, r0, c1, r1), std::tuple(0u, 0u, 31u, 31u));
  picture->rowDirectory[3][2] = kBlackSlot;
  picture->rowDirectory[1][3] = kBlackSlot;
  GetTileBoundsTPicture(picture, &c0, &r0, &c1, &r1);
  EXPECT_EQ(std::tuple(c0, r0, c1, r1), std::tuple(0u, 0u, 127u, 127u));
  FreeTPicture(picture);
}

TEST_F(ResizeTest, UniformityTestsPackFirstAndCountThePadding) {
  TPicture* picture = AllocTPicture(100, 100);
  EXPECT_EQ(IsAllWhiteTPicture(picture), 1);
  EXPECT_EQ(picture->tilePool.firstChunk, nullptr);
  picture->rowDirectory[1][1] = TileAsSlot(AllocTPictureTile(picture, 0));
  EXPECT_EQ(IsAllWhiteTPicture(picture), 1);
  EXPECT_EQ(picture->rowDirectory[1][1], kWhiteSlot);
  picture->rowDirectory[1][1] = TileAsSlot(AllocTPictureTile(picture, 1));
  EXPECT_EQ(IsAllWhiteTPicture(picture), 0);
  FreeTPicture(picture);

  // Every pixel of the picture black, but the padding of the corner tile white.
  picture = AllocTPicture(40, 40);
  for (std::uint32_t i = 0; i < picture->tileCount; ++i) TPictureSlots(picture)[i] = kBlackSlot;
  Tile* corner = AllocTPictureTile(picture, 0);
  for (std::uint32_t k = 0; k < 8; ++k) corner->words[k] = 0xFF;
  picture->rowDirectory[1][1] = TileAsSlot(corner);
  EXPECT_EQ(ReadPixels(picture).blackCount(), 1600u);
  EXPECT_EQ(IsAllBlackTPicture(picture), 0);
  FreeTPicture(picture);
  picture = AllocTPicture(40, 40);
  for (std::uint32_t i = 0; i < picture->tileCount; ++i)
    TPictureSlots(picture)[i] = TileAsSlot(AllocTPictureTile(picture, -1));
  EXPECT_EQ(IsAllBlackTPicture(picture), 1);
  EXPECT_EQ(CountSlots(picture).black, 4u);
  FreeTPicture(picture);
}

}  // namespace

}  // namespace picture_resize_test
