// The CAD joining drivers on fixture databases: their checks and log messages, the isolation of
// each object in the topological joins, the undoing of straight compounds when only arcs are
// joined, and the spatial joins across objects into a new object that goes again when empty.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/cr2vlib/cad_deseg_drivers.h"
#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/locational_read.h"
#include "raster/draw/fat_line.h"
#include "raster/draw/polygon_fill.h"
#include "raster/picture/tpicture.h"
#include "raster/r2vtool/r2v_runs.h"
#include "raster/rastedit/rast_images.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/deseg_driver_fixture.h"
#include "tests/cr2vlib/deseg_fixture.h"

namespace cr2vlib_cad_deseg_drivers_test {

namespace {

// Hands kRecogCad to the base fixture, so param_ starts as a CAD recognition structure, the kind
// both drivers accept. The test for the wrong kind overwrites param_->kind after setup.
class CadDesegDriversTest : public DesegDriverTest {
 protected:
  CadDesegDriversTest() : DesegDriverTest(kRecogCad) {}
};

// A straight stroke from (x0, y) to (x0 + 4 step, y) in four pieces between blobs.
std::vector<VrRecord*> BrokenLine(DesegDatabase& db, int x0, int y, int step) {
  // Neighbouring pieces share the blob between them, so four pieces hang on five blobs. With x0 =
  // 10 and step = 50 the blobs stand at x = 10, 60, 110, 160 and 210, which is why the joined line
  // is later expected to end at 210.
  std::vector<VrRecord*> pieces;
  VrRecord* previous = db.Blob(x0, y);
  for (int i = 1; i <= 4; ++i) {
    VrRecord* next = db.Blob(x0 + i * step, y);
    pieces.push_back(db.Line(previous, next));
    previous = next;
  }
  return pieces;
}

// The search resumes one character after the last match, so overlapping matches count too: "aa"
// occurs twice in "aaa".
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

TEST_F(CadDesegDriversTest, SwitchesAndRepeatsAreLoggedAndTheFlagsSet) {
  // `again` presets all four done flags before the drivers run. `vecDone` and `arcDone` are the
  // flags expected after a run that began with them cleared, and `warnings` lists the messages of
  // both drivers together.
  struct Case {
    int vec, arc;
    bool again;
    std::vector<std::string> warnings;
    int vecDone, arcDone;
  };
  const Case cases[] = {
      {1, 1, false, {}, 1, 1},
      {1, 1, true,
       {"VR - VrCadTopoDeseg: DesegVec set when DesegVec already done",
        "VR - VrCadTopoDeseg: DesegArc set when DesegArc already done",
        "VR - VrCadSpatialDeseg: DesegVec set and DesegVec already done",
        "VR - VrCadSpatialDeseg: DesegArc set and DesegArc already done"},
       1, 1},
      {0, 1, false, {"VR - VrCadTopoDeseg: Attempting to deseg arcs without desegmenting vectors"},
       0, 1},
      {0, 0, false,
       {"VR - VrCadTopoDeseg: Neither DesegVec set nor DesegArc set",
        "VR - VrCadTopoDesegObject: Neither DesegVec nor DesegArc set in recognition parameter "
        "structure",
        "VR - VrCadSpatialDeseg: Neither DesegVec nor DesegArc set"},
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vec << c.arc << c.again);
    // The log keeps growing over the cases, so its length is noted here and the text up to it is
    // cut off below. Otherwise a warning from an earlier case would be counted again.
    const std::string before = logText();
    DesegDatabase db;
    BrokenLine(db, 10, 100, 50);
    Adopt({db.object()});
    handle_->cad_topo_deseg_vec_done = handle_->cad_topo_deseg_arc_done = c.again;
    handle_->cad_spatial_deseg_vec_done = handle_->cad_spatial_deseg_arc_done = c.again;
    param_->DesegVec = c.vec;
    param_->DesegArc = c.arc;
    VrCadTopoDeseg(handle_, param_);
    VrCadSpatialDeseg(handle_, param_);
    const std::string log = logText().substr(before.size());
    for (const std::string& warning : c.warnings) EXPECT_EQ(Count(log, warning), 1) << warning;
    // Each expected warning holds "VR - " once, so equal totals show that no further message was
    // logged. The loop above could not notice an extra one.
    EXPECT_EQ(Count(log, "VR - "), static_cast<int>(c.warnings.size())) << log;
    EXPECT_EQ(Count(log, "vrcadds"), static_cast<int>(c.warnings.size()));
    // The || yields a bool that compares as 0 or 1, so a flag has to hold exactly 1 when done. A
    // flag that was set beforehand stays set even when its switch is off.
    EXPECT_EQ(handle_->cad_topo_deseg_vec_done, c.again || c.vecDone);
    EXPECT_EQ(handle_->cad_topo_deseg_arc_done, c.again || c.arcDone);
    EXPECT_EQ(handle_->cad_spatial_deseg_vec_done, c.again || c.vecDone);
    EXPECT_EQ(handle_->cad_spatial_deseg_arc_done, c.again || c.arcDone);
    EXPECT_TRUE(ReportedErrors().empty());
  }
}

TEST_F(CadDesegDriversTest, AMapParameterIsAFatalErrorAndChangesNothing) {
  DesegDatabase db;
  BrokenLine(db, 10, 100, 50);
  Adopt({db.object()});
  const std::string before = DumpDatabase();
  param_->kind = kRecogMap;
  VrCadTopoDeseg(handle_, param_);
  VrCadSpatialDeseg(handle_, param_);
  // An assertion rather than an expectation, because the lines below index both entries. Two
  // reports mean that each driver complained once and then returned to its caller.
  ASSERT_EQ(ReportedErrors().size(), 2u);
  EXPECT_EQ(ReportedErrors()[0].level, kErrFatal);
  EXPECT_EQ(ReportedErrors()[0].message,
            "VR - VrCadTopoDeseg: Recognition parameter structure not of CAD type");
  EXPECT_EQ(ReportedErrors()[1].message,
            "VR - VrCadSpatialDeseg: Recognition parameter structure not of CAD type");
  EXPECT_EQ(Err_Last_code(), kErrCodeInternal);
  EXPECT_EQ(handle_->cad_topo_deseg_vec_done + handle_->cad_spatial_deseg_vec_done, 0);
  // Makes the handle's chain the current one again before the second dump, so that both dumps
  // describe the same objects.
  V_Set_first_object(handle_->first_object);
  EXPECT_EQ(DumpDatabase(), before);
}

TEST_F(CadDesegDriversTest, TopologicalJoinsStayInsideEachObject) {
  DesegDatabase first;
  BrokenLine(first, 10, 100, 50);
  DesegDatabase second;
  BrokenLine(second, 10, 300, 50);
  // An object with no records must pass through the driver and keep its place in the chain, unlike
  // the empty object that the spatial driver itself adds and removes.
  DesegDatabase empty;
  Adopt({first.object(), second.object(), empty.object()});
  VrCadTopoDeseg(handle_, param_);
  EXPECT_EQ(Objects(), (std::vector<VrObject*>{first.object(), second.object(), empty.object()}));
  for (VrObject* object : {first.object(), second.object()}) {
    const std::vector<VrRecord*> joined = ChainRecords(object, kVrJoinedLine);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0]->link.start_x, 10);
    EXPECT_EQ(joined[0]->link.end_x, 210);
    // Joining keeps the pieces: they stay in the kVrLine chain and name the compound as their
    // first owner.
    for (VrRecord* piece : ChainRecords(object, kVrLine)) EXPECT_EQ(piece->link.owners[0], joined[0]);
  }
  EXPECT_TRUE(vrVrObjectEmpty(empty.object()));
  // The driver steps through the objects, so the scan state and the work object must be back at
  // the first one when it returns.
  EXPECT_EQ(V_Get_scan_state()->next, handle_->first_object);
  EXPECT_EQ(V_Get_work_object(), handle_->first_object);
  EXPECT_EQ(DatabaseProblems(), "");
}

TEST_F(CadDesegDriversTest, JoiningArcsAloneUndoesStraightCompoundsLeftBefore) {
  DesegDatabase db;
  const std::vector<VrRecord*> pieces = BrokenLine(db, 10, 100, 50);
  // The first piece belongs to two compounds, this arc and the straight one made next, while the
  // other three belong to the straight one alone. Undoing the straight compound must therefore
  // leave the first piece its member mark and its arc owner, but clear both on the others.
  VrRecord* kept = db.Compound(kVrJoinedArc, {pieces[0]});
  db.Compound(kVrJoinedLine, pieces);
  Adopt({db.object()});
  param_->DesegVec = 0;
  VrCadTopoDeseg(handle_, param_);
  EXPECT_TRUE(ChainRecords(db.object(), kVrJoinedLine).empty());
  EXPECT_EQ(pieces[0]->link.owners[0], kept);
  EXPECT_EQ(pieces[0]->link.owners[1], nullptr);
  EXPECT_NE(pieces[0]->flags & kVrMarkMember, 0);
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(pieces[i]->link.owners[0], nullptr);
    EXPECT_EQ(pieces[i]->flags & kVrMarkMember, 0);
  }
}

TEST_F(CadDesegDriversTest, SpatialJoinsAcrossObjectsGoIntoANewObject) {
  // Three stretches of one line with 12-pixel gaps, the first in one object, the others in
  // another.
  DesegDatabase left;
  left.Line(left.Blob(10, 500), left.Blob(150, 500));
  DesegDatabase right;
  right.Line(right.Blob(162, 500), right.Blob(300, 500));
  right.Line(right.Blob(312, 500), right.Blob(400, 500));
  Adopt({left.object(), right.object()});
  // The gaps run from 150 to 162 and from 300 to 312, 12 pixels each and so within this limit.
  // Both must be bridged to get one line from 10 to 400.
  param_->gapLimit = 20;
  VrCadSpatialDeseg(handle_, param_);
  const std::vector<VrObject*> objects = Objects();
  ASSERT_EQ(objects.size(), 3u);
  // The new object goes in front of the chain, which moves the left object from first to second
  // place. The joined line is therefore looked up in objects[0].
  EXPECT_EQ(objects[1], left.object());
  const std::vector<VrRecord*> joined = ChainRecords(objects[0], kVrJoinedLine);
  ASSERT_EQ(joined.size(), 1u);
  // Smaller and larger ends are compared because the direction in which the joined line runs is
  // not part of the expectation.
  EXPECT_EQ(std::min(joined[0]->link.start_x, joined[0]->link.end_x), 10);
  EXPECT_EQ(std::max(joined[0]->link.start_x, joined[0]->link.end_x), 400);
  EXPECT_EQ(Get_locational_quadtree(), nullptr);
  EXPECT_EQ(DatabaseProblems(), "");

  // Without a gap limit nothing bridges the gap, and the new object goes again.
  DesegDatabase again;
  again.Line(again.Blob(10, 500), again.Blob(150, 500));
  again.Line(again.Blob(162, 500), again.Blob(300, 500));
  again.Line(again.Blob(312, 500), again.Blob(400, 500));
  Adopt({again.object()});
  // The first run set these flags on the shared handle. Without clearing them the second run would
  // count as a repeat, which the driver logs.
  handle_->cad_spatial_deseg_vec_done = handle_->cad_spatial_deseg_arc_done = 0;
  param_->gapLimit = 0;
  VrCadSpatialDeseg(handle_, param_);
  EXPECT_EQ(Objects(), (std::vector<VrObject*>{again.object()}));
}

TEST_F(CadDesegDriversTest, ADatabaseWithoutObjectsOnlyGetsItsFlags) {
  VrCadTopoDeseg(handle_, param_);
  VrCadSpatialDeseg(handle_, param_);
  EXPECT_EQ(handle_->first_object, nullptr);
  EXPECT_EQ(handle_->cad_topo_deseg_vec_done + handle_->cad_topo_deseg_arc_done, 2);
  EXPECT_EQ(handle_->cad_spatial_deseg_vec_done + handle_->cad_spatial_deseg_arc_done, 2);
  EXPECT_TRUE(ReportedErrors().empty());
}

// Memory running out at each allocation in turn ends the drivers through the handler with the
// out-of-memory code, as a run's handler does; the sanitizers see no leak and no stale read.
TEST_F(CadDesegDriversTest, MemoryShortageEndsTheDriversWithTheOutOfMemoryCode) {
  int ended = 0;
  // Each round fails every allocation from the n-th on. The loop ends at the first n that the
  // drivers no longer reach, when they have run through undisturbed.
  for (std::uint64_t n = 1; n < 200; ++n) {
    DesegDatabase db;
    BrokenLine(db, 10, 100, 50);
    // The broken line ends at x = 210, so this extra line starts 12 pixels further on, within the
    // gap limit of 20. That gives the spatial driver a join to make as well.
    VrRecord* e = db.Blob(222, 100);
    db.Line(e, db.Blob(400, 100));
    Adopt({db.object()});
    handle_->cad_topo_deseg_vec_done = handle_->cad_topo_deseg_arc_done = 0;
    handle_->cad_spatial_deseg_vec_done = handle_->cad_spatial_deseg_arc_done = 0;
    param_->gapLimit = 20;
    Err_Clear_last_code();
    Err_Set_handler(EndRunOnError);
    // Armed only after the database is built and adopted, so the failures strike in the drivers
    // and not in the setup.
    heapfault::FailFromNthAllocation(n);
    bool threw = false;
    try {
      VrCadTopoDeseg(handle_, param_);
      VrCadSpatialDeseg(handle_, param_);
    } catch (const RunEnded&) {
      threw = true;
    }
    // Fewer than n attempts mean that no allocation was refused in this round.
    const bool injected = heapfault::AttemptedAllocations() >= n;
    heapfault::FailNthAllocation(0);
    Err_Set_handler(RecordError);
    // The handler's exception leaves the drivers midway, so the state of the locational reads is
    // reset before the next round starts.
    Reset_locational_reads();
    if (!injected) break;
    if (threw) {
      ++ended;
      EXPECT_EQ(Err_Last_code(), kErrCodeNoMemory) << "allocation " << n;
    }
  }
  EXPECT_GT(ended, 0);
}

// The conversion takes a plain function as its callback, so the kinds are gathered in a static
// list. It outlives a single conversion and has to be cleared before a run whose kinds are
// checked.
std::vector<int>& HandedKinds() {
  static std::vector<int> kinds;
  return kinds;
}

int CollectKind(int kind, void*) {
  HandedKinds().push_back(kind);
  return 1;
}

// A CAD conversion with every pass switched on (alignments promoted, dashes, arrowheads, gap
// bridging) over dashes, a fillet, a broken ring and an arrowhead: it completes, and memory
// running out at each allocation in turn ends it with 27 and the handlers as they were.
TEST_F(CadDesegDriversTest, AConversionWithEveryPassAnswers27WhenMemoryRunsOut) {
  TPicture* picture = AllocTPicture(300, 400);
  ASSERT_NE(picture, nullptr);
  rastSetImageDPI(picture, 300, 300);
  // Five dashes, starting at x = 20, 80, 140, 200 and 260, each 40 long with 20 between them.
  for (int x = 20; x < 320; x += 60) DrawFatLineTPicture(picture, x, 30, x + 40, 30, 3, 1);
  DrawFatLineTPicture(picture, 20, 100, 150, 100, 3, 1);
  DrawFatLineTPicture(picture, 150, 100, 150, 250, 3, 1);
  // Seventeen chords of 20 degrees, the last from 320 to 340, leave the ring of radius 50 open
  // over the final 20 degrees, about 17 pixels.
  for (int a = 0; a < 340; a += 20) {
    const double r0 = a * M_PI / 180, r1 = (a + 20) * M_PI / 180;
    DrawFatLineTPicture(picture, 280 + static_cast<int>(50 * std::cos(r0)),
                        180 + static_cast<int>(50 * std::sin(r0)),
                        280 + static_cast<int>(50 * std::cos(r1)),
                        180 + static_cast<int>(50 * std::sin(r1)), 3, 1);
  }
  DrawFatLineTPicture(picture, 20, 280, 180, 280, 3, 1);
  // The triangle's base is centred on the end of the stroke at (180, 280), and its tip lies 45
  // pixels further along the same line.
  const std::int32_t head[] = {180, 265, 180, 295, 225, 280};
  FillPolygonTPicture(picture, head, 3, 1);
  geoPoint items[4] = {{0, 0}, {0, 0}, {0, 0}, {1.5707963267948966, 0}};
  geoPolyline rectify{};
  rectify.count = 4;
  rectify.vertices = items;
  auto convert = [&] {
    return rastCadR2v(picture, 10.0, 0, 10.0, 0, 1, 1, CollectKind, &rectify, 1, 0, 1, 20);
  };
  HandedKinds().clear();
  // A run without injected failures must succeed first, so that a later failure can be put down to
  // the refused allocations.
  ASSERT_EQ(convert(), kR2vDone);
  EXPECT_FALSE(HandedKinds().empty());
  int failures = 0;
  for (std::uint64_t n = 1; n < 2000; ++n) {
    heapfault::FailFromNthAllocation(n);
    const int answer = convert();
    const bool injected = heapfault::AttemptedAllocations() >= n;
    heapfault::FailNthAllocation(0);
    // Err_Set_handler returns the handler it replaces. Getting RecordError back shows that the
    // conversion restored the caller's handler, whether it completed or ran out of memory.
    ASSERT_EQ(Err_Set_handler(RecordError), RecordError);
    if (!injected) {
      EXPECT_EQ(answer, kR2vDone);
      break;
    }
    // Stricter than the test of the drivers: here each round in which an allocation was refused
    // must end in this answer, so no shortage may pass as a finished conversion.
    EXPECT_EQ(answer, kR2vNoMemory) << "allocation " << n;
    ++failures;
  }
  EXPECT_GT(failures, 0);
  FreeTPicture(picture);
}

}  // namespace

}  // namespace cr2vlib_cad_deseg_drivers_test
