#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/extended_integer_conversion.h"
#include "raster/cr2vlib/junction_points.h"
#include "raster/cr2vlib/junction_work_area.h"
#include "raster/cr2vlib/regression_accumulators.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/deseg_fixture.h"

namespace cr2vlib_junction_points_test {

namespace {

class JunctionPointsTest : public Cr2vTest {
 protected:
  void SetUp() override {
    Cr2vTest::SetUp();
    set_geom_tolerance(1);
    ClearJunctionLists();
  }
  void TearDown() override {
    ClearJunctionLists();
    set_geom_tolerance(1);
    Cr2vTest::TearDown();
  }
};

constexpr int Px(int pixels) { return pixels << 10; }

struct EndPoint {
  int x, y;
};
EndPoint EndAt(const VrRecord* link, const VrRecord* junction) {
  EndPoint p{};
  LinkEndAt(link, junction, &p.x, &p.y);
  return p;
}

// Converts the database and gives the junction its junction point.
void ComputePointAt(VrRecord* hub) {
  convert_to_extended_integer();
  ASSERT_EQ(CollectJunctionLinks(hub), 1);
  ComputeJunctionPoint(hub);
}

TEST_F(JunctionPointsTest, SnapToleranceGrowsForShortLinks) {
  // Width 20 (half width 2 px): q = length / 2.
  struct Case {
    int length;
    double tolerance;
  };
  const Case cases[] = {{50, 2 * 1024}, {15, 4 * 1024}, {4, 6 * 1024}, {10, 5 * 1024}};
  for (const Case& c : cases) {
    DesegDatabase db;
    VrRecord* line = db.Line(db.Blob(10, 10), db.Blob(60, 10), {20});
    convert_to_extended_integer();
    line->link.regression->n = static_cast<std::uint32_t>(c.length);
    EXPECT_EQ(LinkLength(line), c.length);
    EXPECT_EQ(LinkHalfWidth(line), 2);
    EXPECT_DOUBLE_EQ(SnapTolerance2(line), c.tolerance * c.tolerance) << c.length;
  }
}

TEST_F(JunctionPointsTest, ReachDoublesForStraightLinksCrossingSteeperThanFiftyDegrees) {
  struct Case {
    DesegPoint end;  // of the second line, from (100, 100)
    bool doubled;
  };
  const Case cases[] = {{{140, 140}, false}, {{123, 140}, true}, {{100, 140}, true},
                        {{140, 100}, false}};
  for (const Case& c : cases) {
    DesegDatabase db;
    VrRecord* hub = db.Blob(100, 100);
    VrRecord* base = db.Line(hub, db.Blob(160, 100));
    VrRecord* other = db.Line(hub, db.Blob(c.end.x, c.end.y));
    convert_to_extended_integer();
    const double length = LinkLength(base) * 1024.0;
    EXPECT_DOUBLE_EQ(Reach2(base, other), (c.doubled ? 4 : 1) * length * length)
        << c.end.x << "," << c.end.y;
  }
}

TEST_F(JunctionPointsTest, AConnectorsLengthIsTheRoundedLengthOfItsWholePixelSides) {
  DesegDatabase db;
  VrRecord* connector = db.Line(db.Blob(10, 10), db.Blob(13, 14), {}, kVrConnector);
  convert_to_extended_integer();
  connector->link.end_x += 1000;  // fractions of a pixel do not count
  EXPECT_EQ(LinkLength(connector), 5);
}

TEST_F(JunctionPointsTest, CollectionSortsLinksLoopsCurvesAndCrossovers) {
  DesegDatabase db;
  VrRecord* hub = db.Blob(100, 100);
  VrRecord* plain = db.Line(hub, db.Blob(160, 100));
  VrRecord* loop = db.Arc(hub, hub, 100, 120, 20, {}, kVrCircle);
  VrRecord* curve = db.Curve(db.Blob(40, 40), hub, {{40, 40}, {60, 45}, {80, 70}, {100, 100}});
  VrRecord* west = db.Line(db.Blob(10, 100), hub);
  VrRecord* south = db.Line(hub, db.Blob(100, 190));
  VrRecord* crossover = db.Crossover(hub, west, south);
  convert_to_extended_integer();
  ASSERT_EQ(CollectJunctionLinks(hub), 1);
  const JunctionWorkArea& work = JunctionWork();
  ASSERT_EQ(work.link_count, 2);
  EXPECT_EQ(work.links[0], plain);
  EXPECT_EQ(work.links[1], curve->link.line2);  // the curve's line that ends here
  ASSERT_EQ(work.other_count, 2);
  EXPECT_EQ(work.others[0], loop);
  EXPECT_EQ(work.others[1], crossover);
}

TEST_F(JunctionPointsTest, CollectionFailsPastThirtyTwoLinks) {
  DesegDatabase db;
  VrRecord* hub = db.Blob(500, 500);
  for (int i = 0; i < 32; ++i) db.Line(hub, db.Blob(400 + 6 * i, 300));
  convert_to_extended_integer();
  EXPECT_EQ(CollectJunctionLinks(hub), 1);
  db.Line(hub, db.Blob(700, 300));
  EXPECT_EQ(CollectJunctionLinks(hub), 0);
}

TEST_F(JunctionPointsTest, AnOwnFootOutsideThePictureLeavesTheEndWhereItIs) {
  DesegDatabase db;
  VrRecord* hub = db.Blob(0, 10);
  VrRecord* line = db.Line(hub, db.Blob(0, 60));
  convert_to_extended_integer();
  // The link's own line runs 3000 units left of the picture: held to its edge, the end would
  // turn the line.
  line->link.mid_x = -3000;
  ASSERT_EQ(CollectJunctionLinks(hub), 1);
  MoveToOwnFoot(line, hub);
  EXPECT_EQ(line->link.start_x, 0);
  EXPECT_EQ(line->link.start_y, Px(10));
  EXPECT_EQ(line->flags & 0xf, 0);

  // In the picture: fixed only.
  line->flags &= static_cast<std::uint16_t>(~0xf);
  line->link.mid_x = 3000;
  MoveToOwnFoot(line, hub);
  EXPECT_EQ(line->link.start_x, 3000);
  EXPECT_EQ(line->flags & 0xf, kJunctionStartFixed);

  // A straight link without a direction has no line: its end stays.
  line->flags &= static_cast<std::uint16_t>(~0xf);
  line->link.dir_x = line->link.dir_y = 0;
  MoveToOwnFoot(line, hub);
  EXPECT_EQ(line->link.start_x, 3000);
  EXPECT_EQ(line->flags & 0xf, 0);
}

// A straight link's end moves only where the link still runs through the middle of its stroke
// (within half its pen): both ends of a short link moved aside to its two junctions' points (a
// hatch line cut short in a box's corner) drew it over white paper beside its stroke.
TEST_F(JunctionPointsTest, AnEndMovesOnlyWhereTheLinkKeepsItsMiddleOnItsStroke) {
  DesegDatabase db;
  VrRecord* start = db.Blob(10, 50);
  VrRecord* end = db.Blob(30, 50);
  VrRecord* line = db.LineAt(start, end, {10, 50}, {30, 50}, {14});  // pen 2.8 px
  convert_to_extended_integer();
  ASSERT_EQ(line->link.mid_x, Px(20));
  ASSERT_EQ(line->link.mid_y, Px(50));
  // The other end fixed where it is: its middle moves half as far as the end.
  line->flags |= kJunctionStartFixed;
  EXPECT_TRUE(EndMayMoveTo(line, end, Px(33), Px(50)));
  EXPECT_TRUE(EndMayMoveTo(line, end, Px(30), Px(52)));
  EXPECT_FALSE(EndMayMoveTo(line, end, Px(30), Px(53)));
  // Fixed aside at its junction's point, the other end leaves this one no room to go aside too.
  line->link.start_y = Px(52);
  EXPECT_FALSE(EndMayMoveTo(line, end, Px(30), Px(52)));
  EXPECT_TRUE(EndMayMoveTo(line, end, Px(30), Px(48)));
  // Not fixed, a hooked end will stand on the line's own fit: it holds no move back.
  line->flags &= static_cast<std::uint16_t>(~kJunctionStartFixed);
  line->link.start_y = Px(54);
  EXPECT_TRUE(EndMayMoveTo(line, end, Px(31), Px(50)));
}

TEST_F(JunctionPointsTest, TwoLinksAtARightAngleMeetAtTheirCrossingFixedNotPending) {
  DesegDatabase db;
  VrRecord* hub = db.Blob(50, 50);
  VrRecord* west = db.LineAt(db.Blob(10, 50), hub, {10, 50}, {48, 50});
  VrRecord* south = db.LineAt(db.Blob(50, 90), hub, {50, 90}, {50, 52});
  ComputePointAt(hub);
  for (VrRecord* link : {west, south}) {
    EXPECT_EQ(EndAt(link, hub).x, Px(50));
    EXPECT_EQ(EndAt(link, hub).y, Px(50));
    EXPECT_EQ(link->flags & 0xf, kJunctionEndFixed);
  }
}

TEST_F(JunctionPointsTest, TwoParallelLinksMeetBetweenTheirLinesOrFallBackToTheirOwnFeet) {
  // Offset by one pixel: the meeting point on the line halfway between them.
  {
    DesegDatabase db;
    VrRecord* hub = db.Blob(50, 50);
    VrRecord* west = db.LineAt(db.Blob(10, 50), hub, {10, 50}, {48, 50});
    VrRecord* east = db.LineAt(db.Blob(90, 51), hub, {90, 51}, {52, 51});
    ComputePointAt(hub);
    const EndPoint a = EndAt(west, hub), b = EndAt(east, hub);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_LE(std::abs(a.x - Px(50)), 1024);
    EXPECT_LE(std::abs(a.y - Px(50)), 1024);
    EXPECT_EQ(west->flags & 0xf, kJunctionEndFixed | kJunctionEndPending);
  }
  // Ten pixels apart: no meeting point within their tolerances; each end to its own foot,
  // unfixed.
  {
    DesegDatabase db;
    VrRecord* hub = db.Blob(50, 55);
    VrRecord* west = db.LineAt(db.Blob(10, 50), hub, {10, 50}, {48, 50});
    VrRecord* east = db.LineAt(db.Blob(90, 60), hub, {90, 60}, {52, 60});
    ComputePointAt(hub);
    EXPECT_EQ(EndAt(west, hub).x, Px(48));
    EXPECT_EQ(EndAt(west, hub).y, Px(50));
    EXPECT_EQ(EndAt(east, hub).y, Px(60));
    EXPECT_EQ(west->flags & kJunctionEndFixed, 0);
    EXPECT_EQ(east->flags & kJunctionEndFixed, 0);
  }
}

TEST_F(JunctionPointsTest, ThreeLinksShareTheirConsensusPoint) {
  DesegDatabase db;
  VrRecord* hub = db.Blob(100, 100);
  VrRecord* west = db.LineAt(db.Blob(40, 100), hub, {40, 100}, {98, 100});
  VrRecord* north = db.LineAt(db.Blob(100, 40), hub, {100, 40}, {100, 98});
  VrRecord* diagonal = db.LineAt(db.Blob(150, 150), hub, {150, 150}, {102, 102});
  ComputePointAt(hub);
  const EndPoint p = EndAt(west, hub);
  EXPECT_LE(std::abs(p.x - Px(100)), 1024);
  EXPECT_LE(std::abs(p.y - Px(100)), 1024);
  for (VrRecord* link : {west, north, diagonal}) {
    EXPECT_EQ(EndAt(link, hub).x, p.x);
    EXPECT_EQ(EndAt(link, hub).y, p.y);
    EXPECT_EQ(link->flags & 0xff, kJunctionEndFixed | kJunctionEndPending);
  }
}

TEST_F(JunctionPointsTest, TwoRefittedLinksFixTheirCrossingAndDrawTheOthersThere) {
  DesegDatabase db;
  VrRecord* hub = db.Blob(50, 50);
  VrRecord* west = db.LineAt(db.Blob(10, 50), hub, {10, 50}, {48, 50});
  VrRecord* north = db.LineAt(db.Blob(50, 10), hub, {50, 10}, {50, 48});
  VrRecord* diagonal = db.LineAt(db.Blob(90, 90), hub, {90, 90}, {53, 53});
  VrRecord* away = db.LineAt(db.Blob(90, 60), hub, {90, 60}, {54, 56});  // misses the crossing
  west->flags |= kJunctionRefitted;
  north->flags |= kJunctionRefitted;
  ComputePointAt(hub);
  for (VrRecord* link : {west, north, diagonal}) {
    EXPECT_EQ(EndAt(link, hub).x, Px(50));
    EXPECT_EQ(EndAt(link, hub).y, Px(50));
  }
  EXPECT_EQ(west->flags & 0xf, kJunctionEndFixed);
  EXPECT_EQ(north->flags & 0xf, kJunctionEndFixed);
  EXPECT_EQ(diagonal->flags & 0xf, kJunctionEndFixed | kJunctionEndPending);
  EXPECT_EQ(away->flags & 0xf, 0);
  EXPECT_EQ(EndAt(away, hub).x, Px(54));
}

TEST_F(JunctionPointsTest, ALineTouchingARefittedArcMeetsItOnTheArc) {
  // The line passes a pixel above the circle's top: a touching point, moved onto the refitted
  // arc, where the line's end follows pending and the arc's end stays fixed.
  DesegDatabase db;
  VrRecord* hub = db.Blob(50, 50);
  VrRecord* arc = db.Arc(db.Blob(90, 90), hub, 50, 90, 40);
  VrRecord* line = db.LineAt(db.Blob(10, 49), hub, {10, 49}, {47, 49});
  convert_to_extended_integer();
  arc->flags |= kJunctionRefitted;
  ASSERT_EQ(CollectJunctionLinks(hub), 1);
  ComputeJunctionPoint(hub);
  for (VrRecord* link : {arc, line}) {
    EXPECT_EQ(EndAt(link, hub).x, Px(50));
    EXPECT_EQ(EndAt(link, hub).y, Px(50));
  }
  EXPECT_EQ(arc->flags & 0xf, kJunctionEndFixed);
  EXPECT_EQ(line->flags & 0xf, kJunctionEndFixed | kJunctionEndPending);
}

TEST_F(JunctionPointsTest, ScatteredIntersectionsGiveNoConsensusPoint) {
  // Four links whose crossings form a square eight pixels wide about the junction.
  DesegDatabase db;
  VrRecord* hub = db.Blob(100, 100);
  std::vector<VrRecord*> links = {
      db.LineAt(db.Blob(60, 96), hub, {60, 96}, {104, 96}),
      db.LineAt(db.Blob(140, 104), hub, {140, 104}, {96, 104}),
      db.LineAt(db.Blob(96, 60), hub, {96, 60}, {96, 104}),
      db.LineAt(db.Blob(104, 140), hub, {104, 140}, {104, 96}),
  };
  ComputePointAt(hub);
  EXPECT_EQ(EndAt(links[0], hub).x, Px(104));
  EXPECT_EQ(EndAt(links[2], hub).y, Px(104));
  for (VrRecord* link : links) EXPECT_EQ(link->flags & 0xff, 0);
}

TEST_F(JunctionPointsTest, SettingAnEndKeepsTheTJunctionEntryInStep) {
  DesegDatabase db;
  VrRecord* hub = db.Blob(50, 50);
  VrRecord* link = db.Line(db.Blob(10, 50), hub);
  VrRecord* target = db.Line(db.Blob(50, 10), db.Blob(50, 90));
  convert_to_extended_integer();
  SetLinkEnd(link, hub, Px(49), Px(50), false);
  EXPECT_EQ(JunctionWork().tjunction_count, 0);  // no target, no entry
  SetLinkEnd(link, hub, Px(50), Px(50), true, target);
  ASSERT_EQ(JunctionWork().tjunction_count, 1);
  EXPECT_EQ(FindTJunction(link)->target, target);
  EXPECT_EQ(link->flags & 0xf, kJunctionEndFixed | kJunctionEndPending);
  MoveToOwnFoot(link, hub);
  ASSERT_EQ(JunctionWork().tjunction_count, 1);
  EXPECT_EQ(FindTJunction(link)->target, nullptr);
  EXPECT_EQ(FindTJunction(link)->x, Px(50));
}

}  // namespace

}  // namespace cr2vlib_junction_points_test
