// Width-snapped polylines on fixture databases: the snapping of widths and the cut rule, chains
// through junctions (touching, or meeting inside a junction area through a crossover) and across
// gaps (through polyline segments), the member limit, refused continuations, and the database
// staying consistent after every pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/link_quadtree.h"
#include "raster/cr2vlib/locational_read.h"
#include "raster/cr2vlib/map_width_chains.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/deseg_fixture.h"

namespace cr2vlib_map_width_chains_test {

namespace {

constexpr int kAngle30 = 178956970;
constexpr int kAngle20 = 119304647;
constexpr int kAngle100 = 596523235;
constexpr std::uint16_t kLinesAndCurves = 1u << kVrLine | 1u << kVrCurve;
constexpr std::uint16_t kGapCandidates = 1u << kVrLine | 1u << kVrCurve | 1u << kVrPolyline;

void LoadWidths(std::vector<std::uint8_t> widths) {
  widths.push_back(255);
  load_width_table(widths.data());
}

class MapWidthChainsTest : public Cr2vTest {
 protected:
  void SetUp() override {
    Cr2vTest::SetUp();
    Reset_locational_reads();
  }
  void TearDown() override {
    Close_locational_read();
    Quadtree_free(tree_);
    Reset_locational_reads();
    Cr2vTest::TearDown();
  }
  VrQuadTree* tree_ = nullptr;
};

// A straight run along y from x0, one line per width (in pixels) of the given length, joined at
// blobs of two references.
std::vector<VrRecord*> StraightRun(DesegDatabase& db, int x0, int y, int length,
                           const std::vector<int>& widths) {
  std::vector<VrRecord*> lines;
  VrRecord* previous = db.Blob(x0, y);
  for (std::size_t i = 0; i < widths.size(); ++i) {
    VrRecord* next = db.Blob(x0 + static_cast<int>(i + 1) * length, y);
    lines.push_back(db.Line(previous, next, {widths[i] * 5, 0}));
    previous = next;
  }
  return lines;
}

// The members of a polyline's ring, in ring order.
std::vector<VrRecord*> Members(const VrRecord* polyline) {
  std::vector<VrRecord*> members;
  const VrListlink* link = polyline->link.first_link;
  for (int i = 0; link && i < polyline->link.member_count; ++i, link = link->next)
    members.push_back(link->member);
  return members;
}

TEST_F(MapWidthChainsTest, WidthsSnapToTheNearestStandardWidthTiesGoingWider) {
  LoadWidths({2, 4, 7});
  const std::pair<int, int> cases[] = {{3, 4}, {5, 4}, {6, 7}, {1, 2}, {9, 7}, {2, 2}, {7, 7}, {0, 2}};
  for (auto [width, snapped] : cases) EXPECT_EQ(snap_val(static_cast<std::uint16_t>(width)), snapped) << width;
  EXPECT_EQ(load_width_table(std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 255}.data()), 8);
}

TEST_F(MapWidthChainsTest, TheCutRuleComparesWholePixelsOfLongMembers) {
  struct Case {
    std::vector<std::uint8_t> table;
    int widthA, widthB;  // 1/5 pixel
    int weightB;         // 0: long
    int cut;
  };
  const Case cases[] = {
      {{2, 4, 7}, 15, 17, 0, 0},  // both 3 pixels
      {{2, 4, 7}, 10, 20, 0, 1},  // 2 and 4
      {{2, 4, 7}, 20, 35, 0, 1},  // 4 and 7
      {{2, 4, 7}, 25, 30, 0, 0},  // 5 snaps to 4, 6 to 7: apart by 1, half a step is 1.5
      {{2, 4, 7}, 20, 30, 0, 1},  // 4 and 6: apart by 2
      {{2, 6}, 15, 25, 0, 0},     // 3 down to 2, 5 up to 6: apart by 2, half a step is 2
      {{2, 6}, 10, 25, 0, 1},     // 2 and 5
      {{2, 6}, 10, 25, 49, 0},    // the wider one shorter than ten widths
      {{2, 6}, 10, 25, 50, 1},
      {{2, 6}, 0, 30, 0, 1},      // a zero width divides nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.widthA << " " << c.widthB << " " << c.weightB);
    LoadWidths(c.table);
    DesegDatabase db;
    VrRecord* a = db.Line(db.Blob(10, 10), db.Blob(200, 10), {c.widthA, 0});
    VrRecord* b = db.Line(db.Blob(10, 20), db.Blob(200, 20), {c.widthB, c.weightB});
    EXPECT_EQ(Adjacent_snap_values(a, b), c.cut);
    EXPECT_EQ(Adjacent_snap_values(b, a), c.cut);
  }
}

TEST_F(MapWidthChainsTest, RunsBecomePolylinesCutWhereWidthsSnapApart) {
  struct Case {
    std::vector<std::uint8_t> table;
    std::vector<int> widths;  // pixels, along the run
    std::vector<int> polylines;  // member counts, from the run's start
    int untouched;  // members left outside every polyline
  };
  const Case cases[] = {
      {{2, 4, 7}, {2, 2, 4, 4, 7, 7}, {2, 2, 2}, 0},
      {{2, 4, 7}, {2, 3, 4, 5, 6, 7}, {5}, 1},  // 5 and 6 snap apart but lie close
      {{2, 4, 7}, {2, 2, 7}, {2}, 1},
      {{2, 6}, {3, 3, 5, 5}, {4}, 0},
      {{2, 6}, {2, 2, 5, 5}, {2, 2}, 0},
      {{2, 6}, {2}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.widths.size() << " members, first " << c.widths[0]);
    LoadWidths(c.table);
    DesegDatabase db;
    const std::vector<VrRecord*> run = StraightRun(db, 20, 50, 100, c.widths);
    Deseg_polyline_chains(0, 3, kAngle30, kAngle20, kVrLine, kLinesAndCurves);
    ASSERT_EQ(DatabaseProblems(), "") << DumpDatabase();
    std::vector<int> counts;
    // Polylines are linked at the head of their chain: the last made comes first.
    for (VrRecord* polyline : ChainRecords(db.object(), kVrPolyline)) {
      const std::vector<VrRecord*> members = Members(polyline);
      counts.insert(counts.begin(), static_cast<int>(members.size()));
      for (VrRecord* member : members) EXPECT_EQ(member->link.polyline_owner, polyline);
    }
    std::vector<int> expected = c.polylines;
    std::sort(expected.begin(), expected.end());
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, expected) << DumpDatabase();
    int untouched = 0;
    for (VrRecord* line : run) untouched += line->link.polyline_owner == nullptr && !VrIsMarked(line);
    EXPECT_EQ(untouched, c.untouched);
  }
}

TEST_F(MapWidthChainsTest, APolylineRunsFromTheChainsStartToItsEnd) {
  LoadWidths({2, 4});
  DesegDatabase db;
  const std::vector<VrRecord*> run = StraightRun(db, 20, 50, 60, {2, 2, 2, 2, 2});
  // The middle line runs backwards; it seeds the chain when the scan reaches it first.
  VrRecord* middle = run[2];
  std::swap(middle->link.start_junction, middle->link.end_junction);
  std::swap(middle->link.start_x, middle->link.end_x);
  Deseg_polyline_chains(0, 3, kAngle30, kAngle20, kVrLine, kLinesAndCurves);
  ASSERT_EQ(DatabaseProblems(), "") << DumpDatabase();
  const std::vector<VrRecord*> polylines = ChainRecords(db.object(), kVrPolyline);
  ASSERT_EQ(polylines.size(), 1u);
  VrRecord* polyline = polylines[0];
  const std::vector<VrRecord*> members = Members(polyline);
  ASSERT_EQ(members.size(), 5u);
  // Consecutive members touch: each downstream end is the next upstream end.
  const VrListlink* link = polyline->link.first_link;
  int x = polyline->link.start_x;
  for (int i = 0; i < 5; ++i, link = link->next) {
    const VrRecord* m = link->member;
    const bool forwards = link->flags & 1u;
    EXPECT_EQ(forwards ? m->link.start_x : m->link.end_x, x) << i;
    x = forwards ? m->link.end_x : m->link.start_x;
  }
  EXPECT_EQ(x, polyline->link.end_x);
  EXPECT_EQ(std::abs(polyline->link.end_x - polyline->link.start_x), 300);
}

TEST_F(MapWidthChainsTest, AChainHoldsAtMostAHundredMembers) {
  LoadWidths({2});
  DesegDatabase db;
  const std::vector<int> widths(150, 2);
  StraightRun(db, 20, 50, 6, widths);
  Deseg_polyline_chains(0, 3, kAngle30, kAngle20, kVrLine, kLinesAndCurves);
  ASSERT_EQ(DatabaseProblems(), "");
  std::vector<int> counts;
  for (VrRecord* polyline : ChainRecords(db.object(), kVrPolyline))
    counts.push_back(polyline->link.member_count);
  std::sort(counts.begin(), counts.end());
  ASSERT_FALSE(counts.empty());
  EXPECT_EQ(counts.back(), 100);
  int total = 0;
  for (int n : counts) total += n;
  EXPECT_EQ(total, 150);
}

TEST_F(MapWidthChainsTest, AForkOfTwoEquallyGoodBranchesStopsTheChain) {
  LoadWidths({2});
  DesegDatabase db;
  VrRecord* fork = db.Blob(200, 200);
  VrRecord* stem = db.Line(db.Blob(50, 200), fork);
  VrRecord* up = db.Line(fork, db.Blob(340, 150));
  VrRecord* down = db.Line(fork, db.Blob(340, 250));
  PolyChain chain{};
  chain.count = 1;
  chain.members[0] = stem;
  VrRecord* found = nullptr;
  int flag = -1;
  Set_locational_kinds(kLinesAndCurves);
  EXPECT_EQ(Pick_junction_continuation(fork, 200, 200, 0, &chain, stem, kAngle30, kAngle20, &found,
                                       &flag),
            4);
  Deseg_polyline_chains(0, 3, kAngle30, kAngle20, kVrLine, kLinesAndCurves);
  EXPECT_TRUE(ChainRecords(db.object(), kVrPolyline).empty()) << DumpDatabase();
  // Turn the other branch away by 30 degrees more: the straighter one is now the clear choice.
  up->link.end_x = 300;
  up->link.end_y = 80;
  up->link.end_junction->junction.center_x = 300;
  up->link.end_junction->junction.center_y = 80;
  EXPECT_EQ(Pick_junction_continuation(fork, 200, 200, 0, &chain, stem, kAngle30, kAngle20, &found,
                                       &flag),
            1);
  EXPECT_EQ(found, down);
  EXPECT_EQ(flag, 1);
}

TEST_F(MapWidthChainsTest, MembersMeetingInsideAJunctionAreaAreJoinedThroughACrossover) {
  LoadWidths({2});
  DesegDatabase db;
  VrRecord* area = db.Blob(100, 100);
  VrRecord* left = db.LineAt(db.Blob(10, 100), area, {10, 100}, {97, 100});
  VrRecord* right = db.LineAt(area, db.Blob(200, 100), {103, 100}, {200, 100});
  Deseg_polyline_chains(0, 3, kAngle30, kAngle20, kVrLine, kLinesAndCurves);
  ASSERT_EQ(DatabaseProblems(), "") << DumpDatabase();
  const std::vector<VrRecord*> polylines = ChainRecords(db.object(), kVrPolyline);
  ASSERT_EQ(polylines.size(), 1u) << DumpDatabase();
  const std::vector<VrRecord*> members = Members(polylines[0]);
  ASSERT_EQ(members.size(), 3u);
  const std::vector<VrRecord*> crossovers = ChainRecords(db.object(), kVrCrossover);
  ASSERT_EQ(crossovers.size(), 1u);
  VrRecord* crossover = crossovers[0];
  VrRecord* intvec = crossover->crossover.intvec;
  EXPECT_EQ(members[1], intvec);
  EXPECT_EQ(crossover->crossover.blob, area);
  EXPECT_EQ(TopoReferences(area), (std::vector<VrRecord*>{crossover, crossover}));
  // The step across the area runs from one member's end to the other's start.
  const bool leftFirst = members[0] == left;
  VrRecord* before = leftFirst ? left : right;
  VrRecord* after = leftFirst ? right : left;
  EXPECT_EQ(intvec->link.start_junction->junction.refs[1], intvec);
  EXPECT_EQ(intvec->link.start_junction, leftFirst ? before->link.end_junction
                                                   : before->link.start_junction);
  EXPECT_EQ(intvec->link.end_junction, leftFirst ? after->link.start_junction
                                                 : after->link.end_junction);
  EXPECT_EQ(std::abs(intvec->link.end_x - intvec->link.start_x), 6);
}

TEST_F(MapWidthChainsTest, GapsBetweenFreeEndsAreBridgedBySegments) {
  LoadWidths({2, 4});
  DesegDatabase db;
  // Three pieces of one road with gaps of 4 and 5 pixels, and one too far away (12 pixels).
  VrRecord* a = db.Line(db.Blob(20, 300), db.Blob(220, 300));
  VrRecord* b = db.Line(db.Blob(224, 300), db.Blob(424, 301));
  VrRecord* c = db.Line(db.Blob(429, 301), db.Blob(629, 300));
  VrRecord* d = db.Line(db.Blob(641, 300), db.Blob(841, 300));
  tree_ = Build_map_quadtree(0, 0, 1000, 1000);
  ASSERT_NE(tree_, nullptr);
  Set_locational_quadtree(tree_);
  for (int seed : {kVrPolyline, kVrCurve, kVrLine})
    Deseg_polyline_chains(10, 50, kAngle100, kAngle20, seed, kGapCandidates);
  ASSERT_EQ(DatabaseProblems(), "") << DumpDatabase();
  const std::vector<VrRecord*> polylines = ChainRecords(db.object(), kVrPolyline);
  ASSERT_EQ(polylines.size(), 1u) << DumpDatabase();
  const std::vector<VrRecord*> members = Members(polylines[0]);
  ASSERT_EQ(members.size(), 5u);
  const std::vector<VrRecord*> segments = ChainRecords(db.object(), kVrConnector);
  EXPECT_EQ(segments.size(), 2u);
  for (int i : {1, 3}) {
    EXPECT_EQ(VrKind(members[i]), kVrConnector);
    EXPECT_EQ(members[i]->width, 10);
    EXPECT_EQ(TopoReferences(members[i]->link.start_junction).size(), 2u);
  }
  const std::vector<VrRecord*> roads{members[0], members[2], members[4]};
  EXPECT_TRUE((roads == std::vector<VrRecord*>{a, b, c}) || (roads == std::vector<VrRecord*>{c, b, a}));
  EXPECT_EQ(d->link.polyline_owner, nullptr);
}

TEST_F(MapWidthChainsTest, PolylinesJoinedAcrossAGapHandOverTheirRings) {
  LoadWidths({2});
  DesegDatabase db;
  const std::vector<VrRecord*> west = StraightRun(db, 20, 400, 100, {2, 2});
  const std::vector<VrRecord*> east = StraightRun(db, 224, 400, 100, {2, 2});
  Deseg_polyline_chains(0, 3, kAngle30, kAngle20, kVrLine, kLinesAndCurves);
  ASSERT_EQ(ChainRecords(db.object(), kVrPolyline).size(), 2u);
  tree_ = Build_map_quadtree(0, 0, 1000, 1000);
  Set_locational_quadtree(tree_);
  Deseg_polyline_chains(10, 50, kAngle100, kAngle20, kVrPolyline, kGapCandidates);
  ASSERT_EQ(DatabaseProblems(), "") << DumpDatabase();
  const std::vector<VrRecord*> polylines = ChainRecords(db.object(), kVrPolyline);
  ASSERT_EQ(polylines.size(), 1u) << DumpDatabase();
  const std::vector<VrRecord*> members = Members(polylines[0]);
  ASSERT_EQ(members.size(), 5u);
  for (VrRecord* member : members) EXPECT_EQ(member->link.polyline_owner, polylines[0]);
  EXPECT_EQ(VrKind(members[2]), kVrConnector);
  // No stale quadtree entry names the deleted polylines.
  VrQuadResult* all = Quadtree_query_box(tree_, 0, 0, 1000, 1000);
  while (VrRecord* record = Quadtree_next(all)) EXPECT_NE(VrKind(record), kVrPolyline);
  Quadtree_free_result(all);
  (void)west;
  (void)east;
}

// A piece shared by two owners is split: the owner keeps it, the other gets a copy at the same
// junctions. When the copy or its sums cannot be had, the piece stays shared and whatever was
// taken goes back to the pooled heap it came from.
TEST_F(MapWidthChainsTest, ASharedPieceIsSplitOrLeftWholeWhenMemoryRunsOut) {
  for (const int failing : {0, 1, 2}) {
    SCOPED_TRACE(failing);
    DesegDatabase db;
    VrRecord* a = db.Blob(10, 100);
    VrRecord* b = db.Blob(100, 100);
    VrRecord* piece = db.Line(a, b);
    VrRecord* kept = db.Compound(kVrJoinedLine, {piece});
    VrRecord* other = db.Compound(kVrJoinedLine, {piece, db.Line(b, db.Blob(200, 100))});
    const std::uint64_t blocks = heapfault::LiveBlocks();
    heapfault::FailNthAllocation(failing);
    VrRecord* junction = a;
    Split_shared_piece(&junction, piece, kept);
    heapfault::FailNthAllocation(0);
    EXPECT_EQ(piece->link.owners[0], kept);
    const std::vector<VrRecord*> lines = ChainRecords(db.object(), kVrLine);
    if (failing == 0) {
      ASSERT_EQ(lines.size(), 3u);
      VrRecord* copy = lines[0];
      EXPECT_EQ(piece->link.owners[1], nullptr);
      EXPECT_EQ(copy->link.owners[0], other);
      EXPECT_EQ(copy->link.start_junction, a);
      EXPECT_EQ(TopoReferences(a), (std::vector<VrRecord*>{piece, copy}));
    } else {
      EXPECT_EQ(lines.size(), 2u);
      EXPECT_EQ(piece->link.owners[1], other);
      EXPECT_EQ(heapfault::LiveBlocks(), blocks);
    }
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

// Every allocation of the crossover that joins two members inside a junction area may fail: the
// pass then leaves the members unjoined there, gives back what it took and keeps the database
// whole.
TEST_F(MapWidthChainsTest, AFailedAllocationWhileBuildingACrossoverLeavesTheDatabaseWhole) {
  LoadWidths({2});
  for (std::uint64_t failing = 1;; ++failing) {
    SCOPED_TRACE(failing);
    DesegDatabase db;
    VrRecord* area = db.Blob(100, 100);
    db.LineAt(db.Blob(10, 100), area, {10, 100}, {97, 100});
    db.LineAt(area, db.Blob(200, 100), {103, 100}, {200, 100});
    heapfault::FailNthAllocation(failing);
    Deseg_polyline_chains(0, 3, kAngle30, kAngle20, kVrLine, kLinesAndCurves);
    const bool injected = heapfault::AttemptedAllocations() >= failing;
    heapfault::FailNthAllocation(0);
    EXPECT_EQ(DatabaseProblems(), "") << DumpDatabase();
    if (!injected) break;
  }
}

}  // namespace

}  // namespace cr2vlib_map_width_chains_test
