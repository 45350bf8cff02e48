// Translations and bit shifts of tiled pictures, against a shifted bit array of the tile grid.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "platform/heap/win32_heap.h"
#include "raster/picture/bit_shift.h"
#include "raster/picture/move_plan.h"
#include "raster/picture/translate.h"
#include "raster/picture/undo_journal.h"
#include "raster/picture/rast_error.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/support/picture_model.h"

namespace picture_translate_test {

namespace {

class TranslateTest : public HeapCheckedTest {};

// The tile grid's content moved by (dx, dy); what leaves the grid is lost.
BitPicture MovedGrid(const BitPicture& grid, std::int64_t dx, std::int64_t dy) {
  BitPicture out(grid.rows, grid.columns);
  for (std::int64_t y = 0; y < grid.rows; ++y) {
    for (std::int64_t x = 0; x < grid.columns; ++x) {
      std::int64_t sx = x - dx, sy = y - dy;
      if (sx >= 0 && sy >= 0 && sx < grid.columns && sy < grid.rows)
        out.set(std::uint32_t(x), std::uint32_t(y), grid.at(std::uint32_t(sx), std::uint32_t(sy)));
    }
  }
  return out;
}

BitPicture ExpectedTranslation(TPicture* picture, std::int64_t dx, std::int64_t dy) {
  BitPicture grid = ReadTileGrid(picture);
  if (std::abs(dx) >= picture->columns || std::abs(dy) >= picture->rows)
    return BitPicture(grid.rows, grid.columns);
  return MovedGrid(grid, dx, dy);
}

std::set<TileSlot> TileAddresses(TPicture* picture) {
  std::set<TileSlot> tiles;
  for (std::uint32_t i = 0; i < picture->tileCount; ++i)
    if (SlotIsTile(TPictureSlots(picture)[i])) tiles.insert(SlotValue(TPictureSlots(picture)[i]));
  return tiles;
}

struct Move {
  std::int32_t dx, dy;
};

const Move kMoves[] = {{0, 0},    {5, 0},    {-5, 0},    {0, 7},     {0, -31},  {32, 0},
                       {0, -64},  {37, -3},  {-3, 37},   {-70, 45},  {45, -45}, {99, 0},
                       {100, 0},  {-250, 1}, {1, 130},   {-33, -33}, {31, 31},  {0, 1000},
                       {-1, -1}};

TEST_F(TranslateTest, TranslationMatchesAShiftedBitArray) {
  std::mt19937 random(21);
  for (UniformTiles uniform : {UniformTiles::AsMarkers, UniformTiles::AsTiles}) {
    for (const auto& size : {std::pair{130u, 100u}, std::pair{32u, 200u}, std::pair{200u, 32u},
                             std::pair{20u, 20u}}) {
      for (const Move& move : kMoves) {
        TPicture* picture =
            MakePicture(RandomBlockPicture(size.first, size.second, random), uniform);
        BitPicture expected = ExpectedTranslation(picture, move.dx, move.dy);
        ASSERT_EQ(TranslateTPicture(picture, move.dx, move.dy), 1);
        EXPECT_EQ(ReadTileGrid(picture), expected)
            << size.first << "x" << size.second << " by " << move.dx << "," << move.dy;
        FreeTPicture(picture);
      }
    }
  }
}

TEST_F(TranslateTest, DirectionalTranslationsAndBitShiftsMatchTheModel) {
  std::mt19937 random(22);
  struct Case {
    int (*translate)(TPicture*, std::uint32_t);
    int (*shift)(TPicture*, std::uint32_t);
    int sx, sy;
  } cases[] = {{TranslateLeftTPicture, ShiftLeftTPicture, -1, 0},
               {TranslateRightTPicture, ShiftRightTPicture, 1, 0},
               {TranslateUpTPicture, ShiftUpTPicture, 0, -1},
               {TranslateDownTPicture, ShiftDownTPicture, 0, 1}};
  for (const Case& c : cases) {
    for (std::int64_t n : {1, 5, 31, 32, 45, 64, 95}) {
      TPicture* picture = MakePicture(RandomBlockPicture(96, 96, random));
      BitPicture expected = ExpectedTranslation(picture, c.sx * n, c.sy * n);
      ASSERT_EQ(c.translate(picture, std::uint32_t(n)), 1);
      EXPECT_EQ(ReadTileGrid(picture), expected) << c.sx << "," << c.sy << " by " << n;
      FreeTPicture(picture);
      if (n > 31) continue;
      picture = MakePicture(RandomBlockPicture(40, 70, random));
      // A bit shift moves within the tile grid and never clears, even past the column count.
      expected = MovedGrid(ReadTileGrid(picture), c.sx * n, c.sy * n);
      ASSERT_EQ(c.shift(picture, std::uint32_t(n)), 1);
      EXPECT_EQ(ReadTileGrid(picture), expected) << c.sx << "," << c.sy << " shift " << n;
      FreeTPicture(picture);
    }
  }
}

TEST_F(TranslateTest, WholeTileMovesOnlyMoveSlots) {
  std::mt19937 random(23);
  TPicture* picture = MakePicture(RandomBlockPicture(128, 128, random));
  std::set<TileSlot> before = TileAddresses(picture);
  std::int32_t used = picture->tilePool.usedInLast;
  ASSERT_EQ(TranslateTPicture(picture, -64, 32), 1);
  std::set<TileSlot> after = TileAddresses(picture);
  EXPECT_TRUE(std::includes(before.begin(), before.end(), after.begin(), after.end()));
  EXPECT_EQ(picture->tilePool.usedInLast, used);
  FreeTPicture(picture);
}

TEST_F(TranslateTest, MovesAtOrBeyondTheSizeClear) {
  BitPicture model(50, 100);
  for (std::uint32_t y = 0; y < 50; ++y) model.set(0, y, 1);
  TPicture* picture = MakePicture(model);
  ASSERT_EQ(TranslateTPicture(picture, 99, 0), 1);
  BitPicture kept = ReadPixels(picture);
  EXPECT_EQ(kept.blackCount(), 50u);
  EXPECT_EQ(kept.at(99, 10), 1);
  ASSERT_EQ(TranslateRightTPicture(picture, 100), 1);
  EXPECT_EQ(CountSlots(picture).tiles + CountSlots(picture).black, 0u);
  FreeTPicture(picture);
}

TEST_F(TranslateTest, BlackMarkersBecomeTilesOnlyWhereWhiteEnters) {
  // Tile columns: white, black, white. Right by 5: the black block keeps columns 5 .. 31 and
  // pushes columns 0 .. 4 of its right neighbour black.
  BitPicture model(32, 96);
  for (std::uint32_t y = 0; y < 32; ++y)
    for (std::uint32_t x = 32; x < 64; ++x) model.set(x, y, 1);
  TPicture* picture = MakePicture(model);
  ASSERT_EQ(ShiftRightTPicture(picture, 5), 1);
  EXPECT_EQ(ReadPixels(picture), MovedGrid(model, 5, 0));
  EXPECT_EQ(CountSlots(picture).tiles, 2u);
  FreeTPicture(picture);

  // Two adjacent black blocks at the right end shifted left: the left one stays a marker.
  model = BitPicture(32, 96);
  for (std::uint32_t y = 0; y < 32; ++y)
    for (std::uint32_t x = 32; x < 96; ++x) model.set(x, y, 1);
  picture = MakePicture(model);
  ASSERT_EQ(ShiftLeftTPicture(picture, 7), 1);
  EXPECT_EQ(picture->rowDirectory[0][1], kBlackSlot);
  EXPECT_TRUE(SlotIsTile(picture->rowDirectory[0][2]));
  EXPECT_EQ(ReadPixels(picture), MovedGrid(model, -7, 0));
  FreeTPicture(picture);
}

TEST_F(TranslateTest, RecordingPicturesAreRefusedUnchanged) {
  std::mt19937 random(24);
  struct Case {
    const char* name;
    int (*call)(TPicture*);
  } cases[] = {
      {"TranslateTPicture", [](TPicture* p) { return TranslateTPicture(p, 3, 40); }},
      {"TranslateLeftTPicture", [](TPicture* p) { return TranslateLeftTPicture(p, 3); }},
      {"TranslateRightTPicture", [](TPicture* p) { return TranslateRightTPicture(p, 3); }},
      {"TranslateUpTPicture", [](TPicture* p) { return TranslateUpTPicture(p, 3); }},
      {"TranslateDownTPicture", [](TPicture* p) { return TranslateDownTPicture(p, 3); }},
      {"ShiftLeftTPicture", [](TPicture* p) { return ShiftLeftTPicture(p, 3); }},
      {"ShiftRightTPicture", [](TPicture* p) { return ShiftRightTPicture(p, 3); }},
      {"ShiftUpTPicture", [](TPicture* p) { return ShiftUpTPicture(p, 3); }},
      {"ShiftDownTPicture", [](TPicture* p) { return ShiftDownTPicture(p, 3); }},
  };
  for (const Case& c : cases) {
    BitPicture model = RandomBlockPicture(64, 64, random);
    TPicture* picture = MakePicture(model);
    ASSERT_EQ(UndoProtectTPicture(picture), 1);
    ErrorCapture errors;
    EXPECT_EQ(c.call(picture), 0) << c.name;
    EXPECT_EQ(RastLastError, 3);
    EXPECT_TRUE(errors.reported(3, c.name)) << c.name;
    EXPECT_EQ(ReadPixels(picture), model) << c.name;
    FreeTPicture(picture);
  }
  // The recording flag without a journal does not refuse.
  TPicture* picture = AllocTPicture(64, 64);
  picture->undoRecording = 1;
  EXPECT_EQ(TranslateTPicture(picture, 3, 3), 1);
  FreeTPicture(picture);
}

TEST_F(TranslateTest, ShiftsOutsideOneToThirtyOneBits) {
  TPicture* picture = MakePicture(BitPicture(64, 64));
  EXPECT_EQ(ShiftLeftTPicture(picture, 0), 1);
  ErrorCapture errors;
  EXPECT_EQ(ShiftDownTPicture(picture, 32), 0);
  EXPECT_TRUE(errors.reported(9, "ShiftDownTPicture"));
  FreeTPicture(picture);
}

// Every allocation a move makes can fail in turn: the picture is then exactly as it was, and the
// same move with memory succeeds.
TEST_F(TranslateTest, OutOfMemoryLeavesThePictureAsItWas) {
  std::mt19937 random(25);
  for (const Move& move : {Move{37, -3}, Move{-3, 37}, Move{-45, 45}, Move{5, 0}, Move{0, -7}}) {
    BitPicture model = RandomBlockPicture(160, 160, random);
    bool succeeded = false;
    for (std::uint64_t n = 1; !succeeded; ++n) {
      TPicture* picture = MakePicture(model);
      // Make the next tile request grow the pool, so that the reserve is what runs out.
      while (picture->tilePool.usedInLast < picture->tilePool.perChunk)
        ASSERT_NE(GetTPictureTile(picture), nullptr);
      BitPicture grid = ReadTileGrid(picture);
      rastClearLastError();
      heapfault::FailNthAllocation(n);
      int result = TranslateTPicture(picture, move.dx, move.dy);
      heapfault::FailNthAllocation(0);
      if (result == 0) {
        EXPECT_EQ(RastLastError, 1);
        EXPECT_EQ(ReadTileGrid(picture), grid) << "allocation " << n;
      } else {
        succeeded = true;
        EXPECT_EQ(ReadTileGrid(picture), MovedGrid(grid, move.dx, move.dy));
      }
      FreeTPicture(picture);
    }
  }
}

TEST_F(TranslateTest, PlannedTilesAreExactlyTheTilesABitShiftMakes) {
  std::mt19937 random(26);
  for (int k = 0; k < 20; ++k) {
    TPicture* picture = MakePicture(RandomBlockPicture(200, 200, random));
    PictureMove move = BitShiftMove(k % 2 ? MoveAxis::Columns : MoveAxis::Rows, k % 4 < 2, 9);
    std::uint64_t planned = TilesNeededByMoves(picture, &move, 1);
    std::uint32_t tilesBefore = CountSlots(picture).tiles;
    int (*shift)(TPicture*, std::uint32_t) =
        move.axis == MoveAxis::Columns ? (move.towardsOrigin ? ShiftLeftTPicture : ShiftRightTPicture)
                                       : (move.towardsOrigin ? ShiftUpTPicture : ShiftDownTPicture);
    ASSERT_EQ(shift(picture, 9), 1);
    EXPECT_EQ(CountSlots(picture).tiles - tilesBefore, planned);
    FreeTPicture(picture);
  }
}

}  // namespace

}  // namespace picture_translate_test
