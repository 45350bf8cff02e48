// The raster-to-vector runs on small drawn pictures: what they hand out, their progress, their
// answers when nothing is found, when memory runs out or an invariant breaks, and that the error
// handlers found before a run are in place after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/draw/fat_line.h"
#include "raster/draw/rectangle_fill.h"
#include "raster/picture/ogmm.h"
#include "raster/picture/tpicture.h"
#include "raster/r2vtool/r2v_runs.h"
#include "raster/rastedit/rast_images.h"
#include "raster/picture/scratch_heap.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/support/throwing_new.h"

namespace r2vtool_r2v_runs_test {

namespace {

struct Primitive {
  int kind;
  std::vector<double> values;
};

std::vector<Primitive>& Handed() {
  static std::vector<Primitive> handed;
  return handed;
}

int Collect(int kind, void* data) {
  Primitive p{kind, {}};
  if ((kind & 15) == 5) {
    const auto* d = static_cast<const double*>(data);
    p.values.assign(d, d + 2 + 2 * static_cast<int>(d[1]));
  } else {
    static constexpr int kWords[] = {0, 5, 8, 4, 6};
    const auto* w = static_cast<const std::int32_t*>(data);
    p.values.assign(w, w + kWords[kind & 15]);
  }
  Handed().push_back(p);
  return 1;
}

int BreakInvariant(int, void*) {
  Err_Rtn("test record", 58);
  return 1;
}

std::vector<int>& Reported() {
  static std::vector<int> reported;
  return reported;
}
void RecordProgress(int percent) { Reported().push_back(percent); }

class R2vRunsTest : public Cr2vTest {
 protected:
  void SetUp() override {
    Cr2vTest::SetUp();
    Handed().clear();
    Reported().clear();
    rastSetR2vProgressCallback(RecordProgress);
  }
  void TearDown() override {
    rastSetR2vProgressCallback(nullptr);
    for (TPicture* p : pictures_) FreeTPicture(p);
    Cr2vTest::TearDown();
  }
  TPicture* Picture(std::uint32_t rows, std::uint32_t columns, double dpi = 300) {
    TPicture* p = AllocTPicture(rows, columns);
    EXPECT_NE(p, nullptr);
    rastSetImageDPI(p, dpi, dpi);
    pictures_.push_back(p);
    return p;
  }
  // A picture of two separate strokes, a cross and a filled square.
  TPicture* Drawing() {
    TPicture* p = Picture(300, 400);
    DrawFatLineTPicture(p, 20, 40, 360, 40, 5, 1);
    DrawFatLineTPicture(p, 40, 80, 40, 260, 3, 1);
    FillRectangleTPicture(p, 200, 150, 260, 210, 1);
    return p;
  }
  int Cad(TPicture* p, R2vEntityCallback callback = Collect) {
    geoPoint items[4] = {{0, 0}, {0, 0}, {0, 0}, {1.5707963267948966, 0}};
    geoPolyline rectify{};
    rectify.count = 4;
    rectify.vertices = items;
    return rastCadR2v(p, 10.0, 0, 10.0, 0, 1, 0, callback, &rectify, 0, 0, 0, 0);
  }
  int Map(TPicture* p, R2vEntityCallback callback = Collect) {
    double widths[16] = {0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08};
    return rastMapR2v(p, 0.16, widths, 2.0, 1, 1, 1, 0.0, 'I', callback);
  }

 private:
  std::vector<TPicture*> pictures_;
};

// Every coordinate handed out lies inside the picture (in 1/1024 pixel, or pixels for kind 5).
void ExpectInside(const std::vector<Primitive>& handed, int rows, int columns) {
  for (const Primitive& p : handed) {
    const int basic = p.kind & 15;
    if (basic == 5) {
      for (std::size_t i = 2; i + 1 < p.values.size(); i += 2) {
        EXPECT_GE(p.values[i], 0);
        EXPECT_LE(p.values[i], columns);
        EXPECT_GE(p.values[i + 1], 0);
        EXPECT_LE(p.values[i + 1], rows);
      }
      continue;
    }
    const std::vector<int> points = basic == 1 ? std::vector<int>{0, 2}
                                    : basic == 2 ? std::vector<int>{0, 3, 5}
                                    : basic == 3 ? std::vector<int>{0}
                                                 : std::vector<int>{0, 2, 4};
    for (int at : points) {
      EXPECT_GE(p.values[at], 0);
      EXPECT_LE(p.values[at], columns * 1024.0);
      EXPECT_GE(p.values[at + 1], 0);
      EXPECT_LE(p.values[at + 1], rows * 1024.0);
    }
  }
}

TEST_F(R2vRunsTest, CadRunHandsOutStrokesAndReportsProgressInOrder) {
  TPicture* p = Drawing();
  ASSERT_EQ(Cad(p), kR2vDone);
  int lines = 0;
  for (const Primitive& h : Handed()) lines += (h.kind & 15) == 1;
  EXPECT_GE(lines, 2);
  ExpectInside(Handed(), 300, 400);
  const std::vector<int>& r = Reported();
  ASSERT_GE(r.size(), 8u);
  const std::vector<int> tail(r.end() - 7, r.end());
  EXPECT_EQ(tail, (std::vector<int>{91, 93, 94, 95, 97, 99, 100}));
  for (std::size_t i = 0; i + 7 < r.size(); ++i) {
    EXPECT_LE(r[i], 90);
    if (i > 0) {
      EXPECT_GT(r[i], r[i - 1]);
    }
  }
  EXPECT_EQ(r[r.size() - 8], 90);
  // The same picture again: its first report equals the last one of the run before and is not
  // repeated.
  Reported().clear();
  ASSERT_EQ(Cad(p), kR2vDone);
  EXPECT_NE(Reported().front(), 90);
}

TEST_F(R2vRunsTest, MapRunHandsOutLinesAndPolylinesOnly) {
  TPicture* p = Picture(200, 300);
  DrawFatLineTPicture(p, 10, 20, 280, 30, 3, 1);
  DrawFatLineTPicture(p, 10, 100, 150, 180, 3, 1);
  DrawFatLineTPicture(p, 150, 180, 280, 90, 3, 1);
  ASSERT_EQ(Map(p), kR2vDone);
  ASSERT_FALSE(Handed().empty());
  for (const Primitive& h : Handed()) EXPECT_TRUE(h.kind == 1 || h.kind == 5) << h.kind;
  ExpectInside(Handed(), 200, 300);
  const std::vector<int>& r = Reported();
  ASSERT_GE(r.size(), 8u);
  const std::vector<int> tail(r.end() - 8, r.end());
  EXPECT_EQ(tail, (std::vector<int>{91, 93, 94, 95, 97, 98, 99, 100}));
}

TEST_F(R2vRunsTest, NothingToConvertAnswers20) {
  EXPECT_EQ(Cad(Picture(100, 100)), kR2vNothing);
  EXPECT_EQ(Map(Picture(100, 100)), kR2vNothing);
  // Specks too small to recognise: nothing is handed out, so nothing may be erased either.
  TPicture* specks = Picture(100, 100);
  FillRectangleTPicture(specks, 10, 10, 11, 10, 1);
  FillRectangleTPicture(specks, 50, 50, 50, 50, 1);
  EXPECT_EQ(Cad(specks), kR2vNothing);
  EXPECT_TRUE(Handed().empty());
}

TEST_F(R2vRunsTest, BlackBeyondTheRecordLimitAnswers24) {
  TPicture* wide = Picture(40, 65600);
  FillRectangleTPicture(wide, 65530, 10, 65590, 14, 1);
  EXPECT_EQ(Cad(wide), kR2vError);
  EXPECT_NE(logText().find("beyond column or row 65535"), std::string::npos);
  EXPECT_TRUE(Handed().empty());
  // Inside the limit the same stroke converts.
  TPicture* inside = Picture(40, 65600);
  FillRectangleTPicture(inside, 65400, 10, 65460, 14, 1);
  EXPECT_EQ(Cad(inside), kR2vDone);
}

TEST_F(R2vRunsTest, BrokenInvariantAnswers24AndHandlersComeBack) {
  EXPECT_EQ(Cad(Drawing(), BreakInvariant), kR2vError);
  EXPECT_EQ(Err_Set_handler(RecordError), RecordError);
  EXPECT_EQ(Err_Set_abort_handler(nullptr), Err_Set_abort_handler(nullptr));
  EXPECT_EQ(Map(Drawing(), BreakInvariant), kR2vError);
  EXPECT_EQ(Err_Set_handler(RecordError), RecordError);
}

// Memory running out at each allocation of a small run in turn (that allocation and every later
// one fail, so the pool's smaller retries fail too): each answers 27 and leaves the handlers as
// they were; once the shortage starts after the last allocation the run completes.
TEST_F(R2vRunsTest, MemoryShortageAtEachAllocationAnswers27) {
  for (const bool map : {false, true}) {
    TPicture* p = Picture(60, 80);
    DrawFatLineTPicture(p, 5, 10, 70, 12, 3, 1);
    DrawFatLineTPicture(p, 10, 20, 12, 55, 3, 1);
    int failures = 0;
    for (std::uint64_t n = 1; n < 400; ++n) {
      heapfault::FailFromNthAllocation(n);
      const int answer = map ? Map(p) : Cad(p);
      const bool failed = heapfault::AttemptedAllocations() >= n;
      heapfault::FailNthAllocation(0);
      ASSERT_EQ(Err_Set_handler(RecordError), RecordError);
      if (!failed) {
        EXPECT_EQ(answer, kR2vDone);
        break;
      }
      EXPECT_EQ(answer, kR2vNoMemory) << (map ? "map" : "cad") << " allocation " << n;
      ++failures;
    }
    EXPECT_GT(failures, 0);
  }
}

// A refused allocation of a standard container anywhere in a run (the smoothing of ragged
// edges, recognition, the post-passes, the output and its callback) ends it as a memory
// shortage: 27, every heap and block given back, the handlers as they were. Once no allocation
// throws the run completes.
TEST_F(R2vRunsTest, AnExceptionAtEachAllocationAnswers27AndFreesEverything) {
  TPicture* p = Picture(70, 90);
  DrawFatLineTPicture(p, 5, 10, 80, 12, 4, 1);
  DrawFatLineTPicture(p, 10, 20, 12, 60, 3, 1);
  DrawFatLineTPicture(p, 30, 60, 80, 30, 3, 1);
  // Notches along the edges make the strokes ragged, so the CAD run works on a smoothed copy.
  for (int x = 8; x < 78; x += 3) FillRectangleTPicture(p, x, 8, x, 8, 1);
  // Each run makes and ends its own pool and scratch heap, as under the engine: the fixture's
  // are let go meanwhile, so whatever a failed run leaves in them is counted.
  ASSERT_EQ(RastNestingCount(), 1);
  JOV_destroyOGMMPool();
  RastLeaveCountedCall();
  for (const bool map : {false, true}) {
    const std::uint64_t heaps = heapfault::LiveHeaps(), blocks = heapfault::LiveBlocks();
    int failures = 0;
    for (std::uint64_t n = 1;; ++n) {
      Handed().clear();
      int answer = 0;
      bool thrown = false;
      {
        throwingnew::ScopedThrowAtNthNew failing(n);
        answer = map ? Map(p) : Cad(p);
        thrown = throwingnew::CountedNews() >= n;
      }
      ASSERT_EQ(Err_Set_handler(RecordError), RecordError);
      ASSERT_EQ(heapfault::LiveHeaps(), heaps) << (map ? "map" : "cad") << " new " << n;
      ASSERT_EQ(heapfault::LiveBlocks(), blocks) << (map ? "map" : "cad") << " new " << n;
      if (!thrown) {
        EXPECT_EQ(answer, kR2vDone);
        EXPECT_FALSE(Handed().empty());
        break;
      }
      EXPECT_EQ(answer, kR2vNoMemory) << (map ? "map" : "cad") << " new " << n;
      ++failures;
    }
    EXPECT_GT(failures, 10);
  }
  RastEnterCountedCall();
  JOV_initOGMMPool();
}

}  // namespace

}  // namespace r2vtool_r2v_runs_test
