#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "raster/cr2vlib/collinear_deseg.h"
#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/link_quadtree.h"
#include "raster/cr2vlib/locational_read.h"
#include "raster/cr2vlib/record_combination.h"
#include "raster/cr2vlib/topology_references.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/deseg_fixture.h"

namespace cr2vlib_deseg_collinear_test {

namespace {

constexpr std::uint16_t kLines = 1 << kVrLine;

class DesegCollinearTest : public Cr2vTest {
 protected:
  void SetUp() override {
    Cr2vTest::SetUp();
    Reset_locational_reads();
    Set_regres_error_limit(256);
    Set_locational_kinds(kLines);  // as the pass sets it for its chains
  }
  void TearDown() override {
    Reset_locational_reads();
    Cr2vTest::TearDown();
  }
};

std::vector<VrRecord*> ChainOf(VrObject* object, int kind) {
  std::vector<VrRecord*> records;
  for (VrRecord* r = object->object.chains[kind]; r; r = r->next) records.push_back(r);
  return records;
}

// A straight stroke along y = 100 from x = 20, broken into pieces of `step` pixels at junctions
// whose y jitters by up to a pixel; blobs at the two ends and between pieces when `gap` leaves
// room between them.
std::vector<VrRecord*> BrokenLine(DesegDatabase& db, int pieces, int step, int gap,
                                  std::mt19937& random) {
  std::vector<VrRecord*> links;
  VrRecord* previous = db.Blob(20, 100);
  for (int i = 0; i < pieces; ++i) {
    const int x = 20 + (i + 1) * step;
    const int y = 100 + static_cast<int>(random() % 2);
    const bool last = i == pieces - 1;
    VrRecord* next = (last || gap) ? db.Blob(x, y) : db.Node(x, y);
    links.push_back(db.Line(previous, next));
    previous = gap ? db.Blob(x + gap, y) : next;
  }
  return links;
}

TEST_F(DesegCollinearTest, ABrokenStraightLineBecomesOneJoinedLineInBothModes) {
  std::mt19937 random(11);
  for (int spatial = 0; spatial < 2; ++spatial) {
    for (int pieces = 3; pieces <= 10; ++pieces) {
      DesegDatabase db;
      const std::vector<VrRecord*> links = BrokenLine(db, pieces, 23, spatial ? 6 : 0, random);
      VrQuadTree* tree = spatial ? Build_link_quadtree(0, 0, 1000, 1000) : nullptr;
      Set_locational_quadtree(tree);
      Deseg_collinear_links(kVrLine, kLines, spatial ? 30 : 0, 0, 0, 0);
      const std::vector<VrRecord*> joined = ChainOf(db.object(), kVrJoinedLine);
      ASSERT_EQ(joined.size(), 1u) << pieces << " spatial " << spatial << "\n" << DumpDatabase();
      VrRecord* line = joined[0];
      for (VrRecord* piece : links) {
        EXPECT_EQ(piece->link.owners[0], line);
        EXPECT_EQ(piece->flags & 0x0FFF, 0x401);
      }
      // The joined line runs from the first piece's start to the last piece's end.
      EXPECT_EQ(line->link.start_junction, links.front()->link.start_junction);
      EXPECT_EQ(line->link.end_junction, links.back()->link.end_junction);
      EXPECT_EQ(line->link.start_x, 20);
      EXPECT_EQ(line->link.end_x, links.back()->link.end_x);
      EXPECT_NEAR(line->link.mid_y, 100, 1);
      EXPECT_GE(std::abs(line->link.dir_x), 32700);
      unsigned points = 0;
      for (VrRecord* piece : links) points += piece->link.regression->n;
      EXPECT_EQ(line->link.regression->n, points);
      EXPECT_EQ(line->weight, points);
      EXPECT_EQ(line->width, 10);
      EXPECT_EQ(DatabaseProblems(), "") << DumpDatabase();
      Set_locational_quadtree(nullptr);
      Quadtree_free(tree);
    }
  }
}

TEST_F(DesegCollinearTest, TheChainListsItsMembersFromStartToEnd) {
  std::mt19937 random(5);
  DesegDatabase db;
  const std::vector<VrRecord*> links = BrokenLine(db, 7, 20, 0, random);
  static DesegChain chain;
  Build_collinear_chain(links[3], &chain, 0);
  ASSERT_EQ(chain.count, 7);
  EXPECT_EQ(chain.first_count, 4);
  reverse_chain(chain.members, chain.end_flags, chain.first_count);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(chain.members[i], links[i]) << i;
    EXPECT_EQ(chain.end_flags[i], 1) << i;
  }
  EXPECT_EQ(chain.start_x, 20);
  EXPECT_EQ(chain.end_x, 160);
}

// Straight records not absorbed by a compound that run from x0 to x1: a joined line, or a line
// that combining two touching pieces made.
int SpanningRecords(VrObject* object, int x0, int x1) {
  int count = 0;
  for (const int kind : {kVrLine, kVrJoinedLine}) {
    for (VrRecord* r : ChainOf(object, kind)) {
      if (r->flags & 0x400) continue;
      const int from = std::min(r->link.start_x, r->link.end_x);
      const int to = std::max(r->link.start_x, r->link.end_x);
      if (from == x0 && to == x1) ++count;
    }
  }
  return count;
}

// Two pieces of a stroke cut by another one at their shared blob (the bar of a T, a line through
// a crossing) are joined when their chords agree within 5 degrees, in both modes; the branch is
// left alone. A stem that turns 10 degrees away from the bar (an arm of a narrow Y) is not.
TEST_F(DesegCollinearTest, TwoPiecesCutByABranchAreJoinedWhenTheyAgreeInDirection) {
  struct Case {
    int turnY;  // where the second piece ends, 60 pixels on
    bool joined;
  } cases[] = {{100, true}, {104, true}, {111, false}};
  for (const Case& c : cases) {
    for (const std::uint16_t tolerance : {0, 30}) {
      DesegDatabase db;
      VrRecord* left = db.Blob(20, 100);
      VrRecord* middle = db.Blob(80, 100);
      VrRecord* right = db.Blob(140, c.turnY);
      VrRecord* stemEnd = db.Blob(80, 160);
      VrRecord* a = db.Line(left, middle);
      VrRecord* b = db.Line(middle, right);
      VrRecord* stem = db.Line(middle, stemEnd);
      VrQuadTree* tree = tolerance ? Build_link_quadtree(0, 0, 1000, 1000) : nullptr;
      Set_locational_quadtree(tree);
      Deseg_collinear_links(kVrLine, kLines, tolerance, 0, 0, 0);
      const std::string what = "end y " + std::to_string(c.turnY) + " tolerance " +
                               std::to_string(tolerance);
      EXPECT_EQ(SpanningRecords(db.object(), 20, 140), c.joined ? 1 : 0)
          << what << "\n" << DumpDatabase();
      const std::vector<VrRecord*> joined = ChainOf(db.object(), kVrJoinedLine);
      if (c.joined && !joined.empty()) {
        EXPECT_EQ(a->link.owners[0], joined[0]) << what;
        EXPECT_EQ(b->link.owners[0], joined[0]) << what;
      }
      EXPECT_EQ(stem->link.owners[0], nullptr) << what;
      EXPECT_EQ(DatabaseProblems(), "") << DumpDatabase();
      Set_locational_quadtree(nullptr);
      Quadtree_free(tree);
    }
  }
}

// The chords of short pieces of one thick ragged stroke stray by their whole-pixel ends: two
// pieces meeting at a node that differ by a little more than 5 degrees are joined when the
// shorter is short and both have one pen (20 and 30 pixels of a stroke 10 pixels wide, 5.7
// degrees apart); long pieces (60 pixels, 6.7 degrees), or pieces of two pens (the arms of a
// narrow Y), are not.
TEST_F(DesegCollinearTest, ShortPiecesOfOnePenJoinAlthoughTheirChordsStrayAFewDegrees) {
  struct Case {
    int middleX, endX, endY, widthB;
    bool joined;
  } cases[] = {{40, 70, 103, 50, true}, {40, 70, 103, 30, false}, {80, 140, 107, 50, false}};
  for (const Case& c : cases) {
    DesegDatabase db;
    VrRecord* start = db.Blob(20, 100);
    VrRecord* middle = db.Node(c.middleX, 100);
    VrRecord* end = db.Blob(c.endX, c.endY);
    db.Line(start, middle, {50, 0});
    db.Line(middle, end, {c.widthB, 0});
    Deseg_collinear_links(kVrLine, kLines, 0, 0, 0, 0);
    EXPECT_EQ(SpanningRecords(db.object(), 20, c.endX), c.joined ? 1 : 0)
        << c.middleX << " to " << c.endX << ", " << c.endY << ", width " << c.widthB << "\n"
        << DumpDatabase();
    EXPECT_EQ(DatabaseProblems(), "") << DumpDatabase();
  }
}

// Two long collinear pieces of a ragged stroke are joined when they meet at a node (in both
// modes) or, across gaps, face each other across at most 4 pixels beyond their pen's width (2
// pixels here); a wider gap (a dash pattern's) keeps them apart.
TEST_F(DesegCollinearTest, TwoPiecesJoinAtANodeOrAcrossAFewPixels) {
  for (const int gap : {-1, 0, 3, 6, 7, 10}) {
    const std::uint16_t tolerance = gap < 0 ? 0 : 30;
    DesegDatabase db;
    VrRecord* a0 = db.Blob(20, 100);
    VrRecord* a1 = gap > 0 ? db.Blob(80, 100) : db.Node(80, 100);
    VrRecord* b0 = gap > 0 ? db.Blob(80 + gap, 100) : a1;
    VrRecord* b1 = db.Blob(140 + std::max(gap, 0), 101);
    db.Line(a0, a1);
    db.Line(b0, b1);
    VrQuadTree* tree = tolerance ? Build_link_quadtree(0, 0, 1000, 1000) : nullptr;
    Set_locational_quadtree(tree);
    Deseg_collinear_links(kVrLine, kLines, tolerance, 20, 5, 0);
    EXPECT_EQ(SpanningRecords(db.object(), 20, 140 + std::max(gap, 0)), gap <= 6 ? 1 : 0)
        << gap << "\n" << DumpDatabase();
    Set_locational_quadtree(nullptr);
    Quadtree_free(tree);
  }
}

// A junction pulls the end of a ragged piece's skeleton towards the stroke meeting it there: the
// far end of the piece's chord here lies 8 px off the line (7.6 degrees), while the fit of its
// pixels keeps the line's direction. Two pieces whose fitted lines agree within 5 degrees and
// whose facing ends lie on each other's fitted line join; pieces whose fits differ do not.
TEST_F(DesegCollinearTest, PiecesJoinWhenTheirFittedLinesAgreeThoughAChordIsPulled) {
  for (const int tilt : {0, 8}) {
    DesegDatabase db;
    VrRecord* node = db.Node(80, 100);
    VrRecord* a = db.Line(db.Blob(20, 100), node);
    db.Line(node, db.Blob(140, 100 + tilt));
    a->link.start_y = 108;  // the chord's far end pulled; the fit stays on y = 100
    Deseg_collinear_links(kVrLine, kLines, 0, 20, 5, 0);
    EXPECT_EQ(SpanningRecords(db.object(), 20, 140), tilt == 0 ? 1 : 0)
        << tilt << "\n" << DumpDatabase();
  }
}

// A ragged one-pixel line crossed by another loses a few pixels on each side of the crossing: its
// two pieces face each other across the other stroke's pen and join across up to three times the
// pair gap beyond that pen (19 px here). Without a stroke in the gap, with the stroke crossing a piece
// instead of the gap, with a wider gap or with the pieces off each other's line, they stay apart.
TEST_F(DesegCollinearTest, PiecesOfAThinLineJoinAcrossTheStrokeCrossingTheirGap) {
  struct Case {
    int gap, crossAt, offset;
    bool joined;
  };
  for (const Case c : {Case{10, 85, 0, true}, Case{18, 89, 0, true}, Case{10, 0, 0, false},
                       Case{10, 60, 0, false}, Case{22, 91, 0, false}, Case{10, 85, 4, false}}) {
    DesegDatabase db;
    db.Line(db.Blob(20, 100), db.Blob(80, 100));
    db.Line(db.Blob(80 + c.gap, 100 + c.offset), db.Blob(140 + c.gap, 100 + c.offset));
    if (c.crossAt) db.Line(db.Blob(c.crossAt - 20, 40), db.Blob(c.crossAt + 20, 160));
    VrQuadTree* tree = Build_link_quadtree(0, 0, 1000, 1000);
    Set_locational_quadtree(tree);
    Deseg_collinear_links(kVrLine, kLines, 30, 20, 5, 0);
    EXPECT_EQ(SpanningRecords(db.object(), 20, 140 + c.gap), c.joined ? 1 : 0)
        << c.gap << " " << c.crossAt << " " << c.offset << "\n" << DumpDatabase();
    Set_locational_quadtree(nullptr);
    Quadtree_free(tree);
  }
}

// A ragged edge that narrows a thick stroke for a few pixels leaves a thin piece, or a thin loop,
// at a junction inside the stroke, and a ragged cap leaves one at the stroke's end. Once the
// stroke's pieces are joined, a piece no wider than the joined line with both ends inside its pen
// goes, and a junction it alone held goes with it; at an end the line then reaches as far as the
// piece did, by no more than a pen width and a pixel. A stem, a piece reaching out of the pen or
// too far beyond the end, or a wider piece stays.
TEST_F(DesegCollinearTest, ThinPiecesInsideTheJoinedLinesPenGo) {
  struct Case {
    const char* what;
    bool atEnd;
    DesegPoint far;
    int width, kind;
    bool loop, dropped;
    int endX;
  } cases[] = {
      {"thin loop", false, {83, 101}, 12, kVrStroke, true, true, 140},
      {"thin stub", false, {84, 101}, 12, kVrLine, false, true, 140},
      {"stem", false, {80, 160}, 12, kVrLine, false, false, 140},
      {"stub out of the pen", false, {86, 104}, 12, kVrLine, false, false, 140},
      {"wider stub", false, {84, 101}, 40, kVrLine, false, false, 140},
      {"stub in the cap", true, {145, 101}, 12, kVrStroke, false, true, 145},
      {"stub too far beyond the end", true, {148, 100}, 12, kVrStroke, false, false, 140},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DesegDatabase db;
    VrRecord* middle = db.Blob(80, 100);
    VrRecord* right = db.Blob(140, 100);
    VrRecord* a = db.Line(db.Blob(20, 100), middle, {30, 0});
    VrRecord* b = db.Line(middle, right, {30, 0});
    VrRecord* at = c.atEnd ? right : middle;
    VrRecord* end = c.loop ? at : db.Blob(c.far.x, c.far.y);
    const DesegPoint from{at->junction.center_x, at->junction.center_y};
    VrRecord* piece = db.LineAt(at, end, from, c.far, {c.width, 8}, c.kind);
    Deseg_collinear_links(kVrLine, kLines, 0, 0, 0, 0);
    const std::vector<VrRecord*> joined = ChainOf(db.object(), kVrJoinedLine);
    ASSERT_EQ(joined.size(), 1u) << DumpDatabase();
    EXPECT_EQ(a->link.owners[0], joined[0]);
    EXPECT_EQ(b->link.owners[0], joined[0]);
    const VrLinkBody& line = joined[0]->link;
    EXPECT_EQ(std::max(line.start_x, line.end_x), c.endX);
    EXPECT_EQ(std::min(line.start_x, line.end_x), 20);
    const std::vector<VrRecord*> kind = ChainOf(db.object(), c.kind);
    EXPECT_EQ(std::count(kind.begin(), kind.end(), piece), c.dropped ? 0 : 1);
    const std::vector<VrRecord*> refs = TopoReferences(at);
    EXPECT_EQ(std::count(refs.begin(), refs.end(), piece), c.dropped ? 0 : (c.loop ? 2 : 1));
    EXPECT_EQ(ChainOf(db.object(), kVrBlob).size(), c.dropped || c.loop ? 3u : 4u);
    EXPECT_EQ(DatabaseProblems(), "") << DumpDatabase();
  }
}

TEST_F(DesegCollinearTest, TwoMembersThatBendOrAClosedChainAreNotJoined) {
  DesegDatabase db;
  VrRecord* bend = db.Node(60, 100);
  db.Line(db.Blob(20, 100), bend);
  db.Line(bend, db.Blob(100, 108));  // 11 degrees off
  Deseg_collinear_links(kVrLine, kLines, 0, 0, 0, 0);
  EXPECT_TRUE(ChainOf(db.object(), kVrJoinedLine).empty());

  DesegDatabase closed;
  VrRecord* loop = closed.Blob(0, 300);
  VrRecord* a = closed.Node(50, 300);
  VrRecord* b = closed.Node(100, 300);
  closed.Line(loop, a);
  closed.Line(a, b);
  closed.LineAt(b, loop, {100, 300}, {150, 300});
  Deseg_collinear_links(kVrLine, kLines, 0, 0, 0, 0);
  EXPECT_TRUE(ChainOf(closed.object(), kVrJoinedLine).empty());
}

TEST_F(DesegCollinearTest, ACandidateFiftyPixelsOffTheLineIsRefused) {
  Set_regres_error_limit(32767);
  for (int far_y : {150, 149}) {
    DesegDatabase db;
    VrRecord* seed = db.Line(db.Blob(100, 100), db.Blob(200, 100));
    VrRecord* candidate = db.Line(seed->link.end_junction, db.Blob(240, far_y));
    static DesegChain chain;
    Build_collinear_chain(seed, &chain, 0);
    if (far_y == 150) {
      EXPECT_EQ(chain.count, 1);  // squared distance exactly 2500
    } else {
      ASSERT_EQ(chain.count, 2);
      EXPECT_EQ(chain.members[1], candidate);
    }
  }
}

TEST_F(DesegCollinearTest, ASpreadAtTheLimitPassesOnlyWhileThereIsNoBest) {
  // Rounds: the long candidate alone; after a short best; after a short best with a limit one
  // above its spread, where the long candidate's better score takes over.
  for (int round = 0; round < 3; ++round) {
    const bool withBest = round > 0;
    DesegDatabase db;
    VrRecord* seed = db.Line(db.Blob(100, 100), db.Blob(200, 100));
    VrRecord* junction = seed->link.end_junction;
    VrRecord* shortOne = withBest ? db.Line(junction, db.Blob(210, 100)) : nullptr;
    VrRecord* longOne = db.LineAt(junction, db.Blob(270, 103), {200, 100}, {270, 103});
    // The long candidate's spread with the seed becomes the limit.
    regres combined{};
    V_Add_regres(seed->link.regression, longOne->link.regression, &combined);
    VrLineFit fit{};
    const int spread = V_Fit_line_regres(&combined, kRegresWantSpread, &fit);
    ASSERT_GT(spread, 0);
    if (shortOne) {
      V_Add_regres(seed->link.regression, shortOne->link.regression, &combined);
      ASSERT_LE(V_Fit_line_regres(&combined, kRegresWantSpread, &fit), spread);
    }
    Set_regres_error_limit(static_cast<std::int16_t>(spread + (round == 2 ? 1 : 0)));
    static DesegChain chain;
    Build_collinear_chain(seed, &chain, 0);
    ASSERT_GE(chain.count, 2) << DumpDatabase();
    EXPECT_EQ(chain.members[1], round == 1 ? shortOne : longOne) << round;
  }
}

TEST_F(DesegCollinearTest, ALinkWithThreeOwnersIsNeverAContinuation) {
  DesegDatabase db;
  VrRecord* seed = db.Line(db.Blob(100, 100), db.Blob(200, 100));
  VrRecord* candidate = db.Line(seed->link.end_junction, db.Blob(300, 100));
  VrRecord* elsewhere = db.Line(db.Blob(500, 500), db.Blob(600, 500));
  for (int slot = 0; slot < 3; ++slot)
    candidate->link.owners[slot] = db.Compound(kVrJoinedLine, {elsewhere});
  static DesegChain chain;
  Build_collinear_chain(seed, &chain, 0);
  EXPECT_EQ(chain.count, 1);
  candidate->link.owners[2] = nullptr;
  Build_collinear_chain(seed, &chain, 0);
  EXPECT_EQ(chain.count, 2);
}

TEST_F(DesegCollinearTest, AGeometricTouchIsEnoughOnlyInSpatialMode) {
  for (int spatial = 0; spatial < 2; ++spatial) {
    DesegDatabase db;
    VrRecord* seed = db.Line(db.Blob(100, 100), db.Blob(200, 100));
    VrRecord* junction = seed->link.end_junction;
    // The candidate starts where the seed ends, but on a blob of its own; the seed's junction
    // lists it all the same.
    VrRecord* candidate = db.Line(db.Blob(200, 100), db.Blob(300, 100));
    V_Add_topo_ref(junction, candidate);
    VrQuadTree* tree = spatial ? Build_link_quadtree(0, 0, 1000, 1000) : nullptr;
    Set_locational_quadtree(tree);
    static DesegChain chain;
    Build_collinear_chain(seed, &chain, spatial ? 30 : 0);
    EXPECT_EQ(chain.count, spatial ? 2 : 1) << spatial;
    Set_locational_quadtree(nullptr);
    Quadtree_free(tree);
  }
}

TEST_F(DesegCollinearTest, A101LinkRunMakesACompoundOfTheFirstHundredFound) {
  std::mt19937 random(101);
  DesegDatabase db;
  const std::vector<VrRecord*> links = BrokenLine(db, 101, 10, 0, random);
  Deseg_collinear_links(kVrLine, kLines, 0, 0, 0, 0);
  const std::vector<VrRecord*> joined = ChainOf(db.object(), kVrJoinedLine);
  ASSERT_FALSE(joined.empty());
  // The first seed is the newest piece; its run reaches back over the 99 pieces before it.
  VrRecord* first = joined.back();
  int owned = 0;
  for (VrRecord* piece : links)
    for (VrRecord* owner : piece->link.owners) owned += owner == first;
  EXPECT_EQ(owned, 100);
  EXPECT_NE(links[0]->link.owners[0], first);
  EXPECT_EQ(first->link.start_x, links[1]->link.start_x);
  EXPECT_EQ(first->link.end_x, links[100]->link.end_x);
}

TEST_F(DesegCollinearTest, MapRunsThroughTwoWayJunctionsAndShortChainsStayApart) {
  std::mt19937 random(8);
  {
    // Every junction on the run has two references: the map pass marks the pieces instead.
    DesegDatabase db;
    std::vector<VrRecord*> links;
    VrRecord* previous = db.Node(20, 100);
    for (int i = 1; i <= 5; ++i) {
      VrRecord* next = db.Node(20 + 20 * i, 100);
      links.push_back(db.Line(previous, next));
      previous = next;
    }
    // The two open ends' second references.
    db.Line(links.front()->link.start_junction, db.Blob(20, 300));
    db.Line(links.back()->link.end_junction, db.Blob(120, 300));
    Deseg_collinear_links(kVrLine, kLines, 0, 0, 0, 1);
    EXPECT_TRUE(ChainOf(db.object(), kVrJoinedLine).empty());
    for (VrRecord* piece : links) EXPECT_EQ(piece->flags & 0x0FFF, 0x20);
    // Pieces marked 0x20 are no seeds; once the work bits are cleared the run is joined
    // without the map flag.
    Deseg_collinear_links(kVrLine, kLines, 0, 0, 0, 0);
    EXPECT_TRUE(ChainOf(db.object(), kVrJoinedLine).empty());
    V_Clear_work_flags(kLines);
    Deseg_collinear_links(kVrLine, kLines, 0, 0, 0, 0);
    ASSERT_EQ(ChainOf(db.object(), kVrJoinedLine).size(), 1u) << DumpDatabase();
    VrRecord* joined = db.object()->object.chains[kVrJoinedLine];
    for (VrRecord* piece : links) EXPECT_EQ(piece->link.owners[0], joined);
  }
  {
    // Length over width: 3 pieces of 20 pixels, 2 pixels wide, give a ratio near 30.
    DesegDatabase db;
    BrokenLine(db, 3, 20, 0, random);
    Deseg_collinear_links(kVrLine, kLines, 0, 40, 0, 0);
    EXPECT_TRUE(ChainOf(db.object(), kVrJoinedLine).empty());
    Deseg_collinear_links(kVrLine, kLines, 0, 0, 11, 0);  // no seed is that long
    EXPECT_TRUE(ChainOf(db.object(), kVrJoinedLine).empty());
    Deseg_collinear_links(kVrLine, kLines, 0, 30, 10, 0);
    EXPECT_EQ(ChainOf(db.object(), kVrJoinedLine).size(), 1u);
  }
}

// A stem from y = 20 to 104 with a spur forking off near its top (a serif, a ragged edge's spur),
// some of whose pieces a line joined before holds. A chain grown from the spur runs on along the
// stem's pieces: when a line along the stem already holds most of what the chain would hold, the
// chain is not joined, or the stem would come out twice. A chain that takes only a short piece a
// line holds is joined, and so is one whose pieces a line running on beside it took (a stroke
// close beside, bridged to this one by the scan).
TEST_F(DesegCollinearTest, AChainRetracingALineJoinedBeforeIsNotJoinedAgain) {
  struct Case {
    const char* what;
    int firstOwned, lastOwned;  // the stem's pieces the line joined before holds
    bool ownerRunsBeside;       // and with them a long piece of a stroke 12 px beside
    std::size_t newLines;
  } cases[] = {{"the whole stem held", 0, 3, false, 0},
               {"only the stem's top stub held", 0, 0, false, 1},
               {"the stem's middle held by a line beside it", 1, 2, true, 1}};
  for (const Case& c : cases) {
    DesegDatabase db;
    std::vector<VrRecord*> junctions;
    for (const int y : {20, 24, 60, 100, 104}) junctions.push_back(db.Blob(100, y));
    std::vector<VrRecord*> stem;
    for (std::size_t i = 0; i + 1 < junctions.size(); ++i)
      stem.push_back(db.Line(junctions[i], junctions[i + 1]));
    db.Line(db.Blob(96, 21), junctions[1]);
    std::vector<VrRecord*> held(stem.begin() + c.firstOwned, stem.begin() + c.lastOwned + 1);
    if (c.ownerRunsBeside) held.push_back(db.Line(db.Blob(112, 100), db.Blob(112, 300)));
    db.Compound(kVrJoinedLine, held);
    Deseg_collinear_links(kVrLine, kLines, 0, 2, 1, 0);
    EXPECT_EQ(ChainOf(db.object(), kVrJoinedLine).size(), 1 + c.newLines)
        << c.what << "\n" << DumpDatabase();
    EXPECT_EQ(DatabaseProblems(), "") << c.what;
  }
}

TEST_F(DesegCollinearTest, DirectionsAgreeMoreStrictlyTheFartherTheExtrapolation) {
  EXPECT_EQ(Directions_agree(32767, 0, 0, 32767, 50), 1);  // a full component passes at once
  EXPECT_EQ(Directions_agree(30000, 0, 0, 30000, 10), 1);
  EXPECT_EQ(Directions_agree(30000, 0, 0, 30000, 11), 0);
  // Under a degree apart: cosine 0.99989.
  EXPECT_EQ(Directions_agree(30000, 0, 29997, 450, 15), 1);
  EXPECT_EQ(Directions_agree(30000, 0, 29997, 450, 25), 0);
  EXPECT_EQ(Directions_agree(30000, 0, -30000, 0, 200), 1);  // orientation is ignored
}

}  // namespace

}  // namespace cr2vlib_deseg_collinear_test
