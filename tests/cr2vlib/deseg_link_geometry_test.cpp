#include <gtest/gtest.h>

#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/link_geometry.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/deseg_fixture.h"

namespace cr2vlib_deseg_link_geometry_test {

namespace {

class DesegLinkGeometryTest : public Cr2vTest {
 protected:
  void SetUp() override {
    Cr2vTest::SetUp();
    set_geom_tolerance(1);
  }
};

TEST_F(DesegLinkGeometryTest, ArcSpanRunsFromTheStartTowardsDecreasingAngle) {
  DesegDatabase db;
  VrRecord* start = db.Blob(100, 0);
  VrRecord* end = db.Blob(0, 100);
  VrRecord* arc = db.Arc(start, end, 0, 0, 100);
  // Scaled from the example of a unit arc from (1, 0) to (0, 1) about the origin.
  EXPECT_EQ(point_in_arc_span(100, 100, arc), 0);
  EXPECT_EQ(point_in_arc_span(-100, -100, arc), 1);
  EXPECT_EQ(point_in_arc_span(100, 0, arc), 1);
  EXPECT_EQ(point_in_arc_span(0, 100, arc), 1);
  EXPECT_EQ(point_on_link(100, 100, arc), 0);
  VrRecord* circle = db.Arc(start, start, 0, 0, 100, {}, kVrCircle);
  EXPECT_EQ(point_on_link(100, 100, circle), 1);
  EXPECT_EQ(dist2_to_link(0, 0, circle), 10000.0);
}

TEST_F(DesegLinkGeometryTest, StraightLinksMeetAndKnowTheirExtent) {
  DesegDatabase db;
  VrRecord* a = db.Blob(10, 50);
  VrRecord* j = db.Blob(60, 50);
  VrRecord* b = db.Blob(60, 100);
  VrRecord* horizontal = db.Line(a, j);
  VrRecord* vertical = db.Line(j, b);
  EXPECT_EQ(point_in_line_extent(30, 50, horizontal), 1);
  EXPECT_EQ(point_in_line_extent(61, 50, horizontal), 0);
  EXPECT_EQ(nearer_end_junction(40, 0, horizontal), j);
  EXPECT_EQ(nearer_end_junction(35, 0, horizontal), j);  // a tie takes the end
  EXPECT_EQ(nearer_end_junction(34, 0, horizontal), a);
  EXPECT_EQ(min_end_dist2(60, 40, horizontal), 100.0);
  EXPECT_EQ(end_dist2_at_junction(10, 40, horizontal, a), 100.0);
  EXPECT_EQ(regres_count_squared(horizontal), 51.0 * 51.0);
  int x = 0, y = 0;
  EXPECT_EQ(intersect_links_at_junction(j, horizontal, vertical, &x, &y), 1);
  EXPECT_EQ(x, 60);
  EXPECT_EQ(y, 50);
  EXPECT_EQ(links_overlap(horizontal, vertical), 1);
  VrRecord* far = db.Line(db.Blob(200, 200), db.Blob(300, 200));
  EXPECT_EQ(links_overlap(horizontal, far), 0);
}

TEST_F(DesegLinkGeometryTest, ACrossingOfALineAndAnArcIsChosenByTheSharedJunction) {
  DesegDatabase db;
  // A line along y = 100 through a circle of radius 50 about (100, 100): crossings at x = 50
  // and x = 150.
  VrRecord* left = db.Blob(40, 100);
  VrRecord* right = db.Blob(160, 100);
  VrRecord* line = db.Line(left, right);
  VrRecord* top = db.Blob(100, 50);
  VrRecord* arcStart = db.Blob(150, 100);
  VrRecord* arc = db.Arc(arcStart, top, 100, 100, 50);
  int x = 0, y = 0;
  // The junction is the line's start only: the crossing nearer its start point.
  EXPECT_EQ(intersect_links_at_junction(left, line, arc, &x, &y), 1);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 100);
  EXPECT_EQ(intersect_links_at_junction(right, line, arc, &x, &y), 1);
  EXPECT_EQ(x, 150);
  // Neither end of the line: the crossing nearer the junction's centre.
  VrRecord* elsewhere = db.Blob(60, 40);
  EXPECT_EQ(intersect_links_at_junction(elsewhere, line, arc, &x, &y), 1);
  EXPECT_EQ(x, 50);
  // The arc's crossing with the line at (150, 100) lies on the arc, at (50, 100) it does not.
  EXPECT_EQ(point_on_link(150, 100, arc), 1);
  EXPECT_EQ(point_on_link(50, 100, arc), 0);
}

}  // namespace

}  // namespace cr2vlib_deseg_link_geometry_test
