#include "raster/select/crossing_repair.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/picture/rast_error.h"
#include "raster/select/run_classification.h"
#include "tests/select/band_fixture.h"

namespace select_crossing_repair_test {

namespace {

using Runs = std::vector<std::pair<int, int>>;

std::int32_t Column50(std::int32_t) { return 50; }

class CrossingTest : public BandTest {
 protected:
  void SetUp() override {
    FigureFit.radius = 0;
    source_ = AllocPPicture(100, 100);
    s_ = AllocPPicture(100, 100);
    k_ = AllocPPicture(100, 100);
  }
  void TearDown() override {
    FreeIntersectionList(list_);
    FreePPicture(s_);
    FreePPicture(k_);
    FreePPicture(source_);
  }
  // A run in K (or S) and in the source; rows may be mirrored top to bottom.
  void Kept(int row, int first, int last) { Put(k_, row, first, last); }
  void Candidate(int row, int first, int last) { Put(s_, row, first, last); }
  void Put(PPicture* picture, int row, int first, int last) {
    if (mirrored_) row = 99 - row;
    ASSERT_EQ(BlackPSlice(picture, first, row, last - first + 1), 1);
    ASSERT_EQ(BlackPSlice(source_, first, row, last - first + 1), 1);
  }
  void Locate(int first, int last) {
    bool outOfMemory = true;
    list_ =
        locate_intersects(source_, s_, k_, std::int16_t(first), std::int16_t(last), &outOfMemory);
    EXPECT_FALSE(outOfMemory);
  }
  int Records() const {
    int count = 0;
    for (const IntersectionRecord* q = list_; q != nullptr; q = q->next) ++count;
    return count;
  }
  PPicture* source_ = nullptr;
  PPicture* s_ = nullptr;
  PPicture* k_ = nullptr;
  IntersectionRecord* list_ = nullptr;
  bool mirrored_ = false;
};

// A vertical stroke at columns 48..52 crossed by a wide blob in rows 40..47.
TEST_F(CrossingTest, ABlobAcrossTheStrokeGivesOneLinkedRegion) {
  for (int row = 20; row <= 70; ++row) {
    if (row >= 40 && row <= 47)
      Candidate(row, 30, 70);
    else
      Kept(row, 48, 52);
  }
  Locate(20, 70);
  ASSERT_EQ(Records(), 1);
  EXPECT_EQ(list_->firstRow, 40);
  EXPECT_EQ(list_->lastRow, 47);
  ASSERT_NE(list_->upperSourceRun, nullptr);
  ASSERT_NE(list_->lowerSourceRun, nullptr);
  EXPECT_EQ(list_->upperSourceRun->first, 48);
  EXPECT_EQ(list_->lowerCandidateRun->first, 30);
  // Neither edge of the stroke goes on into the blob: nothing is rebuilt.
  ASSERT_EQ(AbsorbMergedBlocks(s_, k_, list_), 1);
  CloseIntersectionRanges(s_, 20, 70, list_);
  ASSERT_EQ(RebuildCrossingPixels(s_, k_, 9, Column50, list_), 1);
  for (int row = 40; row <= 47; ++row) EXPECT_TRUE(RunsOfRow(k_, row).empty()) << row;
}

TEST_F(CrossingTest, RegionsAreListedFromTheLowestUpward) {
  for (int row = 10; row <= 80; ++row) {
    if ((row >= 20 && row <= 24) || (row >= 50 && row <= 53))
      Candidate(row, 40, 60);
    else
      Kept(row, 48, 52);
  }
  Locate(10, 80);
  ASSERT_EQ(Records(), 2);
  EXPECT_EQ(list_->firstRow, 50);
  EXPECT_EQ(list_->next->firstRow, 20);
  EXPECT_EQ(list_->next->lastRow, 24);
}

TEST_F(CrossingTest, ABlobAtTheStartOfTheRangeIsClosedUpward) {
  for (int row = 10; row <= 17; ++row) Candidate(row, 30, 70);
  for (int row = 18; row <= 60; ++row) Kept(row, 48, 52);
  Locate(10, 60);
  ASSERT_EQ(Records(), 1);
  EXPECT_EQ(list_->firstRow, kUnsetFirstRow);
  EXPECT_EQ(list_->lastRow, 17);
  EXPECT_EQ(list_->upperSourceRun, nullptr);
  CloseIntersectionRanges(s_, 10, 60, list_);
  EXPECT_EQ(list_->firstRow, 10);
  EXPECT_EQ(list_->lastRow, 17);
}

TEST_F(CrossingTest, ABlobAtTheEndOfTheRangeIsClosedDownward) {
  for (int row = 10; row <= 50; ++row) Kept(row, 48, 52);
  for (int row = 51; row <= 55; ++row) Candidate(row, 30, 70);
  Locate(10, 60);
  ASSERT_EQ(Records(), 1);
  EXPECT_EQ(list_->lastRow, kUnsetLastRow);
  CloseIntersectionRanges(s_, 10, 60, list_);
  EXPECT_EQ(list_->firstRow, 51);
  EXPECT_EQ(list_->lastRow, 55);
  // A blob that runs on to the range's end stops there.
  for (int row = 56; row <= 70; ++row) Candidate(row, 30, 70);
  list_->lastRow = kUnsetLastRow;
  CloseIntersectionRanges(s_, 10, 60, list_);
  EXPECT_EQ(list_->lastRow, 60);
}

// The stroke's left edge goes straight on into a blob that reaches far to the right: the
// figure's pixels are rebuilt from that edge, for at most 3 x limit + 1 rows.
TEST_F(CrossingTest, TheVisibleEdgeIsFollowedAtMostThreeLimitsIntoTheRegion) {
  for (int row = 20; row <= 39; ++row) Kept(row, 48, 52);
  for (int row = 40; row <= 79; ++row) Candidate(row, 48, 90);
  Locate(20, 90);
  ASSERT_EQ(Records(), 1);
  CloseIntersectionRanges(s_, 20, 90, list_);
  EXPECT_EQ(list_->lastRow, 79);
  ASSERT_EQ(RebuildCrossingPixels(s_, k_, 5, Column50, list_), 1);
  // The line from the kept run's right edge at row 39 to the followed left edge at row 55.
  for (int row = 40; row <= 55; ++row) {
    const int x = (16 * 52 + 4 * (39 - row)) / 16;
    if (x > 48) {
      EXPECT_EQ(RunsOfRow(k_, row), (Runs{{48, x - 1}})) << row;
    } else {
      EXPECT_TRUE(RunsOfRow(k_, row).empty()) << row;
    }
  }
  for (int row = 56; row <= 79; ++row) EXPECT_TRUE(RunsOfRow(k_, row).empty()) << row;
}

TEST_F(CrossingTest, TheRightEdgeIsFollowedLikewiseAndMatchingEdgesAddNothing) {
  for (int row = 20; row <= 39; ++row) Kept(row, 48, 52);
  for (int row = 40; row <= 45; ++row) Candidate(row, 10, 52);
  for (int row = 46; row <= 60; ++row) Kept(row, 48, 52);
  Locate(20, 60);
  ASSERT_EQ(Records(), 1);
  ASSERT_EQ(AbsorbMergedBlocks(s_, k_, list_), 1);
  CloseIntersectionRanges(s_, 20, 60, list_);
  ASSERT_EQ(RebuildCrossingPixels(s_, k_, 9, Column50, list_), 1);
  // Followed from both sides through all six rows: every row gains pixels left of column 52.
  for (int row = 40; row <= 45; ++row) {
    const Runs runs = RunsOfRow(k_, row);
    ASSERT_EQ(runs.size(), 1u) << row;
    EXPECT_EQ(runs[0].second, 52) << row;
    EXPECT_GE(runs[0].first, 48) << row;
  }
  FreeIntersectionList(list_);
  list_ = nullptr;
  // Edges that match on both sides: nothing is added.
  PPicture* k = AllocPPicture(100, 100);
  PPicture* s = AllocPPicture(100, 100);
  for (int row = 20; row <= 39; ++row) BlackPSlice(k, 48, row, 5);
  for (int row = 40; row <= 45; ++row) BlackPSlice(s, 47, row, 7);
  for (int row = 46; row <= 60; ++row) BlackPSlice(k, 48, row, 5);
  bool outOfMemory = false;
  list_ = locate_intersects(source_, s, k, 20, 60, &outOfMemory);
  ASSERT_EQ(Records(), 1);
  CloseIntersectionRanges(s, 20, 60, list_);
  ASSERT_EQ(RebuildCrossingPixels(s, k, 9, Column50, list_), 1);
  for (int row = 40; row <= 45; ++row) EXPECT_TRUE(RunsOfRow(k, row).empty()) << row;
  FreePPicture(s);
  FreePPicture(k);
}

// A kept block that runs straight into the blob from the side the crossing stroke leaves by
// is the crossing stroke itself: it joins the candidates and the region grows over it.
class AbsorbTest : public CrossingTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The crossing stroke, as kept rows 30..39 on the line from (30, 17) to (47, 60).
  static int CrossingColumn(int row) {
    return ((30 - 47) * 60 + (60 - 17) * (47 - row)) / (30 - 47);
  }
  void Build() {
    mirrored_ = GetParam();
    for (int row = 30; row <= 39; ++row) Kept(row, CrossingColumn(row), CrossingColumn(row) + 6);
    Candidate(40, CrossingColumn(39) + 1, CrossingColumn(39) + 7);
    for (int row = 41; row <= 46; ++row) Candidate(row, 25, 62);
    Candidate(47, 51, 60);
    for (int row = 48; row <= 60; ++row) Kept(row, 50, 54);
  }
  int Row(int row) const { return mirrored_ ? 99 - row : row; }
};

TEST_P(AbsorbTest, TheCrossingStrokeBlockIsAbsorbed) {
  Build();
  if (mirrored_)
    Locate(Row(60), Row(30));
  else
    Locate(30, 60);
  ASSERT_EQ(Records(), 1);
  ASSERT_EQ(AbsorbMergedBlocks(s_, k_, list_), 1);
  for (int row = 30; row <= 39; ++row) {
    EXPECT_TRUE(RunsOfRow(k_, Row(row)).empty()) << row;
    EXPECT_EQ(RunsOfRow(s_, Row(row)), (Runs{{CrossingColumn(row), CrossingColumn(row) + 6}}));
  }
  EXPECT_EQ(RunCount(k_), 13);
  if (mirrored_) {
    EXPECT_EQ(list_->lastRow, Row(30));
    EXPECT_EQ(list_->lowerSourceRun, nullptr);
    EXPECT_NE(list_->upperSourceRun, nullptr);
  } else {
    EXPECT_EQ(list_->firstRow, 30);
    EXPECT_EQ(list_->upperSourceRun, nullptr);
    EXPECT_NE(list_->lowerSourceRun, nullptr);
  }
}

TEST_P(AbsorbTest, ABlockOffTheCrossingStrokesCourseStays) {
  mirrored_ = GetParam();
  for (int row = 30; row <= 39; ++row) Kept(row, 30, 36);  // vertical, not toward (47, 60)
  Candidate(40, 31, 37);
  for (int row = 41; row <= 46; ++row) Candidate(row, 25, 62);
  Candidate(47, 51, 60);
  for (int row = 48; row <= 60; ++row) Kept(row, 50, 54);
  if (mirrored_)
    Locate(Row(60), Row(30));
  else
    Locate(30, 60);
  ASSERT_EQ(AbsorbMergedBlocks(s_, k_, list_), 1);
  EXPECT_EQ(RunCount(k_), 23);
}

INSTANTIATE_TEST_SUITE_P(BothDirections, AbsorbTest, ::testing::Bool());

TEST_F(CrossingTest, NoMemoryForARecordIsReportedAndLeavesNoList) {
  for (int row = 20; row <= 70; ++row) {
    if (row >= 40 && row <= 47)
      Candidate(row, 30, 70);
    else
      Kept(row, 48, 52);
  }
  ErrorCapture capture;
  rastClearLastError();
  heapfault::FailNthAllocation(1);
  bool outOfMemory = false;
  IntersectionRecord* list = locate_intersects(source_, s_, k_, 20, 70, &outOfMemory);
  heapfault::FailNthAllocation(0);
  EXPECT_EQ(list, nullptr);
  EXPECT_TRUE(outOfMemory);
  EXPECT_TRUE(capture.reported(1, "locate_intersects"));
  EXPECT_EQ(rastGetLastError(), 1);
  // Absent pictures: no region and no failure.
  EXPECT_EQ(locate_intersects(nullptr, s_, k_, 20, 70, &outOfMemory), nullptr);
  EXPECT_FALSE(outOfMemory);
}

}  // namespace

}  // namespace select_crossing_repair_test
