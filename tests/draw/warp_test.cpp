#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/draw/warp.h"
#include "raster/picture/undo_journal.h"
#include "raster/rastedit/engine_images.h"
#include "raster/picture/rast_error.h"
#include "raster/picture/scratch_heap.h"
#include "tests/support/picture_model.h"

namespace draw_warp_test {

namespace {

struct ControlPoints {
  std::vector<geoPoint> source, dest;
  void add(double sx, double sy, double dx, double dy) {
    source.push_back({sx, sy});
    dest.push_back({dx, dy});
  }
  reditWarp record(std::int32_t method) {
    return reditWarp{method, std::int32_t(source.size()), source.data(), dest.data()};
  }
};

// The engine's working and selection images around each test, inside a counted call.
class WarpTest : public ::testing::Test {
 protected:
  void SetUp() override { rastClearLastError(); }
  void TearDown() override {
    heapfault::FailNthAllocation(0);
    CloseImages();
    rastClearLastError();
  }
  void OpenImages(const BitPicture& content) {
    CloseImages();
    RastWorkingImage = MakePicture(content);
    RastSelectionImage = AllocRegisterTPicture(RastWorkingImage);
    ASSERT_NE(RastWorkingImage, nullptr);
    ASSERT_NE(RastSelectionImage, nullptr);
  }
  void CloseImages() {
    if (RastWorkingImage != nullptr) FreeTPicture(RastWorkingImage);
    if (RastSelectionImage != nullptr) FreeTPicture(RastSelectionImage);
    RastWorkingImage = RastSelectionImage = nullptr;
  }
  int Warp(ControlPoints points, std::int32_t method) {
    reditWarp record = points.record(method);
    return WarpTPicture(&record);
  }

  RastScratchScope scope_;
};

// A triangulation of the unit square as index triples: control points by their index, the
// corners (0, 0), (1, 0), (1, 1), (0, 1) as count + 0 .. count + 3.
using Triple = std::array<int, 3>;

int VertexIndex(const geoPoint* v, const ControlPoints& points) {
  const geoPoint* base = points.source.data();
  if (v >= base && v < base + points.source.size()) return int(v - base);
  int n = int(points.source.size());
  if (v->x == 0 && v->y == 0) return n;
  if (v->x == 1 && v->y == 0) return n + 1;
  if (v->x == 1 && v->y == 1) return n + 2;
  return n + 3;
}

double Orientation(const geoPoint& a, const geoPoint& b, const geoPoint& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool OnSquareSide(const geoPoint* a, const geoPoint* b) {
  return (a->x == 0 && b->x == 0) || (a->x == 1 && b->x == 1) || (a->y == 0 && b->y == 0) ||
         (a->y == 1 && b->y == 1);
}

// The triangles tile the square without overlap and their neighbour links agree.
void ExpectValidTriangulation(WarpTriangle* list) {
  double area = 0;
  int positive = 0, negative = 0;
  for (WarpTriangle* t = list; t != nullptr; t = t->next) {
    double o = Orientation(*t->source[0], *t->source[1], *t->source[2]);
    area += std::fabs(o) / 2;
    positive += o > 0, negative += o < 0;
    for (int k = 0; k < 3; ++k) {
      const geoPoint* a = t->source[k];
      const geoPoint* b = t->source[(k + 1) % 3];
      WarpTriangle* n = t->neighbour[k];
      if (n == nullptr) {
        EXPECT_TRUE(OnSquareSide(a, b)) << "open edge inside the square";
        continue;
      }
      int back = 0;
      for (int j = 0; j < 3; ++j) {
        const geoPoint* u = n->source[j];
        const geoPoint* v = n->source[(j + 1) % 3];
        if (((u == a && v == b) || (u == b && v == a)) && n->neighbour[j] == t) ++back;
      }
      EXPECT_EQ(back, 1) << "neighbour does not link back";
    }
  }
  EXPECT_NEAR(area, 1.0, 1e-12);
  EXPECT_TRUE(positive == 0 || negative == 0) << "triangles of both orientations";
}

std::set<Triple> Triples(WarpTriangle* list, const ControlPoints& points) {
  std::set<Triple> out;
  for (WarpTriangle* t = list; t != nullptr; t = t->next) {
    Triple triple{VertexIndex(t->source[0], points), VertexIndex(t->source[1], points),
                  VertexIndex(t->source[2], points)};
    std::sort(triple.begin(), triple.end());
    out.insert(triple);
  }
  return out;
}

// Every triangle of the point set whose circumcircle holds no other point: the Delaunay
// triangulation, for points with no four on one circle.
std::set<Triple> BruteForceDelaunay(const std::vector<geoPoint>& p) {
  std::set<Triple> out;
  int n = int(p.size());
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      for (int k = j + 1; k < n; ++k) {
        double d = 2 * Orientation(p[i], p[j], p[k]);
        if (std::fabs(d) < 1e-12) continue;
        double a2 = p[i].x * p[i].x + p[i].y * p[i].y;
        double b2 = p[j].x * p[j].x + p[j].y * p[j].y;
        double c2 = p[k].x * p[k].x + p[k].y * p[k].y;
        double cx = (a2 * (p[j].y - p[k].y) + b2 * (p[k].y - p[i].y) + c2 * (p[i].y - p[j].y)) / d;
        double cy = (a2 * (p[k].x - p[j].x) + b2 * (p[i].x - p[k].x) + c2 * (p[j].x - p[i].x)) / d;
        double r = std::hypot(p[i].x - cx, p[i].y - cy);
        bool empty = true;
        for (int m = 0; m < n && empty; ++m)
          if (m != i && m != j && m != k && std::hypot(p[m].x - cx, p[m].y - cy) < r - 1e-12)
            empty = false;
        if (empty) out.insert({i, j, k});
      }
  return out;
}

BitPicture Translated(const BitPicture& in, int dx, int dy) {
  BitPicture out(in.rows, in.columns);
  for (std::uint32_t y = 0; y < in.rows; ++y)
    for (std::uint32_t x = 0; x < in.columns; ++x) {
      long tx = long(x) + dx, ty = long(y) + dy;
      if (in.at(x, y) && tx >= 0 && ty >= 0 && tx < long(in.columns) && ty < long(in.rows))
        out.set(std::uint32_t(tx), std::uint32_t(ty), 1);
    }
  return out;
}

}  // namespace

TEST_F(WarpTest, OnePointMakesTheFan) {
  OpenImages(BitPicture(64, 64));
  ControlPoints points;
  points.add(32, 32, 40, 20);
  reditWarp record = points.record(2);
  WarpTriangle* list = nullptr;
  ASSERT_EQ(TriangulateWarpPoints(&record, &list), 1);
  EXPECT_EQ(points.source[0].x, 0.5);  // normalised in place
  EXPECT_EQ(points.dest[0].x, 40.0 / 64);
  std::set<Triple> fan = {{0, 1, 4}, {0, 1, 2}, {0, 2, 3}, {0, 3, 4}};
  EXPECT_EQ(Triples(list, points), fan);
  ExpectValidTriangulation(list);
  for (WarpTriangle* t = list; t != nullptr; t = t->next) {  // corners are their own destination
    for (int k = 0; k < 3; ++k) {
      if (t->source[k] != &points.source[0]) {
        EXPECT_EQ(t->source[k], t->destination[k]);
      }
    }
  }
  FreeWarpTriangles(&list);
  EXPECT_EQ(list, nullptr);
}

TEST_F(WarpTest, PointOnAnEdgeSplitsBothItsTriangles) {
  OpenImages(BitPicture(64, 64));
  ControlPoints points;
  points.add(32, 32, 32, 32);
  points.add(48, 48, 50, 46);  // on the fan's edge from the centre to (1, 1)
  reditWarp record = points.record(2);
  WarpTriangle* list = nullptr;
  ASSERT_EQ(TriangulateWarpPoints(&record, &list), 1);
  ExpectValidTriangulation(list);
  int triangles = 0;
  for (WarpTriangle* t = list; t != nullptr; t = t->next, ++triangles)
    EXPECT_NE(Orientation(*t->source[0], *t->source[1], *t->source[2]), 0.0);
  EXPECT_EQ(triangles, 6);
  FreeWarpTriangles(&list);
}

TEST_F(WarpTest, TriangulationIsDelaunay) {
  OpenImages(BitPicture(100, 100));
  for (int seed = 1; seed <= 20; ++seed) {
    std::mt19937 random{unsigned(seed)};
    std::uniform_real_distribution<double> coordinate(1.0, 99.0);
    ControlPoints points;
    points.add(50, 50, 50, 50);  // the fan round the centre is itself Delaunay
    int count = 3 + seed;
    for (int i = 0; i < count; ++i) {
      double x = coordinate(random), y = coordinate(random);
      points.add(x, y, x + 1, y);
    }
    reditWarp record = points.record(2);
    WarpTriangle* list = nullptr;
    ASSERT_EQ(TriangulateWarpPoints(&record, &list), 1);
    ExpectValidTriangulation(list);
    std::vector<geoPoint> all = points.source;
    for (geoPoint corner : {geoPoint{0, 0}, geoPoint{1, 0}, geoPoint{1, 1}, geoPoint{0, 1}})
      all.push_back(corner);
    EXPECT_EQ(Triples(list, points), BruteForceDelaunay(all)) << "seed " << seed;
    FreeWarpTriangles(&list);
  }
}

TEST_F(WarpTest, IdentityWarpChangesNoPixel) {
  std::mt19937 random(17);
  BitPicture content = RandomBlockPicture(150, 200, random);
  for (int method : {1, 2}) {
    OpenImages(content);
    ControlPoints points;
    points.add(100, 75, 100, 75);
    for (int i = 0; i < 12; ++i) {
      double x = double(random() % 200), y = double(random() % 150);
      points.add(x, y, x, y);
    }
    EXPECT_EQ(Warp(points, method), 0);
    EXPECT_EQ(RastLastError, 0);
    EXPECT_EQ(ReadPixels(RastWorkingImage), content) << "method " << method;
    EXPECT_EQ(ReadPixels(RastSelectionImage), content);  // the old content, moved aside
  }
}

TEST_F(WarpTest, TranslationMovesEveryPixelByTheTranslation) {
  std::mt19937 random(23);
  BitPicture content = RandomBlockPicture(160, 200, random);
  const int dx = 7, dy = -5;
  for (int method : {1, 2}) {
    OpenImages(content);
    ControlPoints points;
    for (auto [x, y] : {std::pair{100, 80}, {40, 30}, {150, 30}, {150, 120}, {40, 120}})
      points.add(x, y, x + dx, y + dy);
    ASSERT_EQ(Warp(points, method), 0);
    BitPicture result = ReadPixels(RastWorkingImage);
    BitPicture expected = Translated(content, dx, dy);
    // Inside the control points every triangle is translated as a whole.
    for (int y = 31; y < 120; ++y)
      for (int x = 41; x < 150; ++x)
        ASSERT_EQ(result.at(std::uint32_t(x + dx), std::uint32_t(y + dy)),
                  expected.at(std::uint32_t(x + dx), std::uint32_t(y + dy)))
            << "method " << method << " at " << x << ", " << y;
  }
}

TEST_F(WarpTest, GapFillingCoversWhatForwardMappingMisses) {
  BitPicture block(128, 128);
  for (std::uint32_t y = 50; y < 78; ++y)
    for (std::uint32_t x = 50; x < 78; ++x) block.set(x, y, 1);
  // Stretch the middle: the block's image doubles in size.
  auto stretch = [] {
    ControlPoints points;
    points.add(64, 64, 64, 64);
    points.add(48, 48, 32, 32);
    points.add(80, 48, 96, 32);
    points.add(80, 80, 96, 96);
    points.add(48, 80, 32, 96);
    return points;
  };
  OpenImages(block);
  ASSERT_EQ(Warp(stretch(), 2), 0);
  BitPicture forwardOnly = ReadPixels(RastWorkingImage);
  OpenImages(block);
  ASSERT_EQ(Warp(stretch(), 1), 0);
  BitPicture filled = ReadPixels(RastWorkingImage);
  EXPECT_EQ(And(filled, forwardOnly), forwardOnly);  // filling only adds
  EXPECT_GT(filled.blackCount(), forwardOnly.blackCount() + 500);
  EXPECT_LE(filled.blackCount(), 60u * 60u);
}

TEST_F(WarpTest, RefusedRequestsChangeNothing) {
  std::mt19937 random(3);
  BitPicture content = RandomBlockPicture(64, 96, random);
  OpenImages(content);
  ControlPoints points;
  points.add(10, 10, 20, 20);
  for (int method : {0, 3}) {
    rastClearLastError();
    EXPECT_EQ(Warp(points, method), 27);
    EXPECT_EQ(RastLastError, 8);
  }
  EXPECT_EQ(points.source[0].x, 10.0);  // not even normalised
  rastClearLastError();
  EXPECT_EQ(Warp(ControlPoints{}, 1), 27);
  EXPECT_EQ(RastLastError, 8);

  ControlPoints outside;
  outside.add(-5, 10, 3, 3);
  outside.add(200, 10, 3, 3);
  rastClearLastError();
  EXPECT_EQ(Warp(outside, 1), 27);
  EXPECT_EQ(RastLastError, 8);
  EXPECT_EQ(ReadPixels(RastWorkingImage), content);
  EXPECT_EQ(ReadPixels(RastSelectionImage), BitPicture(64, 96));

  rastClearLastError();
  EXPECT_EQ(WarpTPicture(nullptr), 27);
  EXPECT_EQ(RastLastError, 6);

  CloseImages();
  rastClearLastError();
  EXPECT_EQ(Warp(points, 1), 27);
  EXPECT_EQ(RastLastError, 7);
}

TEST_F(WarpTest, DegenerateControlPointsNeverCrash) {
  std::mt19937 random(29);
  BitPicture content = RandomBlockPicture(96, 128, random);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<ControlPoints> cases(8);
  cases[0].add(0, 48, 10, 40);      // first point on a side: a fan triangle without area
  cases[0].add(64, 48, 70, 50);
  cases[1].add(0, 0, 5, 5);         // at a corner
  cases[1].add(128, 96, 120, 90);
  cases[2].add(64, 48, 70, 50);     // the same place twice, different destinations
  cases[2].add(64, 48, 30, 20);
  cases[2].add(64, 48, 64, 48);
  cases[3].add(20, 20, 20, 20);     // on one line
  cases[3].add(40, 40, 50, 30);
  cases[3].add(60, 60, 60, 60);
  cases[3].add(80, 80, 70, 90);
  cases[4].add(nan, 10, 5, 5);      // not numbers
  cases[4].add(30, 30, nan, inf);
  cases[4].add(60, 40, 60, 40);
  cases[5].add(64, 48, 64, 48);     // every destination on one point: nothing maps back
  cases[5].add(30, 30, 64, 48);
  cases[5].add(100, 70, 64, 48);
  cases[6].add(64, 48, 500, -300);  // destinations far outside pull content to the border
  cases[6].add(10, 90, -1e9, 1e9);
  cases[7].add(64, 48, 64, 48);     // points on the shared edges of the fan
  cases[7].add(32, 24, 40, 24);
  cases[7].add(64, 0, 60, 10);
  cases[7].add(128, 48, 120, 48);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    for (int method : {1, 2}) {
      OpenImages(content);
      int status = Warp(cases[i], method);
      EXPECT_TRUE(status == 0 || status == 27) << "case " << i;
      BitPicture grid = ReadTileGrid(RastWorkingImage);
      (void)grid;  // reading every slot proves the picture is sound (ASan)
      if (status == 0) {
        EXPECT_EQ(RastLastError, 0) << "case " << i;
      }
    }
  }
}

TEST_F(WarpTest, WhileRecordingTheSelectionStaysWhiteAndUndoRestores) {
  std::mt19937 random(31);
  BitPicture content = RandomBlockPicture(96, 96, random);
  OpenImages(content);
  ASSERT_EQ(UndoProtectTPicture(RastWorkingImage), 1);
  ASSERT_EQ(UndoEnableTPicture(RastWorkingImage), 1);
  ControlPoints points;
  points.add(48, 48, 52, 44);
  ASSERT_EQ(Warp(points, 1), 0);
  EXPECT_EQ(RastLastError, 0);
  EXPECT_EQ(ReadPixels(RastSelectionImage), BitPicture(96, 96));
  EXPECT_NE(ReadPixels(RastWorkingImage), content);
  UndoToggleTPicture(RastWorkingImage);
  EXPECT_EQ(ReadPixels(RastWorkingImage), content);
}

TEST_F(WarpTest, RunningOutOfMemoryLosesNoPixel) {
  std::mt19937 random(37);
  BitPicture content = RandomBlockPicture(96, 128, random);
  auto points = [] {
    ControlPoints p;
    p.add(64, 48, 70, 40);
    p.add(20, 70, 25, 75);
    p.add(100, 20, 96, 30);
    p.add(90, 80, 80, 85);
    return p;
  };
  OpenImages(content);
  heapfault::FailNthAllocation(0);
  ASSERT_EQ(Warp(points(), 1), 0);
  std::uint64_t attempts = heapfault::AttemptedAllocations();
  int failures = 0;
  for (std::uint64_t n = 1; n <= attempts; ++n) {
    OpenImages(content);
    rastClearLastError();
    heapfault::FailNthAllocation(n);
    int status = Warp(points(), 1);
    heapfault::FailNthAllocation(0);
    // A check record that cannot be had only leaves an edge untested: the warp goes on.
    if (status == 0) continue;
    ++failures;
    EXPECT_EQ(status, 27);
    EXPECT_EQ(RastLastError, 1) << n;
    // Whatever step failed, every pixel is still in the working or the selection image.
    BitPicture kept = Or(ReadPixels(RastWorkingImage), ReadPixels(RastSelectionImage));
    EXPECT_EQ(And(kept, content), content) << n;
  }
  EXPECT_GE(failures, 5);  // the triangulation, the new picture's tiles and the hand-over
}

}  // namespace draw_warp_test
