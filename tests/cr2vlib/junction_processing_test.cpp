/*
 * Checks the pass that gives the links meeting at a junction one common end point, first step by
 * step and then as a whole. Each test draws a small database in whole pixels, converts it to
 * extended integers of 1024 units per pixel, runs a step or the full pass, and compares
 * coordinates, kinds and flags. Conversion has to come before the junction steps, since they work
 * in extended units; a test that sets coordinates by hand afterwards therefore shifts them left by
 * 10. The database, the geometry tolerance and the list of reported errors are shared between
 * calls, so the fixture and the random test reset them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/extended_integer_conversion.h"
#include "raster/cr2vlib/junction_processing.h"
#include "raster/cr2vlib/junction_work_area.h"
#include "raster/cr2vlib/regression_accumulators.h"
#include "raster/cr2vlib/topology_references.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/deseg_fixture.h"

namespace cr2vlib_junction_processing_test {

namespace {

// The geometry tolerance is set by a free function and outlives a test, so it is put to 1 on the
// way in and again on the way out. A test can then neither inherit another tolerance nor leave one
// behind.
class JunctionProcessingTest : public Cr2vTest {
 protected:
  // The base fixture is set up first and torn down last, so the tolerance is set while the base
  // state exists.
  void SetUp() override {
    Cr2vTest::SetUp();
    set_geom_tolerance(1);
  }
  void TearDown() override {
    set_geom_tolerance(1);
    Cr2vTest::TearDown();
  }
};

// A compound owner with a regression of the given point count.
VrRecord* OwnerWithCount(DesegDatabase& db, int count) {
  // The count also picks the row, so owners with different counts do not lie on top of each other;
  // equal counts give the same coordinates in separate records.
  VrRecord* a = db.Blob(10, 10 + count);
  VrRecord* b = db.Blob(60, 10 + count);
  VrRecord* compound = db.Compound(kVrJoinedLine, {db.Line(a, b)});
  // Overwrites the count that the drawn line produced, so the owner's rank depends on the chosen
  // number and not on its length, which is 50 px for each owner.
  compound->link.regression->n = static_cast<std::uint32_t>(count);
  return compound;
}

TEST_F(JunctionProcessingTest, AMarkedLineKeepsItsLargestOwnerTheFirstOfEqualCounts) {
  struct Case {
    std::vector<int> counts;
    int kept;
  };
  // The expected index is that of the first largest count: 40, 90, 90 keeps index 1 because an
  // equal later count does not replace it. With three zeros index 0 still wins, so an owner
  // without points is kept rather than dropped. The last case puts the winner in the fourth slot,
  // so the search must not stop early.
  const Case cases[] = {{{40, 90, 90}, 1}, {{0, 0, 0}, 0}, {{5, 3}, 0}, {{1, 2, 3, 4}, 3}};
  for (const Case& c : cases) {
    DesegDatabase db;
    std::vector<VrRecord*> owners;
    for (int count : c.counts) owners.push_back(OwnerWithCount(db, count));
    VrRecord* piece = db.Line(db.Blob(200, 200), db.Blob(220, 200));
    // The owners are written straight into the slots and the mark is set by hand, because a line
    // made through one compound would not have several owners at once.
    piece->flags |= kVrMarkMember;
    for (std::size_t i = 0; i < owners.size(); ++i) piece->link.owners[i] = owners[i];
    keep_largest_owner();
    EXPECT_EQ(piece->link.owners[0], owners[c.kept]);
    // The winner moves to slot 0 and the remaining slots are emptied, whichever slot it came from.
    for (int slot = 1; slot < kVrOwnerSlots; ++slot) EXPECT_EQ(piece->link.owners[slot], nullptr);
  }
}

TEST_F(JunctionProcessingTest, AnArcWithEndsWithinOnePixelOnBothAxesBecomesALine) {
  struct Case {
    int dx, dy;
    int kind;
  };
  // One pixel is 1024 units. Exactly 1024 on both axes still counts as small, while 1025 on either
  // axis keeps the arc even if the other offset is 0. The negative offsets show that the size of
  // the difference matters and not its sign.
  const Case cases[] = {{1024, 1024, kVrLine}, {1025, 0, kVrArc}, {0, 1025, kVrArc},
                        {-1024, 1024, kVrLine}, {1024, -1025, kVrArc}};
  for (const Case& c : cases) {
    DesegDatabase db;
    VrRecord* arc = db.Arc(db.Blob(100, 80), db.Blob(80, 100), 80, 80, 20);
    convert_to_extended_integer();
    // The end is placed relative to the start after conversion, because an offset of 1025 units
    // cannot be drawn in whole pixels.
    arc->link.end_x = arc->link.start_x + c.dx;
    arc->link.end_y = arc->link.start_y + c.dy;
    StraightenSmallArcs();
    EXPECT_EQ(VrKind(arc), c.kind) << c.dx << "," << c.dy;
    if (c.kind == kVrLine) {
      // A line needs a middle point in place of the arc's centre: with offsets of -1024 and 1024
      // it lies at start - 512 and start + 512.
      EXPECT_EQ(arc->link.mid_x, arc->link.start_x + c.dx / 2);
      EXPECT_EQ(arc->link.mid_y, arc->link.start_y + c.dy / 2);
    }
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

TEST_F(JunctionProcessingTest, AnArcPieceTakesItsJoinedArcsCircleUnlessItIsTooSmall) {
  // Owner radius 60 px: a piece of radius 5 px (below 6) keeps its own circle, 7 px takes 60.
  for (int radius : {5, 7}) {
    DesegDatabase db;
    // The piece is a quarter circle about (100, 100), far from its owner's centre at (240, 200),
    // so the two circles cannot be mistaken for each other in the checks.
    VrRecord* a = db.Blob(100 + radius, 100);
    VrRecord* b = db.Blob(100, 100 + radius);
    VrRecord* piece = db.Arc(a, b, 100, 100, radius);
    VrRecord* other = db.Arc(db.Blob(300, 200), db.Blob(240, 260), 240, 200, 60);
    VrRecord* owner = db.Compound(kVrJoinedArc, {other});
    // Only the link from this member up to the compound is cut, and its marks go with it, so the
    // step does not treat it as a second piece of the same owner.
    other->link.owners[0] = nullptr;  // the piece under test is the compound's only member
    other->flags &= static_cast<std::uint16_t>(~kVrMarks);
    piece->link.owners[0] = owner;
    piece->flags |= kVrMarkMember;
    // The owner's circle is given in pixels because it is written before the conversion; the check
    // further down therefore expects 60 << 10 and 240 << 10.
    owner->link.center_x = 240;
    owner->link.center_y = 200;
    owner->link.radius = 60;
    convert_to_extended_integer();
    TakeOwnerGeometryOfPieces();
    // The piece is released from its owner in both cases. Whether it took the circle shows in the
    // radius and in the refitted flag.
    EXPECT_EQ(piece->link.owners[0], nullptr);
    EXPECT_FALSE(VrIsMarked(piece));
    if (radius == 5) {
      EXPECT_EQ(piece->link.radius, 5 << 10);
      EXPECT_EQ(piece->flags & kJunctionRefitted, 0);
    } else {
      EXPECT_EQ(piece->link.radius, 60 << 10);
      EXPECT_EQ(piece->link.center_x, 240 << 10);
      EXPECT_NE(piece->flags & kJunctionRefitted, 0);
    }
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

TEST_F(JunctionProcessingTest, PiecesOfAJoinedLineBecomeRefittedLinesOnItsLine) {
  DesegDatabase db;
  VrRecord* a = db.Blob(10, 10);
  VrRecord* m = db.Blob(40, 12);
  VrRecord* b = db.Blob(70, 10);
  VrRecord* first = db.Line(a, m);
  // One piece is a stroke on purpose: it must come out as a plain line like the other.
  VrRecord* second = db.Line(m, b, {}, kVrStroke);
  VrRecord* owner = db.Compound(kVrJoinedLine, {first, second});
  convert_to_extended_integer();
  // Copied after the conversion and before the step, so the values are in extended units and the
  // comparison does not rely on the owner record afterwards.
  const int midX = owner->link.mid_x, midY = owner->link.mid_y;
  TakeOwnerGeometryOfPieces();
  for (VrRecord* piece : {first, second}) {
    EXPECT_EQ(VrKind(piece), kVrLine);
    EXPECT_EQ(piece->link.mid_x, midX);
    EXPECT_EQ(piece->link.mid_y, midY);
    EXPECT_NE(piece->flags & kJunctionRefitted, 0);
    ASSERT_NE(piece->link.regression, nullptr);
    // Both pieces must end up with the same point count, as they now describe one fitted line;
    // their own drawn fits no longer count.
    EXPECT_EQ(piece->link.regression->n, first->link.regression->n);
  }
  EXPECT_EQ(DatabaseProblems(), "");
}

TEST_F(JunctionProcessingTest, AJunctionOfThirtyThreeLinksIsLeftAlone) {
  DesegDatabase db;
  VrRecord* hub = db.Blob(500, 500);
  std::vector<VrRecord*> links;
  // The far ends run from x = 400 to 400 + 6 * 32 = 592 on one row, so the 33 links all differ in
  // direction. That is one more than the 32 links that can be collected at a junction.
  for (int i = 0; i < 33; ++i) links.push_back(db.Line(hub, db.Blob(400 + 6 * i, 300)));
  convert_to_extended_integer();
  PlainJunctionPoints();
  for (VrRecord* link : links) {
    EXPECT_EQ(link->link.start_x, 500 << 10);
    EXPECT_EQ(link->link.start_y, 500 << 10);
    // Neither flag may be set: a link with a pending end would be refitted by a later step
    // although its junction was never worked out.
    EXPECT_EQ(link->flags & (kJunctionStartFixed | kJunctionStartPending), 0);
  }
}

TEST_F(JunctionProcessingTest, AStraightLinkWithAPendingEndGoesOntoItsLineThroughBothEnds) {
  DesegDatabase db;
  VrRecord* line = db.Line(db.Blob(10, 10), db.Blob(50, 10));
  convert_to_extended_integer();
  // The start is moved to (12, 15) and flagged fixed and pending, as if a junction point had been
  // chosen there. The end has no flag, so the step may move it.
  line->link.start_x = 12 << 10;
  line->link.start_y = 15 << 10;  // set off the line by the junction
  line->link.end_y = 13 << 10;    // free end drifted: goes back to its foot
  line->flags |= kJunctionStartFixed | kJunctionStartPending;
  StraightFix(line);
  // The pending flag is used up by the fix, while the fixed flag stays to show that the end
  // belongs to its junction point.
  EXPECT_EQ(line->flags & 0xf, kJunctionStartFixed);
  EXPECT_EQ(line->link.end_x, 50 << 10);
  EXPECT_EQ(line->link.end_y, 10 << 10);
  // The middle is the mean of the two final ends, (12, 15) and (50, 10): x = 62 / 2 = 31 and y =
  // 25 / 2 = 12.5 px, which is 12800 units. Had the drifted end at y = 13 been used, y would be
  // 14.
  EXPECT_EQ(line->link.mid_x, 31 << 10);
  EXPECT_EQ(line->link.mid_y, (25 << 10) / 2);
  std::int16_t ux = 0, uy = 0;
  // The stored direction points from the end to the start, here along (-38, 5) px. The reverse
  // order would give the same line with both signs turned.
  q15_direction(line->link.start_x - line->link.end_x, line->link.start_y - line->link.end_y, &ux,
                &uy);
  EXPECT_EQ(line->link.dir_x, ux);
  EXPECT_EQ(line->link.dir_y, uy);
}

TEST_F(JunctionProcessingTest, AnArcWithAMovedEndIsRefittedThroughBothEnds) {
  DesegDatabase db;
  VrRecord* arc = db.Arc(db.Blob(140, 100), db.Blob(100, 140), 100, 100, 40);
  convert_to_extended_integer();
  // The start now lies 41 px from the centre and the end 40 px, so the old circle cannot pass
  // through both and a new one has to be fitted.
  arc->link.start_x = 141 << 10;  // the junction point moved one pixel outwards
  arc->flags |= kJunctionStartFixed | kJunctionStartPending;
  ArcFix(arc);
  ASSERT_EQ(VrKind(arc), kVrArc);
  EXPECT_EQ(arc->flags & 0xf, kJunctionStartFixed);
  // Both ends lie on the refitted circle, whose centre stays near the drawn one.
  const double r = arc->link.radius;
  // Two units of slack, about 1/500 px, cover the rounding of centre and radius to whole units.
  // The fit itself may shift the centre or radius by up to 2048 units, or 2 px.
  for (auto [x, y] : {std::pair{arc->link.start_x, arc->link.start_y},
                      std::pair{arc->link.end_x, arc->link.end_y}})
    EXPECT_NEAR(std::sqrt(dist2_points(x, y, arc->link.center_x, arc->link.center_y)), r, 2.0);
  EXPECT_NEAR(arc->link.center_x, 100 << 10, 2048);
  EXPECT_NEAR(arc->link.center_y, 100 << 10, 2048);
  EXPECT_NEAR(r, 40 << 10, 2048);
}

TEST_F(JunctionProcessingTest, AnArcThatNoLongerFitsACircleBecomesALine) {
  DesegDatabase db;
  VrRecord* arc = db.Arc(db.Blob(140, 100), db.Blob(100, 140), 100, 100, 40);
  convert_to_extended_integer();
  // Only the two ends are left to fit: no circle.
  V_Clear_regres(arc->link.regression);
  arc->link.start_x = 141 << 10;
  arc->flags |= kJunctionStartFixed | kJunctionStartPending;
  ArcFix(arc);
  EXPECT_EQ(VrKind(arc), kVrLine);
  // Shifting the sum of two pixel values by 9 halves it and converts it in one go: (141 + 100) <<
  // 9 is 123392 units, or 120.5 px.
  EXPECT_EQ(arc->link.mid_x, (141 + 100) << 9);
  EXPECT_EQ(arc->link.mid_y, (100 + 140) << 9);
  EXPECT_EQ(DatabaseProblems(), "");
}

TEST_F(JunctionProcessingTest, AnArcWhoseCentreMovesByItsRadiusBecomesALine) {
  DesegDatabase db;
  VrRecord* arc = db.Arc(db.Blob(140, 100), db.Blob(100, 140), 100, 100, 40);
  convert_to_extended_integer();
  // Ends far apart on a shallow curve: the new circle's centre is nowhere near the old one.
  V_Clear_regres(arc->link.regression);
  // The points are in pixels, while the ends set below are in extended units. The circle through
  // (0, 400), (200, 500) and (400, 800) has its centre at (-150, 950) and a radius of about 570
  // px. That centre is about 886 px from the old one at (100, 100), far more than the old radius
  // of 40.
  for (int x = 0; x <= 400; x += 10) V_Add_point_regres(arc->link.regression, x, 400 + x * x / 400);
  arc->link.start_x = 0;
  arc->link.start_y = 400 << 10;
  arc->link.end_x = 400 << 10;
  arc->link.end_y = 800 << 10;
  // Both ends are marked fixed because both were placed by hand; the pending start is what asks
  // for a refit.
  arc->flags |= kJunctionStartFixed | kJunctionEndFixed | kJunctionStartPending;
  ArcFix(arc);
  EXPECT_EQ(VrKind(arc), kVrLine);
  EXPECT_EQ(DatabaseProblems(), "");
}

TEST_F(JunctionProcessingTest, CrossoverLinksGetFixedPendingEndsAtTheirPrivateNodes) {
  DesegDatabase db;
  VrRecord* hub = db.Blob(50, 50);
  VrRecord* west = db.Line(db.Blob(10, 50), hub);
  VrRecord* east = db.Line(hub, db.Blob(90, 50));
  VrRecord* crossover = db.Crossover(hub, west, east);
  convert_to_extended_integer();
  FixCrossoverEnds();
  // The crossover's own record has both ends fixed with nothing pending, while each link is also
  // pending at the end that touches the crossover. West was drawn towards the hub, so it carries
  // the end flags; east was drawn away from it, so it carries the start flags.
  EXPECT_EQ(crossover->crossover.intvec->flags & 0xf, kJunctionStartFixed | kJunctionEndFixed);
  EXPECT_EQ(west->flags & 0xf, kJunctionEndFixed | kJunctionEndPending);
  EXPECT_EQ(east->flags & 0xf, kJunctionStartFixed | kJunctionStartPending);
}


// Runs the whole junction processing on the fixture's database, as the map run does.
void ProcessJunctions() {
  // Owners are pruned and coordinates converted before the pass runs, as it expects extended
  // units. Calling this twice on one database would convert the coordinates twice.
  keep_largest_owner();
  convert_to_extended_integer();
  process_junction_records();
}

// The links' ends that were at the junction now share one junction, whose centre is their
// common end point, within a pixel of the true meeting point of the drawn figures.
void ExpectSharedPoint(const std::vector<std::pair<VrRecord*, bool>>& ends, DesegPoint truth) {
  // The flag in each pair is true when the link starts at the junction and false when it ends
  // there. A failed assertion leaves this helper but not the calling test, whose later checks
  // still run.
  ASSERT_FALSE(ends.empty());
  auto junctionOf = [](const std::pair<VrRecord*, bool>& end) {
    return end.second ? end.first->link.start_junction : end.first->link.end_junction;
  };
  auto pointOf = [](const std::pair<VrRecord*, bool>& end) {
    const VrLinkBody& body = end.first->link;
    return end.second ? DesegPoint{body.start_x, body.start_y} : DesegPoint{body.end_x, body.end_y};
  };
  const VrRecord* junction = junctionOf(ends.front());
  ASSERT_NE(junction, nullptr);
  const DesegPoint shared = pointOf(ends.front());
  for (const auto& end : ends) {
    EXPECT_EQ(junctionOf(end), junction);
    EXPECT_EQ(pointOf(end).x, shared.x);
    EXPECT_EQ(pointOf(end).y, shared.y);
    // The junction names the link, or the piece of it that ends there when it was split.
    bool named = false;
    for (int i = 0; i < VrReferenceCount(const_cast<VrRecord*>(junction)); ++i) {
      const VrRecord* record = V_Get_topo_ref(const_cast<VrRecord*>(junction), i);
      // A link that was split is no longer named itself; the junction then names a piece whose
      // first owner is the link, and that counts as well.
      named = named || record == end.first || record->link.owners[0] == end.first;
    }
    EXPECT_TRUE(named);
  }
  EXPECT_EQ(junction->junction.center_x, shared.x);
  EXPECT_EQ(junction->junction.center_y, shared.y);
  // The true point is given in pixels and shifted here. The ends must agree with each other to the
  // unit, but the common point may be off by 1024 units, one pixel, on each axis.
  EXPECT_LE(std::abs(shared.x - (truth.x << 10)), 1024) << shared.x;
  EXPECT_LE(std::abs(shared.y - (truth.y << 10)), 1024) << shared.y;
}

TEST_F(JunctionProcessingTest, AnLCornerOfTwoLinesGetsOneExactPoint) {
  DesegDatabase db;
  VrRecord* hub = db.Blob(49, 51);
  // Both strokes stop 3 px short of the corner and the blob's centre is off at (49, 51). The lines
  // y = 50 and x = 50 meet at (50, 50), so both ends have to be extended.
  VrRecord* west = db.LineAt(db.Blob(10, 50), hub, {10, 50}, {47, 50});
  VrRecord* south = db.LineAt(db.Blob(50, 90), hub, {50, 90}, {50, 53});
  ProcessJunctions();
  ExpectSharedPoint({{west, false}, {south, false}}, {50, 50});
  EXPECT_EQ(DatabaseProblems(351), "");
  EXPECT_TRUE(ReportedErrors().empty());
}

TEST_F(JunctionProcessingTest, AnLCornerOfALineAndAnArcGetsOneExactPoint) {
  DesegDatabase db;
  VrRecord* hub = db.Blob(50, 50);
  VrRecord* north = db.LineAt(db.Blob(50, 10), hub, {50, 10}, {50, 47});
  // The circle about (50, 90) with radius 40 has its top at (50, 50), where it runs level, so the
  // vertical line meets it at a right angle.
  VrRecord* arc = db.Arc(db.Blob(90, 90), hub, 50, 90, 40);
  ProcessJunctions();
  ExpectSharedPoint({{north, false}, {arc, false}}, {50, 50});
  EXPECT_EQ(DatabaseProblems(351), "");
  EXPECT_TRUE(ReportedErrors().empty());
}

TEST_F(JunctionProcessingTest, ATJunctionOfThreeLinksGetsOneExactPoint) {
  // A junction centre within its half width of the crossing takes the links' consensus point;
  // one farther off gathers them one by one.
  for (DesegPoint centre : {DesegPoint{50, 51}, DesegPoint{51, 49}}) {
    // The two centres lie 1 px and about 1.41 px from the crossing, which puts them on either side
    // of the limit. Both ways of working must give the same result.
    DesegDatabase db;
    VrRecord* hub = db.Blob(centre.x, centre.y);
    VrRecord* west = db.LineAt(db.Blob(10, 50), hub, {10, 50}, {48, 50});
    VrRecord* east = db.LineAt(db.Blob(90, 50), hub, {90, 50}, {53, 50});
    VrRecord* stem = db.LineAt(db.Blob(50, 90), hub, {50, 90}, {50, 53});
    ProcessJunctions();
    ExpectSharedPoint({{west, false}, {east, false}, {stem, false}}, {50, 50});
    EXPECT_EQ(DatabaseProblems(351), "");
    EXPECT_TRUE(ReportedErrors().empty());
  }
}

// Distance in pixels from an extended point to the drawn segment a..b (pixels).
double PixelsToSegment(int x, int y, DesegPoint a, DesegPoint b) {
  const double px = x / 1024.0, py = y / 1024.0, dx = b.x - a.x, dy = b.y - a.y;
  // The position along the segment is held to 0..1, so a point beyond an end is measured to that
  // end and not to the endless line. The two ends must differ, or the division is by zero.
  const double t = std::clamp(((px - a.x) * dx + (py - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

TEST_F(JunctionProcessingTest, NearlyParallelLinesMeetOnTheirInkInsideThePicture) {
  // Two pens 5 px wide converge at 1.6 degrees on a junction 8 px from the right edge of a
  // picture 100 x 20 px; their fitted lines cross at x = 160 and their bisector's meeting point
  // would lie at x = 126, both beyond the edge.
  const DesegPoint upperFrom{20, 7}, upperTo{90, 6}, lowerFrom{20, 3}, lowerTo{90, 4};
  DesegDatabase db;
  VrRecord* hub = db.Blob(92, 5);
  // Widths are in fifths of a pixel, so 25 is a pen of 5 px. The upper line falls and the lower
  // one rises by 1 px in 70, and they are 4 px apart at x = 20, so they meet 140 px further on at
  // x = 160.
  VrRecord* upper = db.LineAt(db.Blob(upperFrom.x, upperFrom.y), hub, upperFrom, upperTo, {25});
  VrRecord* lower = db.LineAt(db.Blob(lowerFrom.x, lowerFrom.y), hub, lowerFrom, lowerTo, {25});
  VrDatabaseHandle picture{};
  // The last column and row are indexes, so 99 and 19 stand for 100 x 20 px; the checks below
  // allow ends up to the outer edge, 100 << 10 and 20 << 10.
  picture.last_column = 99;
  picture.last_row = 19;
  keep_largest_owner();
  convert_to_extended_integer();
  // The steps are written out here because the shared helper runs the pass without a picture, and
  // the picture is what supplies the bounds.
  process_junction_records(&picture);
  for (VrRecord* link : {upper, lower}) {
    const VrLinkBody& body = link->link;
    for (const DesegPoint end : {DesegPoint{body.start_x, body.start_y},
                                 DesegPoint{body.end_x, body.end_y}}) {
      EXPECT_GE(end.x, 0);
      EXPECT_LE(end.x, 100 << 10);
      EXPECT_GE(end.y, 0);
      EXPECT_LE(end.y, 20 << 10);
      // On the ink of one of the two pens (half a pen, 2.5 px, from its segment).
      EXPECT_LE(std::min(PixelsToSegment(end.x, end.y, upperFrom, upperTo),
                         PixelsToSegment(end.x, end.y, lowerFrom, lowerTo)),
                2.5)
          << end.x / 1024.0 << ", " << end.y / 1024.0;
    }
  }
  EXPECT_EQ(DatabaseProblems(351), "");
  EXPECT_TRUE(ReportedErrors().empty());
}

TEST_F(JunctionProcessingTest, JoinedLinesMeetingAtACornerShareOnePointOnTheirFittedLines) {
  // Each arm is a joined line of two pieces whose own fits lean a little; the corner comes from
  // the joined lines, and the pieces then lie on them.
  DesegDatabase db;
  VrRecord* hub = db.Blob(50, 51);
  VrRecord* westMiddle = db.Blob(30, 50);
  VrRecord* westFar = db.LineAt(db.Blob(10, 50), westMiddle, {10, 50}, {30, 51});
  VrRecord* westNear = db.LineAt(westMiddle, hub, {30, 51}, {47, 50});
  VrRecord* west = db.Compound(kVrJoinedLine, {westFar, westNear});
  VrRecord* southMiddle = db.Blob(50, 70);
  VrRecord* southFar = db.LineAt(db.Blob(50, 90), southMiddle, {50, 90}, {51, 70});
  VrRecord* southNear = db.LineAt(southMiddle, hub, {51, 70}, {50, 53});
  VrRecord* south = db.Compound(kVrJoinedLine, {southFar, southNear});
  // Read before the run while the values are still pixels, as the shared check expects. The west
  // arm is nearly level and the south arm nearly upright, so the corner takes y from the first and
  // x from the second.
  const int westY = west->link.mid_y, southX = south->link.mid_x;  // pixel fits of the arms
  ProcessJunctions();
  ExpectSharedPoint({{westNear, false}, {southNear, false}}, {southX, westY});
  for (VrRecord* piece : {westFar, westNear, southFar, southNear}) {
    EXPECT_EQ(VrKind(piece), kVrLine);
    // The pieces must have left their compound: the mark that ties them to an owner is gone.
    EXPECT_FALSE(VrIsMarked(piece));
  }
  // The pieces run along their arm's fitted line, not their own lean of one pixel in twenty
  // (about 1640 in Q15).
  for (VrRecord* piece : {westFar, westNear}) EXPECT_LT(std::abs(piece->link.dir_y), 800);
  for (VrRecord* piece : {southFar, southNear}) EXPECT_LT(std::abs(piece->link.dir_x), 800);
  EXPECT_EQ(DatabaseProblems(351), "");
  EXPECT_TRUE(ReportedErrors().empty());
}

TEST_F(JunctionProcessingTest, ATJunctionWithAnArcStemGetsOneExactPoint) {
  DesegDatabase db;
  VrRecord* hub = db.Blob(50, 50);
  VrRecord* west = db.LineAt(db.Blob(10, 50), hub, {10, 50}, {48, 50});
  VrRecord* east = db.LineAt(db.Blob(90, 50), hub, {90, 50}, {53, 50});
  // A quarter circle leaving the bar downwards at right angles.
  VrRecord* stem = db.Arc(hub, db.Blob(90, 90), 90, 50, 40);
  ProcessJunctions();
  ExpectSharedPoint({{west, false}, {east, false}, {stem, true}}, {50, 50});
  EXPECT_EQ(DatabaseProblems(351), "");
  EXPECT_TRUE(ReportedErrors().empty());
}

TEST_F(JunctionProcessingTest, AFourWayJunctionOfLinesAndAnArcGetsOneExactPoint) {
  DesegDatabase db;
  VrRecord* hub = db.Blob(50, 50);
  VrRecord* west = db.LineAt(db.Blob(10, 50), hub, {10, 50}, {47, 50});
  VrRecord* east = db.LineAt(db.Blob(90, 50), hub, {90, 50}, {53, 50});
  VrRecord* north = db.LineAt(db.Blob(50, 10), hub, {50, 10}, {50, 47});
  // The circle about (10, 50) reaches the hub at its rightmost point, so the arc arrives upright
  // from below and acts as the fourth arm opposite north.
  VrRecord* south = db.Arc(db.Blob(10, 90), hub, 10, 50, 40);
  ProcessJunctions();
  ExpectSharedPoint({{west, false}, {east, false}, {north, false}, {south, false}}, {50, 50});
  EXPECT_EQ(DatabaseProblems(351), "");
  EXPECT_TRUE(ReportedErrors().empty());
}

TEST_F(JunctionProcessingTest, ATJunctionOnALinePassingThroughSplitsThatLine) {
  DesegDatabase db;
  VrRecord* hub = db.Blob(50, 50);
  VrRecord* through = db.LineAt(db.Blob(10, 50), db.Blob(90, 50), {10, 50}, {90, 50});
  // Neither end of the line is at the hub, so the reference is added by hand; without it the
  // junction would know the stem alone.
  V_Add_topo_ref(hub, through);
  VrRecord* stem = db.LineAt(db.Blob(50, 90), hub, {50, 90}, {50, 53});
  ProcessJunctions();
  // The junction is looked up through the stem after the run, so the check holds whichever record
  // the stem ends at by then.
  VrRecord* junction = stem->link.end_junction;
  ASSERT_NE(junction, nullptr);
  EXPECT_EQ(stem->link.end_x, junction->junction.center_x);
  EXPECT_EQ(stem->link.end_y, junction->junction.center_y);
  EXPECT_LE(std::abs(stem->link.end_x - (50 << 10)), 1024);
  EXPECT_LE(std::abs(stem->link.end_y - (50 << 10)), 1024);
  EXPECT_EQ(DatabaseProblems(351), "");
  EXPECT_TRUE(ReportedErrors().empty());
}

TEST_F(JunctionProcessingTest, TwoCrossoversBecomeAFourWayJunctionAtTheirCrossing) {
  DesegDatabase db;
  VrRecord* hub = db.Blob(50, 50);
  VrRecord* west = db.LineAt(db.Blob(10, 50), hub, {10, 50}, {46, 50});
  VrRecord* east = db.LineAt(hub, db.Blob(90, 50), {54, 50}, {90, 50});
  VrRecord* north = db.LineAt(db.Blob(50, 10), hub, {50, 10}, {50, 46});
  VrRecord* south = db.LineAt(hub, db.Blob(50, 90), {50, 54}, {50, 90});
  db.Crossover(hub, west, east);
  db.Crossover(hub, north, south);
  ProcessJunctions();
  EXPECT_EQ(DatabaseProblems(351), "");
  EXPECT_TRUE(ReportedErrors().empty());
  // Some junction with four references lies on the crossing.
  bool found = false;
  // The scan is limited to blobs by a mask with one bit per record kind. It runs to its end even
  // after a match, so the closing call is reached on each path.
  V_Start_scan(1u << kVrBlob, 0);
  while (VrRecord* blob = V_Next_scan_record())
    if (VrReferenceCount(blob) == 4 && std::abs(blob->junction.center_x - (50 << 10)) <= 1024 &&
        std::abs(blob->junction.center_y - (50 << 10)) <= 1024)
      found = true;
  V_End_scan();
  EXPECT_TRUE(found) << DumpDatabase();
}

TEST_F(JunctionProcessingTest, AnEmptyDatabaseIsNoProblem) {
  DesegDatabase db;
  ProcessJunctions();
  // The dump must not mention a blob, so the pass may not make a junction out of nothing.
  EXPECT_EQ(DumpDatabase().find("blob"), std::string::npos);
  EXPECT_TRUE(ReportedErrors().empty());
}

TEST_F(JunctionProcessingTest, ThePassLeavesAThirtyThreeLinkJunctionAlone) {
  DesegDatabase db;
  VrRecord* hub = db.Blob(500, 500);
  std::vector<VrRecord*> links;
  for (int i = 0; i < 33; ++i) links.push_back(db.Line(hub, db.Blob(400 + 6 * i, 300)));
  ProcessJunctions();
  // The whole pass must keep the references as well as the ends: the hub still names each of the
  // 33 links and each link still starts at the hub.
  EXPECT_EQ(VrReferenceCount(hub), 33);
  for (VrRecord* link : links) {
    EXPECT_EQ(link->link.start_junction, hub);
    EXPECT_EQ(link->link.start_x, 500 << 10);
    EXPECT_EQ(link->link.start_y, 500 << 10);
  }
  EXPECT_EQ(DatabaseProblems(351), "");
}

// Random drawings: lines and arcs between random junctions, some ending on other links' bodies
// (T-junctions) and some crossing at crossovers.
void BuildRandomDrawing(DesegDatabase& db, unsigned seed) {
  // The seed fixes the sequence, so a seed named in a failure message can be run again by itself.
  std::srand(seed);
  auto random = [](int low, int high) { return low + std::rand() % (high - low + 1); };
  std::vector<VrRecord*> blobs;
  for (int i = 0; i < 12; ++i) blobs.push_back(db.Blob(random(20, 300), random(20, 300)));
  std::vector<VrRecord*> lines;
  for (int i = 0; i < 14; ++i) {
    VrRecord* a = blobs[random(0, 11)];
    VrRecord* b = blobs[random(0, 11)];
    // A link from a blob to itself would have no length, so the draw is skipped and a drawing may
    // hold fewer than 14 links.
    if (a == b) continue;
    const int kind = random(0, 5);
    if (kind == 0) {
      // The centre is the middle of the two blobs, which makes the arc a half circle. Whole-pixel
      // division can put it half a pixel off, so the two ends need not be equally far from it.
      // Pairs with a radius under 3 px are left out.
      const int cx = (a->junction.center_x + b->junction.center_x) / 2;
      const int cy = (a->junction.center_y + b->junction.center_y) / 2;
      const double r = std::sqrt(dist2_points(a->junction.center_x, a->junction.center_y, cx, cy));
      if (r >= 3) db.Arc(a, b, cx, cy, static_cast<int>(std::lround(r)));
      continue;
    }
    // Widths come out as 10, 15 or 20, that is 2, 3 or 4 px. One draw in six is a stroke, so both
    // straight kinds occur.
    lines.push_back(db.Line(a, b, {5 * random(2, 4)}, kind == 1 ? kVrStroke : kVrLine));
  }
  // A T-junction: a new link ending at a blob that the body of an existing line passes through.
  for (int i = 0; i < 3 && !lines.empty(); ++i) {
    VrRecord* body = lines[static_cast<std::size_t>(random(0, static_cast<int>(lines.size()) - 1))];
    const int mx = (body->link.start_x + body->link.end_x) / 2;
    const int my = (body->link.start_y + body->link.end_y) / 2;
    // The hub sits at the middle of the line's body, rounded to a whole pixel, and has to be given
    // its reference to that line by hand. The new stem starts 45 px away and stops 2 px short.
    VrRecord* hub = db.Blob(mx, my);
    V_Add_topo_ref(hub, body);
    db.LineAt(db.Blob(mx + random(-40, 40), my + 45), hub, {mx, my + 45}, {mx, my + 2});
  }
  // Compounds: a joined line of two pieces from a shared junction, a joined arc of two arc
  // pieces, and a curve on from the arc's end.
  {
    // The joined line starts at a blob that other links may use too, so a compound's end can fall
    // on a busy junction.
    VrRecord* start = blobs[random(0, 11)];
    const int x = start->junction.center_x, y = start->junction.center_y;
    const int dx = random(10, 40), dy = random(-10, 10);
    VrRecord* middle = db.Blob(x + dx, y + dy);
    db.Compound(kVrJoinedLine, {db.Line(start, middle), db.Line(middle, db.Blob(x + 2 * dx, y + 2 * dy))});
    const int cx = random(100, 250), cy = random(100, 250), r = random(20, 60);
    VrRecord* right = db.Blob(cx + r, cy);
    VrRecord* top = db.Blob(cx, cy - r);
    VrRecord* left = db.Blob(cx - r, cy);
    // Two quarter circles run from the right over the top to the left, meeting at the top blob.
    // The curve then leaves the left blob, so that junction joins an arc and a curve.
    db.Compound(kVrJoinedArc, {db.Arc(right, top, cx, cy, r), db.Arc(top, left, cx, cy, r)});
    db.Curve(left, db.Blob(cx - r - 9, cy + 30),
             {{cx - r, cy}, {cx - r - 5, cy + 7}, {cx - r - 8, cy + 16}, {cx - r - 9, cy + 30}});
  }
  // A crossing: two straight runs through one blob become crossovers.
  const int cx = random(60, 260), cy = random(60, 260);
  VrRecord* hub = db.Blob(cx, cy);
  VrRecord* west = db.LineAt(db.Blob(cx - 40, cy), hub, {cx - 40, cy}, {cx - 3, cy});
  // The far end is one pixel off the row of the west run, so the two halves of the crossing are
  // not exactly in line.
  VrRecord* east = db.LineAt(hub, db.Blob(cx + 40, cy + 1), {cx + 3, cy}, {cx + 40, cy + 1});
  VrRecord* north = db.LineAt(db.Blob(cx, cy - 40), hub, {cx, cy - 40}, {cx, cy - 3});
  VrRecord* south = db.LineAt(hub, db.Blob(cx + 1, cy + 40), {cx, cy + 3}, {cx + 1, cy + 40});
  db.Crossover(hub, west, east);
  // The second crossover depends on a draw: with it the hub is a crossing of two runs, without it
  // north and south simply end there beside one crossover.
  if (random(0, 1)) db.Crossover(hub, north, south);
}

TEST_F(JunctionProcessingTest, RandomDrawingsStayConsistent) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    DesegDatabase db;
    BuildRandomDrawing(db, seed);
    ProcessJunctions();
    EXPECT_EQ(DatabaseProblems(351), "") << "seed " << seed;
    EXPECT_TRUE(ReportedErrors().empty()) << "seed " << seed << ": "
                                          << (ReportedErrors().empty() ? ""
                                                                       : ReportedErrors()[0].message);
    // The fixture is set up once for the test and not for each seed, so the loop resets the shared
    // state itself. Errors left in the list would make the following seeds fail as well.
    ReportedErrors().clear();
    V_Set_first_object(nullptr);
    set_geom_tolerance(1);
  }
}

}  // namespace

}  // namespace cr2vlib_junction_processing_test
