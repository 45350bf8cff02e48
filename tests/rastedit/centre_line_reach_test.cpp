// Drawing a centre-line's reach whole gives the same pixels as crossing its parts row by row,
// for strokes of any pen and direction at any resolution: the whole drawing works out once what
// every row reads, and that must not move a pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <utility>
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

// Two sheets of a side at each resolution, one drawn by the fast form and one by the plain form.
struct SheetPair {
  explicit SheetPair(std::uint32_t side)
      : fast(AllocTPicture(side, side)), plain(AllocTPicture(side, side)) {}
  ~SheetPair() {
    if (fast != nullptr) FreeTPicture(fast);
    if (plain != nullptr) FreeTPicture(plain);
  }
  SheetPair(const SheetPair&) = delete;
  SheetPair& operator=(const SheetPair&) = delete;
  bool ok() const { return fast != nullptr && plain != nullptr; }
  TPicture* fast;
  TPicture* plain;
};

// A row's span set a tile word at a time where it lies within one tile gives the pixels the
// plain span writer gives from the span's edges rounded inwards: spans of a body's row (up to a
// heavy pen across) and long ones over many tiles, edges on whole pixels, on halves and
// anywhere, past either side of the sheet or wholly off it, reversed, and rows just off it, on
// sheets of each resolution (no width a whole number of tiles) over strokes already drawn.
TEST(CentreLineReachTest, RowSpansSetByWordMatchThePlainSpanWriter) {
  for (const int dpi : kResolutions) {
    std::mt19937 random(unsigned(dpi) * 31u);
    const auto side = std::uint32_t(kSheetInches * dpi);
    const SheetPair sheets(side);
    ASSERT_TRUE(sheets.ok());
    TPicture* byWord = sheets.fast;
    TPicture* plain = sheets.plain;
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
  }
}

// The plain form of an arc's reach: every pixel of the picture looked at by itself. Within
// `reach` of the ring and within the box of the arc grown by `reach`, and on the arc's side of
// each end's direction (up to a half turn past the start and short of the end, beyond it
// either); or within `reach` of an end.
bool InArcReach(const ArcCentreLine& a, double reach, double box[4], double x, double y) {
  const auto across = [&](double ey, double radius, double& half) {
    if (!(std::fabs(y - ey) <= radius)) return false;
    half = std::sqrt(radius * radius - (y - ey) * (y - ey));
    return true;
  };
  double half = 0;
  for (const auto& [ex, ey] : {std::pair{a.sx, a.sy}, std::pair{a.ex, a.ey}}) {
    if (across(ey, reach, half) && x >= ex - half && x <= ex + half) return true;
  }
  double outer = 0, inner = 0;
  if (!(y >= box[1] - reach && y <= box[3] + reach && x >= box[0] - reach &&
        x <= box[2] + reach && across(a.cy, a.r + reach, outer)))
    return false;
  const bool hollow = a.r - reach > 0 && across(a.cy, a.r - reach, inner);
  if (x < a.cx - outer || x > a.cx + outer || (hollow && x > a.cx - inner && x < a.cx + inner))
    return false;
  const double vx = x - a.cx, vy = a.cy - y;
  const bool after = std::cos(a.start) * vy - std::sin(a.start) * vx >= 0;
  const bool before =
      vx * std::sin(a.start + a.sweep) - vy * std::cos(a.start + a.sweep) >= 0;
  return a.sweep <= std::numbers::pi ? after && before : after || before;
}

// An arc's reach drawn a run of columns at a time (each end's side found by halving along the
// row) gives the pixels the plain form gives: arcs of any radius, sweep (under and over a half
// turn) and pen drawn in inches at each resolution, also past the sheet's edges.
TEST(CentreLineReachTest, ArcReachByRunsMatchesPixelByPixel) {
  for (const int dpi : kResolutions) {
    std::mt19937 random(unsigned(dpi) * 17u);
    const auto side = std::uint32_t(kSheetInches * dpi);
    const SheetPair sheets(side);
    ASSERT_TRUE(sheets.ok());
    TPicture* runs = sheets.fast;
    TPicture* pixels = sheets.plain;
    std::uniform_real_distribution<double> place(-0.1, kSheetInches + 0.1), unit(0, 1);
    std::uniform_real_distribution<double> pen(kThinnestPen, kHeaviestPen);
    for (int i = 0; i < 12; ++i) {
      ArcCentreLine a{};
      a.cx = place(random) * dpi, a.cy = place(random) * dpi;
      a.r = (0.01 + unit(random) * 0.6) * dpi;
      a.start = unit(random) * 2 * std::numbers::pi;
      a.sweep = unit(random) * 2 * std::numbers::pi;
      a.sx = a.cx + a.r * std::cos(a.start), a.sy = a.cy - a.r * std::sin(a.start);
      a.ex = a.cx + a.r * std::cos(a.start + a.sweep);
      a.ey = a.cy - a.r * std::sin(a.start + a.sweep);
      const double reach = pen(random) * dpi / 2;
      // The arc's box: its ends and the ring's extremes within its sweep.
      double box[4] = {std::min(a.sx, a.ex), std::min(a.sy, a.ey), std::max(a.sx, a.ex),
                       std::max(a.sy, a.ey)};
      for (int quarter = 0; quarter < 4; ++quarter) {
        const double angle = quarter * std::numbers::pi / 2;
        if (std::fmod(angle - a.start + 6 * std::numbers::pi, 2 * std::numbers::pi) > a.sweep)
          continue;
        const double x = a.cx + a.r * std::cos(angle), y = a.cy - a.r * std::sin(angle);
        box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
      }
      ClearTPicture(runs);
      ClearTPicture(pixels);
      ASSERT_EQ(PutArcReach(runs, a, reach), 1);
      for (std::uint32_t y = 0; y < side; ++y) {
        for (std::uint32_t x = 0; x < side; ++x) {
          if (InArcReach(a, reach, box, x, y)) {
            ASSERT_EQ(PutClippedSpan(pixels, y, x, x, 1), 1);
          }
        }
      }
      ASSERT_EQ(Runs(runs), Runs(pixels))
          << dpi << " dpi: centre " << a.cx << "," << a.cy << " r " << a.r << " from "
          << a.start << " by " << a.sweep << " reach " << reach;
    }
  }
}

}  // namespace

}  // namespace rastedit_centre_line_reach_test
