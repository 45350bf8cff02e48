#include "raster/select/run_classification.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "tests/select/band_fixture.h"

namespace select_run_classification_test {

namespace {

using Runs = std::vector<std::pair<int, int>>;

void AddRuns(PPicture* picture, int row, std::initializer_list<std::pair<int, int>> runs) {
  for (auto [first, last] : runs) ASSERT_EQ(BlackPSlice(picture, first, row, last - first + 1), 1);
}

std::int32_t AcceptAll(std::int16_t, std::int16_t, std::int16_t) { return 1; }
// Accepts runs that reach column 20.
std::int32_t ReachesColumn20(std::int16_t first, std::int16_t, std::int16_t length) {
  return first <= 20 && 20 <= first + length - 1;
}
std::int32_t Column20(std::int32_t) { return 20; }
std::int32_t DiagonalColumn(std::int32_t row) { return row; }

// Source, candidates and kept runs of one orientation, with no circle fitted.
class PassTest : public BandTest {
 protected:
  void SetUp() override {
    FigureFit.radius = 0;
    source_ = AllocPPicture(60, 60);
    s_ = AllocPPicture(60, 60);
    k_ = AllocPPicture(60, 60);
    ClearWidthHistogram(&histogram_);
  }
  void TearDown() override {
    // Candidates may hold rows handed over from the kept picture: free them first.
    FreePPicture(s_);
    FreePPicture(k_);
    FreePPicture(source_);
  }
  PPicture* source_ = nullptr;
  PPicture* s_ = nullptr;
  PPicture* k_ = nullptr;
  WidthHistogram histogram_;
};

TEST_F(PassTest, RowVerbsDiscardAndHandOverWholeRows) {
  AddRuns(k_, 4, {{1, 2}, {6, 9}});
  AddRuns(s_, 4, {{20, 30}});
  HandOverRow(k_, s_, 4);
  EXPECT_EQ(RunsOfRow(s_, 4), (Runs{{1, 2}, {6, 9}}));
  EXPECT_TRUE(RunsOfRow(k_, 4).empty());
  AddRuns(s_, 4, {{3, 5}});
  EXPECT_EQ(RunsOfRow(s_, 4), (Runs{{1, 9}}));
  DiscardRow(s_, 4);
  EXPECT_EQ(RunCount(s_), 0);
  EXPECT_FALSE(RowHasRuns(s_, -1));
  EXPECT_FALSE(RowHasRuns(s_, 60));
}

TEST_F(PassTest, SplitDeletesMissedRunsAndKeepsNarrowAcceptedOnes) {
  AddRuns(s_, 10, {{2, 5}, {18, 22}});
  AddRuns(s_, 11, {{10, 40}});
  AddRuns(s_, 30, {{19, 21}});
  ASSERT_EQ(SplitRunsByFigure(s_, k_, -5, 20, 8, ReachesColumn20), 1);
  EXPECT_EQ(RunsOfRow(k_, 10), (Runs{{18, 22}}));
  EXPECT_TRUE(RunsOfRow(s_, 10).empty());
  // Accepted but wider than the limit: stays a candidate.
  EXPECT_EQ(RunsOfRow(s_, 11), (Runs{{10, 40}}));
  // Beyond the last row nothing happens.
  EXPECT_EQ(RunsOfRow(s_, 30), (Runs{{19, 21}}));
}

TEST_F(PassTest, MergeMovesAThinKeptPieceIntoTheWideCandidate) {
  AddRuns(k_, 5, {{10, 11}});
  AddRuns(s_, 5, {{14, 22}});
  AddRuns(source_, 5, {{10, 11}, {14, 22}});
  ASSERT_EQ(MergeRowFragments(source_, s_, k_, 0, 59, 20, AcceptAll, &histogram_), 1);
  EXPECT_EQ(RunsOfRow(s_, 5), (Runs{{10, 22}}));
  EXPECT_EQ(RunsOfRow(source_, 5), (Runs{{10, 22}}));
  EXPECT_TRUE(RunsOfRow(k_, 5).empty());
}

TEST_F(PassTest, MergeDropsCandidatesOfAWellKeptRow) {
  AddRuns(k_, 5, {{10, 12}});
  AddRuns(s_, 5, {{14, 22}, {30, 31}});
  ASSERT_EQ(MergeRowFragments(source_, s_, k_, 0, 59, 20, AcceptAll, &histogram_), 1);
  EXPECT_TRUE(RunsOfRow(s_, 5).empty());
  EXPECT_EQ(RunsOfRow(k_, 5), (Runs{{10, 12}}));
  EXPECT_EQ(DominantWidth(&histogram_), 4);
}

TEST_F(PassTest, MergeJoinsSplitCandidatesAndFillsKeptGaps) {
  AddRuns(s_, 7, {{3, 4}, {9, 12}});
  AddRuns(k_, 8, {{20, 22}, {25, 26}});
  ASSERT_EQ(MergeRowFragments(source_, s_, k_, 0, 59, 10, AcceptAll, &histogram_), 1);
  EXPECT_EQ(RunsOfRow(s_, 7), (Runs{{3, 12}}));
  EXPECT_EQ(RunsOfRow(source_, 7), (Runs{{3, 12}}));
  // The joint span of 7 columns is within the limit: one kept run, counted.
  EXPECT_EQ(RunsOfRow(k_, 8), (Runs{{20, 26}}));
  EXPECT_EQ(RunsOfRow(source_, 8), (Runs{{20, 26}}));
  EXPECT_EQ(DominantWidth(&histogram_), 8);
}

TEST_F(PassTest, MergeSettlesWideKeptRowsByTheRunTest) {
  // Two runs, one of them on the figure: the other goes.
  AddRuns(k_, 3, {{18, 22}, {40, 44}});
  // Both on the figure or neither: the whole span becomes a candidate.
  AddRuns(k_, 4, {{2, 5}, {40, 44}});
  // Three runs too wide together.
  AddRuns(k_, 6, {{10, 12}, {19, 21}, {30, 33}});
  ASSERT_EQ(MergeRowFragments(source_, s_, k_, 0, 59, 10, ReachesColumn20, &histogram_), 1);
  EXPECT_EQ(RunsOfRow(k_, 3), (Runs{{18, 22}}));
  EXPECT_TRUE(RunsOfRow(s_, 3).empty());
  EXPECT_TRUE(RunsOfRow(k_, 4).empty());
  EXPECT_EQ(RunsOfRow(s_, 4), (Runs{{2, 44}}));
  EXPECT_EQ(RunsOfRow(source_, 4), (Runs{{2, 44}}));
  EXPECT_TRUE(RunsOfRow(k_, 6).empty());
  EXPECT_EQ(RunsOfRow(s_, 6), (Runs{{10, 33}}));
  EXPECT_EQ(DominantWidth(&histogram_), 6);
}

TEST_F(PassTest, KeptCentresCountOnlyFirstRunsWithinTheLimit) {
  AddRuns(k_, 2, {{10, 14}, {30, 31}});
  AddRuns(k_, 3, {{10, 30}});
  AddRuns(k_, 4, {{20, 24}});
  ResetMoments(kMomentsToSecondOrder);
  AccumulateKeptCentres(k_, 0, 59, 6, false);
  EXPECT_EQ(FigureFit.n, 2u);
  EXPECT_TRUE(FigureFit.sumX == 12 + 22);
  ResetMoments(kMomentsToSecondOrder);
  AccumulateKeptCentres(k_, 0, 3, 6, true);
  EXPECT_EQ(FigureFit.n, 1u);
  EXPECT_TRUE(FigureFit.sumX == 2 && FigureFit.sumY == 12);
  ResetMoments(kMomentsToSecondOrder);
  AccumulateRunCentres(k_, 5, false);
  EXPECT_EQ(FigureFit.n, 3u);
}

TEST_F(PassTest, NeighbourRowIsCleanSpotsForks) {
  // Run 10..20 over the source row 8..12, 16..24: two source runs under it.
  AddRuns(source_, 9, {{8, 12}, {16, 24}});
  // No reference in the neighbour row: clean.
  EXPECT_EQ(NeighbourRowIsClean(source_, s_, k_, 10, 20, 9), 1);
  // A candidate reference that encloses both: clean.
  AddRuns(s_, 9, {{6, 26}});
  EXPECT_EQ(NeighbourRowIsClean(source_, s_, k_, 10, 20, 9), 1);
  // A kept reference that does not: a fork.
  AddRuns(k_, 9, {{8, 12}});
  EXPECT_EQ(NeighbourRowIsClean(source_, s_, k_, 10, 20, 9), 0);
  // One source run reaching past the run's right end: clean.
  AddRuns(source_, 11, {{5, 30}});
  EXPECT_EQ(NeighbourRowIsClean(source_, s_, k_, 10, 20, 11), 1);
  // A single source run under the run: clean.
  AddRuns(source_, 12, {{12, 14}, {40, 44}});
  EXPECT_EQ(NeighbourRowIsClean(source_, s_, k_, 10, 20, 12), 1);
}

TEST_F(PassTest, RecheckMovesRejectedAndForkedRuns) {
  AddRuns(k_, 10, {{30, 34}});  // off the figure
  AddRuns(s_, 11, {{18, 22}});  // a candidate on it
  AddRuns(s_, 12, {{10, 30}});  // on it but too wide
  for (int row = 20; row <= 22; ++row) AddRuns(k_, row, {{18, 22}});
  AddRuns(source_, 23, {{17, 19}, {21, 23}});
  AddRuns(k_, 23, {{17, 19}});
  ASSERT_EQ(RecheckRunsAgainstFigure(source_, s_, k_, 5, 30, 8, ReachesColumn20), 1);
  EXPECT_EQ(RunsOfRow(s_, 10), (Runs{{30, 34}}));
  EXPECT_EQ(RunsOfRow(k_, 11), (Runs{{18, 22}}));
  EXPECT_EQ(RunsOfRow(s_, 12), (Runs{{10, 30}}));
  // Row 23 was rejected by the run test, then row 22 sits over the fork its source shows.
  EXPECT_EQ(RunsOfRow(s_, 23), (Runs{{17, 19}}));
  EXPECT_EQ(RunsOfRow(k_, 21), (Runs{{18, 22}}));
  EXPECT_TRUE(RunsOfRow(k_, 22).empty());
  EXPECT_EQ(RunsOfRow(s_, 22), (Runs{{18, 22}}));
}

TEST_F(PassTest, ShortKeptBlocksGoBackToTheCandidates) {
  // Two rows whose first-run middles share a column move whatever is around them.
  AddRuns(k_, 5, {{10, 14}});
  AddRuns(k_, 6, {{10, 14}});
  // Three rows move only sandwiched between candidate rows, if no longer than the stroke width.
  for (int row = 20; row <= 22; ++row) AddRuns(k_, row, {{30, 34}});
  AddRuns(s_, 19, {{25, 40}});
  AddRuns(s_, 23, {{25, 40}});
  for (int row = 30; row <= 32; ++row) AddRuns(k_, row, {{30, 34}});
  AddRuns(s_, 29, {{25, 40}});
  ASSERT_EQ(ReassignShortBlocks(source_, s_, k_, 0, 59, 5, 9), 1);
  EXPECT_TRUE(RunsOfRow(k_, 5).empty());
  EXPECT_EQ(RunsOfRow(s_, 6), (Runs{{10, 14}}));
  for (int row = 20; row <= 22; ++row) EXPECT_TRUE(RunsOfRow(k_, row).empty()) << row;
  for (int row = 30; row <= 32; ++row) EXPECT_EQ(RunsOfRow(k_, row), (Runs{{30, 34}})) << row;
}

TEST_F(PassTest, ShortBlocksNeedAStrokeWidthAtLeastTheirLength) {
  for (int row = 20; row <= 22; ++row) AddRuns(k_, row, {{30, 34}});
  AddRuns(s_, 19, {{25, 40}});
  AddRuns(s_, 23, {{25, 40}});
  ASSERT_EQ(ReassignShortBlocks(source_, s_, k_, 0, 59, 2, 6), 1);
  for (int row = 20; row <= 22; ++row) EXPECT_EQ(RunsOfRow(k_, row), (Runs{{30, 34}})) << row;
}

TEST_F(PassTest, BlocksReachingTheLastRowOfTheRangeAreNotHandled) {
  AddRuns(k_, 40, {{10, 14}});
  AddRuns(k_, 41, {{10, 14}});
  ASSERT_EQ(ReassignShortBlocks(source_, s_, k_, 30, 41, 5, 9), 1);
  EXPECT_EQ(RunCount(k_), 2);
  ASSERT_EQ(ReassignShortBlocks(source_, s_, k_, 30, 42, 5, 9), 1);
  EXPECT_EQ(RunCount(k_), 0);
}

TEST_F(PassTest, ShortCandidateBlocksJoinTheStrokeWhenClean) {
  for (int row = 10; row <= 14; ++row) AddRuns(k_, row, {{20, 24}});
  AddRuns(s_, 15, {{19, 26}});
  AddRuns(source_, 15, {{19, 26}});
  AddRuns(s_, 30, {{19, 26}});  // not beside the stroke
  ASSERT_EQ(ReassignShortBlocks(source_, s_, k_, 0, 59, 5, 9), 1);
  EXPECT_EQ(RunsOfRow(k_, 15), (Runs{{19, 26}}));
  EXPECT_EQ(RunsOfRow(s_, 30), (Runs{{19, 26}}));
}

TEST_F(PassTest, WideBlocksGrowByTaperingRowsAbove) {
  for (int row = 20; row <= 25; ++row) AddRuns(s_, row, {{10, 19}});
  AddRuns(k_, 19, {{10, 18}});
  AddRuns(k_, 18, {{10, 17}});
  AddRuns(k_, 17, {{10, 17}});
  AddRuns(k_, 16, {{10, 17}});
  ExtendWideBlocks(s_, k_, 0, 59, 4);
  for (int row = 17; row <= 19; ++row) EXPECT_TRUE(RunsOfRow(k_, row).empty()) << row;
  EXPECT_EQ(RunsOfRow(s_, 19), (Runs{{10, 18}}));
  EXPECT_EQ(RunsOfRow(s_, 17), (Runs{{10, 17}}));
  EXPECT_EQ(RunsOfRow(k_, 16), (Runs{{10, 17}}));
}

TEST_F(PassTest, WideBlocksGrowByTaperingRowsBelowButNotByStrokeRows) {
  for (int row = 20; row <= 25; ++row) AddRuns(s_, row, {{10, 19}});
  AddRuns(k_, 26, {{10, 18}});
  AddRuns(k_, 27, {{10, 16}});
  AddRuns(k_, 28, {{10, 14}});
  AddRuns(k_, 29, {{10, 13}});  // the stroke's own width: stays
  ExtendWideBlocks(s_, k_, 0, 59, 4);
  for (int row = 26; row <= 28; ++row) EXPECT_TRUE(RunsOfRow(k_, row).empty()) << row;
  EXPECT_EQ(RunsOfRow(k_, 29), (Runs{{10, 13}}));
  // A falling step of more than 2 stops the walk; so does a blob as wide as 2 w + 10.
  PPicture* x = AllocPPicture(60, 60);
  PPicture* y = AllocPPicture(60, 60);
  for (int row = 20; row <= 21; ++row) AddRuns(x, row, {{10, 19}});
  AddRuns(y, 22, {{10, 16}});
  for (int row = 40; row <= 41; ++row) AddRuns(x, row, {{0, 17}});
  AddRuns(y, 42, {{0, 16}});
  ExtendWideBlocks(x, y, 0, 59, 4);
  EXPECT_EQ(RunsOfRow(y, 22), (Runs{{10, 16}}));
  EXPECT_EQ(RunsOfRow(y, 42), (Runs{{0, 16}}));
  FreePPicture(x);
  FreePPicture(y);
}

TEST_F(PassTest, SkewedBlocksMoveBeyond35HundredthsOfAColumnPerRow) {
  for (int row = 0; row <= 55; ++row) AddRuns(k_, row, {{18, 22}});
  // Over 20 rows a drift of 7 columns against a figure that does not drift: 35, stays.
  EXPECT_EQ(MoveSkewedBlock(s_, k_, 20, 0, 27, 20, Column20), 0);
  EXPECT_EQ(MoveSkewedBlock(s_, k_, 20, 0, 13, 20, Column20), 0);
  EXPECT_EQ(RunCount(s_), 0);
  // Over 25 rows a drift of 9 columns: 36, moves.
  EXPECT_EQ(MoveSkewedBlock(s_, k_, 20, 30, 29, 55, Column20), 1);
  EXPECT_EQ(RunCount(s_), 26);
  EXPECT_TRUE(RunsOfRow(k_, 30).empty());
  // Drifting with the figure is parallel, however steep.
  EXPECT_EQ(MoveSkewedBlock(s_, k_, 20, 0, 40, 20, DiagonalColumn), 0);
  // One row always moves.
  EXPECT_EQ(MoveSkewedBlock(s_, k_, 20, 7, 20, 7, Column20), 1);
  EXPECT_TRUE(RunsOfRow(k_, 7).empty());
}

TEST_F(PassTest, OffsetRowsAreTrimmedFromEitherEnd) {
  AddRuns(k_, 10, {{30, 34}});
  AddRuns(k_, 11, {{25, 29}});
  for (int row = 12; row <= 15; ++row) AddRuns(k_, row, {{18, 22}});
  AddRuns(k_, 16, {{26, 30}});
  TrimOffsetRows(k_, 10, 16, Column20, true, true);
  EXPECT_TRUE(RunsOfRow(k_, 10).empty());
  EXPECT_TRUE(RunsOfRow(k_, 11).empty());
  EXPECT_TRUE(RunsOfRow(k_, 16).empty());
  EXPECT_EQ(RunCount(k_), 4);
  // No row on the figure: all of them go.
  for (int row = 30; row <= 32; ++row) AddRuns(k_, row, {{40, 44}});
  TrimOffsetRows(k_, 30, 32, Column20, false, true);
  EXPECT_EQ(RunCount(k_), 4);
}

TEST_F(PassTest, CleanDropsNarrowCandidateBlocksAndKeepsWideOnes) {
  for (int row = 5; row <= 7; ++row) AddRuns(s_, row, {{10, 15}});
  AddRuns(s_, 20, {{10, 15}});
  AddRuns(s_, 21, {{10, 40}});
  CleanKeptBlocks(source_, s_, k_, 0, 59, Column20, 8);
  EXPECT_EQ(RunCount(s_), 2);
  EXPECT_EQ(RunsOfRow(s_, 21), (Runs{{10, 40}}));
}

TEST_F(PassTest, CleanMovesASideStepThatDriftsFromTheFigure) {
  // The stroke on column 20, and a block below it that jumps to column 40 and drifts.
  for (int row = 10; row <= 29; ++row) {
    AddRuns(k_, row, {{18, 22}});
    AddRuns(source_, row, {{18, 22}});
  }
  for (int row = 30; row <= 39; ++row) {
    AddRuns(k_, row, {{38 + (row - 30), 42 + (row - 30)}});
    AddRuns(source_, row, {{38 + (row - 30), 42 + (row - 30)}, {18, 22}});
  }
  CleanKeptBlocks(source_, s_, k_, 0, 59, Column20, 9);
  for (int row = 10; row <= 29; ++row) ASSERT_EQ(RunsOfRow(k_, row), (Runs{{18, 22}})) << row;
  for (int row = 30; row <= 39; ++row) EXPECT_TRUE(RunsOfRow(k_, row).empty()) << row;
  EXPECT_EQ(RunsOfRow(s_, 30), (Runs{{38, 42}}));
}

TEST_F(PassTest, CleanTrimsRowsOffTheLineWhereTheSourceGoesOn) {
  // A kept block whose last rows bend away from the line while the source continues below.
  for (int row = 10; row <= 19; ++row) AddRuns(k_, row, {{18, 22}});
  AddRuns(k_, 20, {{20, 24}});
  AddRuns(k_, 21, {{21, 25}});
  for (int row = 10; row <= 21; ++row) AddRuns(source_, row, {{18, 25}});
  AddRuns(source_, 22, {{21, 25}});
  CleanKeptBlocks(source_, s_, k_, 0, 59, Column20, 9);
  EXPECT_EQ(RunsOfRow(k_, 19), (Runs{{18, 22}}));
  EXPECT_TRUE(RunsOfRow(k_, 20).empty());
  EXPECT_TRUE(RunsOfRow(k_, 21).empty());
}

TEST_F(PassTest, SourceRowMatchesRunWithinTheTolerance) {
  AddRuns(source_, 3, {{5, 8}, {20, 30}});
  EXPECT_EQ(SourceRowMatchesRun(source_, 3, 22, 28, 2), 1);
  EXPECT_EQ(SourceRowMatchesRun(source_, 3, 23, 30, 2), 0);
  EXPECT_EQ(SourceRowMatchesRun(source_, 4, 20, 30, 2), 0);
  EXPECT_EQ(SourceRowMatchesRun(source_, -1, 20, 30, 2), 0);
}

TEST_F(PassTest, AbsentPicturesMakeEveryPassSucceedDoingNothing) {
  AddRuns(k_, 3, {{1, 4}});
  EXPECT_EQ(SplitRunsByFigure(nullptr, k_, 0, 59, 9, AcceptAll), 1);
  EXPECT_EQ(MergeRowFragments(source_, s_, nullptr, 0, 59, 9, AcceptAll, &histogram_), 1);
  EXPECT_EQ(RecheckRunsAgainstFigure(source_, nullptr, k_, 0, 59, 9, AcceptAll), 1);
  EXPECT_EQ(ReassignShortBlocks(source_, nullptr, k_, 0, 59, 5, 9), 1);
  ExtendWideBlocks(nullptr, k_, 0, 59, 5);
  CleanKeptBlocks(source_, nullptr, k_, 0, 59, Column20, 9);
  AccumulateRunCentres(nullptr, 9, false);
  AccumulateKeptCentres(nullptr, 0, 59, 9, false);
  EXPECT_EQ(RunsOfRow(k_, 3), (Runs{{1, 4}}));
  // Ranges outside the picture are cut to it.
  EXPECT_EQ(SplitRunsByFigure(s_, k_, 100, 200, 9, AcceptAll), 1);
  EXPECT_EQ(RecheckRunsAgainstFigure(source_, s_, k_, -50, -1, 9, AcceptAll), 1);
  EXPECT_EQ(MergeRowFragments(source_, s_, k_, -40, 400, 9, AcceptAll, &histogram_), 1);
}

}  // namespace

}  // namespace select_run_classification_test
