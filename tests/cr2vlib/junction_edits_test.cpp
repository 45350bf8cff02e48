/*
 * Checks the edits that change which junctions links end on: merging two junctions, collapsing a
 * line into one, taking owners off links and reversing links. Each test builds a few junctions and
 * links by hand, runs the edit and then compares both directions of the topology, the references a
 * junction holds and the junctions a link names, since an edit must keep the two in step.
 * Compounds count too: their ends must follow a merge, whether a piece's owner slot leads to them
 * or not.
 */
#include <gtest/gtest.h>

#include "raster/cr2vlib/junction_edits.h"
#include "raster/cr2vlib/record_names.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/database_builder.h"

namespace cr2vlib_junction_edits_test {

namespace {

class JunctionEditsTest : public Cr2vTest {
 protected:
  void SetUp() override {
    Cr2vTest::SetUp();
    // The base fixture has to be set up before an object is made; the tests then read the chains
    // of this object to see where records went.
    object_ = NewWorkObject();
  }
  VrObject* object_ = nullptr;
};

TEST_F(JunctionEditsTest, MergingTwoNodesGivesOneBlobThatEveryLinkNames) {
  VrRecord* a = NewJunction(kVrNode, 0, 0);
  VrRecord* b = NewJunction(kVrNode, 10, 0);
  VrRecord* far1 = NewJunction(kVrBlob, 0, 20);
  VrRecord* far2 = NewJunction(kVrBlob, 10, 20);
  VrRecord* l1 = NewLink(kVrLine, a, far1);
  VrRecord* l2 = NewLink(kVrLine, far2, a);
  VrRecord* l3 = NewLink(kVrLine, b, far2);
  VrRecord* l4 = NewLink(kVrArc, far1, b);
  // This compound is not passed to V_Link_record; l3's owner slot names it, and its start must
  // move from b to a with the merge.
  VrRecord* owner = V_Create_record(kVrJoinedLine);
  owner->link.start_junction = b;
  AddOwner(l3, owner);
  V_Merge_junctions(a, b);
  EXPECT_EQ(VrKind(a), kVrBlob);
  // The kept junction's own references come first, then those of the merged one, each group in its
  // old order.
  EXPECT_EQ(References(a), (std::vector<VrRecord*>{l1, l2, l3, l4}));
  for (VrRecord* l : {l1, l2, l3, l4})
    EXPECT_TRUE(l->link.start_junction == a || l->link.end_junction == a);
  EXPECT_EQ(owner->link.start_junction, a);
  EXPECT_EQ(object_->object.chains[kVrNode], nullptr);
  // Chains run from the newest record to the oldest. The node a changes kind, so it leaves the
  // node chain and enters the blob chain at its head, before far2 and far1.
  EXPECT_EQ(Chain(object_, kVrBlob), (std::vector<VrRecord*>{a, far2, far1}));
}

TEST_F(JunctionEditsTest, MergedReferenceCountsAndTheirContinuations) {
  const struct {
    int keep, gone, total, continuations;
  } cases[] = {{10, 5, 15, 1}, {25, 20, 45, 2}, {11, 0, 11, 0}, {0, 30, 30, 1}};
  for (auto c : cases) {
    SCOPED_TRACE(c.total);
    VrRecord* keep = NewJunction(kVrBlob, 0, 0);
    VrRecord* gone = NewJunction(kVrBlob, 4, 4);
    std::vector<VrRecord*> expected;
    for (int i = 0; i < c.keep; ++i) expected.push_back(NewLink(kVrLine, keep, nullptr));
    // Links to the merged junction hold it at their end and those to the kept one at their start,
    // so the lists cannot be confused and both ends of a link are exercised.
    for (int i = 0; i < c.gone; ++i) expected.push_back(NewLink(kVrLine, nullptr, gone));
    V_Merge_junctions(keep, gone);
    EXPECT_EQ(keep->junction.topo_count, c.total);
    EXPECT_EQ(VrContinuationCount(keep), c.continuations);
    EXPECT_EQ(References(keep), expected);
    // For the kept junction's links the end is null anyway; the check bites on the others, whose
    // end must have been repointed.
    for (VrRecord* l : expected) EXPECT_NE(l->link.end_junction, gone);
  }
}

TEST_F(JunctionEditsTest, MergedCentresWeightsWidthsAndShapes) {
  const struct {
    int keepX, goneX, centre;
    int keepWeight, goneWeight, weight;
  } cases[] = {{5, -6, 0, 30000, 5000, 32767}, {7, 8, 7, 100, 200, 300}, {-7, -8, -7, 32767, 0, 32767}};
  for (auto c : cases) {
    VrRecord* keep = NewJunction(kVrBlob, c.keepX, 2);
    VrRecord* gone = NewJunction(kVrBlob, c.goneX, 2);
    keep->weight = static_cast<std::uint16_t>(c.keepWeight);
    gone->weight = static_cast<std::uint16_t>(c.goneWeight);
    keep->width = 10;
    gone->width = 25;
    keep->junction.blob_counter = 2;
    gone->junction.blob_counter = 3;
    V_Merge_junctions(keep, gone);
    EXPECT_EQ(keep->junction.center_x, c.centre);
    EXPECT_EQ(keep->weight, c.weight);
    // The wider of the two widths wins, while the blob counters add up: 2 + 3 = 5.
    EXPECT_EQ(keep->width, 25);
    EXPECT_EQ(keep->junction.blob_counter, 5);
  }
  // A family-B list joining a list that begins with family A takes family A's kinds.
  VrRecord* keep = NewJunction(kVrBlob, 0, 0);
  VrRecord* gone = NewJunction(kVrBlob, 0, 0);
  VrShape* polygonA = NewShape(kVrShapePolygonA, 3);
  VrShape* discB = NewShape(kVrShapeDiscB, 0);
  VrShape* polygonB = NewShape(kVrShapePolygonB, 4);
  keep->junction.segments = polygonA;
  gone->junction.segments = discB;
  discB->next = polygonB;
  V_Merge_junctions(keep, gone);
  EXPECT_EQ(keep->junction.segments, polygonA);
  // The merged junction's shapes are hung behind the kept ones as the same records, with their
  // kinds changed in place.
  EXPECT_EQ(polygonA->next, discB);
  EXPECT_EQ(discB->kind, kVrShapeDiscA);
  EXPECT_EQ(polygonB->kind, kVrShapePolygonA);
  EXPECT_EQ(polygonA->kind, kVrShapePolygonA);
}

TEST_F(JunctionEditsTest, CollapsingALineMovesTheOwnerThatStartsOnIt) {
  VrRecord* a = NewJunction(kVrNode, 0, 0);
  VrRecord* b = NewJunction(kVrNode, 10, 0);
  VrRecord* c = NewJunction(kVrBlob, 50, 0);
  VrRecord* d = NewJunction(kVrBlob, 0, 30);
  VrRecord* line = NewLink(kVrLine, a, b);
  VrRecord* next = NewLink(kVrLine, b, c);
  VrRecord* side = NewLink(kVrLine, a, d);
  line->width = 10;
  line->weight = 10;
  a->weight = 5;
  VrRecord* owner = V_Create_record(kVrJoinedLine);
  owner->link.start_junction = a;
  owner->link.end_junction = c;
  owner->link.end_x = 50;
  V_Link_record(owner);
  AddOwner(line, owner);
  AddOwner(next, owner);

  V_Collapse_line(line);
  EXPECT_EQ(owner->link.start_junction, a);
  // With its first piece gone, the compound starts where the next piece does, at x = 10, although
  // the junction it names has moved its centre to 5.
  EXPECT_EQ(owner->link.start_x, 10);
  EXPECT_EQ(next->link.start_junction, a);
  EXPECT_EQ(VrKind(a), kVrBlob);
  EXPECT_EQ(References(a), (std::vector<VrRecord*>{side, next}));
  // The collapsed line leaves its area to the junction: 5 + 10 x 10 = 105.
  EXPECT_EQ(a->weight, 105);
  EXPECT_EQ(a->junction.center_x, 5);
  EXPECT_EQ(Chain(object_, kVrLine), (std::vector<VrRecord*>{side, next}));
  EXPECT_EQ(Chain(object_, kVrNode), std::vector<VrRecord*>{});
}

// A compound whose pieces all collapsed away before is left closed on one junction with no piece
// there to lead the merge to it; when that junction merges into another, the compound must
// follow, not keep naming the freed junction.
TEST_F(JunctionEditsTest, AClosedCompoundWithoutPiecesFollowsItsJunctionIntoTheMerge) {
  VrRecord* a = NewJunction(kVrBlob, 0, 0);
  VrRecord* b = NewJunction(kVrBlob, 10, 0);
  VrRecord* line = NewLink(kVrLine, a, b);
  line->width = 10;
  line->weight = 1;
  VrRecord* closed = V_Create_record(kVrJoinedLine);
  // No link has this compound in an owner slot, so following the pieces of b would never reach it.
  closed->link.start_junction = b;
  closed->link.end_junction = b;
  closed->link.start_x = closed->link.end_x = 10;
  V_Link_record(closed);

  V_Collapse_line(line);
  EXPECT_EQ(closed->link.start_junction, a);
  EXPECT_EQ(closed->link.end_junction, a);
  // The merge frees b, so a compound end left on it would show up here as a dangling name.
  EXPECT_TRUE(VrDanglingNames().empty());
}

TEST_F(JunctionEditsTest, CollapsingALineThatItsOwnerCoincidesWithDeletesTheOwner) {
  VrRecord* a = NewJunction(kVrBlob, 0, 0);
  VrRecord* b = NewJunction(kVrBlob, 3, 0);
  VrRecord* other = NewJunction(kVrBlob, 3, 9);
  VrRecord* line = NewLink(kVrLine, a, b);
  VrRecord* stub = NewLink(kVrLine, a, other);
  VrRecord* owner = V_Create_record(kVrJoinedLine);
  // The compound's end points are now those of the line, (0,0) and (3,0), which is what makes it
  // coincide although it also owns the stub.
  owner->link.end_x = 3;
  V_Link_record(owner);
  AddOwner(line, owner);
  AddOwner(stub, owner);
  V_Start_scan(1u << kVrJoinedLine, 0);
  // The scan stands on the compound when the collapse deletes it; the next step must still find
  // the end of the chain and not go through the deleted record.
  ASSERT_EQ(V_Next_scan_record(), owner);
  V_Collapse_line(line);
  EXPECT_EQ(V_Next_scan_record(), nullptr);
  EXPECT_EQ(object_->object.chains[kVrJoinedLine], nullptr);
  // The surviving stub must lose its owner slot as well, or it would name a deleted compound.
  EXPECT_EQ(stub->link.owners[0], nullptr);
  EXPECT_EQ(References(a), std::vector<VrRecord*>{stub});
}

TEST_F(JunctionEditsTest, OwnerRemovalOrientationAndSharing) {
  VrRecord* polyline = V_Create_record(kVrPolyline);
  VrRecord* owner = V_Create_record(kVrJoinedLine);
  VrRecord* second = V_Create_record(kVrJoinedLine);
  VrRecord* member = V_Create_record(kVrLine);
  VrRecord* plain = V_Create_record(kVrLine);
  member->link.polyline_owner = polyline;
  for (VrRecord* r : {member, plain}) {
    r->flags |= kVrMarks;
    AddOwner(r, owner);
  }
  AddOwner(plain, second);
  // One owner is left after this, so the marks stay.
  V_Remove_owner(plain, second);
  EXPECT_EQ(plain->flags & kVrMarks, kVrMarks);
  V_Remove_owner(member, owner);
  V_Remove_owner(plain, owner);
  // Both links have now lost their last owner, but the member still belongs to a polyline and
  // keeps its marks; the plain one drops them.
  EXPECT_EQ(member->flags & kVrMarks, kVrMarks);
  EXPECT_EQ(plain->flags & kVrMarks, 0);
  EXPECT_EQ(V_Has_owner(plain, owner), 0);
  V_Mark_record(plain);
  EXPECT_EQ(plain->flags & kVrMarkOwned, kVrMarkOwned);

  // (x2 - x1)(py - y1) - (y2 - y1)(px - x1) < 0 keeps a line; otherwise it is reversed.
  VrRecord* s = NewJunction(kVrBlob, 1, 1);
  VrRecord* e = NewJunction(kVrBlob, 5, 1);
  VrRecord* line = NewLink(kVrLine, s, e);
  // The point (3,-4) gives 10 x -4 - 0 x 3 = -40, so the line stays; (3,4) below gives 40 and
  // swaps its ends, coordinates included.
  V_Orient_line(line, 3, -4, 0, 0, 10, 0);
  EXPECT_EQ(line->link.start_junction, s);
  V_Orient_line(line, 3, 4, 0, 0, 10, 0);
  EXPECT_EQ(line->link.start_junction, e);
  EXPECT_EQ(line->link.start_x, 5);
  VrRecord* arc = NewLink(kVrArc, s, e);
  // With its centre at y = 7 this arc answers the other way round from the line: the point giving
  // 40 keeps it and the one giving -40 reverses it.
  arc->link.center_y = 7;
  V_Orient_line(arc, 3, 4, 0, 0, 10, 0);
  EXPECT_EQ(arc->link.start_junction, s);
  V_Orient_line(arc, 3, -4, 0, 0, 10, 0);
  EXPECT_EQ(arc->link.start_junction, e);
  EXPECT_EQ(V_Share_junction(line, arc), 1);
  // A new junction and a null end: neither is one of the line's junctions, so nothing is shared.
  VrRecord* apart = NewLink(kVrLine, NewJunction(kVrBlob, 0, 0), nullptr);
  EXPECT_EQ(V_Share_junction(line, apart), 0);
}

TEST_F(JunctionEditsTest, CompoundPassingThroughAJunctionOwnsTwoOfItsLinks) {
  VrRecord* middle = NewJunction(kVrNode, 5, 5);
  VrRecord* a = NewJunction(kVrBlob, 0, 5);
  VrRecord* b = NewJunction(kVrBlob, 9, 5);
  VrRecord* left = NewLink(kVrLine, a, middle);
  VrRecord* right = NewLink(kVrLine, middle, b);
  VrRecord* compound = V_Create_record(kVrJoinedLine);
  compound->link.start_junction = a;
  compound->link.end_junction = b;
  // With only one of the two links at the middle owned, the compound does not yet count as passing
  // through.
  AddOwner(left, compound);
  EXPECT_EQ(V_Owner_passes_junction(compound, middle), 0);
  AddOwner(right, compound);
  EXPECT_EQ(V_Owner_passes_junction(compound, middle), 1);
  // At its own end a the compound owns a single link, so it ends there and does not pass.
  EXPECT_EQ(V_Owner_passes_junction(compound, a), 0);
  // An extended compound is refused even though it still owns both links at the middle.
  compound->flags |= kVrExtended;
  EXPECT_EQ(V_Owner_passes_junction(compound, middle), 0);
}

}  // namespace

}  // namespace cr2vlib_junction_edits_test
