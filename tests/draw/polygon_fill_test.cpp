#include "raster/draw/polygon_fill.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <tuple>

#include "platform/heap/win32_heap.h"
#include "raster/draw/polygon_scan_table.h"
#include "raster/draw/rectangle_fill.h"
#include "raster/picture/scratch_heap.h"
#include "tests/draw/draw_fixture.h"

namespace draw_polygon_fill_test {

namespace {

using Span = std::tuple<int, int, int>;  // row, left, right

std::vector<Span> Spans(const std::vector<int>& points) {
  PolygonEdgeTable* table = BuildPolygonEdgeTable(points.data(), int(points.size() / 2));
  EXPECT_NE(table, nullptr);
  std::vector<Span> out;
  if (table == nullptr) return out;
  std::int32_t row, left, right;
  while (NextPolygonSpan(table, &row, &left, &right)) out.emplace_back(row, left, right);
  FreePolygonEdgeTable(table);
  return out;
}

BitPicture FillOnWhite(std::uint32_t rows, std::uint32_t columns, const std::vector<int>& points) {
  return DrawnOnWhite(rows, columns, [&](TPicture* p) {
    return FillPolygonTPicture(p, points.data(), std::uint32_t(points.size() / 2), 1);
  });
}

// Distance from (px, py) to the closed polygon's boundary, and whether the point is inside
// (even-odd rule); points are (row, column) pairs.
struct Ideal {
  double distance;
  bool inside;
};
Ideal Locate(const std::vector<double>& pts, double px, double py) {
  Ideal out{1e300, false};
  std::size_t n = pts.size() / 2;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    double yi = pts[2 * i], xi = pts[2 * i + 1], yj = pts[2 * j], xj = pts[2 * j + 1];
    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
      out.inside = !out.inside;
    double vx = xj - xi, vy = yj - yi, len2 = vx * vx + vy * vy;
    double t = len2 == 0 ? 0 : std::clamp(((px - xi) * vx + (py - yi) * vy) / len2, 0.0, 1.0);
    out.distance = std::min(out.distance, std::hypot(px - (xi + t * vx), py - (yi + t * vy)));
  }
  return out;
}

// A simple polygon: vertices around a centre at increasing angles with random radii.
std::vector<int> RandomStarShaped(std::mt19937& random, int centreRow, int centreColumn, int n) {
  std::vector<int> pts;
  for (int k = 0; k < n; ++k) {
    double angle = 2 * M_PI * (k + 0.1 + 0.8 * double(random() % 1000) / 1000.0) / n;
    double radius = 8 + double(random() % 50);
    pts.push_back(centreRow + int(std::lround(radius * std::sin(angle))));
    pts.push_back(centreColumn + int(std::lround(radius * std::cos(angle))));
  }
  return pts;
}

class PolygonTest : public ::testing::Test {
 protected:
  RastScratchScope scratch;
};

}  // namespace

TEST_F(PolygonTest, ScanTablesGiveTheWorkedSpans) {
  std::vector<Span> rectangle;
  for (int r = 2; r <= 6; ++r) rectangle.emplace_back(r, 3, 10);
  EXPECT_EQ(Spans({2, 3, 2, 10, 6, 10, 6, 3}), rectangle);
  EXPECT_EQ(Spans({2, 3, 2, 10, 6, 10, 6, 3, 2, 3}), rectangle);

  std::vector<Span> triangle;
  for (int k = 0; k <= 10; ++k) triangle.emplace_back(k, 0, k);
  EXPECT_EQ(Spans({0, 0, 10, 10, 10, 0}), triangle);

  const int lefts[] = {5, 4, 4, 3, 2, 2, 1, 1, 0};
  std::vector<Span> peak;
  for (int k = 0; k <= 8; ++k) peak.emplace_back(k, lefts[k], 10 - lefts[k]);
  EXPECT_EQ(Spans({0, 5, 8, 0, 8, 10}), peak);

  std::vector<Span> u;
  for (int r = 0; r <= 5; ++r) {
    u.emplace_back(r, 0, 3);
    u.emplace_back(r, 7, 10);
  }
  for (int r = 6; r <= 9; ++r) u.emplace_back(r, 0, 10);
  EXPECT_EQ(Spans({0, 0, 0, 3, 6, 3, 6, 7, 0, 7, 0, 10, 9, 10, 9, 0}), u);
}

TEST_F(PolygonTest, DoubleScanTableGivesTheRectangle) {
  const double points[] = {2, 3, 2, 10, 6, 10, 6, 3};
  dblPolygonEdgeTable* table = dblBuildPolygonEdgeTable(points, 4);
  ASSERT_NE(table, nullptr);
  std::vector<std::tuple<double, double, double>> spans;
  double row, left, right;
  while (dblNextPolygonSpan(table, &row, &left, &right)) spans.emplace_back(row, left, right);
  dblFreePolygonEdgeTable(table);
  std::vector<std::tuple<double, double, double>> expected;
  for (double r = 2.0; r <= 6.0; r += 1.0) expected.emplace_back(r, 3.0, 10.0);
  EXPECT_EQ(spans, expected);
}

TEST_F(PolygonTest, TablesRefuseWhatCannotBeFilled) {
  const int oneRow[] = {4, 1, 4, 9, 4, 20};
  const int backAndForth[] = {1, 1, 9, 9, 1, 1};
  EXPECT_EQ(BuildPolygonEdgeTable(oneRow, 3), nullptr);
  EXPECT_EQ(BuildPolygonEdgeTable(backAndForth, 3), nullptr);
  EXPECT_EQ(BuildPolygonEdgeTable(oneRow, 0), nullptr);
  EXPECT_EQ(BuildPolygonEdgeTable(oneRow, -3), nullptr);
  std::vector<int> many(2 * (kMaxPolygonPoints + 1));
  for (std::size_t k = 0; k < many.size(); ++k) many[k] = int(k % 97);
  EXPECT_EQ(BuildPolygonEdgeTable(many.data(), kMaxPolygonPoints + 1), nullptr);
  const double notFinite[] = {0, 0, NAN, 5, 9, 0};
  const double huge[] = {0, 0, 1e12, 5, 9, 0};
  EXPECT_EQ(dblBuildPolygonEdgeTable(notFinite, 3), nullptr);
  EXPECT_EQ(dblBuildPolygonEdgeTable(huge, 3), nullptr);
}

TEST_F(PolygonTest, FillsAreRefusedWithError12AndDrawNothing) {
  TPicture* picture = AllocTPicture(40, 40);
  const int oneRow[] = {4, 1, 4, 9, 4, 20, 4, 30};
  const double oneRowD[] = {4, 1, 4, 9, 4, 20, 4, 30};
  ErrorCapture capture;
  rastClearLastError();
  EXPECT_EQ(FillPolygonTPicture(picture, oneRow, 4, 1), 0);
  EXPECT_EQ(RastLastError, 12);
  EXPECT_TRUE(capture.reported(12, "FillPolygonTPicture"));
  EXPECT_EQ(dblFillPolygonTPicture(picture, oneRowD, 4, 1), 0);
  EXPECT_TRUE(capture.reported(12, "dblFillPolygonTPicture"));
  // No memory for the table is the same refusal.
  const int square[] = {1, 1, 1, 9, 9, 9, 9, 1};
  heapfault::FailFromNthAllocation(1);
  EXPECT_EQ(FillPolygonTPicture(picture, square, 4, 1), 0);
  heapfault::FailFromNthAllocation(0);
  EXPECT_EQ(RastLastError, 12);
  EXPECT_EQ(ReadPixels(picture).blackCount(), 0u);
  FreeTPicture(picture);
  rastClearLastError();
}

TEST_F(PolygonTest, RectanglePolygonFillsLikeTheRectangleFill) {
  BitPicture polygon = FillOnWhite(20, 20, {2, 3, 2, 10, 6, 10, 6, 3});
  BitPicture rectangle =
      DrawnOnWhite(20, 20, [](TPicture* p) { return FillRectangleTPicture(p, 3, 2, 10, 6, 1); });
  EXPECT_EQ(polygon, rectangle);
  EXPECT_EQ(polygon.blackCount(), 8u * 5u);
}

TEST_F(PolygonTest, SpansOutsideThePictureAreCut) {
  // The triangle reaches above, left of and below a 10 x 10 picture.
  const std::vector<int> points = {-5, -5, 30, 30, 30, -5};
  BitPicture drawn = FillOnWhite(10, 10, points);
  BitPicture large = FillOnWhite(60, 60, {0, 0, 35, 35, 35, 0});
  BitPicture window(10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) window.set(x, y, large.at(x + 5, y + 5));
  EXPECT_EQ(drawn, window);
  EXPECT_EQ(FillOnWhite(10, 10, {-50, -50, -20, -10, -20, -50}).blackCount(), 0u);
  EXPECT_EQ(FillOnWhite(10, 10, {0, 20, 5, 40, 9, 25}).blackCount(), 0u);
}

TEST_F(PolygonTest, DoubleFillTruncatesAndWidensSingleColumnSpans) {
  const double sliver[] = {2, 3.2, 2, 3.9, 6, 3.9, 6, 3.2};
  BitPicture drawn =
      DrawnOnWhite(10, 10, [&](TPicture* p) { return dblFillPolygonTPicture(p, sliver, 4, 1); });
  PixelSet expected;
  for (int y = 2; y <= 6; ++y) expected.insert({{3, y}, {4, y}});
  EXPECT_EQ(BlackPixels(drawn), expected);
}

TEST_F(PolygonTest, FilledPolygonsCoverTheIdealFigure) {
  // Every filled pixel centre lies inside the polygon or within one pixel of its boundary;
  // every pixel centre deeper inside than one pixel is filled; the filled area differs from the
  // polygon's area by less than its perimeter.
  std::mt19937 random(8);
  for (int i = 0; i < 150; ++i) {
    std::vector<int> points = RandomStarShaped(random, 60, 60, 3 + int(random() % 12));
    BitPicture drawn = FillOnWhite(120, 120, points);
    std::vector<double> ideal(points.begin(), points.end());
    double area = 0, perimeter = 0;
    for (std::size_t k = 0, n = points.size() / 2; k < n; ++k) {
      std::size_t j = (k + 1) % n;
      area += ideal[2 * k + 1] * ideal[2 * j] - ideal[2 * j + 1] * ideal[2 * k];
      perimeter += std::hypot(ideal[2 * j + 1] - ideal[2 * k + 1], ideal[2 * j] - ideal[2 * k]);
    }
    area = std::fabs(area) / 2;
    for (std::uint32_t y = 0; y < 120; ++y) {
      for (std::uint32_t x = 0; x < 120; ++x) {
        Ideal where = Locate(ideal, x, y);
        if (drawn.at(x, y)) {
          ASSERT_TRUE(where.inside || where.distance <= 1.0) << i << ": " << x << "," << y;
        }
        if (where.inside && where.distance > 1.0) {
          ASSERT_TRUE(drawn.at(x, y)) << i << ": " << x << "," << y;
        }
      }
    }
    EXPECT_LT(std::fabs(double(drawn.blackCount()) - area), perimeter) << i;
  }
}

TEST_F(PolygonTest, SelfCrossingPolygonsFillAndReturn) {
  // A bow tie, a five-pointed star, and random scribbles: the fill ends, answers 1, writes only
  // inside the figure's box, and every span has its ends in order.
  std::vector<std::vector<int>> shapes = {
      {0, 0, 10, 10, 0, 10, 10, 0},
      {0, 50, 95, 80, 35, 0, 35, 100, 95, 20},
  };
  std::mt19937 random(4);
  for (int i = 0; i < 200; ++i) {
    std::vector<int> scribble;
    for (int k = 0, n = 4 + int(random() % 30); k < n; ++k) {
      scribble.push_back(int(random() % 100));
      scribble.push_back(int(random() % 100));
    }
    shapes.push_back(scribble);
  }
  auto start = std::chrono::steady_clock::now();
  for (const auto& points : shapes) {
    int minRow = 1 << 30, maxRow = -1, minColumn = 1 << 30, maxColumn = -1;
    for (std::size_t k = 0; k < points.size(); k += 2) {
      minRow = std::min(minRow, points[k]);
      maxRow = std::max(maxRow, points[k]);
      minColumn = std::min(minColumn, points[k + 1]);
      maxColumn = std::max(maxColumn, points[k + 1]);
    }
    PolygonEdgeTable* table = BuildPolygonEdgeTable(points.data(), int(points.size() / 2));
    if (table != nullptr) {
      std::int32_t row, left, right;
      while (NextPolygonSpan(table, &row, &left, &right)) ASSERT_LE(left, right);
      FreePolygonEdgeTable(table);
    }
    TPicture* picture = AllocTPicture(100, 100);
    int answer = FillPolygonTPicture(picture, points.data(), std::uint32_t(points.size() / 2), 1);
    EXPECT_EQ(answer, table != nullptr ? 1 : 0);
    for (const Pixel& p : BlackPixels(ReadPixels(picture))) {
      ASSERT_GE(p.second, minRow);
      ASSERT_LE(p.second, maxRow);
      ASSERT_GE(p.first, minColumn - 1);
      ASSERT_LE(p.first, maxColumn + 1);
    }
    FreeTPicture(picture);
  }
  // The bow tie and the star are filled, not refused.
  EXPECT_GT(FillOnWhite(100, 100, shapes[0]).blackCount(), 50u);
  EXPECT_GT(FillOnWhite(100, 100, shapes[1]).blackCount(), 2000u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(PolygonTest, WhiteFillClearsWhatBlackFilled) {
  std::mt19937 random(6);
  for (int i = 0; i < 30; ++i) {
    std::vector<int> points = RandomStarShaped(random, 50, 50, 5 + int(random() % 6));
    TPicture* picture = AllocTPicture(100, 100);
    ASSERT_EQ(FillPolygonTPicture(picture, points.data(), std::uint32_t(points.size() / 2), 1), 1);
    ASSERT_EQ(FillPolygonTPicture(picture, points.data(), std::uint32_t(points.size() / 2), 0), 1);
    EXPECT_EQ(ReadPixels(picture).blackCount(), 0u);
    FreeTPicture(picture);
  }
}

TEST_F(PolygonTest, RefusedWhileRecording) {
  static const int square[] = {1, 1, 1, 60, 60, 60, 60, 1};
  static const double squareD[] = {1, 1, 1, 60, 60, 60, 60, 1};
  ExpectRefusedWhileRecording("FillPolygonTPicture",
                              [](TPicture* p) { return FillPolygonTPicture(p, square, 4, 1); });
  ExpectRefusedWhileRecording("dblFillPolygonTPicture",
                              [](TPicture* p) { return dblFillPolygonTPicture(p, squareD, 4, 1); });
}

}  // namespace draw_polygon_fill_test
