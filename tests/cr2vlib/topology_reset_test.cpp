/*
 * Checks how V_Reset_topology and its handle driver turn joined records into plain ones: a joined
 * record takes the basic kind and the places its pieces had in the junctions' reference lists, and
 * the pieces leave the chains. The tests build junctions and links in a work object, join some of
 * them, run the reset and then read chains, references and flags. The work object is global state,
 * so it has to be set before records are made for a particular object.
 */
#include <gtest/gtest.h>

#include "raster/cr2vlib/database_handle.h"
#include "raster/cr2vlib/pass_drivers.h"
#include "raster/cr2vlib/topology_reset.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/database_builder.h"

namespace cr2vlib_topology_reset_test {

namespace {

class TopologyResetTest : public Cr2vTest {
 protected:
  void SetUp() override {
    Cr2vTest::SetUp();
    object_ = NewWorkObject();
  }
  // A joined record of the kind from a to b that owns the pieces, which carry the owned mark.
  VrRecord* Join(int kind, VrRecord* a, VrRecord* b, std::initializer_list<VrRecord*> pieces) {
    VrRecord* joined = V_Create_record(kind);
    joined->link.start_junction = a;
    joined->link.end_junction = b;
    V_Link_record(joined);
    // Naming one piece in several Join calls gives it several owners, and their order matters: the
    // reset puts the first owner in the piece's slot and appends the others.
    for (VrRecord* piece : pieces) {
      AddOwner(piece, joined);
      piece->flags |= kVrMarkOwned;
    }
    return joined;
  }
  VrObject* object_ = nullptr;
};

TEST_F(TopologyResetTest, JoinedLineReplacesItsPiecesAndItsInnerNodeGoes) {
  VrRecord* s = NewJunction(kVrBlob, 0, 0);
  VrRecord* n = NewJunction(kVrNode, 5, 0);
  VrRecord* e = NewJunction(kVrBlob, 9, 0);
  VrRecord* p1 = NewLink(kVrLine, s, n);
  VrRecord* p2 = NewLink(kVrLine, n, e);
  VrRecord* joined = Join(kVrJoinedLine, s, e, {p1, p2});
  // Stray low bits and a work value are planted to show that the reset clears them; only the kind,
  // held from bit 12 up, remains.
  joined->flags |= 0x21;
  joined->work = 9;
  s->flags |= kVrExtended | 0x3;
  V_Reset_topology();
  EXPECT_EQ(Chain(object_, kVrNode), std::vector<VrRecord*>{});
  EXPECT_EQ(Chain(object_, kVrLine), std::vector<VrRecord*>{joined});
  EXPECT_EQ(Chain(object_, kVrJoinedLine), std::vector<VrRecord*>{});
  EXPECT_EQ(joined->flags, kVrLine << 12);
  EXPECT_EQ(joined->work, 0);
  EXPECT_EQ(s->flags, kVrBlob << 12);
  EXPECT_EQ(References(s), std::vector<VrRecord*>{joined});
  EXPECT_EQ(References(e), std::vector<VrRecord*>{joined});
}

// A node has room for two references, here piece and plain. The first owner takes piece's slot and
// the second is appended, giving 2 - 1 + 2 = 3, so the node has to become a blob.
TEST_F(TopologyResetTest, NodeWhoseLinkHasTwoOwnersBecomesABlob) {
  VrRecord* n = NewJunction(kVrNode, 5, 0);
  VrRecord* x = NewJunction(kVrBlob, 0, 0);
  VrRecord* y = NewJunction(kVrBlob, 9, 0);
  VrRecord* piece = NewLink(kVrLine, x, n);
  VrRecord* plain = NewLink(kVrArc, n, y);
  VrRecord* first = Join(kVrJoinedLine, x, y, {piece});
  VrRecord* second = Join(kVrJoinedArc, x, y, {piece});
  V_Reset_topology();
  EXPECT_EQ(VrKind(n), kVrBlob);
  EXPECT_EQ(References(n), (std::vector<VrRecord*>{first, plain, second}));
  EXPECT_EQ(VrKind(second), kVrArc);
  EXPECT_EQ(Chain(object_, kVrNode), std::vector<VrRecord*>{});
}

// The first owner replaces links[0] in place and three more go to the end: 11 - 1 + 4 = 14. Eleven
// fit in the blob itself, so one continuation record holds the rest.
TEST_F(TopologyResetTest, ElevenReferencesWithFourOwnersGiveFourteen) {
  VrRecord* blob = NewJunction(kVrBlob, 0, 0);
  std::vector<VrRecord*> links;
  for (int i = 0; i < 11; ++i) links.push_back(NewLink(kVrStroke, blob, nullptr));
  VrRecord* owners[4];
  for (VrRecord*& owner : owners) owner = Join(kVrJoinedStroke, blob, nullptr, {links[0]});
  V_Reset_topology();
  std::vector<VrRecord*> expected = {owners[0]};
  expected.insert(expected.end(), links.begin() + 1, links.end());
  expected.insert(expected.end(), {owners[1], owners[2], owners[3]});
  EXPECT_EQ(References(blob), expected);
  EXPECT_EQ(VrContinuationCount(blob), 1);
}

// Both references of loop go to pieces of one joined record. If that record starts and ends at a,
// loop is no end of it and goes, leaving two of three blobs; if a joined circle ends at loop, the
// junction stays.
TEST_F(TopologyResetTest, LoopJunctionsOfJoinedRecordsAreDeleted) {
  const struct {
    int joinedKind;
    bool atItsEnd;
    bool deleted;
  } cases[] = {{kVrJoinedLine, false, true}, {kVrJoinedArc, false, true},
               {kVrJoinedCircle, false, true}, {kVrJoinedCircle, true, false}};
  for (auto c : cases) {
    SCOPED_TRACE(c.joinedKind);
    V_Set_first_object(nullptr);
    VrObject* object = NewWorkObject();
    VrRecord* a = NewJunction(kVrBlob, 0, 0);
    VrRecord* loop = NewJunction(kVrBlob, 5, 5);
    NewLink(kVrLine, a, NewJunction(kVrBlob, 9, 9));
    VrRecord* p1 = NewLink(kVrArc, a, loop);
    VrRecord* p2 = NewLink(kVrArc, loop, a);
    Join(c.joinedKind, a, c.atItsEnd ? loop : a, {p1, p2});
    V_Reset_topology();
    EXPECT_EQ(Chain(object, kVrBlob).size(), c.deleted ? 2u : 3u);
  }
}

TEST_F(TopologyResetTest, PolylineMembersKeepTheirMarks) {
  VrRecord* polyline = V_Create_record(kVrPolyline);
  V_Link_record(polyline);
  VrRecord* member = NewLink(kVrLine, nullptr, nullptr);
  member->link.polyline_owner = polyline;
  member->flags |= kVrMarkMember | 0x3F;
  member->work = 4;
  VrRecord* joinedMember = V_Create_record(kVrJoinedLine);
  joinedMember->link.polyline_owner = polyline;
  joinedMember->flags |= kVrMarkMember | 0x1;
  V_Link_record(joinedMember);
  V_Reset_topology();
  EXPECT_EQ(member->flags, (kVrLine << 12) | kVrMarkMember);
  EXPECT_EQ(member->work, 0);
  EXPECT_EQ(joinedMember->flags, (kVrLine << 12) | kVrMarkMember);
}

TEST_F(TopologyResetTest, HandleDriverResetsEachObjectAloneAndKeepsTheirLinks) {
  VrDatabaseHandle* handle = vrCreateVrDatabaseHandle();
  VrObject* objects[3];
  for (int i = 2; i >= 0; --i) {
    // Adding puts an object at the head of the handle's list, so counting down leaves objects[0]
    // first.
    objects[i] = V_Create_record(kVrObject);
    vrAddObject(objects[i], handle);
  }
  // Without joined lines, arcs or circles nothing changes, work bits included.
  V_Set_work_object(objects[1]);
  V_Set_first_object(objects[1]);
  VrRecord* stroke = NewLink(kVrStroke, nullptr, nullptr);
  stroke->flags |= 0x7;
  VrRecord* joinedStroke = Join(kVrJoinedStroke, nullptr, nullptr, {});
  // An object outside the handle is made current, so the checks can tell that the driver restores
  // the scan state and the work object.
  VrObject* outsider = V_Create_record(kVrObject);
  V_Set_first_object(outsider);
  V_Set_work_object(outsider);
  vrResetTopology(handle);
  EXPECT_EQ(stroke->flags, (kVrStroke << 12) | 0x7);
  EXPECT_EQ(VrKind(joinedStroke), kVrJoinedStroke);

  for (VrObject* object : objects) {
    V_Set_work_object(object);
    VrRecord* s = NewJunction(kVrBlob, 0, 0);
    VrRecord* e = NewJunction(kVrBlob, 4, 0);
    Join(kVrJoinedArc, s, e, {NewLink(kVrArc, s, e)});
  }
  V_Set_work_object(outsider);
  vrResetTopology(handle);
  EXPECT_EQ(V_Get_scan_state()->next, outsider);
  EXPECT_EQ(V_Get_work_object(), outsider);
  EXPECT_EQ(handle->first_object, objects[0]);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(objects[i]->previous, i > 0 ? objects[i - 1] : nullptr);
    EXPECT_EQ(objects[i]->next, i < 2 ? objects[i + 1] : nullptr);
    EXPECT_EQ(Chain(objects[i], kVrArc).size(), 1u);
    EXPECT_EQ(objects[i]->object.chains[kVrJoinedArc], nullptr);
  }
  // The joined stroke that was left alone before is converted now, because its object has since
  // received a joined arc.
  EXPECT_EQ(VrKind(joinedStroke), kVrStroke);
}

}  // namespace

}  // namespace cr2vlib_topology_reset_test
