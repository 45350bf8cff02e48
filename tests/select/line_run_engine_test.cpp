#include "raster/select/line_run_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "raster/select/figure_band.h"
#include "raster/select/run_classification.h"
#include "tests/select/band_fixture.h"

namespace select_line_run_engine_test {

namespace {

using Runs = std::vector<std::pair<int, int>>;

struct LineResult {
  std::int32_t answer = 0;
  std::int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, width = 0;
};

// Band, candidate and kept pictures of one size; the candidates are freed before the kept
// picture they may hold rows of.
class LineEngineTest : public BandTest {
 protected:
  void TearDown() override {
    if (s_ != nullptr) FreePPicture(s_);
    if (k_ != nullptr) FreePPicture(k_);
    if (p_ != nullptr) FreePPicture(p_);
    if (picture_ != nullptr) FreeTPicture(picture_);
  }
  void FreeBand() {
    FreePPicture(s_);
    FreePPicture(k_);
    FreePPicture(p_);
    s_ = k_ = p_ = nullptr;
  }
  // A fresh band of the picture, for a further run on the same strokes.
  void Reband() {
    FreeBand();
    UseBand(BandFromPicture(picture_));
  }
  void UseBand(PPicture* band) {
    p_ = band;
    s_ = AllocPPicture(band->rows, band->columns);
    k_ = AllocPPicture(band->rows, band->columns);
  }
  LineResult Run(int x1, int y1, int x2, int y2, SelectionEndType endType = 0,
                 std::int16_t closing = 0, std::int16_t tolerance = 7) {
    LineResult r;
    r.answer = SelectLineRuns(p_, s_, k_, std::int16_t(x1), std::int16_t(y1), std::int16_t(x2),
                              std::int16_t(y2), 30, tolerance, endType, closing, &r.x1, &r.y1,
                              &r.x2, &r.y2, &r.width);
    return r;
  }
  TPicture* picture_ = nullptr;
  PPicture* p_ = nullptr;
  PPicture* s_ = nullptr;
  PPicture* k_ = nullptr;
};

TEST_F(LineEngineTest, AFivePixelVerticalStrokeIsKeptWhole) {
  picture_ = AllocTPicture(200, 100);
  ASSERT_EQ(FillRectangleTPicture(picture_, 48, 40, 52, 140, 1), 1);
  UseBand(BandFromPicture(picture_));
  const LineResult r = Run(50, 40, 50, 140);
  ASSERT_EQ(r.answer, 1);
  EXPECT_EQ(r.width, 6);
  EXPECT_EQ(r.y1, 43);
  EXPECT_EQ(r.y2, 137);
  EXPECT_EQ(r.x1, 50);
  EXPECT_EQ(r.x2, 50);
  EXPECT_EQ(PixelsOf(k_), ReadPixels(picture_));
  EXPECT_EQ(RunCount(p_), 0);
  EXPECT_EQ(RunCount(s_), 0);
  // The ends come out ordered by row whatever order they were drawn in.
  Reband();
  const LineResult reversed = Run(50, 140, 50, 40);
  EXPECT_EQ(reversed.y1, 43);
  EXPECT_EQ(reversed.y2, 137);
}

TEST_F(LineEngineTest, ACrossingAtRightAnglesLeavesItsGap) {
  picture_ = AllocTPicture(200, 100);
  ASSERT_EQ(FillRectangleTPicture(picture_, 48, 40, 52, 140, 1), 1);
  ASSERT_EQ(FillRectangleTPicture(picture_, 0, 90, 99, 94, 1), 1);
  UseBand(BandFromPicture(picture_));
  const LineResult r = Run(50, 40, 50, 140);
  ASSERT_EQ(r.answer, 1);
  EXPECT_EQ(r.width, 6);
  EXPECT_EQ(r.y1, 43);
  EXPECT_EQ(r.y2, 137);
  for (int row = 40; row <= 140; ++row) {
    if (row >= 90 && row <= 94)
      EXPECT_TRUE(RunsOfRow(k_, row).empty()) << row;
    else
      EXPECT_EQ(RunsOfRow(k_, row), (Runs{{48, 52}})) << row;
  }
}

TEST_F(LineEngineTest, AStubAtADrawnEndIsTrimmed) {
  picture_ = AllocTPicture(200, 100);
  ASSERT_EQ(FillRectangleTPicture(picture_, 48, 40, 52, 42, 1), 1);
  ASSERT_EQ(FillRectangleTPicture(picture_, 48, 44, 52, 140, 1), 1);
  UseBand(BandFromPicture(picture_));
  const LineResult r = Run(50, 40, 50, 140);
  ASSERT_EQ(r.answer, 1);
  EXPECT_EQ(r.y1, 44 + 3);
  EXPECT_TRUE(RunsOfRow(k_, 41).empty());
}

TEST_F(LineEngineTest, RefusesAPointAStrokeTooWideAndAnEmptyBand) {
  picture_ = AllocTPicture(200, 100);
  ASSERT_EQ(FillRectangleTPicture(picture_, 20, 40, 64, 140, 1), 1);  // 45 wide: w0 = 46
  UseBand(BandFromPicture(picture_));
  EXPECT_EQ(Run(42, 40, 42, 140).answer, 0);
  EXPECT_EQ(Run(42, 40, 60, 40).answer, 0);
  FreeTPicture(picture_);
  picture_ = AllocTPicture(200, 100);
  ASSERT_EQ(FillRectangleTPicture(picture_, 21, 40, 64, 140, 1), 1);  // 44 wide: accepted
  Reband();
  EXPECT_EQ(Run(42, 40, 42, 140).answer, 1);
  ClearPPicture(p_);
  ClearPPicture(s_);
  ClearPPicture(k_);
  EXPECT_EQ(Run(42, 40, 42, 140).answer, 0);
}

TEST_F(LineEngineTest, ClosingFillsPinholesOfTheBandFirst) {
  picture_ = AllocTPicture(200, 100);
  ASSERT_EQ(FillRectangleTPicture(picture_, 48, 40, 52, 140, 1), 1);
  TPicture* whole = CopyTPicture(picture_);
  for (int row = 42; row <= 138; row += 7) {
    ASSERT_EQ(FillRectangleTPicture(picture_, 50, std::uint32_t(row), 50, std::uint32_t(row), 0),
              1);
  }
  UseBand(BandFromPicture(picture_));
  ASSERT_EQ(ClosePPicture(p_, s_), 1);
  EXPECT_EQ(RunCount(s_), 0);
  EXPECT_EQ(PixelsOf(p_), ReadPixels(whole));
  Reband();
  const LineResult r = Run(50, 40, 50, 140, 0, 1);
  ASSERT_EQ(r.answer, 1);
  EXPECT_EQ(r.width, 6);
  EXPECT_EQ(r.y1, 43);
  EXPECT_EQ(PixelsOf(k_), ReadPixels(whole));
  FreeTPicture(whole);
}

// End rules of types 1 and 2 on a stroke that runs past both drawn ends into blobs.
TEST_F(LineEngineTest, EndTypesOneAndTwoLookPastTheDrawnEnds) {
  picture_ = AllocTPicture(200, 100);
  ASSERT_EQ(FillRectangleTPicture(picture_, 48, 30, 52, 150, 1), 1);
  ASSERT_EQ(FillRectangleTPicture(picture_, 35, 40, 65, 45, 1), 1);
  ASSERT_EQ(FillRectangleTPicture(picture_, 35, 136, 65, 140, 1), 1);
  UseBand(BandFromPicture(picture_));
  const LineResult open = Run(50, 36, 50, 144, 1);
  ASSERT_EQ(open.answer, 1);
  // The kept blocks touching the drawn ends are dropped; the ends lie just beyond the blobs.
  EXPECT_EQ(open.y1, 39 + 3);
  EXPECT_EQ(open.y2, 141 - 3);
  EXPECT_TRUE(RunsOfRow(k_, 38).empty());
  EXPECT_TRUE(RunsOfRow(k_, 142).empty());
  EXPECT_EQ(RunsOfRow(k_, 100), (Runs{{48, 52}}));
  Reband();
  const LineResult marked = Run(50, 36, 50, 144, 2);
  ASSERT_EQ(marked.answer, 1);
  EXPECT_EQ(marked.y1, 40 + 3);
  EXPECT_EQ(marked.y2, 140 - 3);
}

TEST_F(LineEngineTest, EndRuleHelpersFollowTheirWorkedCases) {
  PPicture* s = AllocPPicture(200, 100);
  PPicture* k = AllocPPicture(200, 100);
  // A kept stub of three rows, an empty row, then the stroke.
  for (int row = 40; row <= 42; ++row) BlackPSlice(k, 48, row, 5);
  for (int row = 44; row <= 140; ++row) BlackPSlice(k, 48, row, 5);
  EXPECT_EQ(TrimSegmentEnds(k, 40, 140, 10), 1);
  EXPECT_FALSE(RowHasRuns(k, 42));
  EXPECT_TRUE(RowHasRuns(k, 44));
  EXPECT_EQ(TrimSegmentEnds(nullptr, 40, 140, 10), 0);
  // End type 2: K touches ymin only and there are no candidates: row2 stays unset.
  ClearPPicture(k);
  for (int row = 40; row <= 60; ++row) BlackPSlice(k, 48, row, 5);
  std::int32_t row1 = 0, row2 = 0;
  ASSERT_EQ(MarkEndBlocks(s, k, 40, 140, &row1, &row2, 6), 1);
  EXPECT_EQ(row1, 61 - 6);
  EXPECT_EQ(row2, kUnsetEndRow);
  EXPECT_EQ(ResolveLineEnds(s, 40, 140, &row1, &row2), 1);
  EXPECT_EQ(row2, kUnsetEndRow);
  // One kept block over the whole range: types 1 and 2 give up.
  for (int row = 40; row <= 140; ++row) BlackPSlice(k, 48, row, 5);
  EXPECT_EQ(MarkEndBlocks(s, k, 40, 140, &row1, &row2, 6), 0);
  for (int row = 40; row <= 140; ++row) BlackPSlice(k, 48, row, 5);
  EXPECT_EQ(DropEndBlocks(k, 40, 140), 0);
  // Both ends unset and candidates all the way: nothing tells where the stroke ends.
  ClearPPicture(k);
  for (int row = 40; row <= 140; ++row) BlackPSlice(s, 30, row, 40);
  row1 = row2 = kUnsetEndRow;
  EXPECT_EQ(ResolveLineEnds(s, 40, 140, &row1, &row2), 0);
  WhitePSlice(s, 0, 90, 100);
  row1 = row2 = kUnsetEndRow;
  EXPECT_EQ(ResolveLineEnds(s, 40, 140, &row1, &row2), 1);
  EXPECT_EQ(row1, 40);
  EXPECT_EQ(row2, 140);
  // Open ends lie just beyond the candidate blobs adjoining the kept stroke.
  ClearPPicture(s);
  for (int row = 50; row <= 120; ++row) BlackPSlice(k, 48, row, 5);
  for (int row = 45; row <= 49; ++row) BlackPSlice(s, 40, row, 20);
  FindOpenLineEnds(s, k, 40, 140, &row1, &row2);
  EXPECT_EQ(row1, 44);
  EXPECT_EQ(row2, 121);
  FreePPicture(s);
  FreePPicture(k);
}

// Strokes of a known geometry and width are fitted back: over a table of angles from vertical
// to 45 degrees either way and of widths, with and without a stroke crossing them.
struct StrokeCase {
  double degrees;
  int width;
  bool crossed;
};

class LineFitProperty : public LineEngineTest, public ::testing::WithParamInterface<StrokeCase> {};

TEST_P(LineFitProperty, FitsTheStrokeBack) {
  const StrokeCase c = GetParam();
  const double angle = c.degrees * M_PI / 180;
  const int x1 = int(std::lround(200 - 90 * std::sin(angle)));
  const int y1 = int(std::lround(200 - 90 * std::cos(angle)));
  const int x2 = int(std::lround(200 + 90 * std::sin(angle)));
  const int y2 = int(std::lround(200 + 90 * std::cos(angle)));
  picture_ = AllocTPicture(400, 400);
  ASSERT_EQ(DrawStroke(picture_, x1, y1, x2, y2, c.width), 1);
  TPicture* figure = CopyTPicture(picture_);
  if (c.crossed) {
    const double across = angle + 70 * M_PI / 180;
    ASSERT_EQ(DrawStroke(picture_, 210 - 150 * std::sin(across), 190 - 150 * std::cos(across),
                         210 + 150 * std::sin(across), 190 + 150 * std::cos(across), 4),
              1);
  }
  BandBox box{};
  std::int32_t count = 0, shallow = 0;
  std::int32_t polygon[2 * kLineBandVertexRoom];
  ASSERT_EQ(LineBandPolygon(x1, y1, x2, y2, 30, &box, &count, polygon, &shallow), 1);
  ASSERT_EQ(shallow, 0);
  UseBand(CutBand(picture_, polygon, std::uint32_t(count), box));
  const LineResult r =
      Run(x1 - box.firstColumn, y1 - box.firstRow, x2 - box.firstColumn, y2 - box.firstRow);
  ASSERT_EQ(r.answer, 1);
  EXPECT_LE(std::abs(r.width - (c.width + 1)), 1) << r.width;
  // Both ends on the stroke's centre line, inside the drawn ends by about half the width.
  const double dx = x2 - x1, dy = y2 - y1, length = std::hypot(dx, dy);
  const auto offLine = [&](double x, double y) {
    return std::fabs((x - x1) * dy - (y - y1) * dx) / length;
  };
  const int ex1 = r.x1 + box.firstColumn, ey1 = r.y1 + box.firstRow;
  const int ex2 = r.x2 + box.firstColumn, ey2 = r.y2 + box.firstRow;
  EXPECT_LE(offLine(ex1, ey1), c.crossed ? 2.0 : 1.5) << ex1 << "," << ey1;
  EXPECT_LE(offLine(ex2, ey2), c.crossed ? 2.0 : 1.5) << ex2 << "," << ey2;
  EXPECT_GE(ey1, y1);
  EXPECT_LE(ey1, y1 + c.width);
  EXPECT_LE(ey2, y2);
  EXPECT_GE(ey2, y2 - c.width);
  // The kept pixels are the stroke's: all of it between the drawn rows away from a crossing
  // (the rows where the crossing stroke touches it become a gap or are rebuilt from one edge
  // only, and the fork test takes a few rows more either side), and next to nothing of the
  // crossing stroke.
  const BitPicture kept = PixelsOf(k_);
  const BitPicture stroke = ReadPixels(figure);
  const BitPicture all = ReadPixels(picture_);
  std::vector<bool> touched(400, false);
  for (int y = 0; y < 400; ++y) {
    for (int x = 1; x + 1 < 400; ++x) {
      if (stroke.at(std::uint32_t(x), std::uint32_t(y)) &&
          ((all.at(std::uint32_t(x - 1), std::uint32_t(y)) &&
            !stroke.at(std::uint32_t(x - 1), std::uint32_t(y))) ||
           (all.at(std::uint32_t(x + 1), std::uint32_t(y)) &&
            !stroke.at(std::uint32_t(x + 1), std::uint32_t(y))))) {
        const int margin = 3 + c.width / 2;
        for (int near = std::max(0, y - margin); near <= std::min(399, y + margin); ++near) {
          touched[near] = true;
        }
      }
    }
  }
  int strokePixels = 0, missed = 0, foreign = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = 0; x < 400; ++x) {
      const bool inBox = x >= box.firstColumn && x <= box.lastColumn;
      const bool isKept =
          inBox && kept.at(std::uint32_t(x - box.firstColumn), std::uint32_t(y - box.firstRow));
      if (!stroke.at(std::uint32_t(x), std::uint32_t(y))) {
        if (isKept) ++foreign;
      } else if (!touched[y]) {
        ++strokePixels;
        if (!isKept) ++missed;
      }
    }
  }
  EXPECT_LE(missed * 50, strokePixels) << missed << " of " << strokePixels;
  EXPECT_LE(foreign, 2 * (c.width + 4) * (c.width + 4)) << foreign;
  FreeTPicture(figure);
}

std::vector<StrokeCase> StrokeCases() {
  std::vector<StrokeCase> cases;
  for (double degrees : {0.0, 7.0, -15.0, 26.0, -33.0, 41.0, 45.0, -45.0}) {
    for (int width : {1, 2, 3, 5, 8, 13}) {
      for (bool crossed : {false, true}) cases.push_back({degrees, width, crossed});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(AnglesAndWidths, LineFitProperty, ::testing::ValuesIn(StrokeCases()),
                         [](const ::testing::TestParamInfo<StrokeCase>& info) {
                           const StrokeCase& c = info.param;
                           return "deg" + std::to_string(int(c.degrees + 90)) + "_w" +
                                  std::to_string(c.width) + (c.crossed ? "_crossed" : "");
                         });

TEST_F(LineEngineTest, TinyBandsAndStrokesAtTheBandEdgesNeitherCrashNorHang) {
  // One pixel.
  UseBand(AllocPPicture(1, 1));
  BlackPSlice(p_, 0, 0, 1);
  EXPECT_EQ(Run(0, 0, 0, 0).answer, 0);
  EXPECT_EQ(Run(0, 0, 0, 1).answer, 0);
  FreeBand();
  // One column, one row.
  UseBand(AllocPPicture(50, 1));
  for (int row = 0; row < 50; ++row) BlackPSlice(p_, 0, row, 1);
  const LineResult column = Run(0, 0, 0, 49);
  EXPECT_EQ(column.answer, 1);
  EXPECT_EQ(column.width, 2);
  FreeBand();
  UseBand(AllocPPicture(1, 50));
  BlackPSlice(p_, 0, 0, 50);
  EXPECT_EQ(Run(10, 0, 10, 0).answer, 0);
  FreeBand();
  // A stroke running out through the band's top, bottom and sides; drawn ends outside.
  picture_ = AllocTPicture(80, 60);
  ASSERT_EQ(DrawStroke(picture_, -10, -20, 70, 100, 6), 1);
  UseBand(BandFromPicture(picture_));
  const LineResult edge = Run(-10, -20, 70, 100);
  ASSERT_EQ(edge.answer, 1);
  EXPECT_EQ(edge.width, 7);
  // Kept rows 0 to 79, moved in by half the width along the rows; both ends on the stroke.
  EXPECT_EQ(edge.y1, 3);
  EXPECT_EQ(edge.y2, 76);
  EXPECT_NEAR(edge.x1, -10 + (edge.y1 + 20) * 80.0 / 120, 1.5);
  EXPECT_NEAR(edge.x2, -10 + (edge.y2 + 20) * 80.0 / 120, 1.5);
  Reband();
  // A drawn line that leaves the stroke before its lower end: one kept block from the upper
  // end to where the line parts, nothing at the lower end. End type 1 drops that block and is
  // left with no kept run; end type 2 has no row for its lower end, which stays unset (32767,
  // less half the width) as its rules say.
  EXPECT_EQ(Run(5, 0, 45, 79, 1).answer, 0);
  Reband();
  const LineResult marked = Run(5, 0, 45, 79, 2);
  EXPECT_EQ(marked.answer, 1);
  EXPECT_EQ(marked.y2, kUnsetEndRow - 3);
  EXPECT_EQ(Run(5, 0, 45, 79, 3).answer, 0);
}

}  // namespace

}  // namespace select_line_run_engine_test
