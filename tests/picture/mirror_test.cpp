// Mirrors and transposition of tiled pictures, against netpbm's pnmflip and the plain bit model.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "platform/heap/win32_heap.h"
#include "raster/picture/mirror.h"
#include "raster/picture/undo_journal.h"
#include "raster/picture/rast_error.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/picture/transform_oracles.h"
#include "tests/support/picture_model.h"

namespace picture_mirror_test {

namespace {

class MirrorTest : public HeapCheckedTest {};

std::set<TileSlot> TileAddresses(TPicture* picture) {
  std::set<TileSlot> tiles;
  for (std::uint32_t i = 0; i < picture->tileCount; ++i)
    if (SlotIsTile(TPictureSlots(picture)[i])) tiles.insert(SlotValue(TPictureSlots(picture)[i]));
  return tiles;
}

BitPicture GridMirror(const BitPicture& grid, bool rows, bool columns) {
  BitPicture out(grid.rows, grid.columns);
  for (std::uint32_t y = 0; y < grid.rows; ++y)
    for (std::uint32_t x = 0; x < grid.columns; ++x)
      out.set(columns ? grid.columns - 1 - x : x, rows ? grid.rows - 1 - y : y, grid.at(x, y));
  return out;
}

BitPicture Transposed(const BitPicture& model) {
  BitPicture out(model.columns, model.rows);
  for (std::uint32_t y = 0; y < model.rows; ++y)
    for (std::uint32_t x = 0; x < model.columns; ++x) out.set(y, x, model.at(x, y));
  return out;
}

TEST_F(MirrorTest, MirrorsAndTransposeMatchPnmflipOnTileAlignedSizes) {
  if (!oracle::HaveProgram("pnmflip")) GTEST_SKIP() << "netpbm's pnmflip is not installed";
  std::mt19937 random(11);
  struct Case {
    const char* flag;
    int (*mirror)(TPicture*);
  } cases[] = {{"-tb", MirrorHorizontalTPicture},
               {"-lr", MirrorVerticalTPicture},
               {"-transpose", MirrorDiagonalTPicture}};
  for (const Case& c : cases) {
    BitPicture model = RandomBlockPicture(96, 160, random);
    TPicture* picture = MakePicture(model);
    ASSERT_EQ(c.mirror(picture), 1) << c.flag;
    BitPicture expected = oracle::RunNetpbm("pnmflip", c.flag, model);
    ASSERT_EQ(expected.rows, picture->rows) << c.flag;
    EXPECT_EQ(ReadPixels(picture), expected) << c.flag;
    FreeTPicture(picture);
  }
}

TEST_F(MirrorTest, EachMirrorTwiceRestoresTheTileGrid) {
  std::mt19937 random(12);
  for (int (*mirror)(TPicture*) :
       {MirrorHorizontalTPicture, MirrorVerticalTPicture, MirrorDiagonalTPicture}) {
    // Three tile rows keep the middle one in place under the horizontal mirror.
    TPicture* picture = MakePicture(RandomBlockPicture(70, 100, random), UniformTiles::AsTiles);
    picture->columnDpi = 200;
    picture->rowDpi = 300;
    BitPicture grid = ReadTileGrid(picture);
    ASSERT_EQ(mirror(picture), 1);
    ASSERT_EQ(mirror(picture), 1);
    EXPECT_EQ(ReadTileGrid(picture), grid);
    EXPECT_EQ(picture->columnDpi, 200);
    EXPECT_EQ(picture->rowDpi, 300);
    FreeTPicture(picture);
  }
}

TEST_F(MirrorTest, MirrorsReflectTheWholeTileGrid) {
  std::mt19937 random(13);
  BitPicture model = RandomBlockPicture(100, 40, random);

  TPicture* picture = MakePicture(model);
  BitPicture grid = ReadTileGrid(picture);
  ASSERT_EQ(MirrorHorizontalTPicture(picture), 1);
  EXPECT_EQ(picture->rows, 128u);
  EXPECT_EQ(picture->columns, 40u);
  EXPECT_EQ(ReadTileGrid(picture), GridMirror(grid, true, false));
  FreeTPicture(picture);

  picture = MakePicture(model);
  ASSERT_EQ(MirrorVerticalTPicture(picture), 1);
  EXPECT_EQ(picture->rows, 100u);
  EXPECT_EQ(picture->columns, 64u);
  EXPECT_EQ(ReadTileGrid(picture), GridMirror(grid, false, true));
  FreeTPicture(picture);
}

TEST_F(MirrorTest, TransposeSwapsExactSizesAndResolutions) {
  std::mt19937 random(14);
  BitPicture model = RandomBlockPicture(100, 40, random);
  TPicture* picture = MakePicture(model);
  picture->columnDpi = 200;
  picture->rowDpi = 300;
  ASSERT_EQ(MirrorDiagonalTPicture(picture), 1);
  EXPECT_EQ(picture->rows, 40u);
  EXPECT_EQ(picture->columns, 100u);
  EXPECT_EQ(picture->tileRows, 2u);
  EXPECT_EQ(picture->tileColumns, 4u);
  EXPECT_EQ(picture->columnDpi, 300);
  EXPECT_EQ(picture->rowDpi, 200);
  EXPECT_EQ(ReadPixels(picture), Transposed(model));
  for (std::uint32_t r = 0; r < picture->tileRows; ++r)
    EXPECT_EQ(picture->rowDirectory[r], TPictureSlots(picture) + r * picture->tileColumns);
  FreeTPicture(picture);
}

TEST_F(MirrorTest, MirrorsNeitherTakeNorReturnTiles) {
  std::mt19937 random(15);
  for (int (*mirror)(TPicture*) :
       {MirrorHorizontalTPicture, MirrorVerticalTPicture, MirrorDiagonalTPicture}) {
    TPicture* picture = MakePicture(RandomBlockPicture(96, 96, random));
    std::set<TileSlot> before = TileAddresses(picture);
    BlockPool pool = picture->tilePool;
    ASSERT_EQ(mirror(picture), 1);
    // The same pool tiles hold the content afterwards; none refers to the operation's buffer.
    EXPECT_EQ(TileAddresses(picture), before);
    EXPECT_EQ(picture->tilePool.usedInLast, pool.usedInLast);
    EXPECT_EQ(picture->tilePool.freeList, pool.freeList);
    FreeTPicture(picture);
  }
  // A single tile comes back in a pool tile.
  BitPicture one(32, 32);
  one.set(3, 5, 1);
  TPicture* picture = MakePicture(one);
  std::set<TileSlot> before = TileAddresses(picture);
  ASSERT_EQ(MirrorDiagonalTPicture(picture), 1);
  EXPECT_EQ(TileAddresses(picture), before);
  EXPECT_EQ(ReadPixels(picture), Transposed(one));
  FreeTPicture(picture);
}

TEST_F(MirrorTest, RecordingPicturesAreRefusedUnchanged) {
  std::mt19937 random(16);
  struct Case {
    const char* name;
    int (*mirror)(TPicture*);
  } cases[] = {{"MirrorHorizontalTPicture", MirrorHorizontalTPicture},
               {"MirrorVerticalTPicture", MirrorVerticalTPicture},
               {"MirrorDiagonalTPicture", MirrorDiagonalTPicture},
               {"MirrorHorizontalDirectory", MirrorHorizontalDirectory},
               {"MirrorVerticalDirectory", MirrorVerticalDirectory},
               {"MirrorDiagonalDirectory", MirrorDiagonalDirectory}};
  for (const Case& c : cases) {
    BitPicture model = RandomBlockPicture(50, 70, random);
    TPicture* picture = MakePicture(model);
    ASSERT_EQ(UndoProtectTPicture(picture), 1);
    ErrorCapture errors;
    rastClearLastError();
    EXPECT_EQ(c.mirror(picture), 0) << c.name;
    EXPECT_EQ(RastLastError, 3) << c.name;
    EXPECT_TRUE(errors.reported(3, c.name)) << c.name;
    EXPECT_EQ(picture->rows, 50u);
    EXPECT_EQ(ReadPixels(picture), model) << c.name;
    // Once recording stops, the same call succeeds.
    ASSERT_EQ(UndoDisableTPicture(picture), 1);
    EXPECT_EQ(c.mirror(picture), 1) << c.name;
    FreeTPicture(picture);
  }
  TPicture* picture = AllocTPicture(40, 70);
  ASSERT_EQ(UndoProtectTPicture(picture), 1);
  ErrorCapture errors;
  MirrorDiagonaTPicturePanic(picture);
  EXPECT_TRUE(errors.reported(3, "MirrorDiagonaTPicturePanic"));
  EXPECT_EQ(picture->rows, 40u);
  FreeTPicture(picture);
}

TEST_F(MirrorTest, FailedTransposeLeavesThePictureUnchanged) {
  std::mt19937 random(17);
  BitPicture model = RandomBlockPicture(100, 40, random);
  TPicture* picture = MakePicture(model);
  heapfault::FailNthAllocation(1);
  EXPECT_EQ(MirrorDiagonalTPicture(picture), 0);
  heapfault::FailNthAllocation(0);
  EXPECT_EQ(RastLastError, 1);
  EXPECT_EQ(picture->rows, 100u);
  EXPECT_EQ(picture->tileColumns, 2u);
  EXPECT_EQ(ReadPixels(picture), model);
  FreeTPicture(picture);
}

TEST_F(MirrorTest, HeaderOnlyTransposeOfAClearedPictureMatchesTheTranspose) {
  TPicture* panic = AllocTPicture(100, 40);
  TPicture* real = AllocTPicture(100, 40);
  panic->columnDpi = real->columnDpi = 200;
  panic->rowDpi = real->rowDpi = 300;
  MirrorDiagonaTPicturePanic(panic);
  ASSERT_EQ(MirrorDiagonalTPicture(real), 1);
  EXPECT_EQ(panic->rows, real->rows);
  EXPECT_EQ(panic->columns, real->columns);
  EXPECT_EQ(panic->tileRows, real->tileRows);
  EXPECT_EQ(panic->tileColumns, real->tileColumns);
  EXPECT_EQ(panic->columnDpi, real->columnDpi);
  EXPECT_EQ(panic->rowDpi, real->rowDpi);
  for (std::uint32_t r = 0; r < panic->tileRows; ++r)
    EXPECT_EQ(panic->rowDirectory[r] - TPictureSlots(panic), real->rowDirectory[r] - TPictureSlots(real));
  EXPECT_EQ(ReadPixels(panic), ReadPixels(real));
  FreeTPicture(panic);
  FreeTPicture(real);
}

TEST_F(MirrorTest, TileKernelsMoveEveryPixel) {
  std::mt19937 random(18);
  Tile source;
  for (auto& w : source.words) w = random();
  source.words[4] = 0;
  source.words[9] = 0xFFFFFFFFu;
  Tile rows{}, columns{}, transposed{};
  ReverseTileRows(&source, &rows);
  ReverseTileColumns(&source, &columns);
  TransposeTile(&source, &transposed);
  for (std::uint32_t y = 0; y < 32; ++y) {
    for (std::uint32_t x = 0; x < 32; ++x) {
      int pixel = TileWordPixel(source.words[y], x);
      EXPECT_EQ(TileWordPixel(rows.words[31 - y], x), pixel);
      EXPECT_EQ(TileWordPixel(columns.words[y], 31 - x), pixel);
      EXPECT_EQ(TileWordPixel(transposed.words[x], y), pixel);
    }
  }
}

}  // namespace

}  // namespace picture_mirror_test
