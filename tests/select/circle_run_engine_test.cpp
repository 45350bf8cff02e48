#include "raster/select/circle_run_engine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "raster/draw/arc.h"
#include "raster/select/run_classification.h"
#include "tests/select/band_fixture.h"

namespace select_circle_run_engine_test {

namespace {

enum { kLeft, kRight, kUpper, kLower };

struct CurveResult {
  std::int32_t answer = 0;
  std::int16_t startX = -1, startY = -1, endX = -1, endY = -1;
  std::int32_t centreX = 0, centreY = 0;
  std::int16_t radius = 0, width = 0;
};

struct DrawnPoints {
  int sx, sy, mx, my, ex, ey, cx, cy;
};

// The three points a circle front end passes for a circle of radius r whose band square has
// its origin r + margin up and left of the centre: rightmost, leftmost, lowest.
DrawnPoints CirclePoints(int r, int margin = 30) {
  return {2 * r + margin, r + margin,     margin,     r + margin,
          r + margin,     2 * r + margin, r + margin, r + margin};
}

class CurveEngineTest : public BandTest {
 protected:
  void TearDown() override { FreeBand(); }
  void FreeBand() {
    // Candidates may hold rows handed over from the kept pictures: free them first.
    for (PPicture*& s : s_) {
      if (s != nullptr) FreePPicture(s);
      s = nullptr;
    }
    for (PPicture*& k : k_) {
      if (k != nullptr) FreePPicture(k);
      k = nullptr;
    }
    for (PPicture** p : {&p_, &pt_}) {
      if (*p != nullptr) FreePPicture(*p);
      *p = nullptr;
    }
  }
  // Pictures for the wanted halves, as the front ends allocate them.
  void UseBand(PPicture* band, std::array<bool, 4> wanted = {true, true, true, true}) {
    p_ = band;
    if (wanted[kUpper] || wanted[kLower]) pt_ = TransposedBand(band);
    for (int half = 0; half < 4; ++half) {
      if (!wanted[half]) continue;
      const bool transposed = half >= kUpper;
      const std::int16_t rows = transposed ? band->columns : band->rows;
      const std::int16_t columns = transposed ? band->rows : band->columns;
      s_[half] = AllocPPicture(rows, columns);
      k_[half] = AllocPPicture(rows, columns);
    }
  }
  CurveResult Run(const DrawnPoints& d, bool wholeCircle, SelectionEndType endType = 0,
                  std::int16_t closing = 0, std::int16_t margin = 30) {
    CurveResult r;
    r.answer = SelectCurveRuns(
        p_, pt_, s_[0], s_[1], s_[2], s_[3], k_[0], k_[1], k_[2], k_[3], std::int16_t(d.sx),
        std::int16_t(d.sy), std::int16_t(d.mx), std::int16_t(d.my), std::int16_t(d.ex),
        std::int16_t(d.ey), d.cx, d.cy, wholeCircle ? 1 : 0, margin, 7, endType, closing, &r.startX,
        &r.startY, &r.endX, &r.endY, &r.centreX, &r.centreY, &r.radius, &r.width);
    return r;
  }
  // Everything the four kept pictures hold, in band coordinates.
  BitPicture Kept() const {
    BitPicture out(std::uint32_t(p_->rows), std::uint32_t(p_->columns));
    for (int half = 0; half < 4; ++half) {
      if (k_[half] == nullptr) continue;
      const BitPicture part = PixelsOf(k_[half], half >= kUpper);
      out = Or(out, part);
    }
    return out;
  }
  PPicture* p_ = nullptr;
  PPicture* pt_ = nullptr;
  std::array<PPicture*, 4> s_{};
  std::array<PPicture*, 4> k_{};
};

// The ring's own pixels in band coordinates.
BitPicture RingPixels(TPicture* picture, int originX, int originY, int side) {
  const BitPicture all = ReadPixels(picture);
  BitPicture out{std::uint32_t(side), std::uint32_t(side)};
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int px = x + originX, py = y + originY;
      if (px >= 0 && py >= 0 && px < int(all.columns) && py < int(all.rows) &&
          all.at(std::uint32_t(px), std::uint32_t(py))) {
        out.set(std::uint32_t(x), std::uint32_t(y), 1);
      }
    }
  }
  return out;
}

TEST_F(CurveEngineTest, ACleanRingIsFittedAndKeptWhole) {
  TPicture* picture = AllocTPicture(300, 300);
  ASSERT_EQ(DrawRing(picture, 150, 150, 100, 5), 1);
  UseBand(CutRingBand(picture, 150, 150, 100, 30));
  const CurveResult r = Run(CirclePoints(100), true);
  ASSERT_EQ(r.answer, 1);
  EXPECT_NEAR(r.centreX, 130, 1);
  EXPECT_NEAR(r.centreY, 130, 1);
  EXPECT_NEAR(r.radius, 100, 1);
  // One more than the dominant radial width, which truncates: 4 for most runs of this ring.
  EXPECT_EQ(r.width, 5);
  // The start and end outputs belong to arcs only.
  EXPECT_EQ(r.startX, -1);
  EXPECT_EQ(r.endY, -1);
  EXPECT_EQ(Kept(), RingPixels(picture, 20, 20, 261));
  // Each half keeps at least its split window, 0.8 r either side of its axis.
  for (int half = 0; half < 4; ++half) {
    for (int row = 130 - 79; row <= 130 + 79; ++row) {
      ASSERT_FALSE(RunsOfRow(k_[half], row).empty()) << half << " " << row;
    }
  }
  FreeTPicture(picture);
}

// A drawn point may lie as far as the band margin from the fitted circle, no farther.
TEST_F(CurveEngineTest, DrawnPointsMoreThanTheMarginOffTheCircleFail) {
  TPicture* picture = AllocTPicture(300, 300);
  ASSERT_EQ(DrawRing(picture, 150, 150, 100, 5), 1);
  UseBand(CutRingBand(picture, 150, 150, 100, 30));
  const CurveResult fitted = Run(CirclePoints(100), true);
  ASSERT_EQ(fitted.answer, 1);
  for (int off : {-31, -30, 30, 31}) {
    FreeBand();
    UseBand(CutRingBand(picture, 150, 150, 100, 30));
    DrawnPoints d = CirclePoints(100);
    d.mx = fitted.centreX - (fitted.radius + off);
    d.my = fitted.centreY;
    EXPECT_EQ(Run(d, true).answer, std::abs(off) <= 30 ? 1 : 0) << off;
  }
  FreeTPicture(picture);
}

TEST_F(CurveEngineTest, EmptyAndTinyBandsFailCleanly) {
  UseBand(AllocPPicture(261, 261));
  EXPECT_EQ(Run(CirclePoints(100), true).answer, 0);
  FreeBand();
  UseBand(AllocPPicture(1, 1));
  BlackPSlice(p_, 0, 0, 1);
  EXPECT_EQ(Run(DrawnPoints{0, 0, 0, 0, 0, 0, 0, 0}, true).answer, 0);
  EXPECT_EQ(Run(DrawnPoints{1, 0, 0, 1, 0, 0, 0, 0}, true).answer, 0);
  FreeBand();
  // A band too wide for its stroke: the most frequent width is above 3/2 of the margin.
  TPicture* picture = AllocTPicture(300, 300);
  ASSERT_EQ(DrawRing(picture, 150, 150, 100, 56), 1);
  UseBand(CutRingBand(picture, 150, 150, 100, 30));
  EXPECT_EQ(Run(CirclePoints(100), true).answer, 0);
  FreeTPicture(picture);
}

// A circle running out of the picture on two sides: the band is clipped, the fit holds.
TEST_F(CurveEngineTest, ARingCutByThePictureEdgesIsStillFitted) {
  TPicture* picture = AllocTPicture(200, 220);
  ASSERT_EQ(DrawRing(picture, 60, 150, 90, 4), 1);
  UseBand(CutRingBand(picture, 60, 150, 90, 30));
  const CurveResult r = Run(CirclePoints(90), true);
  ASSERT_EQ(r.answer, 1);
  EXPECT_NEAR(r.centreX, 120, 1);
  EXPECT_NEAR(r.centreY, 120, 1);
  EXPECT_NEAR(r.radius, 90, 1);
  FreeTPicture(picture);
}

// Rings of a known radius and width, with and without a line crossing them, are fitted back.
struct RingCase {
  int radius;
  int width;
  bool crossed;
};

class CircleFitProperty : public CurveEngineTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(CircleFitProperty, FitsTheRingBack) {
  const RingCase c = GetParam();
  const int side = 2 * (c.radius + 30) + 1;
  const int centre = c.radius + 30 + 7;
  TPicture* picture = AllocTPicture(std::uint32_t(side + 14), std::uint32_t(side + 14));
  ASSERT_EQ(DrawRing(picture, centre, centre, c.radius, c.width), 1);
  if (c.crossed) {
    ASSERT_EQ(
        DrawStroke(picture, 0, centre - c.radius * 0.3, side + 14, centre + c.radius * 0.6, 3), 1);
  }
  UseBand(CutRingBand(picture, centre, centre, c.radius, 30));
  const CurveResult r = Run(CirclePoints(c.radius), true);
  ASSERT_EQ(r.answer, 1);
  EXPECT_NEAR(r.centreX, c.radius + 30, 1);
  EXPECT_NEAR(r.centreY, c.radius + 30, 1);
  EXPECT_NEAR(r.radius, c.radius, 1);
  EXPECT_LE(std::abs(r.width - (c.width + 1)), 1) << r.width;
  FreeTPicture(picture);
}

std::vector<RingCase> RingCases() {
  std::vector<RingCase> cases;
  for (int radius : {20, 35, 60, 100, 250}) {
    for (int width : {1, 3, 5, 9}) {
      for (bool crossed : {false, true}) cases.push_back({radius, width, crossed});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(RadiiAndWidths, CircleFitProperty, ::testing::ValuesIn(RingCases()),
                         [](const ::testing::TestParamInfo<RingCase>& info) {
                           const RingCase& c = info.param;
                           return "r" + std::to_string(c.radius) + "_w" + std::to_string(c.width) +
                                  (c.crossed ? "_crossed" : "");
                         });

// Arcs drawn between known angles are fitted back, each on the halves the arc front end would
// allocate for it (half = r / 2 from the centre), and their ends are found where they are. The
// algebraic circle leans toward a smaller circle on short arcs of thick strokes (fitted to
// every pixel of a 70-degree arc 5 pixels wide it is several pixels off), so those are held
// to 3 pixels and longer arcs to 1.
struct ArcCase {
  double fromDegrees;
  double sweepDegrees;
  int radius;
};

class ArcFitProperty : public CurveEngineTest, public ::testing::WithParamInterface<ArcCase> {};

TEST_P(ArcFitProperty, FitsTheArcAndFindsItsEnds) {
  const ArcCase c = GetParam();
  const int cx = 200, cy = 200, r = c.radius, width = 5;
  TPicture* picture = AllocTPicture(400, 400);
  const double from = c.fromDegrees * M_PI / 180;
  const double to = (c.fromDegrees + c.sweepDegrees) * M_PI / 180;
  ASSERT_EQ(DrawArcTPicture(picture, cx, cy, r, width, from, std::fmod(to, 2 * M_PI), 1), 1);
  const auto x = [&](double a) { return int(std::trunc(cx + r * std::cos(a))); };
  const auto y = [&](double a) { return int(std::trunc(cy - r * std::sin(a))); };
  const double middle = (from + to) / 2;
  BandBox box{};
  std::int32_t count = 0;
  std::int32_t polygon[2 * kArcBandVertexRoom];
  ArcBandPolygon(picture, cx, cy, x(from), y(from), x(to), y(to), &box, &count, 30, r, polygon);
  TPicture* ring = AllocRegisterTPicture(picture);
  ASSERT_EQ(DrawFilledCircleTPicture(ring, cx, cy, r + 30, 1), 1);
  if (r - 30 >= 1) {
    ASSERT_EQ(DrawFilledCircleTPicture(ring, cx, cy, r - 30, 0), 1);
  }
  TPicture* mask = AllocRegisterTPicture(picture);
  ASSERT_EQ(FillPolygonTPicture(mask, polygon, std::uint32_t(count), 1), 1);
  ASSERT_EQ(TPictureAndTPicture(mask, ring, 1), 1);
  FreeTPicture(ring);
  const int half = r / 2;
  const std::array<bool, 4> wanted = {box.firstColumn < cx - half, cx + half < box.lastColumn,
                                      box.firstRow < cy - half, cy + half < box.lastRow};
  UseBand(CutMaskedBand(picture, mask, box), wanted);
  const int ox = box.firstColumn, oy = box.firstRow;
  const CurveResult result =
      Run(DrawnPoints{x(from) - ox, y(from) - oy, x(middle) - ox, y(middle) - oy, x(to) - ox,
                      y(to) - oy, cx - ox, cy - oy},
          false);
  ASSERT_EQ(result.answer, 1);
  const double tolerance = c.sweepDegrees < 90 ? 3 : 1;
  EXPECT_NEAR(result.centreX + ox, cx, tolerance);
  EXPECT_NEAR(result.centreY + oy, cy, tolerance);
  EXPECT_NEAR(result.radius, r, tolerance);
  EXPECT_LE(std::abs(result.width - (width + 1)), 1) << result.width;
  // Both ends on the fitted circle within a few pixels of the drawn arc's ends.
  ASSERT_NE(result.startX, -1);
  ASSERT_NE(result.endX, -1);
  EXPECT_LE(std::hypot(result.startX + ox - x(from), result.startY + oy - y(from)), 4.0)
      << result.startX + ox << "," << result.startY + oy;
  EXPECT_LE(std::hypot(result.endX + ox - x(to), result.endY + oy - y(to)), 4.0)
      << result.endX + ox << "," << result.endY + oy;
  // What is kept is the arc's, and most of it.
  const BitPicture kept = Kept();
  const BitPicture all = ReadPixels(picture);
  int keptPixels = 0;
  for (std::uint32_t row = 0; row < kept.rows; ++row) {
    for (std::uint32_t column = 0; column < kept.columns; ++column) {
      if (!kept.at(column, row)) continue;
      ++keptPixels;
      ASSERT_TRUE(all.at(column + std::uint32_t(ox), row + std::uint32_t(oy)));
    }
  }
  EXPECT_GE(keptPixels * 100, int(all.blackCount()) * 95);
  FreeTPicture(picture);
}

std::vector<ArcCase> ArcCases() {
  std::vector<ArcCase> cases;
  for (double from : {10.0, 100.0, 175.0, 260.0, 330.0}) {
    for (double sweep : {70.0, 100.0, 200.0, 290.0}) {
      for (int radius : {60, 150}) cases.push_back({from, sweep, radius});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(StartsSweepsAndRadii, ArcFitProperty, ::testing::ValuesIn(ArcCases()),
                         [](const ::testing::TestParamInfo<ArcCase>& info) {
                           const ArcCase& c = info.param;
                           return "from" + std::to_string(int(c.fromDegrees)) + "_sweep" +
                                  std::to_string(int(c.sweepDegrees)) + "_r" +
                                  std::to_string(c.radius);
                         });

TEST_F(CurveEngineTest, ArcEndSearchFollowsTheWorkedStart) {
  PPicture* kl = AllocPPicture(300, 300);
  for (int row = 120; row <= 180; ++row) BlackPSlice(kl, 50, row, 5);
  FigureFit.centreColumn = 100;
  FigureFit.centreRow = 100;
  FigureFit.radiusSquared = 50 * 50;
  HalfRanges halves{};
  halves.ranges[kLeft] = RowRange{60, 199};
  for (int half = kRight; half <= kLower; ++half) halves.ranges[half] = RowRange{0, 299};
  std::int16_t sx = -1, sy = -1, ex = -1, ey = -1;
  // The drawn start left of the centre at row 110: the left half is searched downward from it.
  FindArcEndPoints(60, 110, 140, 60, kl, nullptr, nullptr, nullptr, halves, &sx, &sy, &ex, &ey);
  EXPECT_EQ(sy, 120);
  EXPECT_EQ(sx, 100 - RoundedSquareRootWide(50 * 50 - 20 * 20));
  // The end in the upper right: walking back along the arc (upper, right and lower halves
  // absent) reaches the left half from its last row.
  EXPECT_EQ(ey, 180);
  EXPECT_EQ(ex, 100 - RoundedSquareRootWide(50 * 50 - 80 * 80));
  // An end in the lower left is searched upward from its own row.
  FindArcEndPoints(60, 110, 70, 140, kl, nullptr, nullptr, nullptr, halves, &sx, &sy, &ex, &ey);
  EXPECT_EQ(ey, 140);
  // Nothing kept anywhere: the points are not written.
  sx = sy = ex = ey = -1;
  FindArcEndPoints(60, 110, 70, 140, nullptr, nullptr, nullptr, nullptr, halves, &sx, &sy, &ex,
                   &ey);
  EXPECT_EQ(sx, -1);
  EXPECT_EQ(sy, -1);
  EXPECT_EQ(ex, -1);
  EXPECT_EQ(ey, -1);
  FreePPicture(kl);
}

TEST_F(CurveEngineTest, EndStubsShorterThanTheLimitAreCutOff) {
  PPicture* k = AllocPPicture(300, 300);
  for (int row = 110; row <= 112; ++row) BlackPSlice(k, 50, row, 5);
  for (int row = 114; row <= 180; ++row) BlackPSlice(k, 50, row, 5);
  TrimArcEndStub(k, 110, 200, 10);
  for (int row = 110; row <= 112; ++row) EXPECT_FALSE(RowHasRuns(k, row)) << row;
  EXPECT_TRUE(RowHasRuns(k, 114));
  // The long piece is not cut; walking upward from its end neither.
  TrimArcEndStub(k, 114, 200, 10);
  TrimArcEndStub(k, 180, 0, 10);
  EXPECT_TRUE(RowHasRuns(k, 114));
  EXPECT_TRUE(RowHasRuns(k, 180));
  // Upward, a short piece cut off by an empty row or by the window's end goes.
  for (int row = 190; row <= 193; ++row) BlackPSlice(k, 50, row, 5);
  TrimArcEndStub(k, 193, 0, 10);
  EXPECT_FALSE(RowHasRuns(k, 190));
  for (int row = 250; row <= 260; ++row) BlackPSlice(k, 50, row, 5);
  TrimArcEndStub(k, 255, 250, 10);
  EXPECT_FALSE(RowHasRuns(k, 251));
  EXPECT_TRUE(RowHasRuns(k, 250));
  // Rows outside the picture and absent pictures do nothing.
  TrimArcEndStub(k, -5, 20, 10);
  TrimArcEndStub(k, 400, 500, 10);
  TrimArcEndStub(nullptr, 1, 20, 10);
  std::int32_t row = 0;
  EXPECT_EQ(FirstOccupiedRow(nullptr, 0, 10, &row), 0);
  EXPECT_EQ(FirstOccupiedRow(k, 0, 1000, &row), 1);
  EXPECT_EQ(row, 114);
  EXPECT_EQ(FirstOccupiedRow(k, 1000, 0, &row), 1);
  EXPECT_EQ(row, 260);
  EXPECT_EQ(FirstOccupiedRow(k, 250, 250, &row), 0);
  FreePPicture(k);
}

}  // namespace

}  // namespace select_circle_run_engine_test
