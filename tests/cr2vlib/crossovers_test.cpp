#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/cr2vlib/crossovers.h"
#include "raster/cr2vlib/extended_integer_conversion.h"
#include "raster/cr2vlib/link_geometry.h"
#include "tests/cr2vlib/deseg_fixture.h"
#include "tests/cr2vlib/junction_split_fixture.h"

namespace cr2vlib_crossovers_test {

namespace {

using CrossoversTest = JunctionSplitTest;

// ---------------------------------------------------------------------------------------------
// The pairwise-join table, row by row, each case a small drawing: A runs along y = 50 from x = 0
// to its end at J, B down x = 80 from y = 120 to its end at J; they cross at P = (80, 50). Where
// the ends stop decides whether P lies on each link and which end lies nearer; a width of 10 makes
// a link long (its 80 or 70 pixels exceed 20 times 2), 30 does not. The remaining facts are the
// links' work bits at J: fixed (end fixed), fixed before the joins (also excluded), joined,
// snapped.

struct JoinRowCase {
  const char* name;
  int a_end_x;  // 85: P on A; 75: off A
  int b_end_y;  // 45, 44 or 46: P on B (B's end 5, 6 or 4 pixels from P); 55: off B
  int a_width, b_width;
  std::uint16_t a_bits, b_bits;
  int row;
  PairOutcome outcome;
};

constexpr std::uint16_t kFree = 0;
constexpr std::uint16_t kFixedNow = kJunctionEndFixed;
constexpr std::uint16_t kFixedBefore = kJunctionEndFixed | kJunctionExcluded;
constexpr std::uint16_t kJoined = kJunctionEndFixed | kJunctionJoined;
constexpr std::uint16_t kSnapped = kJunctionSnapped;
using O = PairOutcome;

const JoinRowCase kJoinRowCases[] = {
    {"free free on both", 85, 45, 30, 30, kFree, kFree, 1, O::kJoin},
    {"free free, B snapped", 85, 45, 30, 30, kFree, kSnapped, 2, O::kNone},
    {"free free on A only", 85, 55, 30, 30, kFree, kFree, 2, O::kNone},
    {"free fixed, off B", 85, 55, 30, 30, kFree, kFixedBefore, 3, O::kNone},
    {"free fixed on both, B plain", 85, 45, 30, 30, kFree, kFixedBefore, 4, O::kJoin},
    {"free fixed on both, B snapped", 85, 45, 30, 30, kFree, kFixedBefore | kSnapped, 5,
     O::kNone},
    {"free fixed on both, B long", 85, 45, 30, 10, kFree, kFixedBefore, 6, O::kAOnB},
    {"free fixed on both, B joined", 85, 45, 30, 30, kFree, kJoined, 6, O::kAOnB},
    {"free fixed on B only, B plain", 75, 45, 30, 30, kFree, kFixedBefore | kSnapped, 7,
     O::kJoin},
    {"free fixed on B only, B long", 75, 45, 30, 10, kFree, kFixedBefore, 8, O::kAOnB},
    {"fixed free, off A", 75, 45, 30, 30, kFixedBefore, kFree, 9, O::kNone},
    {"fixed free on both, A plain", 85, 45, 30, 30, kFixedBefore, kFree, 10, O::kJoin},
    {"fixed free on A only, A plain, B snapped", 85, 55, 30, 30, kFixedBefore, kSnapped, 11,
     O::kJoin},
    {"fixed free on both, A long", 85, 45, 10, 30, kFixedBefore, kFree, 12, O::kBOnA},
    {"fixed free on A only, A joined", 85, 55, 30, 30, kJoined, kFree, 12, O::kBOnA},
    {"fixed free on both, A long, B snapped", 85, 45, 10, 30, kFixedBefore, kSnapped, 13,
     O::kNone},
    {"fixed fixed on both, plain", 85, 45, 30, 30, kFixedBefore, kFixedBefore, 14, O::kJoin},
    {"fixed fixed on both, B snapped", 85, 45, 30, 30, kFixedBefore, kFixedBefore | kSnapped,
     15, O::kNone},
    {"fixed fixed on both, B long", 85, 45, 30, 10, kFixedBefore, kFixedBefore, 16, O::kAOnB},
    {"fixed fixed on both, A long", 85, 45, 10, 30, kFixedBefore, kFixedBefore, 17, O::kBOnA},
    {"fixed fixed on both, A long, B snapped", 85, 45, 10, 30, kFixedBefore,
     kFixedBefore | kSnapped, 17, O::kNone},
    {"both long, B's end farther", 85, 44, 10, 10, kFixedBefore, kFixedBefore, 18, O::kBOnA},
    {"both long, B's end farther, B snapped", 85, 44, 10, 10, kFixedBefore,
     kFixedBefore | kSnapped, 18, O::kNone},
    {"both long, B's end nearer", 85, 46, 10, 10, kFixedBefore, kFixedBefore, 19, O::kAOnB},
    {"on both, B joined", 85, 45, 30, 30, kFixedBefore, kJoined, 20, O::kAOnB},
    {"on both, B joined, A long", 85, 45, 10, 30, kFixedBefore, kJoined, 20, O::kNone},
    {"on A only, B fixed before", 85, 55, 30, 30, kFixedBefore, kFixedBefore, 21, O::kNone},
    {"on A only, B fixed now", 85, 55, 30, 30, kFixedBefore, kFixedNow, 22, O::kJoinPassB},
    {"on A only, B fixed now, A long", 85, 55, 10, 30, kFixedBefore, kFixedNow, 23,
     O::kBOnAPassB},
    {"on A only, B fixed now and snapped, A long", 85, 55, 10, 30, kFixedBefore,
     kFixedNow | kSnapped, 23, O::kNone},
    {"on both, A joined", 85, 45, 30, 30, kJoined, kFixedBefore, 24, O::kBOnA},
    {"on both, A joined, B long", 85, 45, 30, 10, kJoined, kFixedBefore, 24, O::kNone},
    {"on B only, A fixed before", 75, 45, 30, 30, kFixedBefore, kFixedBefore, 25, O::kNone},
    {"on B only, A fixed now", 75, 45, 30, 30, kFixedNow, kFixedBefore, 26, O::kJoinPassA},
    {"on B only, A fixed now, B long", 75, 45, 30, 10, kFixedNow, kFixedBefore, 27,
     O::kAOnBPassA},
    {"on neither", 75, 55, 30, 30, kFixedBefore, kFixedBefore, 28, O::kNone},
    {"both joined, on both", 85, 45, 30, 30, kJoined, kJoined, 28, O::kNone},
};

TEST_F(CrossoversTest, EveryRowOfTheJoinTableDecidesItsDrawnPairs) {
  std::vector<bool> seen(kPairwiseJoinRows + 1, false);
  for (const JoinRowCase& c : kJoinRowCases) {
    SCOPED_TRACE(c.name);
    DesegDatabase db;
    VrRecord* j = db.Blob(80, 52);
    VrRecord* a = db.LineAt(db.Blob(0, 50), j, {0, 50}, {c.a_end_x, 50}, {c.a_width});
    VrRecord* b = db.LineAt(db.Blob(80, 120), j, {80, 120}, {80, c.b_end_y}, {c.b_width});
    a->link.regression->n = 80;
    b->link.regression->n = 70;
    convert_to_extended_integer();
    a->flags |= c.a_bits;
    b->flags |= c.b_bits;
    int x = 0, y = 0;
    ASSERT_NE(intersect_links_at_junction(j, a, b, &x, &y), 0);
    EXPECT_EQ(x, E(80));
    EXPECT_EQ(y, E(50));
    ASSERT_EQ(nearer_end_junction(x, y, a), j);
    ASSERT_EQ(nearer_end_junction(x, y, b), j);
    const PairDecision decision = PairwiseJoinOutcome(DescribePair(j, a, b, x, y));
    EXPECT_EQ(decision.row, c.row);
    EXPECT_EQ(decision.outcome, c.outcome);
    seen[static_cast<std::size_t>(c.row)] = true;
  }
  for (int row = 1; row <= kPairwiseJoinRows; ++row) EXPECT_TRUE(seen[row]) << "row " << row;
}

// ---------------------------------------------------------------------------------------------
// Rules on small databases.

TEST_F(CrossoversTest, TwoCrossoversAtAJunctionBecomeOneFourWayJunctionAtTheCrossing) {
  DesegDatabase db;
  // Lines through (100, 60): one at a slope of 1/4, one nearly vertical.
  VrRecord* j = db.Blob(101, 61);
  VrRecord* left = db.LineAt(db.Blob(20, 40), j, {20, 40}, {98, 60}, {20});
  VrRecord* right = db.LineAt(j, db.Blob(180, 80), {102, 61}, {180, 80}, {20});
  VrRecord* top = db.LineAt(db.Blob(95, 0), j, {95, 0}, {100, 58}, {20});
  VrRecord* bottom = db.LineAt(j, db.Blob(105, 120), {100, 62}, {105, 120}, {20});
  db.Crossover(j, left, right);
  db.Crossover(j, top, bottom);
  convert_to_extended_integer();

  ClearWork();
  TreatRemainingJunction(j);
  EXPECT_FALSE(Alive(j));
  FinishSplitLines();
  EXPECT_EQ(DatabaseProblems(), "") << DumpDatabase();

  // A junction of four references near the true crossing of the drawn lines.
  const double tx = 100.0, ty = 60.0;
  int four_way = 0;
  for (VrRecord* r = db.object()->object.chains[kVrBlob]; r; r = r->next) {
    if (VrReferenceCount(r) != 4) continue;
    ++four_way;
    EXPECT_LE(std::hypot(r->junction.center_x / 1024.0 - tx, r->junction.center_y / 1024.0 - ty),
              1.0);
    for (int i = 0; i < 4; ++i) {
      VrRecord* piece = V_Get_topo_ref(r, i);
      EXPECT_TRUE(piece->link.start_junction == r || piece->link.end_junction == r);
    }
  }
  EXPECT_EQ(four_way, 1) << DumpDatabase();
  EXPECT_TRUE(db.object()->object.chains[kVrCrossover] == nullptr);
}

TEST_F(CrossoversTest, RemainingJunctionsWithOneOrTwoMeetingLinksOnlyMoveTheirCentre) {
  for (const int links : {1, 2}) {
    SCOPED_TRACE(links);
    DesegDatabase db;
    VrRecord* j = db.Blob(50, 50);
    j->width = 25;
    VrRecord* a = db.LineAt(db.Blob(10, 53), j, {10, 53}, {48, 53});
    if (links == 2) db.LineAt(j, db.Blob(90, 53), {48, 53}, {90, 53});
    convert_to_extended_integer();
    ClearWork();
    TreatRemainingJunction(j);
    ASSERT_TRUE(Alive(j));
    EXPECT_EQ(j->junction.center_x, E(48));
    EXPECT_EQ(j->junction.center_y, E(53));
    EXPECT_EQ(j->width, 10);
    EXPECT_EQ(a->link.end_junction, j);
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

TEST_F(CrossoversTest, TwoRemainingLinksApartGetJunctionsOfTheirOwn) {
  DesegDatabase db;
  VrRecord* j = db.Blob(50, 50);
  VrRecord* a = db.LineAt(db.Blob(10, 50), j, {10, 50}, {47, 50});
  VrRecord* b = db.LineAt(j, db.Blob(50, 90), {50, 53}, {50, 90});
  convert_to_extended_integer();
  ClearWork();
  TreatRemainingJunction(j);
  EXPECT_FALSE(Alive(j));
  EXPECT_NE(a->link.end_junction, b->link.start_junction);
  EXPECT_EQ(a->link.end_junction->junction.center_x, E(47));
  EXPECT_EQ(b->link.start_junction->junction.center_y, E(53));
  EXPECT_EQ(DatabaseProblems(), "");
}

TEST_F(CrossoversTest, ARemainingJunctionTooLargeForTheListsOnlyLosesItsCrossovers) {
  DesegDatabase db;
  VrRecord* j = db.Blob(500, 500);
  std::vector<VrRecord*> spokes;
  for (int i = 0; i < 35; ++i) {
    const double angle = i * 2 * M_PI / 35;
    const int x = 500 + static_cast<int>(std::lround(200 * std::cos(angle)));
    const int y = 500 + static_cast<int>(std::lround(200 * std::sin(angle)));
    spokes.push_back(db.Line(db.Blob(x, y), j));
  }
  db.Crossover(j, spokes[0], spokes[17]);
  convert_to_extended_integer();
  const int before = VrReferenceCount(j);
  ClearWork();
  TreatRemainingJunction(j);
  ASSERT_TRUE(Alive(j));
  EXPECT_EQ(VrReferenceCount(j), before - 2);
  for (int i = 0; i < VrReferenceCount(j); ++i)
    EXPECT_NE(VrKind(V_Get_topo_ref(j, i)), kVrCrossover);
  EXPECT_TRUE(JunctionWork().new_junctions.empty());
}

// A link ending 30 pixels short of a line passing through its junction: it reaches the line
// only when 30 pixels lie within 20 of its half widths (and within its reach, its length).
TEST_F(CrossoversTest, ASingleLinkReachesTheOtherRecordWithinTwentyHalfWidths) {
  struct Case {
    int width;  // 1/5 pixel
    bool reaches;
  };
  for (const Case c : {Case{10, false}, Case{15, false}, Case{20, true}, Case{30, true}}) {
    SCOPED_TRACE(c.width);
    ResetSplitState();
    DesegDatabase db;
    VrRecord* j = db.Blob(100, 70);
    VrRecord* passing = db.Line(db.Blob(0, 100), db.Blob(200, 100), {20});
    V_Add_topo_ref(j, passing);
    VrRecord* stem = db.LineAt(db.Blob(100, 0), j, {100, 0}, {100, 70}, {c.width});
    convert_to_extended_integer();
    ClearWork();
    ASSERT_EQ(CollectJunctionLinks(j), 1);
    ASSERT_EQ(JunctionWork().link_count, 1);
    ASSERT_EQ(JunctionWork().other_count, 1);
    SingleLinkStep(j);
    if (c.reaches) {
      EXPECT_EQ(stem->link.end_y, E(100));
      ASSERT_NE(FindTJunction(stem), nullptr);
      EXPECT_EQ(FindTJunction(stem)->target, passing);
      EXPECT_TRUE(JunctionWork().new_junctions.empty());
    } else {
      EXPECT_NEAR(stem->link.end_y, E(70), 1024);
      ASSERT_EQ(JunctionWork().new_junctions.size(), 1u);
      EXPECT_EQ(References(JunctionWork().new_junctions[0], stem), 1);
    }
    MakeTJunctionsAndReplace(j);
    FinishSplitLines();
    EXPECT_EQ(DatabaseProblems(), "");
    EXPECT_EQ(VrKind(passing), c.reaches ? kVrJoinedLine : kVrLine);
  }
}

TEST_F(CrossoversTest, TwoFreeEndsWhoseIntersectionLiesOnBothJoinThere) {
  DesegDatabase db;
  VrRecord* j = db.Blob(103, 53);
  // A ends past the crossing point (100, 50), B too: the crossing lies on both.
  VrRecord* a = db.LineAt(db.Blob(0, 50), j, {0, 50}, {105, 50}, {20});
  VrRecord* b = db.LineAt(db.Blob(100, 0), j, {100, 0}, {100, 55}, {20});
  convert_to_extended_integer();
  ClearWork();
  ASSERT_EQ(CollectJunctionLinks(j), 1);
  PairwiseJoins(j);
  ASSERT_EQ(JunctionWork().new_junctions.size(), 1u);
  VrRecord* joined = JunctionWork().new_junctions[0];
  EXPECT_NEAR(joined->junction.center_x, E(100), 16);
  EXPECT_NEAR(joined->junction.center_y, E(50), 16);
  EXPECT_EQ(References(joined, a), 1);
  EXPECT_EQ(References(joined, b), 1);
  EXPECT_EQ(a->link.end_x, joined->junction.center_x);
  EXPECT_EQ(b->link.end_y, joined->junction.center_y);
  EXPECT_EQ(a->flags & (kJunctionJoined | kJunctionSnapped | kJunctionExcluded), 0);
  MakeTJunctionsAndReplace(j);
  EXPECT_EQ(a->link.end_junction, joined);
  EXPECT_EQ(b->link.end_junction, joined);
  EXPECT_EQ(DatabaseProblems(), "");
}

// Two stems whose ends were set on the same line share the weighted mean of their ends when each
// lies within its snap tolerance of it.
TEST_F(CrossoversTest, StemsOnOneTargetShareTheirWeightedMeanPoint) {
  struct Case {
    int second_x;
    bool shared;
  };
  for (const Case c : {Case{103, true}, Case{130, false}}) {
    SCOPED_TRACE(c.second_x);
    DesegDatabase db;
    VrRecord* j = db.Blob(101, 52);
    VrRecord* target = db.Line(db.Blob(0, 50), db.Blob(200, 50));
    VrRecord* first = db.LineAt(db.Blob(100, 10), j, {100, 10}, {100, 49}, {30});
    VrRecord* second = db.LineAt(db.Blob(c.second_x, 30), j, {c.second_x, 30}, {c.second_x, 49},
                                 {30});
    first->link.regression->n = 40;
    second->link.regression->n = 20;
    convert_to_extended_integer();
    ClearWork();
    ASSERT_EQ(CollectJunctionLinks(j), 1);
    SetLinkEnd(first, j, E(100), E(50), false, target);
    SetLinkEnd(second, j, E(c.second_x), E(50), false, target);
    SharedTJunctionPoints(j);
    if (!c.shared) {
      EXPECT_EQ(first->link.end_x, E(100));
      EXPECT_EQ(second->link.end_x, E(c.second_x));
      EXPECT_EQ(first->flags & kJunctionSnapped, 0);
      continue;
    }
    // Weights are the squared lengths, 1600 and 400.
    const int mean_x = static_cast<int>((1600.0 * E(100) + 400.0 * E(103)) / 2000);
    for (VrRecord* link : {first, second}) {
      EXPECT_EQ(link->link.end_x, mean_x);
      EXPECT_EQ(link->link.end_y, E(50));
      EXPECT_EQ(link->flags & (kJunctionSnapped | kJunctionEndPending),
                kJunctionSnapped | kJunctionEndPending);
      ASSERT_NE(FindTJunction(link), nullptr);
      EXPECT_EQ(FindTJunction(link)->target, target);
      EXPECT_EQ(FindTJunction(link)->x, mean_x);
    }
  }
}

// Rows of the join table met on drawn links: A's end at J fixed before the joins, B's free, the
// intersection on A and off B. (Only the decisions: A's earlier fixing left no junction here.)
TEST_F(CrossoversTest, AFreeLinkMeetingAFixedOneJoinsItOrEndsOnIt) {
  struct Case {
    const char* name;
    int a_width;      // 1/5 pixel; 10 makes A (100 pixels) long, 30 does not
    bool b_snapped;
    PairOutcome outcome;
  };
  const Case cases[] = {
      {"A long: B on A", 10, false, PairOutcome::kBOnA},
      {"A short: join", 30, false, PairOutcome::kJoin},
      {"A long, B snapped: none", 10, true, PairOutcome::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSplitState();
    DesegDatabase db;
    VrRecord* j = db.Blob(100, 52);
    VrRecord* a = db.LineAt(db.Blob(0, 50), j, {0, 50}, {100, 50}, {c.a_width});
    VrRecord* b = db.LineAt(db.Blob(60, 0), j, {60, 0}, {60, 44});
    a->link.regression->n = 100;
    convert_to_extended_integer();
    ClearWork();
    ASSERT_EQ(CollectJunctionLinks(j), 1);
    ASSERT_EQ(JunctionWork().links[0], a);
    a->flags |= kJunctionEndFixed;
    if (c.b_snapped) b->flags |= kJunctionSnapped;
    PairwiseJoins(j);
    const TJunctionEntry* entry = FindTJunction(b);
    switch (c.outcome) {
      case PairOutcome::kBOnA:
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->target, a);
        EXPECT_NEAR(b->link.end_y, E(50), 16);
        EXPECT_TRUE(JunctionWork().new_junctions.empty());
        break;
      case PairOutcome::kJoin:
        ASSERT_EQ(JunctionWork().new_junctions.size(), 1u);
        EXPECT_EQ(References(JunctionWork().new_junctions[0], a), 1);
        EXPECT_EQ(References(JunctionWork().new_junctions[0], b), 1);
        EXPECT_NEAR(b->link.end_y, E(50), 16);
        break;
      default:
        EXPECT_TRUE(entry == nullptr || entry->target == nullptr);
        ASSERT_EQ(JunctionWork().new_junctions.size(), 1u);
        EXPECT_EQ(References(JunctionWork().new_junctions[0], b), 1);
        EXPECT_NEAR(b->link.end_y, E(44), 1024);
        break;
    }
  }
}

// A loop circle at a junction gets a junction of its own on the circle; a link ending on the
// circle then splits it into two arcs.
TEST_F(CrossoversTest, ALoopCircleGetsItsOwnJunctionAndALinkEndingOnItSplitsIt) {
  DesegDatabase db;
  VrRecord* j = db.Blob(100, 42);
  VrRecord* circle = db.Arc(j, j, 100, 80, 40, {}, kVrCircle);
  circle->link.start_x = 96;  // the loop starts a little off the circle
  VrRecord* stem = db.LineAt(db.Blob(130, 0), j, {130, 0}, {130, 50}, {20});
  convert_to_extended_integer();
  TreatRemainingJunction(j);
  FinishSplitLines();
  EXPECT_EQ(VrKind(circle), kVrJoinedCircle) << DumpDatabase();
  int arcs = 0;
  for (VrRecord* r = db.object()->object.chains[kVrArc]; r; r = r->next) {
    if (r->link.owners[0] != circle) continue;
    ++arcs;
    EXPECT_NEAR(std::hypot(r->link.start_x / 1024.0 - 100, r->link.start_y / 1024.0 - 80), 40,
                1.0);
  }
  EXPECT_EQ(arcs, 2);
  EXPECT_EQ(stem->link.end_junction->junction.topo_count, 3);
  EXPECT_EQ(DatabaseProblems(), "");
}

TEST_F(CrossoversTest, SnapToleranceGrowsForShortLinks) {
  struct Case {
    int length;
    int pixels;
  };
  for (const Case c : {Case{50, 2}, Case{15, 4}, Case{4, 6}}) {
    DesegDatabase db;
    VrRecord* link = db.Line(db.Blob(10, 10), db.Blob(10 + c.length, 10), {20});
    link->link.regression->n = static_cast<std::uint32_t>(c.length);
    const double tolerance = static_cast<double>(c.pixels) * 1024;
    EXPECT_EQ(SnapTolerance2(link), tolerance * tolerance) << c.length;
  }
}

}  // namespace

}  // namespace cr2vlib_crossovers_test
