#include "raster/select/figure_band.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "tests/select/band_fixture.h"

namespace select_figure_band_test {

namespace {

using Vertices = std::vector<std::pair<int, int>>;  // (x, y)

Vertices AsPoints(const std::int32_t* pairs, int count) {
  Vertices out;
  for (int i = 0; i < count; ++i) out.push_back({pairs[2 * i + 1], pairs[2 * i]});
  return out;
}

TEST(LineBandPolygonTest, HorizontalAndVerticalLinesFollowTheWorkedCases) {
  BandBox box{};
  std::int32_t count = 0, shallow = -1;
  std::int32_t vertices[2 * kLineBandVertexRoom];
  ASSERT_EQ(LineBandPolygon(100, 50, 200, 50, 30, &box, &count, vertices, &shallow), 1);
  EXPECT_EQ(shallow, 1);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(AsPoints(vertices, 4), (Vertices{{70, 80}, {70, 20}, {230, 20}, {230, 80}}));
  EXPECT_EQ(box.firstColumn, 70);
  EXPECT_EQ(box.lastColumn, 230);
  EXPECT_EQ(box.firstRow, 20);
  EXPECT_EQ(box.lastRow, 80);
  // The ends' order does not matter.
  ASSERT_EQ(LineBandPolygon(200, 50, 100, 50, 30, &box, &count, vertices, &shallow), 1);
  EXPECT_EQ(AsPoints(vertices, 4), (Vertices{{70, 80}, {70, 20}, {230, 20}, {230, 80}}));

  ASSERT_EQ(LineBandPolygon(50, 100, 50, 200, 30, &box, &count, vertices, &shallow), 1);
  EXPECT_EQ(shallow, 0);
  EXPECT_EQ(AsPoints(vertices, 4), (Vertices{{20, 70}, {80, 70}, {80, 230}, {20, 230}}));
  EXPECT_EQ(box.firstRow, 70);
  EXPECT_EQ(box.lastRow, 230);
  EXPECT_EQ(box.firstColumn, 20);
  EXPECT_EQ(box.lastColumn, 80);

  EXPECT_EQ(LineBandPolygon(5, 5, 5, 5, 30, &box, &count, vertices, &shallow), 0);
}

TEST(LineBandPolygonTest, FortyFiveDegreesIsSteepWithHorizontalEnds) {
  BandBox box{};
  std::int32_t count = 0, shallow = -1;
  std::int32_t vertices[2 * kLineBandVertexRoom];
  ASSERT_EQ(LineBandPolygon(100, 100, 200, 200, 30, &box, &count, vertices, &shallow), 1);
  EXPECT_EQ(shallow, 0);
  const Vertices v = AsPoints(vertices, 4);
  EXPECT_EQ(v[0].second, 70);
  EXPECT_EQ(v[1].second, 70);
  EXPECT_EQ(v[2].second, 230);
  EXPECT_EQ(v[3].second, 230);
  ASSERT_EQ(LineBandPolygon(100, 100, 201, 200, 30, &box, &count, vertices, &shallow), 1);
  EXPECT_EQ(shallow, 1);
}

// The filled band holds every pixel within the margin of the segment (less a pixel of
// rounding) and nothing farther or beyond its axis-parallel ends; its box holds the polygon.
TEST(LineBandPolygonTest, TheFilledBandSurroundsTheSegment) {
  RastScratchScope scope;
  std::mt19937 random(11);
  std::uniform_int_distribution<int> coordinate(60, 340);
  for (int trial = 0; trial < 40; ++trial) {
    const int x1 = coordinate(random), y1 = coordinate(random);
    const int x2 = coordinate(random), y2 = coordinate(random);
    if (x1 == x2 && y1 == y2) continue;
    BandBox box{};
    std::int32_t count = 0, shallow = 0;
    std::int32_t vertices[2 * kLineBandVertexRoom];
    ASSERT_EQ(LineBandPolygon(x1, y1, x2, y2, 30, &box, &count, vertices, &shallow), 1);
    EXPECT_EQ(shallow, std::abs(x2 - x1) > std::abs(y2 - y1) ? 1 : 0);
    TPicture* picture = AllocTPicture(400, 400);
    ASSERT_EQ(FillPolygonTPicture(picture, vertices, std::uint32_t(count), 1), 1);
    const BitPicture band = ReadPixels(picture);
    FreeTPicture(picture);
    const double dx = x2 - x1, dy = y2 - y1, length = std::hypot(dx, dy);
    for (int y = 0; y < 400; y += 3) {
      for (int x = 0; x < 400; x += 3) {
        const double along = ((x - x1) * dx + (y - y1) * dy) / length;
        const double across = std::fabs((x - x1) * dy - (y - y1) * dx) / length;
        const bool inside = band.at(std::uint32_t(x), std::uint32_t(y)) != 0;
        if (along >= 0 && along <= length && across <= 28) {
          ASSERT_TRUE(inside) << x << "," << y << " band " << x1 << "," << y1 << "-" << x2 << ","
                              << y2;
        }
        // The band's ends are axis-parallel, margin beyond the ends' rows or columns.
        const bool beyondEnds = shallow ? (x < std::min(x1, x2) - 31 || x > std::max(x1, x2) + 31)
                                        : (y < std::min(y1, y2) - 31 || y > std::max(y1, y2) + 31);
        if (across > 32 || beyondEnds) {
          ASSERT_FALSE(inside) << x << "," << y << " band " << x1 << "," << y1 << "-" << x2 << ","
                               << y2;
        }
        if (inside) {
          ASSERT_GE(x, box.firstColumn);
          ASSERT_LE(x, box.lastColumn);
          ASSERT_GE(y, box.firstRow);
          ASSERT_LE(y, box.lastRow);
        }
      }
    }
  }
}

TEST(ArcBandTest, ClockwiseMeansAsSeenOnTheScreen) {
  const int x = 100, y = 100, r = 40;
  EXPECT_EQ(IsClockwiseArc(x + r, y, x - r, y, x, y - r), 0);
  EXPECT_EQ(IsClockwiseArc(x - r, y, x + r, y, x, y - r), 1);
  EXPECT_EQ(IsClockwiseArc(0, 0, 10, 10, 5, 5), 0);
  // Products beyond 32 bits.
  EXPECT_EQ(IsClockwiseArc(-60000, 0, 60000, 0, 0, -60000), 1);
}

TEST(ArcBandTest, ProjectsOntoTheCircleAlongTheRayFromTheCentre) {
  std::int32_t qx = -1, qy = -1;
  EXPECT_EQ(ProjectPointOnCircle(150, 100, 100, 100, 40, &qx, &qy), 1);
  EXPECT_EQ(qx, 140);
  EXPECT_EQ(qy, 100);
  EXPECT_EQ(ProjectPointOnCircle(103, 104, 100, 100, 50, &qx, &qy), 1);
  EXPECT_EQ(qx, 130);
  EXPECT_EQ(qy, 140);
  qx = qy = -7;
  EXPECT_EQ(ProjectPointOnCircle(100, 100, 100, 100, 40, &qx, &qy), 0);
  EXPECT_EQ(qx, -7);
  EXPECT_EQ(qy, -7);
}

TEST(ArcBandTest, ExtendArcEndsMovesEachEndByTheMargin) {
  std::int32_t sx = 0, sy = 0, ex = 0, ey = 0;
  // A quarter arc from the top counter-clockwise to the left of a circle of radius 100.
  ASSERT_EQ(ExtendArcEnds(200, 200, 200, 100, 100, 200, &sx, &sy, &ex, &ey, 30, 100), 1);
  EXPECT_NEAR(std::hypot(sx - 200, sy - 100), 30, 1.5);
  EXPECT_NEAR(std::hypot(ex - 100, ey - 200), 30, 1.5);
  EXPECT_GT(sx, 200);  // moved back past the top, to the right
  EXPECT_GT(ey, 200);  // moved on past the left, downward
  // An arc that widened would cover the whole circle.
  EXPECT_EQ(ExtendArcEnds(100, 100, 150, 99, 150, 101, &sx, &sy, &ex, &ey, 30, 50), 0);
  // The short way round between the same points.
  EXPECT_EQ(ExtendArcEnds(100, 100, 150, 101, 150, 99, &sx, &sy, &ex, &ey, 30, 50), 1);
}

TEST(ArcBandTest, ScaleArcPointsMovesAlongTheRays) {
  std::int32_t a = 0, b = 0, c = 0, d = 0;
  ScaleArcPoints(100, 100, 200, 100, 100, 0, &a, &b, &c, &d, 100, 70);
  EXPECT_EQ(a, 170);
  EXPECT_EQ(b, 100);
  EXPECT_EQ(c, 100);
  EXPECT_EQ(d, 30);
}

class ArcPolygonTest : public BandTest {
 protected:
  void SetUp() override { picture_ = AllocTPicture(400, 400); }
  void TearDown() override { FreeTPicture(picture_); }
  // The band polygon of the arc from screen angle a (degrees, counter-clockwise) to b.
  int Build(double a, double b, int r) {
    const double ar = a * M_PI / 180, br = b * M_PI / 180;
    ArcBandPolygon(picture_, 200, 200, int(std::lround(200 + r * std::cos(ar))),
                   int(std::lround(200 - r * std::sin(ar))),
                   int(std::lround(200 + r * std::cos(br))),
                   int(std::lround(200 - r * std::sin(br))), &box_, &count_, 30, r, vertices_);
    return count_;
  }
  BitPicture Filled() {
    TPicture* picture = AllocRegisterTPicture(picture_);
    EXPECT_EQ(FillPolygonTPicture(picture, vertices_, std::uint32_t(count_), 1), 1);
    BitPicture out = ReadPixels(picture);
    FreeTPicture(picture);
    return out;
  }
  TPicture* picture_ = nullptr;
  BandBox box_{};
  std::int32_t count_ = 0;
  std::int32_t vertices_[2 * kArcBandVertexRoom];
};

TEST_F(ArcPolygonTest, ChainLengthFollowsTheQuadrantsOfTheWidenedEnds) {
  // Within the upper-left quadrant.
  EXPECT_EQ(Build(113.5, 156.5, 100), 5);
  // From upper-left round through the lower half to upper-right.
  EXPECT_EQ(Build(160, 20, 100), 8);
  // Widened to the whole circle: the square, clipped to the picture.
  EXPECT_EQ(Build(10, 5, 100), 4);
  EXPECT_EQ(box_.firstColumn, 70);
  EXPECT_EQ(box_.lastColumn, 330);
  EXPECT_EQ(AsPoints(vertices_, 4), (Vertices{{70, 70}, {330, 70}, {330, 330}, {70, 330}}));
  EXPECT_EQ(Build(10, 5, 190), 4);
  EXPECT_EQ(box_.firstColumn, 0);
  EXPECT_EQ(box_.lastRow, 399);
}

// Over arcs of every pair of start and end quadrants: the filled polygon holds the ring
// sector of the arc and not the far side of the ring; the box holds what the ring keeps.
TEST_F(ArcPolygonTest, TheFilledPolygonCoversTheArcsRingSector) {
  for (double a = 15; a < 360; a += 30) {
    for (double sweep : {20.0, 75.0, 150.0, 230.0, 290.0}) {
      for (int r : {20, 60, 150}) {
        const double b = std::fmod(a + sweep, 360);
        Build(a, b, r);
        const BitPicture band = Filled();
        for (double t = 2; t <= sweep - 2; t += 1) {
          const double angle = (a + t) * M_PI / 180;
          for (int radius = std::max(0, r - 27); radius <= r + 27; radius += 9) {
            const int x = int(std::lround(200 + radius * std::cos(angle)));
            const int y = int(std::lround(200 - radius * std::sin(angle)));
            ASSERT_TRUE(band.at(std::uint32_t(x), std::uint32_t(y)))
                << "arc " << a << "+" << sweep << " r " << r << " at " << x << "," << y;
            ASSERT_GE(x, box_.firstColumn);
            ASSERT_LE(x, box_.lastColumn);
            ASSERT_GE(y, box_.firstRow);
            ASSERT_LE(y, box_.lastRow);
          }
        }
        if (sweep <= 230 && r > 30) {
          const double far = (a + sweep / 2 + 180) * M_PI / 180;
          const int x = int(std::lround(200 + r * std::cos(far)));
          const int y = int(std::lround(200 - r * std::sin(far)));
          EXPECT_FALSE(band.at(std::uint32_t(x), std::uint32_t(y)))
              << "arc " << a << "+" << sweep << " r " << r;
        }
      }
    }
  }
}

TEST(ArcRowRangesTest, FollowTheWorkedQuarterArcs) {
  RowRange l1{}, l2{}, r1{}, r2{};
  ArcRowRanges(100, 150, 150, 100, 100, 100, &l1, &l2, &r1, &r2, 50);
  EXPECT_EQ(r1.first, 100);
  EXPECT_EQ(r1.last, 150);
  for (RowRange empty : {l1, l2, r2}) {
    EXPECT_EQ(empty.first, 32767);
    EXPECT_EQ(empty.last, 0);
  }
  ArcRowRanges(150, 100, 100, 150, 100, 100, &l1, &l2, &r1, &r2, 50);
  EXPECT_EQ(l1.first, 50);
  EXPECT_EQ(l1.last, 150);
  EXPECT_EQ(r1.first, 50);
  EXPECT_EQ(r1.last, 100);
  EXPECT_EQ(r2.first, 150);
  EXPECT_EQ(r2.last, 150);
  EXPECT_EQ(l2.first, 32767);
}

TEST(ArcRowRangesTest, TheWholeCircleAndTheClampedRows) {
  RowRange l1{}, l2{}, r1{}, r2{};
  ArcRowRanges(0, 0, 0, 0, 100, 30, &l1, &l2, &r1, &r2, 50);
  EXPECT_EQ(l1.first, 0);
  EXPECT_EQ(l1.last, 80);
  EXPECT_EQ(r1.first, 0);
  EXPECT_EQ(r1.last, 80);
  EXPECT_EQ(l2.first, 32767);
  ArcRowRanges(0, 0, 0, 0, 100, 32750, &l1, &l2, &r1, &r2, 50);
  EXPECT_EQ(l1.first, 32700);
  EXPECT_EQ(l1.last, 32767);
  // The rows of the points themselves are kept unchanged, even above the top.
  ArcRowRanges(90, -5, 110, -5, 100, 30, &l1, &l2, &r1, &r2, 50);
  EXPECT_EQ(l1.first, -5);
  EXPECT_EQ(l1.last, 80);
  EXPECT_EQ(r1.first, -5);
}

// The ranges against a walk along the arc: each half's ranges cover the rows the arc passes in
// that half, to within a row at their ends, and no others.
TEST(ArcRowRangesTest, CoverTheRowsTheArcPassesInEachHalf) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> angle(0, 2 * M_PI);
  const int cx = 300, cy = 300, r = 120;
  for (int trial = 0; trial < 400; ++trial) {
    const double t1 = angle(random), t2 = angle(random);
    const int x1 = cx + int(std::lround(r * std::cos(t1))),
              y1 = cy - int(std::lround(r * std::sin(t1)));
    const int x2 = cx + int(std::lround(r * std::cos(t2))),
              y2 = cy - int(std::lround(r * std::sin(t2)));
    if (x1 == x2 && y1 == y2) continue;
    RowRange ranges[4];
    ArcRowRanges(std::int16_t(x1), std::int16_t(y1), std::int16_t(x2), std::int16_t(y2), cx, cy,
                 &ranges[0], &ranges[1], &ranges[2], &ranges[3], r);
    std::set<int> walked[2];
    const double from = std::atan2(cy - y1, x1 - cx), to = std::atan2(cy - y2, x2 - cx);
    const double sweep = std::fmod(to - from + 4 * M_PI, 2 * M_PI);
    for (double t = 0; t <= sweep; t += 0.0005) {
      const double x = cx + r * std::cos(from + t), y = cy - r * std::sin(from + t);
      walked[x < cx ? 0 : 1].insert(int(std::lround(y)));
    }
    for (int half = 0; half < 2; ++half) {
      const RowRange a = ranges[2 * half], b = ranges[2 * half + 1];
      const auto covered = [&](int row) {
        return (a.first <= row && row <= a.last) || (b.first <= row && row <= b.last);
      };
      for (int row : walked[half]) {
        ASSERT_TRUE(covered(row) || covered(row - 1) || covered(row + 1))
            << "trial " << trial << " half " << half << " row " << row;
      }
      for (int row = cy - r; row <= cy + r; ++row) {
        if (!covered(row)) continue;
        ASSERT_TRUE(walked[half].count(row) || walked[half].count(row - 1) ||
                    walked[half].count(row + 1))
            << "trial " << trial << " half " << half << " row " << row;
      }
    }
  }
}

}  // namespace

}  // namespace select_figure_band_test
