/*
 * Checks that convert_to_extended_integer() rewrites the current database in place, multiplying
 * pixel values by 1024 and raising the global tolerance to match. One test runs it with no
 * records, one with a radius too large to scale, and one on lines, arcs, a curve, rings and a
 * crossover together. The tests with records build them through DesegDatabase, convert, and then
 * read through the same pointers, so they depend on records keeping their addresses. The last test
 * also runs DatabaseProblems() before and after, so that a finding at the end can be put down to
 * the conversion.
 */
#include <gtest/gtest.h>

#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/extended_integer_conversion.h"
#include "raster/cr2vlib/record_members.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/deseg_fixture.h"

namespace cr2vlib_deseg_conversion_test {

namespace {

// The tolerance is global and a conversion leaves it at 1024. It is put back to 1 on both sides of
// each test, so that neither an earlier test nor this one can pass the extended value on.
class DesegConversionTest : public Cr2vTest {
 protected:
  void SetUp() override {
    Cr2vTest::SetUp();
    set_geom_tolerance(1);
  }
  void TearDown() override {
    set_geom_tolerance(1);
    Cr2vTest::TearDown();
  }
};

TEST_F(DesegConversionTest, AnEmptyDatabaseStillSetsTheTolerance) {
  convert_to_extended_integer();
  EXPECT_EQ(geom_tolerance(), 1024);
}

TEST_F(DesegConversionTest, ARadiusBeyondTheExtendedRangeIsAnInternalError) {
  DesegDatabase db;
  VrRecord* arc = db.Arc(db.Blob(10, 10), db.Blob(20, 20), 15, 15, 7);
  // Scaling by 1024 would give 1 << 31, one more than a signed 32-bit integer can hold.
  arc->link.radius = 1 << 21;
  convert_to_extended_integer();
  // Stops the test here when nothing was reported, since back() on an empty list is undefined.
  ASSERT_FALSE(ReportedErrors().empty());
  EXPECT_EQ(ReportedErrors().back().message,
            "convert_to_extended_integer(): value out of range : Internal Error 58");
  EXPECT_EQ(arc->link.radius, 1 << 21);  // never wrapped
  // The refused radius does not hold back the rest of the record: the centre is still scaled.
  EXPECT_EQ(arc->link.center_x, 15 << 10);
}

TEST_F(DesegConversionTest, EveryRecordKindIsConvertedOnce) {
  DesegDatabase db;
  VrRecord* blob = db.Blob(65535, 100);
  VrRecord* node = db.Node(65500, 100);
  VrRecord* left = db.Blob(0, 1);
  VrRecord* n2 = db.Blob(40, 40);
  VrRecord* n3 = db.Blob(80, 40);
  VrRecord* line = db.Line(blob, node);
  // Gives the node its second reference; the line made just before is the first.
  db.Line(node, db.Blob(65000, 100));
  VrRecord* stroke = db.Line(left, n2, {}, kVrStroke);
  // Line() fits a mid point and direction but sets no circle, so the centre and radius are filled
  // in by hand.
  stroke->link.center_x = 20;
  stroke->link.center_y = 900;
  stroke->link.radius = 890;
  VrRecord* arc = db.Arc(n2, n3, 60, 40, 20);
  VrRecord* circle = db.Arc(n3, n3, 80, 60, 20, {}, kVrCircle);
  VrRecord* curve = db.Curve(n2, n3, {{40, 40}, {50, 45}, {60, 47}, {70, 45}, {80, 40}});
  VrRecord* middle = db.Blob(60, 40);
  VrRecord* piece1 = db.Line(n2, middle);
  VrRecord* piece2 = db.Line(middle, n3);
  VrRecord* joinedLine = db.Compound(kVrJoinedLine, {piece1, piece2});
  VrRecord* joinedArc = db.Compound(kVrJoinedArc, {arc});
  VrRecord* joinedCircle = db.Compound(kVrJoinedCircle, {circle});
  VrRecord* joinedStroke = db.Compound(kVrJoinedStroke, {stroke});
  // A line with three owners keeps only the first.
  VrRecord* owned = db.Line(db.Blob(0, 0), db.Blob(1, 0));
  // A braced list is evaluated left to right, so owners[0] is made first and takes the first free
  // owner slot of the piece. That is the one expected to survive.
  VrRecord* owners[3] = {db.Compound(kVrJoinedLine, {owned}), db.Compound(kVrJoinedLine, {owned}),
                         db.Compound(kVrJoinedLine, {owned})};
  VrRecord* connector = db.Line(db.Blob(0, 5), db.Blob(1, 5), {}, kVrConnector);
  VrRecord* diagonal = db.Line(db.Blob(10, 20), db.Blob(5, 25), {}, kVrConnector);
  VrRecord* polyline = db.Polyline({{connector, true}, {diagonal, true}});
  VrRecord* crossBlob = db.Blob(300, 300);
  VrRecord* crossing1 = db.Line(db.Blob(250, 300), crossBlob);
  // This line stops at (310, 301) and not at the blob's centre (300, 300). The crossover's private
  // line therefore has a real length, from (300, 300) to (310, 301).
  VrRecord* crossing2 = db.LineAt(db.Blob(310, 250), crossBlob, {310, 250}, {310, 301});
  VrRecord* crossover = db.Crossover(crossBlob, crossing1, crossing2);
  VrRecord* styled = db.Line(db.Blob(500, 500), db.Blob(600, 500));
  VrRecord* linestyle = db.Linestyle({{styled, true}});
  ASSERT_EQ(DatabaseProblems(), "") << DumpDatabase();

  convert_to_extended_integer();
  EXPECT_EQ(geom_tolerance(), 1024);

  EXPECT_EQ(blob->junction.center_x, 0x3fffc00);  // 65535 is the largest valid coordinate
  EXPECT_EQ(blob->junction.center_y, 100 << 10);
  EXPECT_EQ(left->junction.center_y, 1024);
  EXPECT_EQ(node->junction.center_x, 65500 << 10);
  // The end lines of the curve, the crossover's private line and its two nodes are on no chain of
  // the object. The conversion has to reach them through the record that holds them.
  for (VrRecord* r : {blob, node, line, stroke, arc, circle, curve, joinedLine, joinedArc,
                      joinedCircle, joinedStroke, owned, connector, diagonal, polyline, piece1,
                      curve->link.line1, curve->link.line2, crossover->crossover.intvec,
                      crossover->crossover.intvec->link.start_junction,
                      crossover->crossover.intvec->link.end_junction})
    EXPECT_TRUE(VrIsExtended(r)) << DumpDatabase();
  EXPECT_FALSE(VrIsExtended(crossover));
  EXPECT_FALSE(VrIsExtended(linestyle));
  // The ring keeps its own pixel coordinates although its member is converted.
  EXPECT_EQ(linestyle->link.start_x, 500);
  EXPECT_TRUE(VrIsExtended(styled));

  EXPECT_EQ(line->link.start_x, 0x3fffc00);
  EXPECT_EQ(line->link.end_x, 65500 << 10);
  EXPECT_EQ(stroke->link.center_y, 900 << 10);
  EXPECT_EQ(stroke->link.radius, 890 << 10);
  EXPECT_EQ(arc->link.radius, 20 << 10);
  EXPECT_EQ(circle->link.center_y, 60 << 10);
  EXPECT_EQ(joinedArc->link.center_x, 60 << 10);
  // Straight kinds keep their direction and shift their mid point.
  EXPECT_EQ(joinedLine->link.mid_x % 1024, 0);
  EXPECT_EQ(owned->link.owners[0], owners[0]);
  EXPECT_EQ(owned->link.owners[1], nullptr);
  EXPECT_EQ(owned->link.owners[2], nullptr);
  EXPECT_EQ(VrOwner(owned, 1), nullptr);

  // Connectors take a fresh mid point and direction from their converted ends.
  EXPECT_EQ(connector->link.mid_x, 512);  // (0 + 1024) / 2
  EXPECT_EQ(connector->link.mid_y, 5 << 10);
  EXPECT_EQ(connector->link.dir_x, -32767);
  EXPECT_EQ(connector->link.dir_y, 0);
  // The direction is start minus end, scaled to length 32767 and cut towards zero. Here (10 - 5,
  // 20 - 25) = (5, -5), and 32767 / sqrt(2) = 23169.8 becomes 23169.
  EXPECT_EQ(diagonal->link.dir_x, 23169);
  EXPECT_EQ(diagonal->link.dir_y, -23169);

  // A curve's end line of kind line gets a fresh mid point and direction; its points stay in
  // pixels.
  EXPECT_EQ(curve->link.start_x, 40 << 10);
  EXPECT_EQ(curve->link.point_count, 5);
  EXPECT_EQ(V_Get_curve_point(curve, 1, 1), VrPackPoint(50, 45));
  VrRecord* line1 = curve->link.line1;
  EXPECT_EQ(line1->link.start_x, 50 << 10);
  EXPECT_EQ(line1->link.mid_x, ((50 << 10) + (40 << 10)) / 2);
  EXPECT_EQ(line1->link.mid_y, ((45 << 10) + (40 << 10)) / 2);
  EXPECT_EQ(line1->link.dir_x, 29307);
  EXPECT_EQ(line1->link.dir_y, 14653);

  EXPECT_EQ(polyline->link.start_x, 0);
  EXPECT_EQ(polyline->link.end_y, 25 << 10);
  EXPECT_EQ(polyline->link.member_count, 2);
  VrRecord* intvec = crossover->crossover.intvec;
  EXPECT_EQ(intvec->link.end_x, 310 << 10);
  EXPECT_EQ(intvec->link.mid_x, ((300 << 10) + (310 << 10)) / 2);
  EXPECT_EQ(intvec->link.start_junction->junction.center_y, 300 << 10);
  EXPECT_EQ(intvec->link.end_junction->junction.center_y, 301 << 10);
  EXPECT_EQ(crossover->crossover.link1, crossing1);
  EXPECT_EQ(DatabaseProblems(351), "") << DumpDatabase();
}

}  // namespace

}  // namespace cr2vlib_deseg_conversion_test
