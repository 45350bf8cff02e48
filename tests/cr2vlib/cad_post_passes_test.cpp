// The CAD post-passes on fixture databases: bent lines retyped as arcs when the straight lines at
// their ends stand at a right angle, and filled triangles fitted at small junction blobs.
#include <gtest/gtest.h>

#include <cmath>
#include <unordered_map>
#include <vector>

#include "raster/cr2vlib/cad_post_passes.h"
#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/picture/ogmm.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/deseg_fixture.h"

namespace cr2vlib_cad_post_passes_test {

namespace {

// The passes run on the pixel form, where the conversion runs set the geometry tolerance to 1.
class CadPostPassesTest : public Cr2vTest {
 protected:
  void SetUp() override {
    Cr2vTest::SetUp();
    set_geom_tolerance(1);
  }
};

constexpr int kDegrees80 = 477218589;
constexpr int kDegrees100 = 596523234;

// Far points from j1 = (2000, 2000) and j2 = (2010, 2010) whose direction angles differ by
// exactly `between` (angles come from float radians, so not every value is reachable from one
// point: the start side, near angle 0, is searched for each end point near the wanted angle).
bool FarPointsApart(int between, DesegPoint* start, DesegPoint* end) {
  std::unordered_map<int, DesegPoint> starts;
  for (int dx = 200; dx <= 1000; ++dx)
    for (int dy = -100; dy <= 100; ++dy)
      starts.emplace(direction_angle(2000, 2000, 2000 + dx, 2000 + dy),
                     DesegPoint{2000 + dx, 2000 + dy});
  const double radians = between / 2147483647.0 * 2 * M_PI;
  for (int r = 300; r <= 700; ++r)
    for (int step = -200; step <= 200; ++step) {
      const double a = radians + step * 1e-4;
      const int x = 2010 + static_cast<int>(std::lround(r * std::cos(a)));
      const int y = 2010 + static_cast<int>(std::lround(r * std::sin(a)));
      const auto found = starts.find(direction_angle(2010, 2010, x, y) - between);
      if (found == starts.end()) continue;
      *start = found->second;
      *end = {x, y};
      return true;
    }
  return false;
}

TEST_F(CadPostPassesTest, BentLinesBetweenLinesAtEightyToHundredDegreesBecomeArcs) {
  struct Case {
    int between;
    bool arc;
  };
  const Case cases[] = {
      {kDegrees80 - 1, false}, {kDegrees80, true},       {536870912, true},
      {kDegrees100, true},     {kDegrees100 + 1, false}, {0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.between);
    DesegDatabase db;
    VrRecord* j1 = db.Blob(2000, 2000);
    VrRecord* j2 = db.Blob(2010, 2010);
    DesegPoint farA{}, farB{};
    if (c.between == 0) {
      farA = {2500, 2000};
      farB = {2510, 2010};
    } else {
      ASSERT_TRUE(FarPointsApart(c.between, &farA, &farB));
    }
    db.Line(db.Blob(farA.x, farA.y), j1);
    db.Line(j2, db.Blob(farB.x, farB.y));
    VrRecord* bent = db.Line(j1, j2, {}, kVrStroke);
    Retype_right_angle_links();
    EXPECT_EQ(VrKind(bent), c.arc ? kVrArc : kVrStroke);
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

TEST_F(CadPostPassesTest, BentLinesWithoutAStraightNeighbourOrMarkedStay) {
  DesegDatabase db;
  VrRecord* j1 = db.Blob(400, 400);
  VrRecord* j2 = db.Blob(410, 390);
  db.Line(db.Blob(100, 400), j1);
  db.Arc(j2, db.Blob(410, 290), 410, 340, 50);
  VrRecord* bent = db.Line(j1, j2, {}, kVrStroke);
  Retype_right_angle_links();
  EXPECT_EQ(VrKind(bent), kVrStroke);

  DesegDatabase marked;
  VrRecord* m1 = marked.Blob(400, 400);
  VrRecord* m2 = marked.Blob(410, 390);
  marked.Line(marked.Blob(100, 400), m1);
  marked.Line(m2, marked.Blob(410, 100));
  VrRecord* owned = marked.Line(m1, m2, {}, kVrStroke);
  owned->flags |= kVrMarkOwned;
  Retype_right_angle_links();
  EXPECT_EQ(VrKind(owned), kVrStroke);
}

// Of several lines at a junction the one whose far point follows the bent line's direction
// nearest in increasing angle counts; the seen marks are gone afterwards.
TEST_F(CadPostPassesTest, TheLineFollowingTheBentLineNearestInAngleIsTaken) {
  DesegDatabase db;
  VrRecord* j = db.Blob(400, 400);
  VrRecord* bentEnd = db.Blob(400, 300);  // straight up in pixel terms: 270 degrees
  VrRecord* east = db.Line(j, db.Blob(700, 400));
  VrRecord* west = db.Line(db.Blob(100, 400), j);
  VrRecord* bent = db.Line(j, bentEnd, {}, kVrStroke);
  VrRecord* line = nullptr;
  int angle = 0;
  ASSERT_EQ(JunctionLineAngles(bent, j, &line, &angle), 1);
  EXPECT_EQ(line, east);
  EXPECT_EQ(angle, direction_angle(400, 400, 700, 400));
  EXPECT_EQ(east->flags & 1, 0);
  EXPECT_EQ(west->flags & 1, 0);
  EXPECT_EQ(JunctionLineAngles(bent, bentEnd, &line, &angle), 0);
}

}  // namespace

namespace {

// An area piece of the blob: a filled polygon of the points.
void SetArea(VrRecord* blob, const std::vector<DesegPoint>& points) {
  const int values = static_cast<int>(points.size()) * 2 + 1;
  auto* shape = static_cast<VrShape*>(
      JOV_callocOGMM(1, static_cast<std::uint32_t>(sizeof(VrShape) + values * 2)));
  shape->kind = kVrShapePolygonA;
  shape->point_count = static_cast<std::int16_t>(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    shape->values[2 * i] = static_cast<std::uint16_t>(points[i].x);
    shape->values[2 * i + 1] = static_cast<std::uint16_t>(points[i].y);
  }
  shape->values[values - 1] = 0xFFFF;
  shape->next = blob->junction.segments;
  blob->junction.segments = shape;
}

std::vector<DesegPoint> AreaOf(const VrRecord* blob) {
  std::vector<DesegPoint> points;
  for (const VrShape* shape = blob->junction.segments; shape; shape = shape->next)
    for (int i = 0; i < shape->point_count; ++i)
      points.push_back({shape->values[2 * i], shape->values[2 * i + 1]});
  return points;
}

// A thin line ending at a blob whose area is a filled triangle pointing away from it: half-base
// h, length l, along +x (or +y when `down`). The blob sits at the triangle's centroid and is as
// wide as the triangle there.
struct Arrow {
  VrRecord* head;
  VrRecord* shaft;
  std::vector<DesegPoint> area;
};

Arrow DrawArrow(DesegDatabase& db, int h, int l, bool down, int weight = 500) {
  auto at = [down](int along, int across) {
    return down ? DesegPoint{300 + across, 100 + along} : DesegPoint{100 + along, 300 + across};
  };
  VrRecord* tail = db.Blob(at(0, 0).x, at(0, 0).y);
  const DesegPoint centroid = at(200 + l / 3, 0);
  VrRecord* head = db.Blob(centroid.x, centroid.y);
  head->width = static_cast<std::uint16_t>(std::lround(20.0 * h / 3));
  head->weight = static_cast<std::uint16_t>(weight);
  VrRecord* shaft = db.LineAt(tail, head, at(0, 0), at(200, 0), {10, 200});
  // Four points (one halfway along a side), so that a fitted triangle tells itself apart.
  const std::vector<DesegPoint> area = {at(200, -h), at(200, h), at(200 + l / 2, h / 2),
                                        at(200 + l, 0)};
  SetArea(head, area);
  return {head, shaft, area};
}

TEST_F(CadPostPassesTest, ArrowheadsAtLineEndsBecomeFilledTriangles) {
  struct Case {
    const char* name;
    int h, l;
    bool down;
    int weight;
    bool fitted;
  };
  const Case cases[] = {
      {"arrowhead of 675 pixels", 15, 45, false, 500, true},
      {"blob weight 9999", 15, 45, false, 9999, true},
      {"blob weight 10000", 15, 45, false, 10000, false},
      {"triangle of 48 pixels", 4, 12, false, 500, false},
      {"199 rows", 30, 198, true, 500, true},
      {"200 rows", 30, 199, true, 500, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesegDatabase db;
    const Arrow arrow = DrawArrow(db, c.h, c.l, c.down, c.weight);
    Fit_junction_triangles();
    const std::vector<DesegPoint> area = AreaOf(arrow.head);
    if (!c.fitted) {
      EXPECT_EQ(area.size(), 4u);
      continue;
    }
    ASSERT_EQ(area.size(), 3u);
    ASSERT_EQ(arrow.head->junction.segments->next, nullptr);
    // The base corners lie across the line's end, the third point is the tip's foot.
    const int along = c.down ? 1 : 0;
    auto coord = [](DesegPoint p, int axis) { return axis ? p.y : p.x; };
    EXPECT_EQ(coord(area[0], along), 300);  // the line's end
    EXPECT_EQ(coord(area[1], along), coord(area[0], along));
    EXPECT_EQ(coord(area[2], along), coord(arrow.area[3], along));
    EXPECT_EQ(coord(area[2], 1 - along), coord(arrow.area[3], 1 - along));
    const int base = std::abs(coord(area[0], 1 - along) - coord(area[1], 1 - along));
    EXPECT_NEAR(base, 2 * c.h, 4);
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

// With a third, short link at the blob the triangle is still found along the line.
TEST_F(CadPostPassesTest, AnArrowheadWithAStubAtItsBlobIsStillFound) {
  DesegDatabase db;
  const Arrow arrow = DrawArrow(db, 15, 45, false);
  db.LineAt(arrow.head, db.Blob(315, 340), {315, 300}, {315, 340}, {10, 40});
  db.LineAt(arrow.head, db.Blob(315, 260), {315, 300}, {315, 260}, {10, 40});
  Fit_junction_triangles();
  const std::vector<DesegPoint> area = AreaOf(arrow.head);
  ASSERT_EQ(area.size(), 3u);
  EXPECT_EQ(area[0].x, 300);
  EXPECT_EQ(area[2].x, 345);
  EXPECT_EQ(area[2].y, 300);
}

// An arrowhead drawn as a small blob between a thin shaft and a short wide link towards the tip:
// the thinner link is near, the wider far, and the triangle runs from the shaft's end to the far
// junction.
TEST_F(CadPostPassesTest, AnArrowheadBetweenAThinAndAWideLinkRunsToTheFarJunction) {
  DesegDatabase db;
  VrRecord* tail = db.Blob(100, 300);
  VrRecord* head = db.Blob(308, 300);
  head->width = 125;  // 25 pixels across at its centre
  head->weight = 400;
  VrRecord* tip = db.Blob(345, 300);
  db.LineAt(tail, head, {100, 300}, {300, 300}, {10, 200});
  db.LineAt(head, tip, {316, 300}, {345, 300}, {60, 30});
  SetArea(head, {{300, 285}, {300, 315}, {316, 310}, {316, 290}});
  Fit_junction_triangles();
  const std::vector<DesegPoint> area = AreaOf(head);
  ASSERT_EQ(area.size(), 3u);
  EXPECT_EQ(area[0].x, 300);
  EXPECT_EQ(area[1].x, 300);
  EXPECT_EQ(area[2].x, 345);
  EXPECT_EQ(area[2].y, 300);
}

// The far side continues through a junction of two links: B walks on to the tip's junction.
TEST_F(CadPostPassesTest, TheTipSideWalksOnThroughAJunctionOfTwoLinks) {
  DesegDatabase db;
  VrRecord* tail = db.Blob(100, 300);
  VrRecord* head = db.Blob(308, 300);
  head->width = 125;
  head->weight = 400;
  VrRecord* middle = db.Blob(330, 300);
  VrRecord* tip = db.Blob(350, 300);
  db.LineAt(tail, head, {100, 300}, {300, 300}, {10, 200});
  db.LineAt(head, middle, {316, 300}, {330, 300}, {60, 15});
  db.LineAt(middle, tip, {330, 300}, {350, 300}, {40, 15});
  SetArea(head, {{300, 285}, {300, 315}, {316, 310}, {316, 290}});
  Fit_junction_triangles();
  const std::vector<DesegPoint> area = AreaOf(head);
  ASSERT_EQ(area.size(), 3u);
  EXPECT_EQ(area[0].x, 300);
  EXPECT_EQ(area[2].x, 350);
  EXPECT_EQ(area[2].y, 300);
}

TEST_F(CadPostPassesTest, BlobsWithoutATriangleKeepTheirArea) {
  // A square blob at a line's end: no point stands out along the line.
  DesegDatabase db;
  VrRecord* tail = db.Blob(100, 300);
  VrRecord* head = db.Blob(310, 300);
  head->width = 100;
  db.LineAt(tail, head, {100, 300}, {300, 300}, {10, 200});
  SetArea(head, {{300, 290}, {320, 290}, {320, 310}, {300, 310}});
  Fit_junction_triangles();
  EXPECT_EQ(AreaOf(head).size(), 4u);
}

}  // namespace

}  // namespace cr2vlib_cad_post_passes_test
