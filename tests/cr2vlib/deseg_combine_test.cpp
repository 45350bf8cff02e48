/*
 * Checks how two links that meet at a junction are combined into one, and the geometry and chain
 * helpers that support this. Combine_recs lets the first link absorb the second: it merges their
 * pixel sums, moves the end and its junction reference, and leaves the absorbed link in its chain,
 * marked and owned by the survivor. delete_combined_records later removes such links and redirects
 * references still naming them. The quadtree used for locational reads is shared state, so a test
 * that installs one must detach it before freeing it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "raster/cr2vlib/link_quadtree.h"
#include "raster/cr2vlib/locational_read.h"
#include "raster/cr2vlib/record_combination.h"
#include "raster/cr2vlib/topology_references.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/database_builder.h"
#include "tests/cr2vlib/deseg_fixture.h"

namespace cr2vlib_deseg_combine_test {

namespace {

// Locational reads are reset on both sides of each test, so that settings or a quadtree left by
// one cannot reach the next. The reset runs inside the base fixture's lifetime: after its SetUp
// and before its TearDown.
class DesegCombineTest : public Cr2vTest {
 protected:
  void SetUp() override {
    Cr2vTest::SetUp();
    Reset_locational_reads();
  }
  void TearDown() override {
    Reset_locational_reads();
    Cr2vTest::TearDown();
  }
};

// Asks whether the tree returns the record for a box reaching 2 pixels to each side of the point.
// The loop reads the result to its end even after a hit, and the result has to be freed by the
// caller.
bool Finds(VrQuadTree* tree, int x, int y, const VrRecord* record) {
  VrQuadResult* result = Quadtree_query_box(tree, x - 2, y - 2, x + 2, y + 2);
  bool found = false;
  while (VrRecord* r = Quadtree_next(result)) found = found || r == record;
  Quadtree_free_result(result);
  return found;
}

int Count(const std::vector<VrRecord*>& records, const VrRecord* record) {
  return static_cast<int>(std::count(records.begin(), records.end(), record));
}

TEST_F(DesegCombineTest, CombiningCollinearLinesKeepsTheQuadtreeCurrent) {
  DesegDatabase db;
  VrRecord* a = db.Blob(100, 100);
  VrRecord* j = db.Blob(300, 100);
  VrRecord* c = db.Blob(500, 100);
  VrRecord* first = db.Line(a, j);
  // The width differs from the first line's 10, so the width check below can tell a kept width
  // from an averaged one.
  VrRecord* second = db.Line(j, c, {15, 0});
  const std::uint16_t weight = first->weight;
  VrQuadTree* tree = Build_link_quadtree(0, 0, 1000, 1000);
  Set_locational_quadtree(tree);

  EXPECT_EQ(Combine_recs(first, second, j, kCombineStraight, nullptr), 1);
  EXPECT_EQ(first->link.start_junction, a);
  EXPECT_EQ(first->link.end_junction, c);
  EXPECT_EQ(first->link.end_x, 500);
  // Each piece covers 201 pixels, both ends included (100 to 300 and 300 to 500). The sums are
  // simply added, so the shared pixel at 300 counts twice: 402.
  EXPECT_EQ(first->link.regression->n, 402u);
  EXPECT_EQ(first->link.mid_x, 300);
  EXPECT_EQ(first->link.mid_y, 100);
  EXPECT_EQ(first->width, 10);  // width and weight stay
  EXPECT_EQ(first->weight, weight);
  // The far junction must name the survivor in place of the absorbed link, not beside it.
  EXPECT_EQ(References(c), std::vector<VrRecord*>{first});
  EXPECT_EQ(Count(References(j), second), 0);
  EXPECT_EQ(second->flags & 0x0C1F, 0x411);
  // This owner entry is the trail by which stale references to the absorbed link are later
  // resolved.
  EXPECT_EQ(second->link.owners[0], first);
  // Found at its new end, never at its old; the absorbed link is found nowhere.
  EXPECT_TRUE(Finds(tree, 500, 100, first));
  EXPECT_TRUE(Finds(tree, 100, 100, first));
  EXPECT_FALSE(Finds(tree, 300, 100, first));
  EXPECT_FALSE(Finds(tree, 300, 100, second));
  EXPECT_FALSE(Finds(tree, 500, 100, second));

  // The argument is a mask of kinds. Until this call the absorbed line is still in the object's
  // chain, so code walking the chain has to look at the flags.
  delete_combined_records(1 << kVrLine);
  const std::vector<VrRecord*> lines = [&] {
    std::vector<VrRecord*> out;
    for (VrRecord* r = db.object()->object.chains[kVrLine]; r; r = r->next) out.push_back(r);
    return out;
  }();
  EXPECT_EQ(lines, std::vector<VrRecord*>{first});
  Set_locational_quadtree(nullptr);
  Quadtree_free(tree);
}

TEST_F(DesegCombineTest, AbsorbedRecordsInBlobsAreReplacedByTheirSurvivor) {
  DesegDatabase db;
  VrRecord* a = db.Blob(100, 100);
  VrRecord* j = db.Blob(200, 100);
  VrRecord* k = db.Blob(300, 100);
  VrRecord* blob = db.Blob(400, 100);
  VrRecord* first = db.Line(a, j);
  VrRecord* second = db.Line(j, k);
  VrRecord* third = db.Line(k, blob);
  // Combining from the far end first builds a trail of two steps: third is owned by second, which
  // is then absorbed by first.
  EXPECT_EQ(Combine_recs(second, third, k, kCombineStraight, nullptr), 1);
  EXPECT_EQ(References(blob), std::vector<VrRecord*>{second});
  EXPECT_EQ(Combine_recs(first, second, j, kCombineStraight, nullptr), 1);
  EXPECT_EQ(References(blob), std::vector<VrRecord*>{first});
  // A blob still naming `third` follows its owners, through the absorbed `second`, to `first`.
  V_Set_topo_ref(blob, 0, third);
  delete_combined_records(1 << kVrLine);
  EXPECT_EQ(References(blob), std::vector<VrRecord*>{first});
  EXPECT_EQ(first->link.end_junction, blob);
  EXPECT_EQ(db.object()->object.chains[kVrLine], first);
  EXPECT_EQ(first->next, nullptr);
}

TEST_F(DesegCombineTest, ASurvivorLosesTheOwnersThatEndedAtTheJunction) {
  DesegDatabase db;
  VrRecord* a = db.Blob(100, 100);
  VrRecord* j = db.Blob(200, 100);
  VrRecord* c = db.Blob(300, 100);
  VrRecord* first = db.Line(a, j);
  VrRecord* second = db.Line(j, c);
  // The compound ends at j, where its single member ends. Once first runs on to c that end is no
  // longer one of its own, so the ownership has to go.
  VrRecord* owner = db.Compound(kVrJoinedLine, {first});
  ASSERT_TRUE(first->flags & kVrMarkMember);
  Combine_recs(first, second, j, kCombineStraight, nullptr);
  EXPECT_EQ(first->link.owners[0], nullptr);
  // With its last owner gone the survivor must also lose its member mark, or it would still pass
  // for part of a compound.
  EXPECT_EQ(first->flags & kVrMarks, 0);
  (void)owner;

  VrRecord* d = db.Blob(400, 100);
  VrRecord* e = db.Blob(500, 100);
  VrRecord* f = db.Blob(600, 100);
  VrRecord* third = db.Line(d, e);
  VrRecord* fourth = db.Line(e, f);
  VrRecord* passing = db.Compound(kVrJoinedLine, {db.Line(a, d)});  // ends elsewhere
  VrRecord* ending = db.Compound(kVrJoinedLine, {db.Line(d, e)});   // ends at e
  // The owner that will be dropped sits in slot 0, so the one that stays has to move down from
  // slot 1 and leave no hole before it.
  third->link.owners[0] = ending;
  third->link.owners[1] = passing;
  third->flags |= kVrMarkMember;
  Combine_recs(third, fourth, e, kCombineStraight, nullptr);
  EXPECT_EQ(third->link.owners[0], passing);
  EXPECT_EQ(third->link.owners[1], nullptr);
  EXPECT_TRUE(third->flags & kVrMarkMember);
}

TEST_F(DesegCombineTest, CombiningArcsRefitsTheCircleAndKeepsTheOrientation) {
  DesegDatabase db;
  // Two quarter arcs of the circle of radius 100 about (300, 300): (400, 300) to (300, 200)
  // and on to (200, 300), drawn towards decreasing angle.
  VrRecord* a = db.Blob(400, 300);
  VrRecord* j = db.Blob(300, 200);
  VrRecord* c = db.Blob(200, 300);
  VrRecord* first = db.Arc(a, j, 300, 300, 100);
  VrRecord* second = db.Arc(j, c, 300, 300, 100);
  // The orientation is passed by address and checked again after the call, since the refit could
  // turn it round; the straight combinations above pass null instead.
  int orientation = 1;
  EXPECT_EQ(Combine_recs(first, second, j, kCombineArc, &orientation), 1);
  EXPECT_EQ(VrKind(first), kVrArc);
  // The circle is fitted anew to the merged pixels, so it is compared within one unit, not
  // exactly.
  EXPECT_NEAR(first->link.center_x, 300, 1);
  EXPECT_NEAR(first->link.center_y, 300, 1);
  EXPECT_NEAR(first->link.radius, 100, 1);
  EXPECT_EQ(orientation, 1);
  EXPECT_EQ(first->link.start_junction, a);
  EXPECT_EQ(first->link.end_junction, c);
  EXPECT_EQ(second->flags & 0x0C1F, 0x414);
  // A kind that is neither straight nor arc is an internal error.
  EXPECT_EQ(Combine_recs(first, second, j, 2, &orientation), 0);
  ASSERT_FALSE(ReportedErrors().empty());
  EXPECT_EQ(ReportedErrors().back().message, "Combine_recs() : Internal Error 57");
}

TEST_F(DesegCombineTest, DirectionVectorsLeaveRecordsAtTheirEnds) {
  DesegDatabase db;
  VrRecord* a = db.Blob(10, 10);
  VrRecord* b = db.Blob(50, 10);
  VrRecord* c = db.Blob(50, 60);
  VrRecord* first = db.Line(a, b);
  VrRecord* second = db.Line(b, c);
  VrRecord* ring = db.Polyline({{first, true}, {second, true}});
  std::uint16_t fx = 0, fy = 0, tx = 0, ty = 0;
  // At the end of a polyline whose last member runs forward: from its end to its start.
  Set_direction_vector(0, ring, &fx, &fy, &tx, &ty);
  EXPECT_EQ(fx, 50);
  EXPECT_EQ(fy, 60);
  EXPECT_EQ(tx, 50);
  EXPECT_EQ(ty, 10);
  // The first argument selects the end: 1 leaves the record at its start, 0 at its end. Here the
  // vector follows the first member from (10, 10) towards x = 50.
  Set_direction_vector(1, ring, &fx, &fy, &tx, &ty);
  EXPECT_EQ(fx, 10);
  EXPECT_EQ(tx, 50);

  // A curve of width 10 (2 pixels): point 1 within sqrt(5) widths of the end gives way to
  // point 2; the short form keeps point 1.
  VrRecord* curve = db.Curve(db.Blob(100, 100), db.Blob(140, 130),
                             {{100, 100}, {104, 101}, {120, 110}, {140, 130}});
  // Point 1 is (4, 1) from the start, a squared distance of 17. The limit is 5 times the squared
  // width of 2 pixels, 20, so the point is too near to give a steady direction.
  Set_direction_vector(1, curve, &fx, &fy, &tx, &ty);
  EXPECT_EQ(fx, 100);
  EXPECT_EQ(tx, 120);
  EXPECT_EQ(ty, 110);
  Set_short_direction_vector(1, curve, &fx, &fy, &tx, &ty);
  EXPECT_EQ(tx, 104);
  Set_direction_vector(0, curve, &fx, &fy, &tx, &ty);
  EXPECT_EQ(fx, 140);
  EXPECT_EQ(tx, 120);  // (120, 110) is 25 pixels away: far enough

  // Kinds without a direction.
  VrRecord* arc = db.Arc(a, c, 10, 60, 50);
  // The marker value shows that a refused kind leaves the outputs as they were; a caller that
  // ignores the error would go on with old coordinates.
  fx = 77;
  Set_direction_vector(1, arc, &fx, &fy, &tx, &ty);
  EXPECT_EQ(fx, 77);
  EXPECT_EQ(ReportedErrors().back().message, "Set_direction_vector() : Internal Error 213");
  // Strokes separate the two forms: the long one accepts them, the short one reports an error.
  VrRecord* stroke = db.Line(a, c, {}, kVrStroke);
  Set_direction_vector(1, stroke, &fx, &fy, &tx, &ty);
  EXPECT_EQ(fx, 10);
  Set_short_direction_vector(1, stroke, &fx, &fy, &tx, &ty);
  EXPECT_EQ(ReportedErrors().back().message, "Set_short_direction_vector() : Internal Error 213");
}

TEST_F(DesegCombineTest, EndAngleDifferencesFoldIntoAQuarterTurnRange) {
  DesegDatabase db;
  VrRecord* j = db.Blob(100, 100);
  VrRecord* east = db.Line(j, db.Blob(200, 100));
  VrRecord* west = db.Line(j, db.Blob(0, 100));
  VrRecord* eastToo = db.Line(j, db.Blob(300, 101));
  VrRecord* north = db.Line(j, db.Blob(100, 0));
  // The single-precision pi lies a little above a half turn.
  EXPECT_EQ(end_angle_difference(east, 1, west, 1), 0x7fffffff - 1073741853);
  // A full turn is 0x7fffffff. One pixel of rise over 200 is about 0.3 degrees, well within this
  // bound of about 0.9.
  EXPECT_LE(end_angle_difference(east, 1, eastToo, 1), 0x3fffffff / 200);
  // The raw difference is about three quarters of a turn; above a half turn it is taken from the
  // full turn, which leaves a quarter, 536870908.
  EXPECT_EQ(end_angle_difference(east, 1, north, 1), 0x7fffffff - 1610612739);
  EXPECT_EQ(short_end_angle_difference(east, 1, north, 1), 0x7fffffff - 1610612739);
}

TEST_F(DesegCombineTest, ChainHelpers) {
  DesegDatabase db;
  VrRecord* n[4] = {db.Blob(0, 0), db.Blob(10, 0), db.Blob(20, 0), db.Blob(30, 0)};
  // The third link is drawn backwards, from n[3] to n[2], so its flag below is 0: the chain enters
  // it at its end.
  VrRecord* links[3] = {db.Line(n[0], n[1], {10, 4}), db.Line(n[1], n[2], {20, 1}),
                        db.Line(n[3], n[2], {15, 5})};
  int flags[3] = {1, 1, 0};
  VrRecord* junction = nullptr;
  EXPECT_EQ(links_meet(links[0], 1, links[1], 1, &junction), 1);
  EXPECT_EQ(junction, n[1]);
  EXPECT_EQ(links_meet(links[1], 1, links[2], 0, &junction), 1);
  // With flag 1 the third link would be entered at n[3], which the second does not touch.
  EXPECT_EQ(links_meet(links[1], 1, links[2], 1, &junction), 0);
  // Widths are weighted and the division drops the fraction: (40 + 20 + 75) / 10 gives 13.
  EXPECT_EQ(weighted_mean_width(links, 3), (10u * 4 + 20 * 1 + 15 * 5) / 10);
  VrRecord* none[1] = {db.Line(n[0], n[3], {10, 0})};
  // A total weight of zero must be caught before the division; the mean is then 0.
  none[0]->weight = 0;
  EXPECT_EQ(weighted_mean_width(none, 1), 0u);
  // An odd count leaves the middle entry in place; flags move with their records.
  reverse_chain(links, flags, 3);
  EXPECT_EQ(links[1]->link.end_junction, n[2]);
  EXPECT_EQ(links[0]->link.start_junction, n[3]);
  // The flags change places but are not inverted: 1, 1, 0 becomes 0, 1, 1.
  EXPECT_EQ(flags[0], 0);
  EXPECT_EQ(flags[2], 1);

  // After the reversal links[0] joins n[3] and n[2]. With 0 as first argument it is therefore not
  // attached to n[1]; with 1 the same arguments pass without that topological tie.
  EXPECT_EQ(link_attached_at(0, n[1], links[0], 10, 0), 0);
  EXPECT_EQ(link_attached_at(1, n[1], links[0], 10, 0), 1);
  EXPECT_EQ(link_attached_at(0, n[3], links[0], 30, 0), 1);
  EXPECT_EQ(point_between(5, 0, 0, 0, 10, 0), 1);
  EXPECT_EQ(point_between(11, 0, 0, 0, 10, 0), 0);
  // Here the tested point is the middle pair, whereas point_between takes it first, and the answer
  // has the opposite sense. The point may lie off the line, as (5, 1) does.
  EXPECT_EQ(point_not_strictly_between(0, 0, 5, 1, 10, 0), 0);
  EXPECT_EQ(point_not_strictly_between(0, 0, 12, 0, 10, 0), 1);
  std::uint16_t fx = 0, fy = 0;
  foot_on_chord_line(5, 9, 0, 0, 10, 0, &fx, &fy);
  EXPECT_EQ(fx, 5);
  EXPECT_EQ(fy, 0);
  // A chord of no length has no direction to project on, so the point itself comes back.
  foot_on_chord_line(5, 9, 3, 3, 3, 3, &fx, &fy);
  EXPECT_EQ(fx, 5);
  EXPECT_EQ(fy, 9);
  EXPECT_EQ(cos_q15(10, 0, 0, 0, 0, 10), 0);
  // The middle pair is the vertex. The cosine of 45 degrees times 32767 is 23169.8, cut to 23169.
  EXPECT_EQ(cos_q15(10, 0, 0, 0, 10, 10), 23169);
  EXPECT_EQ(cos_q15(10, 0, 0, 0, -5, 0), -32767);

  VrRecord* piece = links[1];
  piece->flags &= static_cast<std::uint16_t>(~kVrLowFlags);
  mark_absorbed_line_piece(piece);
  EXPECT_EQ(piece->flags & 0x0FFF, 0x401);
  // Marking is not idempotent: a second call on the same piece adds bit 0x2.
  mark_absorbed_line_piece(piece);
  EXPECT_EQ(piece->flags & 0x0FFF, 0x403);
  VrRecord* arcPiece = links[2];
  arcPiece->flags &= static_cast<std::uint16_t>(~0x0FFF);
  mark_absorbed_arc_piece(arcPiece);
  EXPECT_EQ(arcPiece->flags & 0x0FFF, 0x404);
}

}  // namespace

}  // namespace cr2vlib_deseg_combine_test
