// Hole filling and blob merging on small fixture databases: the weights that loops and twin
// links give back to their junctions, which pairs are merged, and how compounds that repeat a
// piece, short wide shared pieces, loop pieces and orphaned closed compounds are settled.
#include <gtest/gtest.h>

#include <vector>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/hole_filling.h"
#include "raster/cr2vlib/topology_references.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/deseg_fixture.h"

namespace cr2vlib_hole_filling_test {

namespace {

using HoleFillingTest = Cr2vTest;

TEST_F(HoleFillingTest, LoopLinesGiveTheirMassToTheirJunction) {
  struct Case {
    int loopWeight, loopWidth, blobWeight;
    bool removed;
    int blobAfter;
  };
  const Case cases[] = {
      {10, 25, 100, true, 350},
      {11, 25, 100, false, 100},
      {10, 25, 32600, true, 0x7fff},  // 32600 + 250 is capped
      {1, 40, 7, true, 47},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "loop weight " << c.loopWeight);
    DesegDatabase db;
    VrRecord* blob = db.Blob(100, 100);
    blob->weight = static_cast<std::uint16_t>(c.blobWeight);
    VrRecord* stroke = db.Line(blob, db.Blob(200, 100));
    db.LineAt(blob, blob, {100, 100}, {104, 102}, {c.loopWidth, c.loopWeight});
    Fill_holes();
    EXPECT_EQ(ChainRecords(db.object(), kVrLine).size(), c.removed ? 1u : 2u);
    EXPECT_EQ(blob->weight, c.blobAfter);
    EXPECT_EQ(TopoReferences(blob).size(), c.removed ? 1u : 3u);
    EXPECT_EQ(TopoReferences(blob)[0], stroke);
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

// A pinhole in a thick stroke that the vectoriser closed into a tiny circle at the stroke's blob
// is filled like a loop line; a small circle alone at its junction, or a heavier one, stays.
TEST_F(HoleFillingTest, TinyCirclesRingingAPinholeOfAStrokeAreFilled) {
  struct Case {
    int circleWeight;
    bool withStroke;
    bool removed;
  };
  const Case cases[] = {{10, true, true}, {11, true, false}, {8, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "weight " << c.circleWeight << " stroke " << c.withStroke);
    DesegDatabase db;
    VrRecord* blob = db.Blob(100, 100);
    blob->weight = 50;
    if (c.withStroke) db.Line(blob, db.Blob(200, 100));
    db.Arc(blob, blob, 102, 100, 2, {14, c.circleWeight}, kVrCircle);
    Fill_holes();
    EXPECT_EQ(ChainRecords(db.object(), kVrCircle).size(), c.removed ? 0u : 1u);
    EXPECT_EQ(blob->weight, c.removed ? 50 + 14 * c.circleWeight : 50);
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

// A pinhole in the cap of a stroke leaves a loop at the junction where the stroke's line ends:
// filled, it lets the line reach along its own direction as far as the loop did, by no more than
// a pen width and a pixel. A junction that also holds another stroke keeps its ends as they are.
TEST_F(HoleFillingTest, ALineReachesOverTheFilledPinholeInItsCap) {
  struct Case {
    const char* what;
    int penWidth;
    bool branch;
    int endX;
  } cases[] = {
      {"cap of a 5 px pen", 25, false, 104},
      {"loop beyond a 2 px pen", 10, false, 100},
      {"junction of two strokes", 25, true, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DesegDatabase db;
    VrRecord* cap = db.Blob(100, 100);
    VrRecord* line = db.Line(db.Blob(10, 100), cap, {c.penWidth, 0});
    if (c.branch) db.Line(cap, db.Blob(100, 200), {c.penWidth, 0});
    db.LineAt(cap, cap, {100, 100}, {104, 101}, {c.penWidth, 6});
    Fill_holes();
    EXPECT_EQ(ChainRecords(db.object(), kVrLine).size(), c.branch ? 2u : 1u);
    EXPECT_EQ(line->link.end_x, c.endX);
    EXPECT_EQ(line->link.end_y, 100);
    EXPECT_EQ(line->link.start_x, 10);
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

TEST_F(HoleFillingTest, ALoopAtANodeLeavesABlob) {
  DesegDatabase db;
  VrRecord* node = db.Node(50, 50);
  db.LineAt(node, node, {50, 50}, {53, 50}, {10, 4});
  Fill_holes();
  EXPECT_TRUE(ChainRecords(db.object(), kVrLine).empty());
  EXPECT_EQ(VrKind(node), kVrBlob);
  EXPECT_EQ(node->junction.topo_count, 0);
  EXPECT_EQ(node->weight, 40);
  EXPECT_EQ(DatabaseProblems(), "");
}

TEST_F(HoleFillingTest, TwinLinksBetweenTwoBlobsMergeThem) {
  struct Case {
    const char* name;
    int firstWeight, secondWeight;
    bool endIsNode;
    bool merged;
  };
  const Case cases[] = {
      {"both light", 10, 10, false, true},
      {"one of weight 11", 10, 11, false, false},
      {"blob and node", 5, 5, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesegDatabase db;
    VrRecord* a = db.Blob(100, 100);
    a->weight = 300;
    VrRecord* b = c.endIsNode ? db.Node(106, 100) : db.Blob(106, 100);
    b->weight = 200;
    a->width = 30;
    b->width = 45;
    VrRecord* outA = db.Line(db.Blob(20, 100), a);
    VrRecord* outB = c.endIsNode ? nullptr : db.Line(b, db.Blob(200, 100));
    db.LineAt(a, b, {100, 99}, {106, 99}, {20, c.firstWeight});
    db.LineAt(b, a, {106, 101}, {100, 101}, {15, c.secondWeight});
    Fill_holes();
    if (c.merged) {
      // The later link is scanned first, so its start blob b keeps the pair's mass:
      // 15 x 10 + 20 x 10 + 200, then a's 300 with the merge.
      EXPECT_EQ(ChainRecords(db.object(), kVrBlob).size(), 3u);
      EXPECT_EQ(ChainRecords(db.object(), kVrLine).size(), 2u);
      EXPECT_EQ(b->weight, 850);
      EXPECT_EQ(b->width, 45);
      EXPECT_EQ(b->junction.center_x, 103);
      EXPECT_EQ(TopoReferences(b), (std::vector<VrRecord*>{outB, outA}));
      EXPECT_EQ(outA->link.end_junction, b);
    } else {
      EXPECT_EQ(ChainRecords(db.object(), kVrLine).size(), c.endIsNode ? 3u : 4u);
      EXPECT_EQ(a->weight, 300);
    }
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

TEST_F(HoleFillingTest, AStartBlobWithFiftyReferencesIsNeverPaired) {
  for (const int spokes : {47, 48}) {
    SCOPED_TRACE(spokes);
    DesegDatabase db;
    VrRecord* a = db.Blob(500, 500);
    for (int i = 0; i < spokes; ++i) db.Line(a, db.Blob(600, 400 + 4 * i));
    VrRecord* b = db.Blob(506, 500);
    db.LineAt(a, b, {500, 499}, {506, 499}, {10, 6});
    db.LineAt(a, b, {500, 501}, {506, 501}, {10, 6});
    // The pair makes the start blob's count spokes + 2.
    Fill_holes();
    EXPECT_EQ(ChainRecords(db.object(), kVrLine).size(), spokes + (spokes + 2 < 50 ? 0u : 2u));
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

TEST_F(HoleFillingTest, ShortWideSharedPiecesCollapseIntoTheirJunction) {
  for (const int weight : {10, 11}) {
    SCOPED_TRACE(weight);
    DesegDatabase db;
    VrRecord* a = db.Blob(10, 100);
    VrRecord* b = db.Blob(100, 100);
    VrRecord* c = db.Blob(104, 100);
    VrRecord* d = db.Blob(200, 100);
    VrRecord* left = db.Line(a, b);
    VrRecord* shared = db.Line(b, c, {20, weight});
    VrRecord* right = db.Line(c, d);
    VrRecord* first = db.Compound(kVrJoinedLine, {left, shared});
    VrRecord* second = db.Compound(kVrJoinedLine, {shared, right});
    Merge_adjacent_blobs();
    if (weight == 10) {
      EXPECT_EQ(ChainRecords(db.object(), kVrLine), (std::vector<VrRecord*>{right, left}));
      EXPECT_EQ(right->link.start_junction, b);
      EXPECT_EQ(first->link.end_junction, b);
      EXPECT_EQ(first->link.end_x, 100);
      EXPECT_EQ(second->link.start_junction, b);
      EXPECT_EQ(second->link.start_x, 104);
      EXPECT_EQ(b->weight, 200);
    } else {
      EXPECT_EQ(ChainRecords(db.object(), kVrLine).size(), 3u);
      EXPECT_EQ(ChainRecords(db.object(), kVrBlob).size(), 4u);
    }
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

TEST_F(HoleFillingTest, CompoundsRepeatingTheirOnlyPieceAreDeleted) {
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    DesegDatabase db;
    VrRecord* a = db.Blob(10, 100);
    VrRecord* b = db.Blob(100, 100);
    VrRecord* piece = db.Line(a, b);
    VrRecord* other = db.Line(b, db.Blob(150, 100));
    VrRecord* repeat = db.Compound(kVrJoinedLine, {piece});
    VrRecord* longer = db.Compound(kVrJoinedLine, {piece, other});
    if (reversed) {
      std::swap(repeat->link.start_x, repeat->link.end_x);
      std::swap(repeat->link.start_junction, repeat->link.end_junction);
    }
    // The piece must have a second owner for the blob merging to look at it.
    std::swap(piece->link.owners[0], piece->link.owners[1]);
    Merge_adjacent_blobs();
    EXPECT_EQ(ChainRecords(db.object(), kVrJoinedLine), (std::vector<VrRecord*>{longer}));
    EXPECT_EQ(piece->link.owners[0], longer);
    EXPECT_EQ(piece->link.owners[1], nullptr);
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

// A compound found repeating one piece is deleted while another of its pieces, owned by it alone
// and never visited by the scan, still names it; a shared piece collapsing later merges the
// junction of that other piece and repoints the ends of every owner there. The compound must
// still be readable then, and no slot may name it once the merging is done.
TEST_F(HoleFillingTest, ADeletedRepeatingCompoundIsNotReadThroughItsOtherPieces) {
  DesegDatabase db;
  VrRecord* a = db.Blob(10, 100);
  VrRecord* b = db.Blob(100, 100);
  VrRecord* c = db.Blob(104, 100);
  VrRecord* d = db.Blob(200, 100);
  VrRecord* e = db.Blob(100, 300);
  VrRecord* f = db.Blob(200, 300);
  VrRecord* left = db.Line(a, b);
  VrRecord* shared = db.Line(b, c, {20, 10});
  VrRecord* right = db.Line(c, d);
  VrRecord* other = db.Line(c, db.Blob(104, 200));
  VrRecord* repeated = db.Line(e, f);
  VrRecord* beyond = db.Line(f, db.Blob(300, 300));
  db.Compound(kVrJoinedLine, {left, shared});
  db.Compound(kVrJoinedLine, {shared, right});
  VrRecord* repeating = db.Compound(kVrJoinedLine, {repeated, other});
  repeating->link.end_junction = f;
  repeating->link.end_x = repeated->link.end_x;
  repeating->link.end_y = repeated->link.end_y;
  VrRecord* longer = db.Compound(kVrJoinedLine, {repeated, beyond});
  Merge_adjacent_blobs();
  EXPECT_EQ(ChainRecords(db.object(), kVrJoinedLine).size(), 3u);
  EXPECT_EQ(other->link.start_junction, b);
  EXPECT_EQ(other->link.owners[0], nullptr);
  EXPECT_EQ(repeated->link.owners[0], longer);
  EXPECT_EQ(repeated->link.owners[1], nullptr);
  EXPECT_EQ(DatabaseProblems(), "");
}

TEST_F(HoleFillingTest, LoopPiecesOfACompoundGoAndTheCompoundEndsOnItsOtherPiece) {
  DesegDatabase db;
  VrRecord* a = db.Blob(10, 100);
  VrRecord* b = db.Blob(100, 100);
  VrRecord* piece = db.Line(a, b);
  VrRecord* loop = db.LineAt(b, b, {100, 100}, {103, 100}, {10, 20});
  VrRecord* compound = db.Compound(kVrJoinedLine, {piece, loop});
  compound->link.end_x = 103;  // the compound ended on the loop's far point
  Merge_adjacent_blobs();
  EXPECT_EQ(ChainRecords(db.object(), kVrLine), (std::vector<VrRecord*>{piece}));
  EXPECT_EQ(TopoReferences(b), (std::vector<VrRecord*>{piece}));
  EXPECT_EQ(compound->link.end_x, 100);
  EXPECT_EQ(compound->link.end_y, 100);
  EXPECT_EQ(DatabaseProblems(), "");
}

TEST_F(HoleFillingTest, AClosedCompoundWhoseJunctionLostItsPiecesBecomesAPlainClosedLink) {
  DesegDatabase db;
  VrRecord* j = db.Blob(150, 100);
  VrRecord* k = db.Blob(50, 100);
  VrRecord* upper = db.Arc(j, k, 100, 100, 50);
  VrRecord* lower = db.Arc(k, j, 100, 100, 50);
  VrRecord* known = db.Compound(kVrJoinedArc, {upper, lower});
  // A closed compound at a junction that references none of its pieces.
  VrRecord* m = db.Blob(100, 50);
  VrRecord* orphan = db.Compound(kVrJoinedArc, {upper, lower});
  orphan->link.start_junction = m;
  orphan->link.end_junction = m;
  Merge_adjacent_blobs();
  EXPECT_EQ(VrKind(orphan), kVrArc);
  EXPECT_EQ(TopoReferences(m), (std::vector<VrRecord*>{orphan, orphan}));
  EXPECT_EQ(VrKind(known), kVrJoinedArc);
  EXPECT_EQ(TopoReferences(j), (std::vector<VrRecord*>{upper, lower}));
}

}  // namespace

}  // namespace cr2vlib_hole_filling_test
