// The CAD post-passes on fixture databases: bent lines retyped as arcs when the straight lines at
// their ends stand at a right angle, and filled triangles fitted at small junction blobs.
#include <gtest/gtest.h>

#include <cmath>
#include <unordered_map>
#include <vector>

#include "raster/cr2vlib/cad_post_passes.h"
#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/deseg_fixture.h"

namespace {

using CadPostPassesTest = Cr2vTest;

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
