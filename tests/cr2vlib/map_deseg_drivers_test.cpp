// The map joining drivers on fixture databases: refused parameters and repeated passes with their
// log messages, databases without objects, per-object isolation, and random road networks that
// must stay consistent after every driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/locational_read.h"
#include "raster/cr2vlib/map_deseg_drivers.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/deseg_driver_fixture.h"
#include "tests/cr2vlib/deseg_fixture.h"

namespace cr2vlib_map_deseg_drivers_test {

namespace {

// Runs the map joining drivers on small built databases with a map-type parameter structure; the
// tests read the outcome from the records, the handle's done flags, the error list and the log.
class MapDesegDriversTest : public DesegDriverTest {
 protected:
  MapDesegDriversTest() : DesegDriverTest(kRecogMap) {}
  void SetUp() override {
    DesegDriverTest::SetUp();
    // The first three classes are the standard widths RandomRoads draws from, so its pieces fall
    // on or within a pixel of a class.
    if (param_) vrSetLineWidthClasses(param_, 2, 4, 7, -1, -1, -1, -1, -1, -1);
  }
  // Topological joins come first, then polylines, then spatial joins. VrMapDesegPolyline also runs
  // the topological and spatial polyline passes, which is why their done flags and messages show
  // up after this call.
  void RunAll() {
    VrMapTopoDeseg(handle_, param_);
    VrMapDesegPolyline(handle_, param_);
    VrMapSpatialDeseg(handle_, param_);
  }
};

// The search resumes one character after each hit, so overlapping occurrences count too: "aa" is
// found twice in "aaa".
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// A road of pieces of the given widths (pixels) along y, joined at two-reference blobs.
void Road(DesegDatabase& db, int x0, int y, int length, const std::vector<int>& widths) {
  VrRecord* previous = db.Blob(x0, y);
  for (std::size_t i = 0; i < widths.size(); ++i) {
    // N widths give N + 1 blobs: a start of 10, a length of 60 and four widths put them at x = 10,
    // 70, 130, 190 and 250.
    VrRecord* next = db.Blob(x0 + static_cast<int>(i + 1) * length, y);
    // The look takes the width in fifths of a pixel, so a 4-pixel piece is stored as 20.
    db.Line(previous, next, {widths[i] * 5, 0});
    previous = next;
  }
}

TEST_F(MapDesegDriversTest, ACadParameterIsAFatalErrorAndChangesNothing) {
  using Driver = void (*)(VrDatabaseHandle*, const vrRecogParam*);
  // Each row pairs a driver with the exact text it must report and the done flag that must still
  // be 0 after the refusal.
  const struct {
    Driver driver;
    const char* text;
    int* flag;
  } cases[] = {
      {VrMapTopoDeseg, "VR - VrMapTopoDeseg: Recognition parameter structure not of MAP type",
       &handle_->map_topo_deseg_done},
      {VrMapDesegPolyline, "VR - VrMapTopoDeseg: Recognition parameter structure not of MAP type",
       &handle_->map_polyline_deseg_done},
      {VrMapTopoDesegPolyline, "VR - VrMapBasic: vrRecogParam structure not of MAP type",
       &handle_->map_polyline_topo_deseg_done},
      {vrMapSpatialDesegPolyline,
       "VR - vrMapSpatialDesegPolyline: vrRecogParam structure not of MAP type",
       &handle_->map_polyline_spatial_deseg_done},
      {VrMapSpatialDeseg, "VR - VrMapSpatialDeseg: Recognition parameter structure not of MAP type",
       &handle_->map_spatial_deseg_done},
  };
  DesegDatabase db;
  Road(db, 10, 100, 60, {2, 2, 4, 4});
  Adopt({db.object()});
  // The dump is taken before the kind is switched, and every driver in the table then runs on this
  // same database, so a change made by any one of them shows in the single comparison at the end.
  const std::string before = DumpDatabase();
  param_->kind = kRecogCad;
  for (const auto& c : cases) {
    // Emptied per driver, so that the count of exactly one belongs to the driver just called.
    ReportedErrors().clear();
    c.driver(handle_, param_);
    ASSERT_EQ(ReportedErrors().size(), 1u) << c.text;
    EXPECT_EQ(ReportedErrors()[0].level, kErrFatal);
    EXPECT_EQ(ReportedErrors()[0].message, c.text);
    EXPECT_EQ(*c.flag, 0);
  }
  V_Set_first_object(handle_->first_object);
  EXPECT_EQ(DumpDatabase(), before);
  // The log is not cleared between the cases, so it gathers one entry for each of the five refused
  // drivers.
  EXPECT_EQ(Count(logText(), "vrmapds"), 5);
}

TEST_F(MapDesegDriversTest, RepeatedPassesWarnAndRunAgain) {
  DesegDatabase db;
  Road(db, 10, 100, 60, {2, 2, 2, 2});
  Adopt({db.object()});
  // Setting these two flags by hand makes the first run look like a repeat. The first triggers the
  // warning of VrMapTopoDeseg, the second that of the topological polyline pass inside
  // VrMapDesegPolyline.
  handle_->map_topo_deseg_done = 1;
  handle_->map_polyline_topo_deseg_done = 1;
  RunAll();
  const std::string log = logText();
  EXPECT_EQ(Count(log, "VR - VrMapTopoDeseg: DesegVec set when DesegVec already done"), 1) << log;
  EXPECT_EQ(
      Count(log, "VR - VrMapTopoDesegPolyline: Attempting to deseg polylines when already done"), 1);
  // Together with the two counts of one above, a total of two shows that nothing else was logged
  // in this form; the warnings also stay out of the reported errors.
  EXPECT_EQ(Count(log, "VR - "), 2);
  EXPECT_TRUE(ReportedErrors().empty());
  // The four collinear pieces were joined all the same: map joins absorb the pieces.
  V_Set_first_object(handle_->first_object);
  EXPECT_EQ(ChainRecords(handle_->first_object, kVrLine).size(), 1u) << DumpDatabase();
  EXPECT_EQ(handle_->map_polyline_deseg_done, 1);
  EXPECT_EQ(handle_->map_polyline_spatial_deseg_done, 1);
  EXPECT_EQ(handle_->map_spatial_deseg_done, 1);
}

// Nothing is adopted here, so the handle has no first object. The passes must cope with that and
// still mark themselves done.
TEST_F(MapDesegDriversTest, ADatabaseWithoutObjectsStaysWithout) {
  RunAll();
  EXPECT_EQ(handle_->first_object, nullptr);
  EXPECT_EQ(handle_->map_polyline_topo_deseg_done, 1);
  EXPECT_TRUE(ReportedErrors().empty());
}

TEST_F(MapDesegDriversTest, ObjectsKeepTheirListLinksAndWidthsCutTheirPolylines) {
  DesegDatabase first;
  // A crooked road of two widths: straight joins cannot merge it, polylines cut it once.
  VrRecord* a = first.Blob(10, 100);
  VrRecord* b = first.Blob(110, 110);
  VrRecord* c = first.Blob(210, 100);
  VrRecord* d = first.Blob(310, 112);
  VrRecord* e = first.Blob(410, 100);
  // Looks of 10 and 35 are 2 and 7 pixels. The width changes only at c, so the polylines expected
  // are a-b-c and c-d-e.
  first.Line(a, b, {10, 0});
  first.Line(b, c, {10, 0});
  first.Line(c, d, {35, 0});
  first.Line(d, e, {35, 0});
  DesegDatabase second;
  // A single piece has nothing to join with, so this object must end up with no polyline at all.
  Road(second, 10, 500, 60, {4});
  Adopt({first.object(), second.object()});
  VrMapTopoDeseg(handle_, param_);
  VrMapTopoDesegPolyline(handle_, param_);
  const std::vector<VrObject*> objects = Objects();
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0], first.object());
  EXPECT_EQ(objects[0]->next, second.object());
  EXPECT_EQ(objects[1]->previous, first.object());
  V_Set_first_object(handle_->first_object);
  ASSERT_EQ(DatabaseProblems(), "") << DumpDatabase();
  EXPECT_EQ(ChainRecords(first.object(), kVrPolyline).size(), 2u) << DumpDatabase();
  EXPECT_TRUE(ChainRecords(second.object(), kVrPolyline).empty());
}

// Two bent roads crossing at (300, 300), the crossing split by a 2-pixel link; each arm in two
// pieces with a kink, so that no straight join runs through.
struct BentCrossing {
  std::vector<VrRecord*> westEast, northSouth;
};

// The returned lists hold the four arm pieces of each road in travel order; the short link j1-j2
// is left out because it belongs to neither road. Each of j1 and j2 gets three references: two
// arms and the link.
BentCrossing MakeBentCrossing(DesegDatabase& db, int cx, int cy, int width, int kink) {
  VrRecord* j1 = db.Blob(cx - 1, cy - 1);
  VrRecord* j2 = db.Blob(cx + 1, cy + 1);
  const DesegLinkLook look{width * 5, 0};
  BentCrossing c;
  // The outer blob is offset by three kinks and the middle one by a single kink, which bends the
  // arm at w. With cy = 300 and kink = 25 the heights are 224, 274 and 299: a drop of 50 over the
  // first 140 pixels, then 25 over the next 139.
  VrRecord* w = db.Blob(cx - 140, cy - 1 - kink);
  c.westEast.push_back(db.Line(db.Blob(cx - 280, cy - 1 - 3 * kink), w, look));
  c.westEast.push_back(db.Line(w, j1, look));
  VrRecord* n = db.Blob(cx - 1 + kink, cy - 140);
  c.northSouth.push_back(db.Line(db.Blob(cx - 1 + 3 * kink, cy - 280), n, look));
  c.northSouth.push_back(db.Line(n, j1, look));
  db.Line(j1, j2, look);
  VrRecord* e = db.Blob(cx + 140, cy + 1 - kink);
  c.westEast.push_back(db.Line(j2, e, look));
  c.westEast.push_back(db.Line(e, db.Blob(cx + 280, cy + 1 - 3 * kink), look));
  VrRecord* s = db.Blob(cx + 1 - kink, cy + 140);
  c.northSouth.push_back(db.Line(j2, s, look));
  c.northSouth.push_back(db.Line(s, db.Blob(cx + 1 - 3 * kink, cy + 280), look));
  return c;
}

TEST_F(MapDesegDriversTest, TwoRoadsThroughASplitCrossingComeOutAsTwoPolylines) {
  DesegDatabase db;
  const BentCrossing c = MakeBentCrossing(db, 300, 300, 4, 25);
  Adopt({db.object()});
  RunAll();
  V_Set_first_object(handle_->first_object);
  ASSERT_EQ(DatabaseProblems(), "") << DumpDatabase();
  EXPECT_TRUE(ReportedErrors().empty());
  for (const std::vector<VrRecord*>* road : {&c.westEast, &c.northSouth}) {
    VrRecord* owner = road->front()->link.polyline_owner;
    ASSERT_NE(owner, nullptr) << DumpDatabase();
    for (VrRecord* piece : *road) EXPECT_EQ(piece->link.polyline_owner, owner);
    // Four pieces and the step across the crossing.
    EXPECT_EQ(owner->link.member_count, 5);
  }
  // Without this check, one polyline swallowing both roads could satisfy the owner comparisons in
  // the loop.
  EXPECT_NE(c.westEast.front()->link.polyline_owner, c.northSouth.front()->link.polyline_owner);
  EXPECT_EQ(ChainRecords(db.object(), kVrCrossover).size(), 2u);
}

// Roads of random standard widths (with a pixel of jitter) made of pieces that meet at blobs or
// nodes, with branches off existing joints, small gaps between free ends and crossings split by
// short links.
void RandomRoads(DesegDatabase& db, std::mt19937& random) {
  // Both bounds are included. Every choice draws from the one generator, so adding, removing or
  // moving a draw changes all networks that follow for the same seed.
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const int widths[] = {2, 4, 7};
  std::vector<VrRecord*> joints;
  const int roads = uniform(1, 6);
  for (int r = 0; r < roads; ++r) {
    double x = uniform(100, 900), y = uniform(100, 900);
    double heading = uniform(0, 359) * M_PI / 180.0;
    VrRecord* previous = nullptr;
    // Once joints exist, about one road in three starts at an earlier one, which makes a branch
    // there.
    if (!joints.empty() && uniform(0, 2) == 0) {
      previous = joints[static_cast<std::size_t>(uniform(0, static_cast<int>(joints.size()) - 1))];
      x = previous->junction.center_x;
      y = previous->junction.center_y;
    } else {
      previous = db.Blob(static_cast<int>(x), static_cast<int>(y));
    }
    int width = widths[uniform(0, 2)];
    const int pieces = uniform(1, 9);
    // The road's joints first, so that only joints between two pieces become nodes.
    struct Joint {
      int x, y;
      bool gapAfter;
    };
    std::vector<Joint> path;
    for (int p = 0; p < pieces; ++p) {
      heading += uniform(-12, 12) * M_PI / 180.0;
      const double length = uniform(6, 90);
      // Clamping can put a point on top of the one before: a road heading due east at x = 995
      // stays there. The comparison below drops such repeats, so no piece gets zero length.
      x = std::clamp(x + length * std::cos(heading), 5.0, 995.0);
      y = std::clamp(y + length * std::sin(heading), 5.0, 995.0);
      const Joint joint{static_cast<int>(x), static_cast<int>(y), uniform(0, 6) == 0};
      const int lastX = path.empty() ? previous->junction.center_x : path.back().x;
      const int lastY = path.empty() ? previous->junction.center_y : path.back().y;
      if (joint.x != lastX || joint.y != lastY) path.push_back(joint);
    }
    for (std::size_t p = 0; p < path.size(); ++p) {
      const Joint& joint = path[p];
      const bool last = p + 1 == path.size();
      // A node needs a piece on both sides, so the last joint and joints followed by a gap are
      // made blobs.
      const bool node = !last && !joint.gapAfter && uniform(0, 5) == 0;
      VrRecord* next = node ? db.Node(joint.x, joint.y) : db.Blob(joint.x, joint.y);
      // A new width stays in force for the following pieces, while the jitter below applies to one
      // piece only.
      if (uniform(0, 4) == 0) width = widths[uniform(0, 2)];
      // The floor of 2 pixels matters for width 2 with jitter -1: it is stored as 10, not 5. The
      // widest piece is 8 pixels, stored as 40.
      db.Line(previous, next, {std::max(2, width + uniform(-1, 1)) * 5, 0});
      previous = next;
      // Skipping the rest keeps nodes out of the joints list, so no later road can branch from a
      // node and give it a third piece.
      if (node) continue;
      joints.push_back(next);
      if (joint.gapAfter && !last) {
        // A gap of a few pixels before the road goes on.
        const int gap = uniform(2, 5);
        previous = db.Blob(static_cast<int>(joint.x + gap * std::cos(heading)),
                           static_cast<int>(joint.y + gap * std::sin(heading)));
      }
    }
  }
  // A crossing of bent roads split in two by a short link.
  if (uniform(0, 1))
    MakeBentCrossing(db, uniform(300, 700), uniform(300, 700), widths[uniform(0, 2)], uniform(-30, 30));
}

TEST_F(MapDesegDriversTest, RandomRoadNetworksStayConsistentAfterEveryDriver) {
  std::mt19937 random(3917);
  // Totals over all rounds. The member checks below pass trivially when no polyline is made, so
  // these counts prove that the cases were really reached.
  int polylines = 0, crossovers = 0, segments = 0;
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    DesegDatabase db;
    RandomRoads(db, random);
    Adopt({db.object()});
    // Checks the generated input first, so that a later failure can be laid to a driver and not to
    // RandomRoads.
    ASSERT_EQ(DatabaseProblems(), "") << DumpDatabase();
    using Driver = void (*)(VrDatabaseHandle*, const vrRecogParam*);
    for (Driver driver : {Driver{VrMapTopoDeseg}, Driver{VrMapDesegPolyline}, Driver{VrMapSpatialDeseg}}) {
      driver(handle_, param_);
      V_Set_first_object(handle_->first_object);
      // Checking inside the loop shows the damage right after the driver that caused it, before
      // the next one builds on it.
      ASSERT_EQ(DatabaseProblems(), "") << DumpDatabase();
    }
    // The message is evaluated only when the expectation fails, so indexing the list is fine
    // although it is normally empty.
    EXPECT_TRUE(ReportedErrors().empty()) << ReportedErrors()[0].message;
    // Every polyline's members carry it as their owner, and each member ends where the next one
    // starts: touching, or bridged by a record of its own.
    V_Start_scan(1u << kVrPolyline, 0);
    while (VrRecord* polyline = V_Next_scan_record()) {
      ++polylines;
      const VrListlink* link = polyline->link.first_link;
      ASSERT_GE(polyline->link.member_count, 2);
      // The links form a ring, so the walk is bounded by the member count and not by a null
      // pointer.
      for (int i = 0; i < polyline->link.member_count; ++i, link = link->next) {
        const VrRecord* m = link->member;
        EXPECT_EQ(m->link.polyline_owner, polyline);
        EXPECT_EQ(link->next->previous, link);
        // The last link's successor is the first one again. The ring's back pointer is checked for
        // it too, but its end need not meet the polyline's start.
        if (i + 1 == polyline->link.member_count) continue;
        const VrRecord* n = link->next->member;
        // The low flag bit tells whether a member is travelled from start to end. A member
        // travelled backwards is left at its start point, and one entered backwards is entered at
        // its end point.
        const bool mForwards = link->flags & 1u, nForwards = link->next->flags & 1u;
        EXPECT_EQ(mForwards ? m->link.end_x : m->link.start_x,
                  nForwards ? n->link.start_x : n->link.end_x);
        EXPECT_EQ(mForwards ? m->link.end_y : m->link.start_y,
                  nForwards ? n->link.start_y : n->link.end_y);
      }
      // After exactly member_count steps the walk must be back at the first link, which proves
      // that the stored count matches the ring.
      EXPECT_EQ(link, polyline->link.first_link);
    }
    V_End_scan();
    for (VrObject* o = handle_->first_object; o; o = o->next) {
      crossovers += static_cast<int>(ChainRecords(o, kVrCrossover).size());
      segments += static_cast<int>(ChainRecords(o, kVrConnector).size());
    }
    // The handle's objects go with the fixture's pooled heap.
    handle_->first_object = nullptr;
    // The next round reuses the handle. Left set, these two flags would make its topological
    // passes log the already-done warnings.
    handle_->map_topo_deseg_done = handle_->map_polyline_topo_deseg_done = 0;
  }
  // The rounds reached every way of joining members.
  EXPECT_GT(polylines, 100);
  EXPECT_GT(crossovers, 0);
  EXPECT_GT(segments, 0);
  std::printf("%d polylines, %d crossovers, %d segments\n", polylines, crossovers, segments);
}

}  // namespace

}  // namespace cr2vlib_map_deseg_drivers_test
