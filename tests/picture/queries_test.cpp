// Pixel test, nearest black pixel (against brute force with the tie rule) and tile statistics.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "platform/heap/win32_heap.h"
#include "raster/picture/queries.h"
#include "raster/picture/undo_journal.h"
#include "raster/picture/scratch_heap.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/support/picture_model.h"

namespace picture_queries_test {

namespace {

class QueriesTest : public HeapCheckedTest {
 protected:
  RastScratchScope scratch_;
};

struct Found {
  bool any = false;
  std::int32_t column = 0, row = 0;
  bool operator==(const Found&) const = default;
};

// Rows top down; within a row the pixel left of x before the one right of it at equal distance.
Found BruteForceClosest(const BitPicture& model, std::int64_t x, std::int64_t y) {
  Found best;
  std::int64_t bestDistance = 0;
  for (std::uint32_t r = 0; r < model.rows; ++r) {
    for (std::uint32_t c = 0; c < model.columns; ++c) {
      if (!model.at(c, r)) continue;
      std::int64_t d = (c - x) * (c - x) + (r - y) * (r - y);
      if (!best.any || d < bestDistance) {
        best = Found{true, std::int32_t(c), std::int32_t(r)};
        bestDistance = d;
      }
    }
  }
  return best;
}

Found Search(TPicture* picture, std::int32_t x, std::int32_t y) {
  Found found;
  found.any = FindClosestBlackPixelTPicture(picture, x, y, &found.column, &found.row) == 1;
  return found;
}

TEST_F(QueriesTest, ClosestBlackPixelMatchesBruteForce) {
  std::mt19937 random(41);
  for (int round = 0; round < 12; ++round) {
    BitPicture model(70, 90);
    int count = int(random() % 6);
    for (int k = 0; k < count; ++k) model.set(random() % 90, random() % 70, 1);
    if (round % 3 == 0) {
      for (std::uint32_t x = 20; x < 50; ++x) model.set(x, 33, 1);  // a run across the point
    }
    TPicture* picture = MakePicture(model);
    for (int probe = 0; probe < 20; ++probe) {
      std::int32_t x = std::int32_t(random() % 110) - 10, y = std::int32_t(random() % 90) - 10;
      EXPECT_EQ(Search(picture, x, y), BruteForceClosest(model, x, y)) << x << "," << y;
    }
    FreeTPicture(picture);
  }
}

TEST_F(QueriesTest, ClosestBlackPixelExamples) {
  BitPicture model(20, 20);
  model.set(3, 10, 1);
  model.set(7, 10, 1);
  TPicture* picture = MakePicture(model);
  EXPECT_EQ(Search(picture, 5, 10), (Found{true, 3, 10}));
  FreeTPicture(picture);

  model = BitPicture(20, 20);
  model.set(5, 8, 1);
  model.set(5, 12, 1);
  picture = MakePicture(model);
  EXPECT_EQ(Search(picture, 5, 10), (Found{true, 5, 8}));
  FreeTPicture(picture);

  model = BitPicture(40, 20);
  model.set(19, 39, 1);  // the last row
  picture = MakePicture(model);
  EXPECT_EQ(Search(picture, 0, 0), (Found{true, 19, 39}));
  FreeTPicture(picture);

  picture = AllocTPicture(50, 50);
  std::int32_t column = -7, row = -7;
  EXPECT_EQ(FindClosestBlackPixelTPicture(picture, 10, 10, &column, &row), 0);
  EXPECT_EQ(column, -7);
  EXPECT_EQ(row, -7);
  FreeTPicture(picture);
}

// Squared distances across a large picture exceed 32 bits.
TEST_F(QueriesTest, ClosestBlackPixelFarAwayDoesNotOverflow) {
  TPicture* picture = AllocTPicture(40000, 40000);
  std::int32_t column = 0, row = 0;
  picture->rowDirectory[0][0] = kBlackSlot;
  EXPECT_EQ(FindClosestBlackPixelTPicture(picture, 39999, 39999, &column, &row), 1);
  EXPECT_EQ(column, 31);
  EXPECT_EQ(row, 31);
  FreeTPicture(picture);
}

TEST_F(QueriesTest, RunListFailureAnswersZero) {
  TPicture* picture = AllocTPicture(10, 10);
  picture->rowDirectory[0][0] = kBlackSlot;
  std::int32_t column = -1, row = -1;
  heapfault::FailNthAllocation(1);
  EXPECT_EQ(FindClosestBlackPixelTPicture(picture, 1, 1, &column, &row), 0);
  heapfault::FailNthAllocation(0);
  EXPECT_EQ(RastLastError, 1);
  EXPECT_EQ(column, -1);
  FreeTPicture(picture);
}

TEST_F(QueriesTest, PixelIsWhiteReadsMarkersTilesAndMarks) {
  BitPicture model(64, 64);
  for (std::uint32_t y = 0; y < 32; ++y)
    for (std::uint32_t x = 32; x < 64; ++x) model.set(x, y, 1);
  model.set(5, 40, 1);
  TPicture* picture = MakePicture(model);
  for (bool marked : {false, true}) {
    if (marked)
      for (std::uint32_t i = 0; i < picture->tileCount; ++i) TPictureSlots(picture)[i] |= kJournalMark;
    EXPECT_EQ(PixelIsWhiteTPicture(picture, 40, 3), 0);
    EXPECT_EQ(PixelIsWhiteTPicture(picture, 3, 3), 1);
    EXPECT_EQ(PixelIsWhiteTPicture(picture, 5, 40), 0);
    EXPECT_EQ(PixelIsWhiteTPicture(picture, 6, 40), 1);
  }
  EXPECT_EQ(PixelIsWhiteTPicture(picture, -1, 3), 1);
  EXPECT_EQ(PixelIsWhiteTPicture(picture, 40, 64), 1);
  FreeTPicture(picture);
}

TEST_F(QueriesTest, TileStatisticsCountEachKindAndMark) {
  TPicture* picture = AllocTPicture(64, 96);
  TileSlot* slots = TPictureSlots(picture);
  slots[1] = kBlackSlot;
  slots[2] = kBlackSlot | kJournalMark;
  slots[3] = TileAsSlot(AllocTPictureTile(picture, 0)) | kJournalMark;
  slots[4] = kWhiteSlot | kJournalMark;
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  EXPECT_EQ(PrintTileStatisticsTPicture(picture), 6);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "W = 3, B = 2, G = 1 WP= 1, BP=1, GP=1\n");
  FreeTPicture(picture);
}

}  // namespace

}  // namespace picture_queries_test
