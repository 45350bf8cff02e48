#include "raster/cr2vlib/arc_deseg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/junction_edits.h"
#include "raster/cr2vlib/link_quadtree.h"
#include "raster/cr2vlib/locational_read.h"
#include "raster/cr2vlib/record_combination.h"
#include "raster/picture/ogmm.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/deseg_fixture.h"

namespace cr2vlib_arc_deseg_test {

namespace {

constexpr std::uint16_t kCandidates = 1u << kVrStroke | 1u << kVrLine | 1u << kVrArc;

class ArcDesegTest : public Cr2vTest {
 protected:
  void SetUp() override {
    Cr2vTest::SetUp();
    Reset_locational_reads();
  }
  void TearDown() override {
    Close_locational_read();
    Reset_locational_reads();
    Cr2vTest::TearDown();
  }
};

std::vector<VrRecord*> ChainOf(VrObject* object, int kind) {
  std::vector<VrRecord*> records;
  for (VrRecord* r = object->object.chains[kind]; r; r = r->next) records.push_back(r);
  return records;
}

DesegPoint OnCircle(int cx, int cy, int r, double degrees) {
  const double a = degrees * M_PI / 180.0;
  return {static_cast<int>(std::lround(cx + r * std::cos(a))),
          static_cast<int>(std::lround(cy + r * std::sin(a)))};
}

// Arcs of one circle between the angles given (decreasing, as the fixture draws arcs), with nodes
// between them and blobs at the two free ends; a closing list repeats its first angle.
std::vector<VrRecord*> BrokenArc(DesegDatabase& db, int cx, int cy, int r,
                                 const std::vector<double>& degrees, DesegLinkLook look = {}) {
  const bool closed = degrees.front() - degrees.back() >= 360.0 - 1e-9;
  std::vector<VrRecord*> junctions;
  for (std::size_t i = 0; i < degrees.size(); ++i) {
    if (closed && i + 1 == degrees.size()) {
      junctions.push_back(junctions.front());
      break;
    }
    const DesegPoint p = OnCircle(cx, cy, r, degrees[i]);
    const bool free = !closed && (i == 0 || i + 1 == degrees.size());
    junctions.push_back(free ? db.Blob(p.x, p.y) : db.Node(p.x, p.y));
  }
  std::vector<VrRecord*> arcs;
  for (std::size_t i = 0; i + 1 < junctions.size(); ++i)
    arcs.push_back(db.Arc(junctions[i], junctions[i + 1], cx, cy, r, look));
  return arcs;
}

// A straight link between two junctions whose pixels are those of the circle's arc between its
// ends, so that only the tests on its geometry decide whether it may join.
VrRecord* ChordOnCircle(DesegDatabase& db, VrRecord* a, VrRecord* b, int cx, int cy, int r,
                        DesegLinkLook look = {}, int kind = kVrLine) {
  VrRecord* line = db.Line(a, b, look, kind);
  const DesegPoint start{line->link.start_x, line->link.start_y};
  const DesegPoint end{line->link.end_x, line->link.end_y};
  JOV_freeOGMM(line->link.regression);
  line->link.regression = RegresOf(ArcPixels(cx, cy, r, start, end, false));
  return line;
}

VrRecord* JoinedArcOver(VrObject* object, const std::vector<VrRecord*>& pieces) {
  for (int kind : {kVrJoinedArc, kVrJoinedCircle, kVrJoinedStroke}) {
    for (VrRecord* compound : ChainOf(object, kind)) {
      bool all = true;
      for (VrRecord* piece : pieces) {
        bool owned = false;
        for (VrRecord* owner : piece->link.owners) owned = owned || owner == compound;
        all = all && owned;
      }
      if (all) return compound;
    }
  }
  return nullptr;
}

std::size_t CompoundCount(VrObject* object) {
  return ChainOf(object, kVrJoinedArc).size() + ChainOf(object, kVrJoinedCircle).size() +
         ChainOf(object, kVrJoinedStroke).size();
}

TEST_F(ArcDesegTest, AClosedRingOfArcsBecomesOneJoinedCircleOwningEveryPiece) {
  DesegDatabase db;
  const std::vector<VrRecord*> arcs = BrokenArc(db, 200, 200, 50, {0, -90, -180, -270, -360});
  Deseg_arc_links(kVrArc, kCandidates, 0, 2, 1);
  const std::vector<VrRecord*> circles = ChainOf(db.object(), kVrJoinedCircle);
  ASSERT_EQ(circles.size(), 1u) << DumpDatabase();
  VrRecord* circle = circles[0];
  EXPECT_EQ(circle->link.start_junction, circle->link.end_junction);
  EXPECT_NEAR(circle->link.center_x, 200, 1);
  EXPECT_NEAR(circle->link.center_y, 200, 1);
  EXPECT_NEAR(circle->link.radius, 50, 1);
  std::uint32_t points = 0;
  for (VrRecord* arc : arcs) {
    EXPECT_EQ(arc->link.owners[0], circle);
    EXPECT_EQ(arc->flags & 0x0FFF, 0x404);
    points += arc->link.regression->n;
  }
  EXPECT_EQ(circle->link.regression->n, points);
  EXPECT_EQ(ChainOf(db.object(), kVrJoinedArc).size(), 0u);
  EXPECT_EQ(DatabaseProblems(), "");
}

TEST_F(ArcDesegTest, ASeedNeedsARadiusOfSixteen) {
  for (const auto& [radius, joined] : {std::pair{15, false}, {16, true}, {40, true}}) {
    DesegDatabase db;
    const std::vector<VrRecord*> arcs = BrokenArc(db, 200, 200, radius, {90, 30, -30, -90});
    Deseg_arc_links(kVrArc, kCandidates, 0, 2, 1);
    EXPECT_EQ(JoinedArcOver(db.object(), arcs) != nullptr, joined) << radius << "\n"
                                                                   << DumpDatabase();
    EXPECT_EQ(CompoundCount(db.object()), joined ? 1u : 0u) << radius;
    EXPECT_EQ(DatabaseProblems(), "") << radius;
  }
}

TEST_F(ArcDesegTest, AStraightPieceJoinsUpToASquaredLengthOf64RMinus256) {
  // Radius 629: 64 r - 256 = 40000 = 200^2. The chord from (721, 800) runs 200 pixels up to a
  // point on the circle; one pixel to the left its squared length is 40001.
  for (const auto& [farX, joined] : {std::pair{721, true}, {720, false}}) {
    DesegDatabase db;
    const int cx = 100, cy = 700, r = 629;
    const DesegPoint seedStart = OnCircle(cx, cy, r, 24.15);
    VrRecord* start = db.Blob(seedStart.x, seedStart.y);
    VrRecord* corner = db.Node(721, 800);
    VrRecord* seed = db.Arc(start, corner, cx, cy, r);
    VrRecord* chord = ChordOnCircle(db, corner, db.Blob(farX, 600), cx, cy, r);
    Deseg_arc_links(kVrArc, kCandidates, 0, 2, 1);
    EXPECT_EQ(JoinedArcOver(db.object(), {seed, chord}) != nullptr, joined) << farX << "\n"
                                                                            << DumpDatabase();
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

TEST_F(ArcDesegTest, ACandidateEndExactlyAHundredPixelsOutsideTheCirclePassesTheBand) {
  // Radius 1000 about (100, 100): (1156, 408) lies exactly 1100 pixels from the centre,
  // (1157, 408) just beyond.
  for (const auto& [farX, joined] : {std::pair{1156, true}, {1157, false}}) {
    DesegDatabase db;
    const int cx = 100, cy = 100, r = 1000;
    const DesegPoint seedStart = OnCircle(cx, cy, r, 34.26);
    VrRecord* corner = db.Node(1012, 511);
    VrRecord* seed = db.Arc(db.Blob(seedStart.x, seedStart.y), corner, cx, cy, r);
    VrRecord* line = ChordOnCircle(db, corner, db.Blob(farX, 408), cx, cy, r);
    Deseg_arc_links(kVrArc, kCandidates, 0, 2, 1);
    EXPECT_EQ(JoinedArcOver(db.object(), {seed, line}) != nullptr, joined) << farX << "\n"
                                                                           << DumpDatabase();
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

TEST_F(ArcDesegTest, AStartPieceThatFoldsTheSweepBackStopsTheChainBeforeItsEndSide) {
  // A seed sweeping 300 degrees; at its start a piece of 30 degrees extends it, one of 90 degrees
  // would wrap past its end and shrink the sweep to 30 degrees. The wide short pieces are never
  // seeds themselves.
  const DesegLinkLook wide{100, 0};
  struct Case {
    int startPiece;  // degrees, 0 for none
    int members;     // of the joined arc, 0 for none
  };
  for (const Case& c : {Case{0, 2}, Case{30, 3}, Case{90, 0}}) {
    DesegDatabase db;
    const int cx = 300, cy = 300, r = 100;
    auto junction = [&](double degrees, bool node) {
      const DesegPoint p = OnCircle(cx, cy, r, degrees);
      return node ? db.Node(p.x, p.y) : db.Blob(p.x, p.y);
    };
    VrRecord* seedStart = junction(150, c.startPiece != 0);
    VrRecord* seedEnd = junction(-150, true);
    VrRecord* seed = db.Arc(seedStart, seedEnd, cx, cy, r);
    VrRecord* endPiece = db.Arc(seedEnd, junction(-165, false), cx, cy, r, wide);
    VrRecord* startPiece = nullptr;
    if (c.startPiece)
      startPiece = db.Arc(junction(150 + c.startPiece, false), seedStart, cx, cy, r, wide);
    Deseg_arc_links(kVrArc, kCandidates, 0, 2, 3);
    EXPECT_EQ(CompoundCount(db.object()), c.members ? 1u : 0u) << c.startPiece << "\n"
                                                               << DumpDatabase();
    if (c.members) {
      std::vector<VrRecord*> pieces{seed, endPiece};
      if (startPiece) pieces.push_back(startPiece);
      VrRecord* joined = JoinedArcOver(db.object(), pieces);
      ASSERT_NE(joined, nullptr) << c.startPiece;
      EXPECT_EQ(joined->link.end_junction, endPiece->link.end_junction);
    } else {
      EXPECT_EQ(endPiece->link.owners[0], nullptr);
    }
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

TEST_F(ArcDesegTest, AChainWhoseCentreDriftsFurtherThanTheSeedRadiusFallsBackToTheSeed) {
  // The pixels lie on the circle of radius 30 about (235, 200); the seed's own circle is moved
  // left by the offset. The chain's fit lands on the true centre.
  const DesegLinkLook wide{100, 0};
  for (const auto& [offset, joined] : {std::pair{0, true}, {25, true}, {35, false}}) {
    DesegDatabase db;
    VrRecord* corner = db.Node(265, 200);
    VrRecord* seed = db.Arc(db.Blob(235, 230), corner, 235, 200, 30, wide);
    seed->link.center_x = 235 - offset;
    VrRecord* line = ChordOnCircle(db, corner, db.Blob(250, 174), 235, 200, 30, wide);
    Deseg_arc_links(kVrArc, kCandidates, 0, 2, 1);
    EXPECT_EQ(JoinedArcOver(db.object(), {seed, line}) != nullptr, joined) << offset << "\n"
                                                                           << DumpDatabase();
    EXPECT_EQ(CompoundCount(db.object()), joined ? 1u : 0u);
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

TEST_F(ArcDesegTest, BentLinesOnAnAlmostStraightCircleBecomeAJoinedBentLine) {
  // Three bent lines of 157 pixels together on circles below them: radius 2000 bends them by
  // about a pixel and a half (a line fits within a pixel), radius 300 by ten.
  for (const auto& [radius, kind] : {std::pair{2000, kVrJoinedStroke}, {300, kVrJoinedArc}}) {
    DesegDatabase db;
    const int cx = 400, cy = 100 + radius;
    const double step = 52.0 / radius * 180.0 / M_PI;
    std::vector<VrRecord*> junctions;
    for (int i = 0; i < 4; ++i) {
      const DesegPoint p = OnCircle(cx, cy, radius, -90 + 1.5 * step - i * step);
      junctions.push_back(i == 0 || i == 3 ? db.Blob(p.x, p.y) : db.Node(p.x, p.y));
    }
    std::vector<VrRecord*> pieces;
    for (int i = 0; i < 3; ++i) {
      VrRecord* piece =
          ChordOnCircle(db, junctions[i], junctions[i + 1], cx, cy, radius, {}, kVrStroke);
      piece->link.center_x = cx;
      piece->link.center_y = cy;
      piece->link.radius = radius;
      pieces.push_back(piece);
    }
    Deseg_arc_links(kVrStroke, kCandidates, 0, 2, 1);
    VrRecord* joined = JoinedArcOver(db.object(), pieces);
    ASSERT_NE(joined, nullptr) << radius << "\n" << DumpDatabase();
    EXPECT_EQ(VrKind(joined), kind) << radius;
    EXPECT_EQ(CompoundCount(db.object()), 1u);
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

TEST_F(ArcDesegTest, APieceAlreadyInAnArcOnTheSameCircleFromTheJoinPointIsNoContinuation) {
  // The piece after the seed already belongs to a joined arc that starts where the two meet.
  // That owner's circle counts as the same when both centre coordinates lie within the smaller
  // radius, on either side.
  const DesegLinkLook wide{100, 0};  // the piece is never a seed itself
  for (const auto& [shift, joined] :
       {std::pair{0, false}, {20, false}, {1000, true}, {-1000, true}}) {
    DesegDatabase db;
    VrRecord* corner = db.Node(230, 200);
    VrRecord* seed = db.Arc(db.Blob(200, 230), corner, 200, 200, 30);
    VrRecord* piece = db.Arc(corner, db.Blob(200, 170), 200, 200, 30, wide);
    VrRecord* owner = db.Compound(kVrJoinedArc, {piece});
    owner->link.center_x += shift;
    Deseg_arc_links(kVrArc, kCandidates, 0, 2, 3);
    EXPECT_EQ(JoinedArcOver(db.object(), {seed, piece}) != nullptr, joined) << shift << "\n"
                                                                            << DumpDatabase();
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

TEST_F(ArcDesegTest, NearAndFarPointsOfCandidatesAtAChainEnd) {
  // The chain sweeps from 90 degrees down to 0 on radius 100 about (500, 500); its end side
  // continues below the radius through its end. Arcs are given by their two angles, lines by
  // their far point from the chain's end.
  DesegDatabase db;
  DesegArcChain chain{};
  chain.center_x = chain.center_y = 500;
  chain.radius = 100;
  chain.start_x = 500;
  chain.start_y = 600;
  chain.end_x = 600;
  chain.end_y = 500;
  const DesegPoint end{600, 500};
  auto arc = [&](double from, double to) {
    const DesegPoint a = OnCircle(500, 500, 100, from), b = OnCircle(500, 500, 100, to);
    return db.Arc(db.Blob(a.x, a.y), db.Blob(b.x, b.y), 500, 500, 100);
  };
  auto line = [&](DesegPoint far) {
    return db.LineAt(db.Blob(600, 500), db.Blob(far.x, far.y), end, far);
  };
  struct Case {
    const char* what;
    VrRecord* candidate;
    int answer;
    DesegPoint nearPoint, farPoint;
  };
  const Case cases[] = {
      {"line going on", line({570, 420}), 1, end, {570, 420}},
      {"line turning back over the chain", line({560, 590}), 0, end, {560, 590}},
      {"arc inside the sweep", arc(70, 20), 1, OnCircle(500, 500, 100, 20),
       OnCircle(500, 500, 100, 70)},
      {"arc beyond the end", arc(-10, -60), 1, OnCircle(500, 500, 100, -10),
       OnCircle(500, 500, 100, -60)},
      {"arc behind the start", arc(170, 130), 0, {}, {}},
      {"arc from the sweep near the end", arc(30, 120), 1, OnCircle(500, 500, 100, 30),
       OnCircle(500, 500, 100, 120)},
      {"arc from the sweep near the start", arc(60, 120), 0, OnCircle(500, 500, 100, 60),
       OnCircle(500, 500, 100, 120)},
  };
  for (const Case& c : cases) {
    std::uint32_t nearPoint = 0, farPoint = 0;
    EXPECT_EQ(Get_near_and_far_points(&chain, c.candidate, kArcSideEnd, &nearPoint, &farPoint),
              c.answer)
        << c.what;
    if (c.nearPoint.x == 0) continue;
    EXPECT_EQ(nearPoint, ArcPackPoint(c.nearPoint.x, c.nearPoint.y)) << c.what;
    EXPECT_EQ(farPoint, ArcPackPoint(c.farPoint.x, c.farPoint.y)) << c.what;
  }
  EXPECT_TRUE(ReportedErrors().empty());
}

TEST_F(ArcDesegTest, AJoinedLineOverExactlyTheChainGivesWayToTheArc) {
  // A bent line, a line and a bent line on radius 300 already joined as one straight line: the
  // arc over the same three replaces it. When the joined line also holds a long line before
  // them, it stays, and the chain, all of whose pieces are owned, is not joined.
  for (const bool longer : {false, true}) {
    DesegDatabase db;
    const int cx = 400, cy = 400, r = 300;
    std::vector<VrRecord*> junctions;
    for (int i = 0; i < 4; ++i) {
      const DesegPoint p = OnCircle(cx, cy, r, -80 - i * 10.0);
      junctions.push_back(i == 0 || i == 3 ? db.Blob(p.x, p.y) : db.Node(p.x, p.y));
    }
    std::vector<VrRecord*> chain;
    for (int i = 0; i < 3; ++i) {
      const int kind = i == 1 ? kVrLine : kVrStroke;
      VrRecord* piece = ChordOnCircle(db, junctions[i], junctions[i + 1], cx, cy, r, {}, kind);
      if (kind == kVrStroke) {
        piece->link.center_x = cx;
        piece->link.center_y = cy;
        piece->link.radius = r;
      }
      chain.push_back(piece);
    }
    std::vector<VrRecord*> owned = chain;
    if (longer) {
      // Longer than a straight piece of an arc of radius 300 may be.
      VrRecord* lead =
          db.Line(db.Blob(junctions[0]->junction.center_x + 160, junctions[0]->junction.center_y),
                  junctions[0]);
      owned.insert(owned.begin(), lead);
    }
    VrRecord* straight = db.Compound(kVrJoinedLine, owned);
    Deseg_arc_links(kVrStroke, kCandidates, 0, 2, 1);
    const std::vector<VrRecord*> lines = ChainOf(db.object(), kVrJoinedLine);
    EXPECT_EQ(lines.size(), longer ? 1u : 0u) << longer << "\n" << DumpDatabase();
    VrRecord* arc = JoinedArcOver(db.object(), chain);
    EXPECT_EQ(arc != nullptr, !longer) << longer << "\n" << DumpDatabase();
    for (VrRecord* piece : chain) {
      EXPECT_EQ(piece->link.owners[0], longer ? straight : arc);
      EXPECT_EQ(piece->link.owners[1], nullptr);
    }
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

TEST_F(ArcDesegTest, PiecesWhosePointCountsTogetherPass0x7fffDoNotJoin) {
  // Each quarter arc's sums doubled 7 or 8 times: about 10,000 or 20,000 points a piece.
  for (const auto& [doublings, joined] : {std::pair{7, true}, {8, false}}) {
    DesegDatabase db;
    const std::vector<VrRecord*> arcs = BrokenArc(db, 200, 200, 50, {90, 0, -90});
    for (VrRecord* arc : arcs)
      for (int i = 0; i < doublings; ++i)
        V_Add_regres(arc->link.regression, arc->link.regression, arc->link.regression);
    ASSERT_EQ(arcs[0]->link.regression->n + arcs[1]->link.regression->n > 0x7fff, !joined);
    Deseg_arc_links(kVrArc, kCandidates, 0, 2, 1);
    EXPECT_EQ(JoinedArcOver(db.object(), arcs) != nullptr, joined) << doublings << "\n"
                                                                   << DumpDatabase();
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

// Arcs of one circle with a gap of `gap` degrees between neighbours, each between blobs of its
// own.
std::vector<VrRecord*> GappedArc(DesegDatabase& db, int cx, int cy, int r, double from, int pieces,
                                 double sweep, double gap, DesegLinkLook look = {}) {
  std::vector<VrRecord*> arcs;
  for (int i = 0; i < pieces; ++i) {
    const double start = from - i * (sweep + gap);
    const DesegPoint a = OnCircle(cx, cy, r, start), b = OnCircle(cx, cy, r, start - sweep);
    arcs.push_back(db.Arc(db.Blob(a.x, a.y), db.Blob(b.x, b.y), cx, cy, r, look));
  }
  return arcs;
}

class SpatialArcDesegTest : public ArcDesegTest {
 protected:
  void Index() {
    tree_ = Build_link_quadtree(0, 0, 1000, 1000);
    Set_locational_quadtree(tree_);
  }
  void TearDown() override {
    heapfault::FailFromNthAllocation(0);
    V_End_scan();
    Close_locational_read();
    Quadtree_free(tree_);
    Set_locational_quadtree(nullptr);
    ArcDesegTest::TearDown();
  }
  VrQuadTree* tree_ = nullptr;
};

TEST_F(SpatialArcDesegTest, ArcsAcrossGapsJoinOnlyInSpatialMode) {
  for (const auto& [tolerance, joined] : {std::pair{0, false}, {30, true}}) {
    DesegDatabase db;
    const std::vector<VrRecord*> arcs = GappedArc(db, 300, 300, 100, 90, 3, 40, 5);
    Index();
    Deseg_arc_links(kVrArc, kCandidates, static_cast<std::uint16_t>(tolerance), 2, 1);
    VrRecord* compound = JoinedArcOver(db.object(), arcs);
    EXPECT_EQ(compound != nullptr, joined) << tolerance << "\n" << DumpDatabase();
    if (compound) {
      // From the free end of the first piece to that of the last.
      EXPECT_EQ(compound->link.start_junction, arcs.front()->link.start_junction);
      EXPECT_EQ(compound->link.end_junction, arcs.back()->link.end_junction);
      EXPECT_NEAR(compound->link.radius, 100, 1);
    }
    EXPECT_EQ(DatabaseProblems(), "");
    Quadtree_free(tree_);
    tree_ = nullptr;
  }
}

TEST_F(SpatialArcDesegTest, ATouchingRingCombinesIntoOneCircleRecord) {
  DesegDatabase db;
  BrokenArc(db, 300, 300, 80, {45, -45, -135, -225, -315});
  Index();
  Deseg_arc_links(kVrArc, kCandidates, 30, 2, 1);
  EXPECT_EQ(CompoundCount(db.object()), 0u) << DumpDatabase();
  EXPECT_EQ(ChainOf(db.object(), kVrArc).size(), 0u);
  const std::vector<VrRecord*> circles = ChainOf(db.object(), kVrCircle);
  ASSERT_EQ(circles.size(), 1u) << DumpDatabase();
  EXPECT_EQ(circles[0]->link.start_junction, circles[0]->link.end_junction);
  EXPECT_NEAR(circles[0]->link.radius, 80, 1);
  EXPECT_EQ(DatabaseProblems(), "");
}

TEST_F(SpatialArcDesegTest, ThreeShortBentLinesOnOneCircleAreAssembledIntoAnArc) {
  // Bent lines of about 20 pixels (a length ratio of 7 to 25) 21 degrees apart on radius 60,
  // with gaps of 3 degrees; a fourth one off the circle stays alone.
  DesegDatabase db;
  const int cx = 300, cy = 300, r = 60;
  std::vector<VrRecord*> pieces;
  for (int i = 0; i < 3; ++i) {
    const double start = 100 - i * 24.0;
    const DesegPoint a = OnCircle(cx, cy, r, start), b = OnCircle(cx, cy, r, start - 20);
    VrRecord* piece = db.LineAt(db.Blob(a.x, a.y), db.Blob(b.x, b.y), a, b, {}, kVrStroke);
    // A bent line's middle point, on the stroke.
    const DesegPoint middle = OnCircle(cx, cy, r, start - 10);
    piece->link.center_x = middle.x;
    piece->link.center_y = middle.y;
    pieces.push_back(piece);
  }
  VrRecord* stray =
      db.LineAt(db.Blob(600, 600), db.Blob(620, 600), {600, 600}, {620, 600}, {}, kVrStroke);
  Index();
  Assemble_short_bent_lines(30);
  VrRecord* joined = JoinedArcOver(db.object(), pieces);
  ASSERT_NE(joined, nullptr) << DumpDatabase();
  EXPECT_EQ(VrKind(joined), kVrJoinedArc);
  EXPECT_NEAR(joined->link.radius, r, 2);
  EXPECT_EQ(stray->link.owners[0], nullptr);
  EXPECT_EQ(CompoundCount(db.object()), 1u);
  EXPECT_EQ(DatabaseProblems(), "");
}

TEST_F(SpatialArcDesegTest, OutOfMemoryEndsThePassAsARunEndsAndNothingDangles) {
  for (const bool endRun : {true, false}) {
    int failures = 0;
    for (std::uint64_t nth = 1; nth <= 200; ++nth) {
      DesegDatabase db;
      const std::vector<VrRecord*> arcs = GappedArc(db, 300, 300, 100, 90, 3, 40, 5);
      Index();
      ReportedErrors().clear();
      Err_Clear_last_code();
      Err_Set_handler(endRun ? EndRunOnError : RecordError);
      heapfault::FailFromNthAllocation(nth);
      bool ended = false;
      try {
        Deseg_arc_links(kVrArc, kCandidates, 30, 2, 1);
      } catch (const RunEnded&) {
        ended = true;
      }
      heapfault::FailFromNthAllocation(0);
      Err_Set_handler(RecordError);
      V_End_scan();
      Close_locational_read();
      Quadtree_free(tree_);
      tree_ = nullptr;
      if (ReportedErrors().empty()) {
        EXPECT_FALSE(ended);
        EXPECT_NE(JoinedArcOver(db.object(), arcs), nullptr) << nth;
        break;
      }
      ++failures;
      EXPECT_EQ(ended, endRun) << nth;
      EXPECT_EQ(ReportedErrors()[0].level, kErrFatal) << nth;
      EXPECT_NE(ReportedErrors()[0].message.find("out of memory"), std::string::npos)
          << ReportedErrors()[0].message;
      EXPECT_EQ(Err_Last_code(), kErrCodeNoMemory);
      // A handler that comes back leaves a database the checks accept.
      if (!endRun) {
        EXPECT_EQ(DatabaseProblems(), "") << nth;
      }
    }
    EXPECT_GE(failures, 3) << endRun;
  }
}

TEST_F(ArcDesegTest, ACandidateOfAKindWithoutEndsIsAnInternalError) {
  // A curve let through by the kind mask cannot be placed against the chain's sweep.
  for (const bool endRun : {true, false}) {
    DesegDatabase db;
    const std::vector<VrRecord*> arcs = BrokenArc(db, 200, 200, 50, {90, 0, -90});
    VrRecord* blob = db.Blob(150, 200);
    VrRecord* middle = arcs[0]->link.end_junction;
    V_Node_to_blob(middle);
    db.Curve(middle, blob, {{250, 200}, {220, 210}, {200, 220}, {150, 200}});
    ReportedErrors().clear();
    Err_Clear_last_code();
    Err_Set_handler(endRun ? EndRunOnError : RecordError);
    bool ended = false;
    try {
      Deseg_arc_links(kVrArc, kCandidates | 1u << kVrCurve, 0, 2, 1);
    } catch (const RunEnded& e) {
      ended = true;
      EXPECT_EQ(e.message, "Get_near_and_far_points() : Internal Error 62");
    }
    Err_Set_handler(RecordError);
    V_End_scan();
    Close_locational_read();
    EXPECT_EQ(ended, endRun);
    ASSERT_FALSE(ReportedErrors().empty());
    EXPECT_EQ(ReportedErrors()[0].level, kErrFatal);
    EXPECT_EQ(Err_Last_code(), kErrCodeInternal);
    // Passed over, the curve leaves the arcs to join.
    if (!endRun) {
      EXPECT_NE(JoinedArcOver(db.object(), arcs), nullptr) << DumpDatabase();
    }
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

}  // namespace

}  // namespace cr2vlib_arc_deseg_test
