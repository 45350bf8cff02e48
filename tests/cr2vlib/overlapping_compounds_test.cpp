#include "raster/cr2vlib/overlapping_compounds.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/topology_references.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/deseg_fixture.h"

namespace cr2vlib_overlapping_compounds_test {

namespace {

class OverlappingCompoundsTest : public Cr2vTest {
 protected:
  void TearDown() override {
    heapfault::FailFromNthAllocation(0);
    V_End_scan();
    Cr2vTest::TearDown();
  }
};

std::vector<VrRecord*> ChainOf(VrObject* object, int kind) {
  std::vector<VrRecord*> records;
  for (VrRecord* r = object->object.chains[kind]; r; r = r->next) records.push_back(r);
  return records;
}

std::vector<VrRecord*> OwnersOf(const VrRecord* piece) {
  std::vector<VrRecord*> owners;
  for (VrRecord* owner : piece->link.owners)
    if (owner) owners.push_back(owner);
  return owners;
}

std::vector<VrRecord*> ReferencesOf(VrRecord* junction) {
  std::vector<VrRecord*> refs;
  for (int i = 0; i < VrReferenceCount(junction); ++i) refs.push_back(V_Get_topo_ref(junction, i));
  return refs;
}

void SetEnds(VrRecord* compound, VrRecord* start, VrRecord* end) {
  compound->link.start_junction = start;
  compound->link.start_x = start->junction.center_x;
  compound->link.start_y = start->junction.center_y;
  compound->link.end_junction = end;
  compound->link.end_x = end->junction.center_x;
  compound->link.end_y = end->junction.center_y;
}

// A horizontal run of lines along y = 100 through the x positions given: blobs at the two ends
// and at the positions listed, nodes elsewhere.
struct LineRun {
  std::vector<VrRecord*> junctions;
  std::vector<VrRecord*> lines;
};
LineRun StraightRun(DesegDatabase& db, const std::vector<int>& xs,
                    const std::set<int>& blobs = {}) {
  LineRun run;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const bool blob = i == 0 || i + 1 == xs.size() || blobs.count(static_cast<int>(i));
    run.junctions.push_back(blob ? db.Blob(xs[i], 100) : db.Node(xs[i], 100));
  }
  for (std::size_t i = 0; i + 1 < xs.size(); ++i)
    run.lines.push_back(db.Line(run.junctions[i], run.junctions[i + 1]));
  return run;
}

std::vector<VrRecord*> Slice(const std::vector<VrRecord*>& v, std::size_t from, std::size_t to) {
  return {v.begin() + static_cast<std::ptrdiff_t>(from),
          v.begin() + static_cast<std::ptrdiff_t>(to)};
}

TEST_F(OverlappingCompoundsTest, ALoopPieceStaysOnlyWhenACompoundStartsAtItsJunction) {
  for (const bool starting : {false, true}) {
    DesegDatabase db;
    VrRecord* a = db.Blob(100, 100);
    VrRecord* j = db.Blob(300, 100);
    VrRecord* b = db.Blob(500, 100);
    VrRecord* first = db.Line(a, j);
    VrRecord* loop = db.Arc(j, j, 300, 150, 50);
    VrRecord* second = db.Line(j, b);
    // Through J (from A to B), or starting at J.
    VrRecord* owner = starting ? db.Compound(kVrJoinedArc, {loop, second})
                               : db.Compound(kVrJoinedArc, {first, loop, second});
    ASSERT_EQ(owner->link.start_junction == j, starting);
    Resolve_shared_pieces();
    const std::vector<VrRecord*> arcs = ChainOf(db.object(), kVrArc);
    EXPECT_EQ(arcs.size(), starting ? 1u : 0u) << DumpDatabase();
    const std::vector<VrRecord*> refs = ReferencesOf(j);
    EXPECT_EQ(refs.size(), starting ? 4u : 2u);
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

TEST_F(OverlappingCompoundsTest, TwoCompoundsEndingOnOneSharedPieceMeetAtANodeInItsMiddle) {
  DesegDatabase db;
  const LineRun run = StraightRun(db, {100, 200, 300, 400});
  VrRecord* shared = run.lines[1];
  VrRecord* a = db.Compound(kVrJoinedLine, {run.lines[0], shared});
  VrRecord* b = db.Compound(kVrJoinedLine, {shared, run.lines[2]});
  SetEnds(b, run.junctions[3], run.junctions[1]);  // from the far end back over the piece
  Resolve_shared_pieces();

  const std::vector<VrRecord*> lines = ChainOf(db.object(), kVrLine);
  ASSERT_EQ(lines.size(), 4u) << DumpDatabase();
  VrRecord* node = shared->link.end_junction;
  ASSERT_EQ(VrKind(node), kVrNode);
  EXPECT_EQ(node->junction.center_x, 250);
  EXPECT_EQ(node->junction.center_y, 100);
  const std::vector<VrRecord*> refs = ReferencesOf(node);
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0], shared);
  VrRecord* copy = refs[1];
  EXPECT_EQ(copy->link.start_junction, node);
  EXPECT_EQ(copy->link.end_junction, run.junctions[2]);
  EXPECT_EQ(copy->link.start_x, 250);
  EXPECT_EQ(shared->link.end_x, 250);
  EXPECT_EQ(OwnersOf(shared), std::vector<VrRecord*>{a});
  EXPECT_EQ(OwnersOf(copy), std::vector<VrRecord*>{b});
  EXPECT_EQ(a->link.end_junction, node);
  EXPECT_EQ(b->link.end_junction, node);
  EXPECT_EQ(a->link.end_x, 250);
  EXPECT_EQ(b->link.end_x, 250);
  const std::vector<VrRecord*> far = ReferencesOf(run.junctions[2]);
  EXPECT_NE(std::find(far.begin(), far.end(), copy), far.end());
  EXPECT_EQ(std::find(far.begin(), far.end(), shared), far.end());
  EXPECT_EQ(DatabaseProblems(), "");
}

TEST_F(OverlappingCompoundsTest, ACompoundMadeOnlyOfPiecesOfALongerOneIsDeleted) {
  DesegDatabase db;
  const LineRun run = StraightRun(db, {100, 150, 200, 250, 300});
  VrRecord* longer = db.Compound(kVrJoinedLine, run.lines);
  db.Compound(kVrJoinedLine, {run.lines[1], run.lines[2]});
  Resolve_shared_pieces();
  EXPECT_EQ(ChainOf(db.object(), kVrJoinedLine), std::vector<VrRecord*>{longer}) << DumpDatabase();
  for (VrRecord* line : run.lines) EXPECT_EQ(OwnersOf(line), std::vector<VrRecord*>{longer});
  EXPECT_EQ(DatabaseProblems(), "");
}

TEST_F(OverlappingCompoundsTest, OverlapsOfUpToTwentyPlainLinksAreCutAtTheirMiddleJunction) {
  struct Case {
    int overlap;
    bool branch;  // a third link owned by one of them leaves the overlap
    bool cut;
  };
  for (const Case& c : {Case{2, false, true}, Case{20, false, true}, Case{21, false, false},
                        Case{5, true, false}}) {
    DesegDatabase db;
    const int links = c.overlap + 4;
    std::vector<int> xs;
    for (int i = 0; i <= links; ++i) xs.push_back(100 + 10 * i);
    const LineRun run = StraightRun(db, xs, {4});
    VrRecord* a = db.Compound(kVrJoinedLine, Slice(run.lines, 0, c.overlap + 2));
    VrRecord* b = db.Compound(kVrJoinedLine, Slice(run.lines, 2, run.lines.size()));
    if (c.branch) {
      VrRecord* side = db.Line(run.junctions[4], db.Blob(140, 200));
      side->link.owners[0] = a;
    }
    Resolve_shared_pieces();
    int shared = 0;
    for (VrRecord* line : run.lines) shared += OwnersOf(line).size() == 2;
    EXPECT_EQ(shared, c.cut ? 0 : c.overlap) << c.overlap << "\n" << DumpDatabase();
    if (c.cut) {
      // End to end at the junction nearest the overlap's middle.
      EXPECT_EQ(a->link.end_junction, b->link.start_junction);
      EXPECT_EQ(a->link.end_junction, run.junctions[2 + c.overlap / 2]) << c.overlap;
      EXPECT_EQ(a->link.end_x, b->link.start_x);
    }
    EXPECT_EQ(DatabaseProblems(), "") << c.overlap;
  }
}

// A staff line joined from many short pieces twice from one joint: once as far as a stem's stub
// leaving it at a junction, once along its whole length. However many pieces lie before the
// fork, the shorter compound gives them up, so the stretch is not handed out twice.
TEST_F(OverlappingCompoundsTest, CompoundsLeavingOneJointTogetherPartAtTheForkHoweverLongTheRun) {
  for (const int before : {3, 20, 21, 40}) {
    DesegDatabase db;
    std::vector<int> xs;
    for (int i = 0; i <= before + 3; ++i) xs.push_back(100 + 10 * i);
    const LineRun run = StraightRun(db, xs, {before});
    std::vector<VrRecord*> stubbed = Slice(run.lines, 0, before);
    VrRecord* stub = db.Line(run.junctions[before], db.Blob(xs[before], 104));
    stubbed.push_back(stub);
    db.Compound(kVrJoinedLine, stubbed);
    VrRecord* whole = db.Compound(kVrJoinedLine, run.lines);
    Resolve_shared_pieces();
    for (VrRecord* line : run.lines)
      EXPECT_EQ(OwnersOf(line), std::vector<VrRecord*>{whole}) << before << "\n" << DumpDatabase();
    EXPECT_EQ(DatabaseProblems(), "") << before;
  }
}

TEST_F(OverlappingCompoundsTest, AnOverlapWithoutAJunctionPastItsFirstQuarterIsCutInsideALink) {
  // A: 100 .. 300, B: 200 .. 400; inside the overlap only the junction at 296, a few pixels from
  // A's inner end. The cut falls at 250, the middle of the overlap.
  DesegDatabase db;
  const LineRun run = StraightRun(db, {100, 200, 296, 300, 400});
  VrRecord* a = db.Compound(kVrJoinedLine, Slice(run.lines, 0, 3));
  VrRecord* b = db.Compound(kVrJoinedLine, Slice(run.lines, 1, 4));
  Resolve_shared_pieces();
  ASSERT_EQ(ChainOf(db.object(), kVrLine).size(), 5u) << DumpDatabase();
  VrRecord* node = a->link.end_junction;
  ASSERT_EQ(VrKind(node), kVrNode) << DumpDatabase();
  EXPECT_EQ(b->link.start_junction, node);
  EXPECT_EQ(node->junction.center_x, 250);
  EXPECT_EQ(a->link.end_x, 250);
  EXPECT_EQ(b->link.start_x, 250);
  for (VrRecord* half : ReferencesOf(node)) {
    const std::vector<VrRecord*> owners = OwnersOf(half);
    ASSERT_EQ(owners.size(), 1u);
    // Each half lies on its owner's side of the cut.
    const int far = half->link.start_junction == node ? half->link.end_x : half->link.start_x;
    EXPECT_EQ(owners[0], far < 250 ? a : b);
  }
  for (VrRecord* line : ChainOf(db.object(), kVrLine)) EXPECT_EQ(OwnersOf(line).size(), 1u);
  EXPECT_EQ(DatabaseProblems(), "");
}

// Two compounds crossing along a shared run, each going on past both its ends (a serifed stem
// joined once through each pair of its serifs): the one with fewer pixels is undone into its
// pieces when the run holds at least half of them, so the stem comes out once. A short shared
// run (two strokes crossing at a shallow angle) leaves both.
TEST_F(OverlappingCompoundsTest, OfTwoCompoundsCrossingAlongARunOneMostlyOnTheOtherIsUndone) {
  for (const int run : {60, 10}) {
    DesegDatabase db;
    VrRecord* in = db.Blob(100, 100);
    VrRecord* out = db.Blob(100 + run, 100);
    VrRecord* shared = db.Line(in, out);
    VrRecord* aFirst = db.Line(db.Blob(80, 96), in);
    VrRecord* a =
        db.Compound(kVrJoinedLine, {aFirst, shared, db.Line(out, db.Blob(120 + run, 104))});
    // B a pixel longer: A gives way.
    VrRecord* b = db.Compound(kVrJoinedLine, {db.Line(db.Blob(80, 104), in), shared,
                                              db.Line(out, db.Blob(121 + run, 96))});
    Resolve_shared_pieces();
    if (run == 60) {
      EXPECT_EQ(ChainOf(db.object(), kVrJoinedLine), std::vector<VrRecord*>{b}) << DumpDatabase();
      EXPECT_EQ(OwnersOf(shared), std::vector<VrRecord*>{b});
      EXPECT_TRUE(OwnersOf(aFirst).empty());
    } else {
      EXPECT_EQ(OwnersOf(shared), (std::vector<VrRecord*>{a, b})) << DumpDatabase();
    }
    EXPECT_EQ(DatabaseProblems(), "") << run;
  }
}

TEST_F(OverlappingCompoundsTest, OutOfMemoryWhileSplittingLeavesTheDatabaseAsItWas) {
  for (const bool endRun : {true, false}) {
    int failures = 0;
    for (std::uint64_t nth = 1; nth <= 10; ++nth) {
      DesegDatabase db;
      const LineRun run = StraightRun(db, {100, 200, 300, 400});
      VrRecord* a = db.Compound(kVrJoinedLine, {run.lines[0], run.lines[1]});
      VrRecord* b = db.Compound(kVrJoinedLine, {run.lines[1], run.lines[2]});
      SetEnds(b, run.junctions[3], run.junctions[1]);
      ReportedErrors().clear();
      Err_Clear_last_code();
      Err_Set_handler(endRun ? EndRunOnError : RecordError);
      heapfault::FailFromNthAllocation(nth);
      bool ended = false;
      try {
        Resolve_shared_pieces();
      } catch (const RunEnded&) {
        ended = true;
      }
      heapfault::FailFromNthAllocation(0);
      Err_Set_handler(RecordError);
      V_End_scan();
      if (ReportedErrors().empty()) break;
      ++failures;
      EXPECT_EQ(ended, endRun);
      EXPECT_EQ(ReportedErrors()[0].level, kErrFatal);
      EXPECT_NE(ReportedErrors()[0].message.find("out of memory"), std::string::npos);
      EXPECT_EQ(Err_Last_code(), kErrCodeNoMemory);
      EXPECT_EQ(ChainOf(db.object(), kVrLine).size(), 3u) << nth;
      EXPECT_EQ(OwnersOf(run.lines[1]), (std::vector<VrRecord*>{a, b}));
      EXPECT_EQ(DatabaseProblems(), "") << nth;
    }
    EXPECT_GE(failures, 2);
  }
}

}  // namespace

}  // namespace cr2vlib_overlapping_compounds_test
