// The output scans on described databases: kinds with their line-style and hatch flags, widths in
// 1/1024 pixel, records kept back, blob triangles, and a map polyline walked from its start; and
// the width-class sorters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "raster/cr2vlib/database_handle.h"
#include "raster/r2vtool/filled_shapes.h"
#include "raster/r2vtool/r2v_runs.h"
#include "raster/r2vtool/recognition_drivers.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/deseg_fixture.h"

namespace r2vtool_output_scans_test {

namespace {

struct Handout {
  int kind;
  std::vector<double> values;
};
std::vector<Handout>& Handed() {
  static std::vector<Handout> handed;
  return handed;
}
std::vector<std::uint32_t>& LinkFlags() {
  static std::vector<std::uint32_t> flags;
  return flags;
}
VrRecord* watchedPolyline = nullptr;

int Collect(int kind, void* data) {
  Handout h{kind, {}};
  if ((kind & 15) == 5) {
    const auto* d = static_cast<const double*>(data);
    h.values.assign(d, d + 2 + 2 * static_cast<int>(d[1]));
    if (watchedPolyline != nullptr) {
      VrListlink* first = watchedPolyline->link.first_link;
      for (VrListlink* l = first; l != nullptr; l = l->next == first ? nullptr : l->next)
        LinkFlags().push_back(l->flags);
    }
  } else {
    static constexpr int kWords[] = {0, 5, 8, 4, 6};
    const auto* w = static_cast<const std::int32_t*>(data);
    h.values.assign(w, w + kWords[kind & 15]);
  }
  Handed().push_back(h);
  return 1;
}

class OutputScansTest : public Cr2vTest {
 protected:
  void SetUp() override {
    Cr2vTest::SetUp();
    Handed().clear();
    LinkFlags().clear();
    watchedPolyline = nullptr;
  }
  VrDatabaseHandle* Handle(VrObject* object) {
    VrDatabaseHandle* handle = vrCreateVrDatabaseHandle();
    handle->first_object = object;
    return handle;
  }
};

VrShape* Shape(std::uint16_t kind, std::vector<std::uint16_t> values, int points) {
  auto* shape = static_cast<VrShape*>(
      JOV_callocOGMM(1, static_cast<std::uint32_t>(sizeof(VrShape) + values.size() * 2)));
  shape->kind = kind;
  shape->point_count = static_cast<std::int16_t>(points);
  for (std::size_t i = 0; i < values.size(); ++i) shape->values[i] = values[i];
  return shape;
}

TEST_F(OutputScansTest, CadScanFlagsKindsAndKeepsHiddenStylesBack) {
  DesegDatabase db;
  VrRecord* a = db.Blob(10, 10);
  VrRecord* b = db.Blob(60, 10);
  VrRecord* c = db.Blob(60, 50);
  VrRecord* plain = db.Line(a, b, {7, 0});
  VrRecord* styled = db.Line(b, c, {10, 0});
  styled->style_mark = 3;
  styled->hatch_mark = 1;
  VrRecord* hidden = db.Line(a, c, {10, 0});
  hidden->style_mark = 255;
  VrRecord* arc = db.Arc(a, c, 40, 40, 30, {10, 0});
  arc->style_mark = 1;
  // In 1/1024 pixel, as the scan hands it out: a quarter of the circle of radius 30 about
  // (40, 40).
  arc->link.center_x = arc->link.center_y = 40 << 10;
  arc->link.radius = 30 << 10;
  arc->link.start_x = arc->link.end_y = 10 << 10;
  arc->link.start_y = arc->link.end_x = 40 << 10;
  VrRecord* blob = db.Blob(100, 100);
  // Only a polygon of the first family with three points is a triangle.
  VrShape* triangle = Shape(kVrShapePolygonA, {100, 100, 110, 100, 105, 108}, 3);
  triangle->next = Shape(kVrShapePolygonA, {1, 1, 5, 1, 5, 5, 1, 5}, 4);
  triangle->next->next = Shape(kVrShapeDiscA, {100, 100, 4}, 0);
  blob->junction.segments = triangle;

  EXPECT_EQ(R2vCadOutputScan(Handle(db.object()), Collect), 4);
  std::multiset<int> kinds;
  for (const Handout& h : Handed()) kinds.insert(h.kind);
  EXPECT_EQ(kinds, (std::multiset<int>{1, 4, 18, 273}));
  for (const Handout& h : Handed()) {
    if (h.kind == 1) {
      // Record widths are fifths of a pixel: 7 gives 7 x 1024 / 5 truncated.
      EXPECT_EQ(h.values[4], 1433);
      EXPECT_EQ(h.values[0], plain->link.start_x);
    }
    if (h.kind == 4) {
      EXPECT_EQ(h.values, (std::vector<double>{100 << 10, 100 << 10, 110 << 10, 100 << 10,
                                               105 << 10, 108 << 10}));
    }
  }
  // The hidden line (style 255) is the only record not handed out.
  EXPECT_NE(hidden, nullptr);
}

// An arc goes out only as a drawing holds it. Before, an arc of radius 0 with its ends pixels
// from its centre went out as it was (the drawing refused it, and erasing took its pixels with no
// entity), and so did ends off the circle.
TEST_F(OutputScansTest, ArcsOfNoRadiusStayInAndEndsComeOntoTheCircle) {
  struct Case {
    const char* what;
    std::int32_t cx, cy, radius, sx, sy, ex, ey;
    int width;  // fifths of a pixel
    int kind;   // handed out: 0 nothing, 2 an arc
    std::vector<double> data;  // what went out but its width, in 1/1024 px
  };
  constexpr std::int32_t k = 1024;
  const Case cases[] = {
      {"radius 0, ends 8 px off", 50 * k, 50 * k, 0, 58 * k, 50 * k, 50 * k, 42 * k, 10, 0, {}},
      {"radius 0, ends 16 px off", 50 * k, 50 * k, 0, 66 * k, 50 * k, 34 * k, 50 * k, 25, 0, {}},
      {"ends 2 px off radius 20", 50 * k, 50 * k, 20 * k, 72 * k, 50 * k, 50 * k, 28 * k, 10, 2,
       {50 * k, 50 * k, 20 * k, 70 * k, 50 * k, 50 * k, 30 * k}},
      {"a plain quarter", 50 * k, 50 * k, 20 * k, 70 * k, 50 * k, 50 * k, 30 * k, 10, 2,
       {50 * k, 50 * k, 20 * k, 70 * k, 50 * k, 50 * k, 30 * k}},
      // A bold bowl: its pen covers its own centre.
      {"radius 3 under a pen of 7 px", 50 * k, 50 * k, 3 * k, 53 * k, 50 * k, 50 * k, 47 * k, 35,
       0, {}},
      {"radius 4 with a pen of 8 px", 50 * k, 50 * k, 4 * k, 54 * k, 50 * k, 50 * k, 46 * k, 40,
       2, {50 * k, 50 * k, 4 * k, 54 * k, 50 * k, 50 * k, 46 * k}},
  };
  for (const Case& c : cases) {
    Handed().clear();
    DesegDatabase db;
    VrRecord* a = db.Blob(10, 10);
    VrRecord* b = db.Blob(60, 10);
    VrRecord* arc = db.Arc(a, b, 40, 40, 30, {c.width, 0});
    VrLinkBody& l = arc->link;
    l.center_x = c.cx, l.center_y = c.cy, l.radius = c.radius;
    l.start_x = c.sx, l.start_y = c.sy, l.end_x = c.ex, l.end_y = c.ey;
    R2vCadOutputScan(Handle(db.object()), Collect);
    if (c.kind == 0) {
      EXPECT_TRUE(Handed().empty()) << c.what;
      continue;
    }
    ASSERT_EQ(Handed().size(), 1u) << c.what;
    EXPECT_EQ(Handed()[0].kind, c.kind) << c.what;
    const std::vector<double>& v = Handed()[0].values;
    EXPECT_EQ(std::vector<double>(v.begin(), v.end() - 1), c.data) << c.what;
  }
}

// What the CAD run hands out last: lines and triangles within the picture's pixel centres (a
// picture of 40 x 30 px: 0 .. 39, 0 .. 29). Before, passes that run a line's end on to ink handed
// out ends beyond the picture's edge.
TEST_F(OutputScansTest, LinesAndTrianglesKeepWithinThePicture) {
  constexpr std::int32_t k = 1024;
  struct Case {
    const char* what;
    int kind;
    std::vector<std::int32_t> in, out;  // out empty: goes out as nothing
  };
  const Case cases[] = {
      {"inside", 1, {2 * k, 3 * k, 30 * k, 20 * k, k}, {2 * k, 3 * k, 30 * k, 20 * k, k}},
      {"start 1.2 px left of the edge", 1, {-1229, 10 * k, 20 * k, 10 * k, k},
       {0, 10 * k, 20 * k, 10 * k, k}},
      {"end beyond the bottom right, cut along the line", 1, {20 * k, 10 * k, 40 * k, 30 * k, k},
       {20 * k, 10 * k, 39 * k, 29 * k, k}},
      {"both ends beyond, across the picture", 1, {-10 * k, 5 * k, 50 * k, 5 * k, k},
       {0, 5 * k, 39 * k, 5 * k, k}},
      {"wholly above the picture", 1, {2 * k, -3 * k, 30 * k, -2 * k, k}, {}},
      {"no length", 1, {7 * k, 7 * k, 7 * k, 7 * k, 3 * k}, {}},
      {"0.072 px long", 1, {7 * k, 7 * k, 7 * k + 74, 7 * k, 3 * k}, {}},
      {"half a pixel long", 1, {7 * k, 7 * k, 7 * k + k / 2, 7 * k, 3 * k},
       {7 * k, 7 * k, 7 * k + k / 2, 7 * k, 3 * k}},
      {"a triangle's corner beyond the right edge", 4, {30 * k, 5 * k, 41 * k, 8 * k, 35 * k, 12 * k},
       {30 * k, 5 * k, 39 * k, 8 * k, 35 * k, 12 * k}},
  };
  TPicture* picture = AllocTPicture(30, 40);
  ASSERT_NE(picture, nullptr);
  for (const Case& c : cases) {
    std::vector<R2vPrimitive> primitives(1);
    primitives[0].kind = c.kind;
    std::copy(c.in.begin(), c.in.end(), primitives[0].data);
    R2vKeepPrimitivesDrawable(primitives, picture);
    if (c.out.empty()) {
      EXPECT_EQ(primitives[0].kind, 0) << c.what;
      continue;
    }
    EXPECT_EQ(primitives[0].kind, c.kind) << c.what;
    EXPECT_EQ(std::vector<std::int32_t>(primitives[0].data, primitives[0].data + c.out.size()),
              c.out)
        << c.what;
  }
  FreeTPicture(picture);
}

// Arcs too keep within the picture's pixel centres (40 x 30 px), their ends drawn in along their
// circles: before, an arc's end could lie up to 0.57 px beyond the edge (a flat arc along row 0
// whose centre lies far above the picture, both ends above it).
TEST_F(OutputScansTest, ArcEndsKeepWithinThePictureAlongTheirCircles) {
  constexpr double k = 1024;
  struct Case {
    const char* what;
    double cx, cy, r, a0, a1;  // degrees, counter-clockwise as the page is seen
    bool handedOut;
  };
  const Case cases[] = {
      {"inside", 20, 15, 8, 10, 200, true},
      {"its start 0.1 px above the top", 20, 8.1, 8.2, 90, 200, true},
      {"flat, both ends above, its middle on row 0", 20, -1852, 1852.3, 269, 271, true},
      {"an end beyond the left edge", 3, 15, 5, 100, 250, true},
      {"wholly above the picture", 20, -20, 5, 0, 180, false},
  };
  TPicture* picture = AllocTPicture(30, 40);
  ASSERT_NE(picture, nullptr);
  const double pi = std::numbers::pi;
  for (const Case& c : cases) {
    std::vector<R2vPrimitive> primitives(1);
    R2vPrimitive& p = primitives[0];
    p.kind = 2;
    const auto word = [&](double v) { return std::int32_t(std::lround(v * k)); };
    const double a0 = c.a0 * pi / 180, a1 = c.a1 * pi / 180;
    const std::int32_t in[8] = {word(c.cx), word(c.cy), word(c.r), word(c.cx + c.r * std::cos(a0)),
                                word(c.cy - c.r * std::sin(a0)), word(c.cx + c.r * std::cos(a1)),
                                word(c.cy - c.r * std::sin(a1)), word(2)};
    std::copy(std::begin(in), std::end(in), p.data);
    R2vKeepPrimitivesDrawable(primitives, picture);
    if (!c.handedOut) {
      EXPECT_EQ(p.kind, 0) << c.what;
      continue;
    }
    ASSERT_EQ(p.kind, 2) << c.what;
    EXPECT_EQ(std::vector<std::int32_t>(p.data, p.data + 3), std::vector<std::int32_t>(in, in + 3))
        << c.what;
    for (const int end : {3, 5}) {
      const double x = p.data[end] / k, y = p.data[end + 1] / k;
      EXPECT_TRUE(x >= 0 && y >= 0 && x <= 39 && y <= 29) << c.what << ": (" << x << ", " << y << ")";
      EXPECT_NEAR(std::hypot(x - c.cx, y - c.cy), c.r, 0.01) << c.what;
      // The end lies within the arc's own sweep (but for the words' rounding).
      constexpr double kRounding = 1e-3;
      double a = std::remainder(std::atan2(c.cy - y, x - c.cx) - a0, 2 * pi);
      if (a < -kRounding) a += 2 * pi;
      EXPECT_LE(a, a1 - a0 + kRounding) << c.what;
    }
    if (std::string(c.what) == "inside") {
      EXPECT_EQ(std::vector<std::int32_t>(p.data, p.data + 8), std::vector<std::int32_t>(in, in + 8));
    }
  }
  FreeTPicture(picture);
}

TEST_F(OutputScansTest, MapPolylineWalksItsMembersFromTheStartJunction) {
  DesegDatabase db;
  VrRecord* j0 = db.Node(10, 10);
  VrRecord* j1 = db.Node(20, 10);
  VrRecord* j2 = db.Node(40, 30);
  // The line is stored from j1 to j0, so it is walked backwards.
  VrRecord* line = V_Create_record(kVrLine);
  line->link.start_junction = j1;
  line->link.end_junction = j0;
  line->link.start_x = 20 * 1024 + 512;
  line->link.start_y = 10 * 1024;
  line->link.end_x = 10 * 1024;
  line->link.end_y = 10 * 1024;
  line->width = 10;
  V_Link_record(line);
  VrRecord* curve = db.Curve(j1, j2, {{20, 10}, {25, 12}, {30, 20}, {40, 30}});
  VrRecord* polyline = db.Polyline({{line, false}, {curve, true}});
  polyline->link.start_junction = j0;
  polyline->link.start_x = 10 * 1024 + 700;
  polyline->link.start_y = 10 * 1024;
  polyline->width = 10;
  watchedPolyline = polyline;
  EmitMapPolyline(polyline, Collect, {64, 64});
  ASSERT_EQ(Handed().size(), 1u);
  EXPECT_EQ(Handed()[0].kind, 5);
  // Every point of a line keeps its fractions, the start point too.
  EXPECT_EQ(Handed()[0].values, (std::vector<double>{2048, 5, 10 + 700 / 1024.0, 10, 20.5, 10,
                                                     25, 12, 30, 20, 40, 30}));
  // Walked forwards sets bit 0 of the member's link.
  EXPECT_EQ(LinkFlags(), (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(polyline->link.first_link, nullptr);
}

// Ends that junction processing moved beyond the picture are cut back along their own lines at
// the picture's edge: x and y held apart would turn the line off its pixels.
TEST_F(OutputScansTest, MapEndsBeyondThePictureAreCutBackAlongTheirLines) {
  DesegDatabase db;
  VrRecord* j0 = db.Node(0, 10);
  VrRecord* j1 = db.Node(30, 25);
  VrRecord* j2 = db.Node(50, 70);
  const auto line = [](VrRecord* a, VrRecord* b, double x0, double y0, double x1, double y1) {
    VrRecord* r = V_Create_record(kVrLine);
    r->link.start_junction = a;
    r->link.end_junction = b;
    r->link.start_x = std::int32_t(x0 * 1024);
    r->link.start_y = std::int32_t(y0 * 1024);
    r->link.end_x = std::int32_t(x1 * 1024);
    r->link.end_y = std::int32_t(y1 * 1024);
    r->width = 10;
    V_Link_record(r);
    return r;
  };
  // From (-10, 5) to (30, 25): it enters the picture at (0, 10).
  line(j0, j1, -10, 5, 30, 25);
  // A polyline whose last point lies below the picture (64 x 64): from (30, 25) to (50, 70) it
  // leaves at y = 64, x = 30 + 20 * 39 / 45.
  VrRecord* curve = db.Curve(j1, j2, {{30, 25}, {50, 70}});
  VrRecord* polyline = db.Polyline({{curve, true}});
  polyline->link.start_junction = j1;
  polyline->link.start_x = 30 * 1024;
  polyline->link.start_y = 25 * 1024;
  polyline->width = 10;
  R2vMapOutput(Handle(db.object()), Collect, {64, 64});
  ASSERT_GE(Handed().size(), 2u);
  EXPECT_EQ(Handed()[0].kind, 1);
  EXPECT_EQ(Handed()[0].values, (std::vector<double>{0, 10 * 1024, 30 * 1024, 25 * 1024, 2048}));
  const Handout& p = Handed().back();
  ASSERT_EQ(p.kind, 5);
  ASSERT_EQ(p.values.size(), 6u);
  EXPECT_DOUBLE_EQ(p.values[2], 30);
  EXPECT_DOUBLE_EQ(p.values[3], 25);
  EXPECT_NEAR(p.values[4], 30 + 20 * 39 / 45.0, 1e-9);
  EXPECT_DOUBLE_EQ(p.values[5], 64);
}

TEST_F(OutputScansTest, WidthSortersWriteDistinctWidthsAscending) {
  // The map run raises every class to 2 pixels before sorting.
  const int pixels[8] = {8, 4, 4, 12, 16, 2, 1, 0};
  std::int32_t classes[8];
  MapWidthClassesFromPixels(pixels, classes);
  EXPECT_EQ(std::vector<std::int32_t>(classes, classes + 8),
            (std::vector<std::int32_t>{2, 4, 8, 12, 16, -1, -1, -1}));
  std::int32_t full[8] = {9, 3, 7, 5, 11, 13, 15, 1};
  SortCadLineWidths(full);
  EXPECT_EQ(std::vector<std::int32_t>(full, full + 8),
            (std::vector<std::int32_t>{1, 3, 5, 7, 9, 11, 13, 15}));
  ReportedErrors().clear();
  std::int32_t negative[8] = {4, -3, 2, 2, 2, 2, 2, 2};
  vrSortMapLineWidths(negative);
  ASSERT_EQ(ReportedErrors().size(), 1u);
  EXPECT_EQ(ReportedErrors()[0].message, "vrMapR2v - Invalid Line Width");
  EXPECT_EQ(ReportedErrors()[0].level, kErrFatal);
  EXPECT_EQ(negative[0], 2);
  EXPECT_EQ(negative[1], 4);
  EXPECT_EQ(negative[2], -1);
}

}  // namespace

}  // namespace r2vtool_output_scans_test
