// The swept pen's outline and the pixels it covers, against an independent point-in-polygon test
// over a generated family of segments and elliptical pens: the outline holds both ends' pens and
// is convex, and the spans are exactly the pixels whose centres lie inside it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "rasterize/pen_outline.h"

namespace rasterize_pen_outline_test {

namespace {

constexpr int kColumns = 64;
constexpr int kRows = 48;

// Whether the point lies strictly inside the counter-clockwise convex polygon (first point
// repeated), by the side of every edge.
bool Inside(const std::vector<geoPoint>& polygon, double x, double y) {
  for (std::size_t i = 0; i + 1 < polygon.size(); ++i) {
    const geoPoint& a = polygon[i];
    const geoPoint& b = polygon[i + 1];
    if ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) <= 0) return false;
  }
  return true;
}

// An ellipse pen of the half axes, turned by the angle.
std::vector<geoPoint> EllipsePen(double across, double down, double turn) {
  std::vector<geoPoint> pen;
  for (int i = 0; i < 48; ++i) {
    const double a = 2 * std::numbers::pi * i / 48;
    const double x = across * std::cos(a), y = down * std::sin(a);
    pen.push_back({x * std::cos(turn) - y * std::sin(turn), x * std::sin(turn) + y * std::cos(turn)});
  }
  return pen;
}

TEST(PenOutline, SpansAreThePixelsWhoseCentresTheSweptPenCovers) {
  std::mt19937 random(89);
  std::uniform_real_distribution<double> position(-8, 72), size(0.3, 6), angle(0, std::numbers::pi);
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    const geoPoint a{position(random), position(random)}, b{position(random), position(random)};
    const std::vector<geoPoint> pen = EllipsePen(size(random), size(random), angle(random));
    const std::vector<geoPoint> outline = SweptPenOutline(a, b, pen);
    ASSERT_GE(outline.size(), 4u);
    EXPECT_EQ(outline.front().x, outline.back().x);
    EXPECT_EQ(outline.front().y, outline.back().y);
    // Both ends' pens, shrunk a little, lie inside the outline.
    for (const geoPoint& end : {a, b})
      for (const geoPoint& offset : pen)
        EXPECT_TRUE(Inside(outline, end.x + 0.99 * offset.x, end.y + 0.99 * offset.y));

    std::vector<std::vector<bool>> inked(kRows, std::vector<bool>(kColumns, false));
    int lastRow = -1;
    for (const PixelSpan& span : PixelCentreSpans(outline, kColumns, kRows)) {
      ASSERT_GT(span.row, lastRow) << "one span a row, top to bottom";
      lastRow = span.row;
      ASSERT_GE(span.first, 0);
      ASSERT_LT(span.last, kColumns);
      for (int c = span.first; c <= span.last; ++c) inked[span.row][c] = true;
    }
    int wrong = 0;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c)
        if (inked[r][c] != Inside(outline, c + 0.5, r + 0.5)) ++wrong;
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace

}  // namespace rasterize_pen_outline_test
