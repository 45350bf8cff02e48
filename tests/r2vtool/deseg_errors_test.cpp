// A CAD run whose refining passes all have work (a filleted corner, an arc, a circle, an arrow, a
// dashed line, a ring with a blob inside) ended by a memory shortage inside each pass and by an
// internal error as each pass finishes: the run answers 27 or 24, the error handlers found before
// it are in place after it, and it leaves no heap or block behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/r2vtool/r2v_runs.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_deseg_errors_test {

namespace {

using namespace fidelity;

constexpr double kPi = std::numbers::pi;

Figure Sheet() {
  Figure f;
  const double w = 4;
  // Two perpendicular lines joined by a fillet, and a crossing line through the first.
  f.strokes.push_back({40, 40, 160, 40, w});
  f.strokes.push_back({180, 60, 180, 180, w});
  f.arcs.push_back({160, 60, 20, 0, kPi / 2, w});
  f.strokes.push_back({100, 20, 100, 120, w});
  // An open arc and a circle.
  f.arcs.push_back({300, 100, 50, kPi / 6, kPi, w});
  f.rings.push_back({440, 100, 40, w});
  // An arrow: shaft and filled head.
  f.strokes.push_back({40, 240, 200, 240, w});
  f.polygons.push_back({{226, 240}, {200, 230}, {200, 250}});
  // A dashed line.
  for (int i = 0; i < 8; ++i) f.strokes.push_back({260.0 + i * 30, 240, 280.0 + i * 30, 240, w});
  // A ring with a small blob inside, and a thick stub with a pinhole.
  f.rings.push_back({100, 330, 30, 6});
  f.discs.push_back({100, 330, 5});
  f.strokes.push_back({300, 330, 460, 330, 12});
  return f;
}

struct Report {
  int percent;
  std::uint64_t allocations;
};

std::vector<Report>& Reports() {
  static std::vector<Report> reports;
  return reports;
}
// The report at which the progress callback raises an internal error; 0 for none.
int& FailAtReport() {
  static int at = 0;
  return at;
}

void Progress(int percent) {
  Reports().push_back({percent, heapfault::AttemptedAllocations()});
  if (percent == FailAtReport()) Err_Rtn("test record", 58);
}

// The progress values that close each stage after recognition (90), with the passes between.
const std::vector<std::pair<int, std::string>> kPasses = {
    {91, "hole filling"},
    {93, "topological de-segmentation: lines, arcs, blobs, overlapping compounds"},
    {94, "right angles"},
    {95, "junction clean-up: junction triangles"},
    {97, "spatial de-segmentation"},
    {99, "alignment promotion, dash styles and snapping"},
};

// Not the library tests' shared fixture: that one holds the pooled and scratch heaps open, and
// here the run must be their only user, as in the host, so that it hands back everything.
class DesegErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/deseg-errors-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    stateDir_ = pattern;
    setenv("JOV_STATE_DIR", stateDir_.c_str(), 1);
    previous_ = Err_Set_handler(RecordError);
    picture_ = MakePicture(Render(Sheet(), 520, 400));
    rastSetImageDPI(picture_, 300, 300);
    heaps_ = heapfault::LiveHeaps();
    blocks_ = heapfault::LiveBlocks();
    rastSetR2vProgressCallback(Progress);
    FailAtReport() = 0;
  }
  void TearDown() override {
    heapfault::FailNthAllocation(0);
    rastSetR2vProgressCallback(nullptr);
    FailAtReport() = 0;
    FreeTPicture(picture_);
    Err_Set_handler(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(stateDir_, ignored);
    unsetenv("JOV_STATE_DIR");
  }
  std::string LogText() const {
    std::ifstream in(stateDir_ + "/kez.err");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  int Run() {
    Reports().clear();
    RunOptions o;
    o.junctionCleanup = 1;
    o.promoteAlignments = 1;
    o.lineStyles = 1;
    o.gapLimit = 4;
    return ConvertPicture(picture_, o).answer;
  }
  // Allocations counted at a progress value of the last run; -1 when it was not reached.
  static long long AllocationsAt(int percent) {
    for (const Report& r : Reports())
      if (r.percent == percent) return static_cast<long long>(r.allocations);
    return -1;
  }
  static bool Reached(int percent) { return AllocationsAt(percent) >= 0; }
  void ExpectCleanEnd(int answer, int expected, const std::string& where) {
    EXPECT_EQ(answer, expected) << where;
    EXPECT_EQ(Err_Set_handler(RecordError), RecordError) << where;
    EXPECT_EQ(heapfault::LiveHeaps(), heaps_) << where;
    EXPECT_EQ(heapfault::LiveBlocks(), blocks_) << where;
  }
  // A clean run, which also leaves nothing behind.
  void CleanRun() {
    heapfault::FailNthAllocation(0);
    ExpectCleanEnd(Run(), kR2vDone, "clean run");
  }

  TPicture* picture_ = nullptr;
  // What the heaps held before any run: the measure of leaks.
  std::uint64_t heaps_ = 0, blocks_ = 0;
  std::string stateDir_;
  ErrHandler previous_ = nullptr;
};

TEST_F(DesegErrors, MemoryShortageInsideEachPassAnswers27) {
  CleanRun();
  std::vector<std::pair<long long, long long>> windows;
  long long from = AllocationsAt(90);
  ASSERT_GE(from, 0);
  for (const auto& [percent, name] : kPasses) {
    const long long to = AllocationsAt(percent);
    ASSERT_GE(to, from) << name;
    windows.push_back({from, to});
    from = to;
  }
  int passesWithAllocations = 0;
  for (std::size_t i = 0; i < kPasses.size(); ++i) {
    const auto [first, last] = windows[i];
    if (last == first) continue;  // the pass allocated nothing on this sheet
    ++passesWithAllocations;
    // The first, middle and last allocation of the pass, each failing with all after it.
    for (const long long n : {first + 1, (first + last + 1) / 2, last}) {
      const std::string where = kPasses[i].second + ", allocation " + std::to_string(n);
      heapfault::FailFromNthAllocation(static_cast<std::uint64_t>(n));
      const int answer = Run();
      heapfault::FailNthAllocation(0);
      // The shortage struck inside this pass: the report before it came, the one after did not.
      EXPECT_TRUE(Reached(i == 0 ? 90 : kPasses[i - 1].first)) << where;
      EXPECT_FALSE(Reached(kPasses[i].first)) << where;
      ExpectCleanEnd(answer, kR2vNoMemory, where);
    }
  }
  // The sheet gives the memory-hungry passes work, whatever the others need.
  EXPECT_GE(passesWithAllocations, 3);
  // The run still converts after all that.
  CleanRun();
}

TEST_F(DesegErrors, InternalErrorAsEachPassEndsAnswers24) {
  CleanRun();
  for (const auto& [percent, name] : kPasses) {
    FailAtReport() = percent;
    const int answer = Run();
    FailAtReport() = 0;
    ASSERT_FALSE(Reports().empty()) << name;
    EXPECT_EQ(Reports().back().percent, percent) << name;
    EXPECT_NE(LogText().find("test record : Internal Error 58"), std::string::npos) << name;
    ExpectCleanEnd(answer, kR2vError, "after " + name);
  }
  CleanRun();
}

}  // namespace

}  // namespace r2vtool_deseg_errors_test
