#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/cr2vlib/consistency_checks.h"
#include "raster/cr2vlib/crossovers.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/extended_integer_conversion.h"
#include "raster/cr2vlib/junction_work_area.h"
#include "raster/cr2vlib/record_names.h"
#include "raster/cr2vlib/split_lines.h"
#include "raster/cr2vlib/topology_references.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/deseg_fixture.h"

namespace {

int E(int pixels) { return pixels << 10; }

class CrossoversTest : public Cr2vTest {
 protected:
  void SetUp() override {
    Cr2vTest::SetUp();
    set_geom_tolerance(1);
    ResetSplitState();
    ClearWork();
  }
  void TearDown() override {
    ResetSplitState();
    ClearWork();
    VrClearErrorSite();
    set_geom_tolerance(1);
    Cr2vTest::TearDown();
  }
  static void ClearWork() {
    ClearJunctionLists();
    JunctionWork().link_count = 0;
    JunctionWork().other_count = 0;
  }
};

bool Alive(const VrRecord* record) {
  const std::vector<VrRecord*> live = VrLiveRecords();
  return std::find(live.begin(), live.end(), record) != live.end();
}

int References(VrRecord* junction, const VrRecord* record) {
  int n = 0;
  for (int i = 0; i < VrReferenceCount(junction); ++i) n += V_Get_topo_ref(junction, i) == record;
  return n;
}

// ---------------------------------------------------------------------------------------------
// The pairwise-join table, one case per row (two for rows whose outcome gives way to none).

struct RowCase {
  const char* name;
  PairState state;
  int row;
  PairOutcome outcome;
};

// Field order: a_fixed, b_fixed, a_fixed_before, b_fixed_before, on_a, on_b, a_joined, b_joined,
// b_snapped, a_long, b_long, b_farther.
constexpr bool T = true, F = false;
using O = PairOutcome;
const RowCase kRowCases[] = {
    {"free free on both", {F, F, F, F, T, T, F, F, F, F, F, F}, 1, O::kJoin},
    {"free free on both, B snapped", {F, F, F, F, T, T, F, F, T, F, F, F}, 2, O::kNone},
    {"free free on A only", {F, F, F, F, T, F, F, F, F, F, F, F}, 2, O::kNone},
    {"free fixed not on B", {F, T, F, T, T, F, F, F, F, F, F, F}, 3, O::kNone},
    {"free fixed on both, B plain", {F, T, F, T, T, T, F, F, F, F, F, F}, 4, O::kJoin},
    {"free fixed on both, B snapped", {F, T, F, T, T, T, F, F, T, F, F, F}, 5, O::kNone},
    {"free fixed on both, B joined", {F, T, F, F, T, T, F, T, T, F, F, F}, 6, O::kAOnB},
    {"free fixed on both, B long", {F, T, F, T, T, T, F, F, F, F, T, F}, 6, O::kAOnB},
    {"free fixed on B only, B plain", {F, T, F, T, F, T, F, F, T, F, F, F}, 7, O::kJoin},
    {"free fixed on B only, B long", {F, T, F, T, F, T, F, F, F, F, T, F}, 8, O::kAOnB},
    {"fixed free not on A", {T, F, T, F, F, T, F, F, F, F, F, F}, 9, O::kNone},
    {"fixed free on both, A plain", {T, F, T, F, T, T, F, F, F, F, F, F}, 10, O::kJoin},
    {"fixed free on A only, A plain, B snapped", {T, F, T, F, T, F, F, F, T, F, F, F}, 11,
     O::kJoin},
    {"fixed free on both, A long", {T, F, T, F, T, T, F, F, F, T, F, F}, 12, O::kBOnA},
    {"fixed free on A only, A joined", {T, F, F, F, T, F, T, F, F, F, F, F}, 12, O::kBOnA},
    {"fixed free on both, A long, B snapped", {T, F, T, F, T, T, F, F, T, T, F, F}, 13,
     O::kNone},
    {"fixed fixed on both, plain", {T, T, T, T, T, T, F, F, F, F, F, F}, 14, O::kJoin},
    {"fixed fixed on both, B snapped", {T, T, T, T, T, T, F, F, T, F, F, F}, 15, O::kNone},
    {"fixed fixed on both, B long", {T, T, T, T, T, T, F, F, T, F, T, F}, 16, O::kAOnB},
    {"fixed fixed on both, A long", {T, T, T, T, T, T, F, F, F, T, F, F}, 17, O::kBOnA},
    {"fixed fixed on both, A long, B snapped", {T, T, T, T, T, T, F, F, T, T, F, F}, 17,
     O::kNone},
    {"both long, B farther", {T, T, T, T, T, T, F, F, F, T, T, T}, 18, O::kBOnA},
    {"both long, B farther and snapped", {T, T, T, T, T, T, F, F, T, T, T, T}, 18, O::kNone},
    {"both long, B nearer", {T, T, T, T, T, T, F, F, T, T, T, F}, 19, O::kAOnB},
    {"on both, B joined", {T, T, T, F, T, T, F, T, F, F, F, F}, 20, O::kAOnB},
    {"on both, B joined, A long", {T, T, T, F, T, T, F, T, F, T, F, F}, 20, O::kNone},
    {"on A only, B fixed before", {T, T, T, T, T, F, F, F, F, F, F, F}, 21, O::kNone},
    {"on A only, B fixed now", {T, T, T, F, T, F, F, T, F, F, F, F}, 22, O::kJoinPassB},
    {"on A only, B fixed now, A long", {T, T, T, F, T, F, F, F, F, T, F, F}, 23,
     O::kBOnAPassB},
    {"on A only, B fixed now and snapped, A long", {T, T, T, F, T, F, F, F, T, T, F, F}, 23,
     O::kNone},
    {"on both, A joined", {T, T, F, T, T, T, T, F, F, F, F, F}, 24, O::kBOnA},
    {"on both, A joined, B long", {T, T, F, T, T, T, T, F, F, F, T, F}, 24, O::kNone},
    {"on both, A joined, B snapped", {T, T, F, T, T, T, T, F, T, F, F, F}, 24, O::kNone},
    {"on B only, A fixed before", {T, T, T, F, F, T, F, F, F, F, F, F}, 25, O::kNone},
    {"on B only, A fixed now", {T, T, F, F, F, T, T, F, F, F, F, F}, 26, O::kJoinPassA},
    {"on B only, A fixed now, B long", {T, T, F, T, F, T, F, F, F, F, T, F}, 27,
     O::kAOnBPassA},
    {"on neither", {T, T, T, T, F, F, F, F, F, F, F, F}, 28, O::kNone},
    {"both joined on both", {T, T, F, F, T, T, T, T, F, F, F, F}, 28, O::kNone},
};

TEST(PairwiseJoinTable, EveryRowDecidesItsCases) {
  std::vector<bool> seen(kPairwiseJoinRows + 1, false);
  for (const RowCase& c : kRowCases) {
    const PairDecision decision = PairwiseJoinOutcome(c.state);
    EXPECT_EQ(decision.row, c.row) << c.name;
    EXPECT_EQ(decision.outcome, c.outcome) << c.name;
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
