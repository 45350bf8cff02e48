// Drawing a centre-line's reach whole gives the same pixels as crossing its parts row by row,
// for strokes of any pen and direction at any resolution: the whole drawing works out once what
// every row reads, and that must not move a pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "raster/draw/span_writers.h"
#include "raster/picture/row_access.h"
#include "raster/picture/tpicture.h"
#include "raster/rastedit/centre_line_reach.h"

namespace rastedit_centre_line_reach_test {

namespace {

// A sheet of this size in inches, at each resolution.
constexpr double kSheetInches = 1.5;
constexpr int kResolutions[] = {150, 200, 300, 400, 600};
// Pens from a hairline to a heavy stroke, inches.
constexpr double kThinnestPen = 0.003, kHeaviestPen = 0.06;
constexpr int kStrokesPerSheet = 60;

// Every black run of every row, in order.
std::vector<std::int32_t> Runs(TPicture* picture) {
  std::vector<std::int32_t> all, row(std::size_t(picture->columns) + 4);
  for (std::uint32_t y = 0; y < picture->rows; ++y) {
    GetSlineTPicture(picture, y, row.data(), 0, picture->columns - 1, nullptr);
    all.push_back(-2 - std::int32_t(y));
    for (std::size_t k = 0; row[k] >= 0; ++k) all.push_back(row[k]);
  }
  return all;
}

// The plain form: each row crossed by itself.
void PutSegmentReachByRows(TPicture* picture, double x0, double y0, double x1, double y1,
                           double reach) {
  for (double row = 0; row < picture->rows; ++row) {
    double left = 1e300, right = -1e300;
    WidenBySegmentReach(x0, y0, x1, y1, reach, row, left, right);
    ASSERT_EQ(PutRowBetween(picture, row, left, right), 1);
  }
}

// A stroke's ends, drawn in inches and put at the resolution: some lie on pixel centres, some
// run along a row or a column, some have no length, the rest lie anywhere (also past the sheet).
struct Stroke {
  double x0, y0, x1, y1, reach;
};

Stroke RandomStroke(std::mt19937& random, double dpi) {
  std::uniform_real_distribution<double> place(-0.1, kSheetInches + 0.1);
  std::uniform_real_distribution<double> pen(kThinnestPen, kHeaviestPen);
  Stroke s{place(random) * dpi, place(random) * dpi, place(random) * dpi, place(random) * dpi,
           pen(random) * dpi / 2};
  switch (random() % 5) {
    case 0:
      s.x0 = std::round(s.x0), s.y0 = std::round(s.y0);
      s.x1 = std::round(s.x1), s.y1 = std::round(s.y1);
      s.reach = std::round(s.reach * 2) / 2;
      break;
    case 1:
      s.y1 = s.y0;
      break;
    case 2:
      s.x1 = s.x0;
      break;
    case 3:
      s.x1 = s.x0, s.y1 = s.y0;
      break;
    default:
      break;
  }
  return s;
}

TEST(CentreLineReachTest, SegmentDrawnWholeMatchesRowByRow) {
  for (const int dpi : kResolutions) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
      std::mt19937 random(seed * 7919u + unsigned(dpi));
      const auto side = std::uint32_t(kSheetInches * dpi);
      TPicture* whole = AllocTPicture(side, side);
      TPicture* rows = AllocTPicture(side, side);
      ASSERT_NE(whole, nullptr);
      ASSERT_NE(rows, nullptr);
      for (int i = 0; i < kStrokesPerSheet; ++i) {
        const Stroke s = RandomStroke(random, dpi);
        ClearTPicture(whole);
        ClearTPicture(rows);
        ASSERT_EQ(PutSegmentReach(whole, s.x0, s.y0, s.x1, s.y1, s.reach), 1);
        PutSegmentReachByRows(rows, s.x0, s.y0, s.x1, s.y1, s.reach);
        ASSERT_EQ(Runs(whole), Runs(rows))
            << dpi << " dpi, seed " << seed << ": " << s.x0 << "," << s.y0 << " " << s.x1 << ","
            << s.y1 << " reach " << s.reach;
      }
      FreeTPicture(whole);
      FreeTPicture(rows);
    }
  }
}

// A row's span set a tile word at a time where it lies within one tile gives the pixels the
// plain span writer gives from the span's edges rounded inwards: spans of a body's row (up to a
// heavy pen across) and long ones over many tiles, edges on whole pixels, on halves and
// anywhere, past either side of the sheet or wholly off it, reversed, and rows just off it, on
// sheets of each resolution (no width a whole number of tiles) over strokes already drawn.
TEST(CentreLineReachTest, RowSpansSetByWordMatchThePlainSpanWriter) {
  for (const int dpi : kResolutions) {
    std::mt19937 random(unsigned(dpi) * 31u);
    const auto side = std::uint32_t(kSheetInches * dpi);
    TPicture* byWord = AllocTPicture(side, side);
    TPicture* plain = AllocTPicture(side, side);
    ASSERT_NE(byWord, nullptr);
    ASSERT_NE(plain, nullptr);
    std::uniform_real_distribution<double> across(-0.1 * side, 1.1 * side), unit(0, 1);
    for (int i = 0; i < 4000; ++i) {
      const double row = std::floor(-2 + unit(random) * (side + 4));
      double left = across(random);
      const double width = i % 4 == 0 ? unit(random) * side : unit(random) * kHeaviestPen * dpi;
      double right = left + (i % 7 == 0 ? -width : width);
      if (i % 3 == 0) left = std::round(left * 2) / 2, right = std::round(right * 2) / 2;
      ASSERT_EQ(PutRowBetween(byWord, row, left, right), 1);
      if (left <= right) {
        ASSERT_EQ(PutClippedSpan(plain, std::int64_t(row), std::int64_t(std::ceil(left)),
                                 std::int64_t(std::floor(right)), 1),
                  1);
      }
    }
    EXPECT_EQ(Runs(byWord), Runs(plain)) << dpi << " dpi";
    EXPECT_GT(Runs(plain).size(), 4u * side) << dpi << " dpi";
    FreeTPicture(byWord);
    FreeTPicture(plain);
  }
}

}  // namespace

}  // namespace rastedit_centre_line_reach_test
