// Junctions of map results on fixture databases: a crossing split in two by a short link becomes
// one four-way junction, the straight pairs of four-way junctions continue each other, and the
// polylines made afterwards follow those continuations through the crossing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/locational_read.h"
#include "raster/cr2vlib/map_junctions.h"
#include "raster/cr2vlib/map_width_chains.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/deseg_fixture.h"

namespace cr2vlib_map_junctions_test {

namespace {

constexpr int kAngle30 = 178956970;
constexpr int kAngle20 = 119304647;
constexpr std::uint16_t kLinesAndCurves = 1u << kVrLine | 1u << kVrCurve;

class MapJunctionsTest : public Cr2vTest {
 protected:
  void SetUp() override {
    Cr2vTest::SetUp();
    Reset_locational_reads();
    const std::uint8_t widths[] = {2, 4, 7, 255};
    load_width_table(widths);
  }
  void TearDown() override {
    Reset_locational_reads();
    Cr2vTest::TearDown();
  }
};

VrRecord* EndContinuation(const VrRecord* r) { return r->link.partner_link; }
VrRecord* StartContinuation(const VrRecord* r) { return r->link.start_continuation; }

// Two roads crossing near (100, 100), vectorised as two three-way blobs joined by a short
// diagonal link: west and north arms end at the first, east and south at the second.
struct SplitCrossing {
  VrRecord *west, *north, *east, *south, *link;
};

SplitCrossing MakeSplitCrossing(DesegDatabase& db, int gap) {
  VrRecord* j1 = db.Blob(100 - gap, 100 - gap);
  VrRecord* j2 = db.Blob(100 + gap, 100 + gap);
  SplitCrossing c{};
  c.west = db.Line(db.Blob(0, 100 - gap), j1);
  c.north = db.Line(db.Blob(100 - gap, 0), j1);
  c.link = db.Line(j1, j2);
  c.east = db.Line(j2, db.Blob(200, 100 + gap));
  c.south = db.Line(j2, db.Blob(100 + gap, 200));
  return c;
}

TEST_F(MapJunctionsTest, ACrossingSplitByAShortLinkBecomesOneFourWayJunction) {
  DesegDatabase db;
  const SplitCrossing c = MakeSplitCrossing(db, 1);
  Resolve_map_junctions(kLinesAndCurves, kAngle30, kAngle20);
  ASSERT_EQ(DatabaseProblems(), "") << DumpDatabase();
  EXPECT_EQ(ChainRecords(db.object(), kVrLine).size(), 4u) << DumpDatabase();
  VrRecord* crossing = c.west->link.end_junction;
  EXPECT_EQ(TopoReferences(crossing).size(), 4u);
  for (VrRecord* arm : {c.north, c.east, c.south})
    EXPECT_TRUE(arm->link.start_junction == crossing || arm->link.end_junction == crossing);
  // The straight pairs continue each other through it.
  EXPECT_EQ(EndContinuation(c.west), c.east);
  EXPECT_EQ(StartContinuation(c.east), c.west);
  EXPECT_EQ(EndContinuation(c.north), c.south);
  EXPECT_EQ(StartContinuation(c.south), c.north);
}

TEST_F(MapJunctionsTest, PolylinesFollowTheContinuationsThroughTheCrossing) {
  DesegDatabase db;
  const SplitCrossing c = MakeSplitCrossing(db, 1);
  Resolve_map_junctions(kLinesAndCurves, kAngle30, kAngle20);
  Deseg_polyline_chains(0, 3, kAngle30, kAngle20, kVrLine, kLinesAndCurves);
  ASSERT_EQ(DatabaseProblems(), "") << DumpDatabase();
  const std::vector<VrRecord*> polylines = ChainRecords(db.object(), kVrPolyline);
  ASSERT_EQ(polylines.size(), 2u) << DumpDatabase();
  EXPECT_EQ(c.west->link.polyline_owner, c.east->link.polyline_owner);
  EXPECT_EQ(c.north->link.polyline_owner, c.south->link.polyline_owner);
  EXPECT_NE(c.west->link.polyline_owner, c.north->link.polyline_owner);
  // The arms' ends inside the crossing differ, so each road crosses it on a crossover.
  EXPECT_EQ(ChainRecords(db.object(), kVrCrossover).size(), 2u);
}

TEST_F(MapJunctionsTest, ALongLinkOrACrossingOfStraightArmsIsKept) {
  {
    DesegDatabase db;
    const SplitCrossing c = MakeSplitCrossing(db, 15);
    EXPECT_EQ(Splits_crossing(c.link), 0);
  }
  {
    // A link whose two ends are one blob is never collapsed.
    DesegDatabase db;
    VrRecord* blob = db.Blob(50, 50);
    db.Line(db.Blob(0, 50), blob);
    db.Line(blob, db.Blob(100, 50));
    VrRecord* loop = db.LineAt(blob, blob, {50, 50}, {52, 52});
    EXPECT_EQ(Splits_crossing(loop), 0);
    Resolve_map_junctions(kLinesAndCurves, kAngle30, kAngle20);
    EXPECT_EQ(ChainRecords(db.object(), kVrLine).size(), 3u);
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

TEST_F(MapJunctionsTest, OneStraightPairIsLinkedWhenItsArmsFaceEachOther) {
  DesegDatabase db;
  VrRecord* j = db.Blob(100, 100);
  // The arms end around the blob's centre, as a vectoriser leaves them.
  VrRecord* west = db.LineAt(db.Blob(0, 100), j, {0, 100}, {97, 100});
  VrRecord* north = db.LineAt(db.Blob(100, 0), j, {100, 0}, {100, 97});
  VrRecord* east = db.LineAt(j, db.Blob(200, 100), {103, 100}, {200, 100});
  VrRecord* southEast = db.LineAt(j, db.Blob(170, 170), {102, 102}, {170, 170});
  Set_locational_kinds(kLinesAndCurves);
  VrRecord* partner = nullptr;
  int flag = -1;
  ASSERT_EQ(Opposite_at_junction(j, east, 1, &partner, &flag), 1);
  EXPECT_EQ(partner, west);
  EXPECT_EQ(flag, 0);
  Resolve_four_way_junction(j, kAngle30, kAngle20);
  EXPECT_EQ(EndContinuation(west), east);
  EXPECT_EQ(StartContinuation(east), west);
  for (VrRecord* other : {north, southEast}) {
    EXPECT_EQ(StartContinuation(other), nullptr);
    EXPECT_EQ(EndContinuation(other), nullptr);
  }
  EXPECT_EQ(DatabaseProblems(), "");
}

TEST_F(MapJunctionsTest, AFourWayJunctionOfTwoLoopsIsLeftAlone) {
  DesegDatabase db;
  VrRecord* j = db.Blob(100, 100);
  VrRecord* a = db.Curve(j, j, {{100, 100}, {150, 80}, {160, 120}, {100, 100}});
  VrRecord* b = db.Curve(j, j, {{100, 100}, {50, 120}, {40, 80}, {100, 100}});
  ASSERT_EQ(TopoReferences(j).size(), 4u);
  const std::string before = DumpDatabase();
  Resolve_map_junctions(kLinesAndCurves, kAngle30, kAngle20);
  EXPECT_EQ(DumpDatabase(), before);
  for (VrRecord* loop : {a, b}) {
    EXPECT_EQ(StartContinuation(loop), nullptr);
    EXPECT_EQ(EndContinuation(loop), nullptr);
  }
}

TEST_F(MapJunctionsTest, SeparationAndClosenessTables) {
  // P2 and P3 on opposite sides of the line through P0 and P1, strictly.
  EXPECT_EQ(Line_separates(0, 0, 10, 0, 5, 5, 5, -5), 1);
  EXPECT_EQ(Line_separates(0, 0, 10, 0, 5, -5, 5, 5), 1);
  EXPECT_EQ(Line_separates(0, 0, 10, 0, 5, 5, 6, 5), 0);
  EXPECT_EQ(Line_separates(0, 0, 10, 0, 5, 0, 5, 5), 0);
  const struct {
    double cosine;
    int weight;
    int close;
  } cases[] = {{-0.99, 10, 1}, {0.60, 18, 0}, {0.61, 18, 1}, {0.995, 1497, 1}, {0.993, 1497, 0}, {0.996, 1500, 0},
               {0.997, 1 << 30, 1}, {0.996, 1 << 30, 0}};
  for (const auto& c : cases) EXPECT_EQ(Arms_close(c.cosine, c.weight), c.close) << c.weight;
}

}  // namespace

}  // namespace cr2vlib_map_junctions_test
