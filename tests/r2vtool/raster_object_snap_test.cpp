// The raster object snap: end points, junctions and nearest points found in described databases
// with the aperture's square and circle, and the whole snap on drawn pictures, the edge of a
// black area included, also when the vectorisation fails inside.
#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/extended_integer_conversion.h"
#include "raster/draw/fat_line.h"
#include "raster/draw/rectangle_fill.h"
#include "raster/r2vtool/object_snap.h"
#include "raster/rastedit/rast_images.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/deseg_fixture.h"

namespace r2vtool_raster_object_snap_test {

namespace {

class ObjectSnapTest : public Cr2vTest {
 protected:
  void TearDown() override {
    for (TPicture* p : pictures_) FreeTPicture(p);
    Cr2vTest::TearDown();
  }
  // The described database in extended integers, behind a handle of its own.
  VrDatabaseHandle* Extended(DesegDatabase& db) {
    convert_to_extended_integer();
    handle_ = VrDatabaseHandle{};
    handle_.first_object = db.object();
    return &handle_;
  }
  TPicture* Picture(std::uint32_t rows, std::uint32_t columns) {
    TPicture* p = AllocTPicture(rows, columns);
    EXPECT_NE(p, nullptr);
    rastSetImageDPI(p, 300, 300);
    pictures_.push_back(p);
    return p;
  }
  // A T: a horizontal stroke from (20, 60) to (180, 60) and a stem from (100, 60) down to
  // (100, 160).
  TPicture* Tee() {
    TPicture* p = Picture(200, 200);
    DrawFatLineTPicture(p, 20, 60, 180, 60, 3, 1);
    DrawFatLineTPicture(p, 100, 60, 100, 160, 3, 1);
    return p;
  }

 private:
  VrDatabaseHandle handle_{};
  std::vector<TPicture*> pictures_;
};

struct Found {
  int answer;
  std::int32_t kind;
  geoPoint point;
};

Found Snap(TPicture* picture, double x, double y, double aperture, int mode) {
  Found f{0, -1, {-1, -1}};
  const geoPoint pick{x, y};
  f.answer = r2vObjectSnap(picture, &pick, aperture, mode, &f.point, &f.kind);
  return f;
}

SnapQuery Query(VrDatabaseHandle* handle, double x, double y, double aperture, int mode) {
  SnapQuery q = MakeSnapQuery(x, y, aperture, mode);
  r2vSnapDispatch(handle, &q);
  return q;
}

// A junction 3 right and 9 below the pick point lies inside the square of aperture 10 (9 < 10)
// and is taken at its distance; aperture 9 leaves it out (the comparison is strict), and the
// aperture counts in whole pixels.
TEST_F(ObjectSnapTest, JunctionInsideTheApertureSquareOnly) {
  DesegDatabase db;
  VrRecord* j = db.Blob(53, 59);
  db.Line(db.Blob(10, 59), j);
  db.Line(j, db.Blob(53, 120));
  VrDatabaseHandle* h = Extended(db);
  const SnapQuery in = Query(h, 50, 50, 10, kSnapJunction);
  EXPECT_EQ(in.kind, kSnapJunction);
  EXPECT_DOUBLE_EQ(in.best_x, 53);
  EXPECT_DOUBLE_EQ(in.best_y, 59);
  EXPECT_NEAR(in.best_distance, 9.49, 0.005);
  EXPECT_EQ(Query(h, 50, 50, 9, kSnapJunction).kind, 0);
  EXPECT_EQ(Query(h, 50, 50, 9.9, kSnapJunction).kind, 0);
  // The free ends are no junctions but are end points.
  EXPECT_EQ(Query(h, 12, 57, 10, kSnapJunction).kind, 0);
  EXPECT_EQ(Query(h, 12, 57, 10, kSnapEndPoint).kind, kSnapEndPoint);
}

// With end points and nearest points asked together, the nearer candidate wins; on equal
// distances the end point, offered first, stays.
TEST_F(ObjectSnapTest, NearerOfEndPointAndLinePointWins) {
  DesegDatabase db;
  db.Line(db.Blob(60, 50), db.Blob(200, 50));
  VrDatabaseHandle* h = Extended(db);
  const int both = kSnapEndPoint | kSnapNearest;
  struct Case {
    double x, y;
    std::int32_t kind;
    double bx, by;
  } cases[] = {
      {70, 55, kSnapNearest, 70, 50},   // the line 5 away, its end 11.2
      {55, 50, kSnapEndPoint, 60, 50},  // beyond the end: both 5 away
      {57, 53, kSnapEndPoint, 60, 50},  // the end is the line's nearest point too
  };
  for (const Case& c : cases) {
    const SnapQuery q = Query(h, c.x, c.y, 20, both);
    EXPECT_EQ(q.kind, c.kind) << c.x << "," << c.y;
    EXPECT_DOUBLE_EQ(q.best_x, c.bx) << c.x << "," << c.y;
    EXPECT_DOUBLE_EQ(q.best_y, c.by) << c.x << "," << c.y;
  }
  // A point of a line is taken inside the aperture circle only: 9 right and 9 down is inside the
  // square of 10 but 12.7 away.
  EXPECT_EQ(Query(h, 100, 41, 10, kSnapNearest).kind, kSnapNearest);
  EXPECT_EQ(Query(h, 91, 41, 10, kSnapNearest | kSnapJunction).kind, kSnapNearest);
  EXPECT_EQ(Query(h, 50, 41, 10, kSnapNearest).kind, 0);
}

// Where two pieces of one joined line meet, the junction is no end point: the joined line passes
// through it. Without the joined line the same junction ends both lines.
TEST_F(ObjectSnapTest, JunctionInsideAJoinedLineIsNoEndPoint) {
  {
    DesegDatabase db;
    VrRecord* j = db.Blob(100, 50);
    VrRecord* a = db.Line(db.Blob(40, 50), j);
    VrRecord* b = db.Line(j, db.Blob(160, 50));
    db.Compound(kVrJoinedLine, {a, b});
    VrDatabaseHandle* h = Extended(db);
    EXPECT_EQ(Query(h, 100, 53, 10, kSnapEndPoint).kind, 0);
    EXPECT_EQ(Query(h, 100, 53, 10, kSnapJunction).kind, kSnapJunction);
    EXPECT_EQ(Query(h, 43, 53, 10, kSnapEndPoint).kind, kSnapEndPoint);
    V_Set_first_object(nullptr);
  }
  DesegDatabase db;
  VrRecord* j = db.Blob(100, 50);
  db.Line(db.Blob(40, 50), j);
  db.Line(j, db.Blob(160, 50));
  VrDatabaseHandle* h = Extended(db);
  EXPECT_EQ(Query(h, 100, 53, 10, kSnapEndPoint).kind, kSnapEndPoint);
}

// Arcs are looked at along their own sweep: the records run from start to end towards
// decreasing angles in pixel coordinates, so this one passes over the top (y = 60) and the
// nearest point to a pick below the centre is one of its ends. Circles are whole.
TEST_F(ObjectSnapTest, NearestPointsOfArcsAndCircles) {
  DesegDatabase db;
  db.Arc(db.Blob(140, 100), db.Blob(60, 100), 100, 100, 40);
  VrRecord* c = db.Blob(300, 250);
  db.Arc(c, c, 300, 300, 50, {}, kVrCircle);
  VrDatabaseHandle* h = Extended(db);
  const SnapQuery top = Query(h, 100, 65, 20, kSnapNearest);
  EXPECT_EQ(top.kind, kSnapNearest);
  EXPECT_NEAR(top.best_x, 100, 1e-9);
  EXPECT_NEAR(top.best_y, 60, 1e-9);
  const SnapQuery below = Query(h, 100, 135, 60, kSnapNearest);
  EXPECT_EQ(below.kind, kSnapNearest);
  EXPECT_NEAR(std::fabs(below.best_x - 100), 40, 1e-9);
  EXPECT_NEAR(below.best_y, 100, 1e-9);
  const SnapQuery circle = Query(h, 300, 355, 10, kSnapNearest);
  EXPECT_NEAR(circle.best_x, 300, 1e-9);
  EXPECT_NEAR(circle.best_y, 350, 1e-9);
}

// The whole snap on a drawn T: the end of the bar, the junction and a point of the stem, each
// within a pixel and a half of the drawn geometry, and the edge of the bar's pixels.
TEST_F(ObjectSnapTest, DrawnTeeGivesEndJunctionAndNearestPoints) {
  struct Case {
    double x, y;
    int mode;
    std::int32_t kind;
    double tx, ty;
  } cases[] = {
      {26, 55, kSnapEndPoint, kSnapEndPoint, 20, 60},
      {96, 54, kSnapJunction, kSnapJunction, 100, 60},
      {106, 130, kSnapNearest, kSnapNearest, 100, 130},
      {96, 54, kSnapEndPoint, kSnapEndPoint, 100, 60},  // the stem ends there
      // The stroke's edge, 4 away, beats its axis, 6 away, after the picture was vectorised.
      {60, 66, kSnapNearest | kSnapBlackEdge, kSnapBlackEdge, 60, 62},
  };
  for (const Case& c : cases) {
    const Found f = Snap(Tee(), c.x, c.y, 10, c.mode);
    EXPECT_EQ(f.answer, 1);
    EXPECT_EQ(f.kind, c.kind) << c.x << "," << c.y << " mode " << c.mode;
    if (c.kind == 0) continue;
    EXPECT_LE(std::hypot(f.point.x - c.tx, f.point.y - c.ty), 1.5)
        << c.x << "," << c.y << " found " << f.point.x << "," << f.point.y;
  }
}

// The edge of a black area: from a white pick the nearest black pixel's nearest edge, strictly
// inside the aperture circle; from a black pick the boundary of the picked area, not a pixel
// inside it.
TEST_F(ObjectSnapTest, BlackAreaEdges) {
  auto square = [&] {
    TPicture* p = Picture(100, 100);
    FillRectangleTPicture(p, 62, 40, 80, 70, 1);
    return p;
  };
  EXPECT_EQ(Snap(square(), 50, 50, 12, kSnapBlackEdge).kind, 0);
  const Found taken = Snap(square(), 50, 50, 13, kSnapBlackEdge);
  EXPECT_EQ(taken.answer, 1);
  EXPECT_EQ(taken.kind, kSnapBlackEdge);
  EXPECT_DOUBLE_EQ(taken.point.x, 62);
  EXPECT_DOUBLE_EQ(taken.point.y, 50);
  const Found inside = Snap(square(), 66.5, 55.5, 10, kSnapBlackEdge);
  EXPECT_EQ(inside.kind, kSnapBlackEdge);
  EXPECT_DOUBLE_EQ(inside.point.x, 62);
  EXPECT_DOUBLE_EQ(inside.point.y, 55.5);
  // Nothing black at all: nothing found, and the answer is still 1.
  const Found none = Snap(Picture(100, 100), 50, 50, 30, kSnapBlackEdge);
  EXPECT_EQ(none.answer, 1);
  EXPECT_EQ(none.kind, 0);
}

struct Dispositions {
  struct sigaction actions[32];
};

Dispositions CurrentDispositions() {
  Dispositions d{};
  for (int s = 1; s < 32; ++s) {
    if (s == SIGKILL || s == SIGSTOP) continue;
    sigaction(s, nullptr, &d.actions[s]);
  }
  return d;
}

void ExpectSameDispositions(const Dispositions& a, const Dispositions& b) {
  for (int s = 1; s < 32; ++s) {
    EXPECT_EQ(a.actions[s].sa_handler, b.actions[s].sa_handler) << "signal " << s;
    EXPECT_EQ(a.actions[s].sa_flags, b.actions[s].sa_flags) << "signal " << s;
  }
}

void BreakInvariant(VrDatabaseHandle*, SnapQuery*) { Err_Rtn("snap test", 58); }

// An error inside the vectorisation ends it without a vector candidate: the edge search still
// answers, the error handlers found before are back and no signal disposition changed.
TEST_F(ObjectSnapTest, FailedVectorisationStillAnswersTheEdge) {
  const ErrHandler handlerBefore = Err_Set_handler(RecordError);
  const Dispositions before = CurrentDispositions();
  SnapQuery q = MakeSnapQuery(100, 66, 10, kSnapNearest);
  EXPECT_EQ(r2vSnapVectorise(Tee(), BreakInvariant, &q), 0);
  EXPECT_EQ(q.kind, 0);
  EXPECT_EQ(Err_Set_handler(RecordError), RecordError);
  EXPECT_NE(logText().find("snap test : Internal Error 58"), std::string::npos);
  ExpectSameDispositions(before, CurrentDispositions());

  // One allocation failing at a time, through every allocation of the snap: a failure inside
  // the vectorisation leaves the edge of the stroke (1.2 away) in place of its axis (0.2 away).
  // A refusal the pool gets over (a smaller chunk) is no failure: then the snap must give the
  // axis, never an edge without the failure logged.
  int edges = 0, recovered = 0;
  for (std::uint64_t n = 1;; ++n) {
    TPicture* tee = Tee();
    // Each snap starts without pool chunks, as in the host where the snap's run makes the pool:
    // the sweep then always meets the pool asking for its first chunk.
    JOV_freeOGMMTag(0);
    const std::size_t logged = logText().size();
    heapfault::FailNthAllocation(n);
    const Found f = Snap(tee, 60, 60.2, 10, kSnapNearest | kSnapBlackEdge);
    const std::uint64_t attempted = heapfault::AttemptedAllocations();
    heapfault::FailNthAllocation(0);
    // A failure in the edge search itself answers 0.
    if (attempted >= n && f.answer == 0) continue;
    if (attempted < n || logText().size() == logged) {
      EXPECT_EQ(f.kind, kSnapNearest) << "allocation " << n;
      EXPECT_NEAR(f.point.y, 60, 0.5) << "allocation " << n;
      if (attempted < n) break;
      ++recovered;
      continue;
    }
    ++edges;
    EXPECT_EQ(f.kind, kSnapBlackEdge) << "allocation " << n;
    EXPECT_DOUBLE_EQ(f.point.x, 60) << "allocation " << n;
    EXPECT_DOUBLE_EQ(f.point.y, 59) << "allocation " << n;
    EXPECT_EQ(Err_Set_handler(RecordError), RecordError) << "allocation " << n;
  }
  EXPECT_GT(edges, 10);
  EXPECT_GT(recovered, 0);
  EXPECT_EQ(Err_Set_handler(handlerBefore), RecordError);
  ExpectSameDispositions(before, CurrentDispositions());
}

}  // namespace

}  // namespace r2vtool_raster_object_snap_test
