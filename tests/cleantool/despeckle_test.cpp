#include "raster/cleantool/despeckle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "fuzz/cleantool_despeckle_input.h"
#include "raster/cleantool/deskew.h"
#include "platform/heap/win32_heap.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/rast_images.h"
#include "raster/rastedit/redit_backends.h"
#include "raster/picture/scratch_heap.h"
#include "tests/cleantool/despeckle_pages.h"
#include "tests/rastedit/redit_scenario_support.h"
#include "tests/support/fuzz_corpus.h"
#include "tests/support/sanitizer_sample.h"

namespace cleantool_despeckle_test {

namespace {

TPicture* Picture(const BitPicture& model, int dpi) {
  TPicture* picture = MakePicture(model);
  picture->columnDpi = picture->rowDpi = float(dpi);
  return picture;
}

std::size_t Count(const BitPicture& p) {
  std::size_t n = 0;
  for (auto v : p.pixels) n += v;
  return n;
}

// Black pixels of a that are white in b.
std::size_t Lost(const BitPicture& a, const BitPicture& b) { return Count(AndNot(a, b)); }

bool BoxClear(const BitPicture& p, const TruthBox& b) {
  for (int y = b.ymin; y <= b.ymax; ++y)
    for (int x = b.xmin; x <= b.xmax; ++x)
      if (p.at(x, y)) return false;
  return true;
}

struct SpeckTally {
  int clustered[4] = {}, clusteredGone[4] = {}, scattered = 0, scatteredGone = 0;
};

SpeckTally TallySpecks(const SyntheticPage& page, const BitPicture& result) {
  SpeckTally t;
  for (const Speck& s : page.specks) {
    const bool gone = BoxClear(result, TruthBox{s.x, s.y, s.x + s.side - 1, s.y + s.side - 1});
    if (s.clustered) {
      ++t.clustered[s.side];
      t.clusteredGone[s.side] += gone;
    } else {
      ++t.scattered;
      t.scatteredGone += gone;
    }
  }
  return t;
}

double Share(int part, int whole) { return whole > 0 ? double(part) / whole : 1.0; }

TEST(Despeckle, FullCleaningKeepsContentAndTakesDirt) {
  for (int dpi : {200, 300, 400}) {
    RastScratchScope scope;
    SyntheticPageOptions options;
    options.dpi = dpi;
    options.clusters = 4;
    options.scatteredSpecks = 300;
    options.frameRules = true;
    options.lidSides = 2;
    const SyntheticPage page = MakeSyntheticPage(options);
    TPicture* picture = Picture(page.page, dpi);
    rastClearLastError();
    TPicture* cleaned = Despeckle(picture, nullptr, 1);
    ASSERT_EQ(cleaned, picture) << dpi;
    EXPECT_EQ(rastGetLastError(), 0) << dpi;
    const BitPicture result = ReadPixels(cleaned);
    const SpeckTally t = TallySpecks(page, result);
    const std::size_t lost = Lost(page.content, result);
    const std::size_t leaderLost = Lost(page.leaders, result), leaders = Count(page.leaders);
    const std::size_t dirtLeft = Count(And(page.dirt, result)), dirt = Count(page.dirt);
    std::printf("[mode 1, %d dpi] content lost %zu px; clustered gone 1x1 %d/%d 2x2 %d/%d 3x3 %d/%d; "
                "scattered gone %d/%d; dirt left %zu/%zu px; leader pixels lost %zu/%zu\n",
                dpi, lost, t.clusteredGone[1], t.clustered[1], t.clusteredGone[2], t.clustered[2],
                t.clusteredGone[3], t.clustered[3], t.scatteredGone, t.scattered, dirtLeft, dirt, leaderLost, leaders);
    EXPECT_EQ(lost, 0u) << dpi;
    EXPECT_GE(Share(t.clusteredGone[1] + t.clusteredGone[2], t.clustered[1] + t.clustered[2]), 0.95) << dpi;
    EXPECT_TRUE(BoxClear(result, page.farRule)) << dpi;
    EXPECT_LT(double(dirtLeft), 0.01 * double(dirt)) << dpi;
    FreeTPicture(picture);
  }
}

// A page of a few pixels has no reduction to find objects on: the deskew and the cleaning answer
// it as it is and say it was too small, where they used to fail. From the side the analysis
// reduces to (8 pixels, 16 above 400 dpi) the page is cleaned as any other.
TEST(Despeckle, PagesTooSmallToAnalyseAreLeftAsTheyAre) {
  const struct {
    std::uint32_t columns, rows;
    int dpi;
    bool tooSmall;
  } pages[] = {{1, 1, 200, true},   {2, 3, 200, true},     {33, 1, 200, true},
               {7, 100, 200, true}, {12, 12, 1200, true},  {8, 8, 200, false},
               {8, 100, 200, false}, {16, 16, 1200, false}};
  for (const auto& c : pages) {
    RastScratchScope scope;
    BitPicture model(c.rows, c.columns);
    for (std::uint32_t y = 0; y < c.rows; ++y)
      for (std::uint32_t x = 0; x < c.columns; ++x) model.set(x, y, (x + y) % 3 == 0);
    TPicture* picture = Picture(model, c.dpi);
    TPicture* before = Picture(BitPicture(c.rows, c.columns), c.dpi);
    DeskewVerdict verdict;
    TPicture* cleaned = DespeckleWithVerdict(picture, before, 1, &verdict);
    const std::string name = std::to_string(c.columns) + "x" + std::to_string(c.rows) + " at " +
                             std::to_string(c.dpi) + " dpi";
    ASSERT_EQ(cleaned, picture) << name;
    EXPECT_EQ(verdict.tooSmall, c.tooSmall) << name;
    if (c.tooSmall) {
      EXPECT_EQ(ReadPixels(cleaned), model) << name;
      EXPECT_EQ(ReadPixels(before), model) << name << ": the page before is the page itself";
      DeskewVerdict deskew;
      EXPECT_EQ(DeskewWithVerdict(picture, &deskew), picture) << name;
      EXPECT_EQ(deskew.tooSmall, std::min(c.columns, c.rows) < 4) << name;
      EXPECT_EQ(ReadPixels(picture), model) << name;
    }
    FreeTPicture(before);
    FreeTPicture(picture);
  }
}

// Content next to noise is content: the dots of leaders, the periods that end lines and text a
// few pixels from a dark border band all survive the cleaning, at every resolution.
TEST(Despeckle, CleaningLosesNoContentBesideLeadersAndBorders) {
  const struct {
    int dpi, gap;
  } pages[] = {{200, 2}, {300, 10}, {400, 4}};
  for (auto [dpi, gap] : pages) {
    RastScratchScope scope;
    SyntheticPageOptions options;
    options.dpi = dpi;
    options.heightInches = 8;
    options.blot = false;
    options.scaledLeaders = true;
    options.borderGap = gap;
    options.clusters = 1;
    options.scatteredSpecks = 100;
    options.seed = unsigned(dpi + gap);
    const SyntheticPage page = MakeSyntheticPage(options);
    TPicture* picture = Picture(page.page, dpi);
    TPicture* cleaned = Despeckle(picture, nullptr, 1);
    ASSERT_EQ(cleaned, picture);
    const BitPicture result = ReadPixels(cleaned);
    const std::size_t lost = Lost(page.content, result), leaderLost = Lost(page.leaders, result);
    const std::size_t dirtLeft = Count(And(page.dirt, result)), dirt = Count(page.dirt);
    std::printf("[no content lost, %d dpi, border %d px away] content lost %zu px (leaders %zu of %zu); "
                "dirt left %zu of %zu px\n", dpi, gap, lost, leaderLost, Count(page.leaders), dirtLeft, dirt);
    EXPECT_EQ(lost, 0u) << dpi << " dpi, border " << gap << " px away";
    EXPECT_EQ(dirtLeft, 0u) << dpi << " dpi, border " << gap << " px away";
    FreeTPicture(picture);
  }
}

// Text lines above a drawing: a frame of 3-pixel lines two inches wide with a diagonal.
struct TextAndDrawing {
  SyntheticPage page;
  BitPicture drawing;
  explicit TextAndDrawing(int dpi) {
    SyntheticPageOptions options;
    options.dpi = dpi;
    options.lines = 8;
    options.leaders = false;
    options.blot = false;
    options.scatteredSpecks = 200;
    options.clusters = 2;
    page = MakeSyntheticPage(options);
    drawing = BitPicture(page.page.rows, page.page.columns);
    const int x0 = 2 * dpi, y0 = 6 * dpi, side = 2 * dpi;
    synthetic::Fill(drawing, x0, y0, x0 + side, y0 + 2);
    synthetic::Fill(drawing, x0, y0 + side - 2, x0 + side, y0 + side);
    synthetic::Fill(drawing, x0, y0, x0 + 2, y0 + side);
    synthetic::Fill(drawing, x0 + side - 2, y0, x0 + side, y0 + side);
    for (int k = 0; k <= side; ++k) synthetic::Fill(drawing, x0 + k, y0 + k, x0 + k + 2, y0 + k);
    page.page = Or(page.page, drawing);
    page.content = Or(page.content, drawing);
  }
};

TEST(Despeckle, TextModesSeparateRowsFromTheDrawing) {
  RastScratchScope scope;
  const TextAndDrawing t(300);
  const BitPicture text = AndNot(t.page.content, t.drawing);
  struct Case {
    int mode;
    bool textStays, drawingStays;
  };
  for (const Case c : {Case{8, false, true}, Case{16, true, false}}) {
    TPicture* picture = Picture(t.page.page, 300);
    TPicture* before = rastAllocRegisterImage(picture);
    ASSERT_EQ(Despeckle(picture, before, c.mode), picture) << c.mode;
    const BitPicture result = ReadPixels(picture);
    // No deskew in these modes: the second picture is the page exactly as it came.
    EXPECT_EQ(ReadPixels(before), t.page.page) << c.mode;
    const double textKept = 1.0 - double(Lost(text, result)) / double(Count(text));
    const double drawingKept = 1.0 - double(Lost(t.drawing, result)) / double(Count(t.drawing));
    std::printf("[mode %d] text kept %.4f drawing kept %.4f\n", c.mode, textKept, drawingKept);
    if (c.textStays) {
      EXPECT_GT(textKept, 0.99) << c.mode;
    } else {
      EXPECT_LT(textKept, 0.05) << c.mode;
    }
    EXPECT_EQ(drawingKept, c.drawingStays ? 1.0 : 0.0) << c.mode;
    rastFreeImage(before);
    FreeTPicture(picture);
  }
}

TEST(Despeckle, OutsideOnlyAndAnalysisOnlyModesSpareTheInside) {
  RastScratchScope scope;
  SyntheticPageOptions options;
  options.dpi = 300;
  options.clusters = 2;
  options.scatteredSpecks = 300;
  const SyntheticPage page = MakeSyntheticPage(options);
  for (const int mode : {2, 4}) {
    TPicture* picture = Picture(page.page, 300);
    ASSERT_EQ(Despeckle(picture, nullptr, mode), picture);
    const BitPicture result = ReadPixels(picture);
    EXPECT_EQ(Lost(page.content, result), 0u) << mode;
    int inside = 0, insideGone = 0, outside = 0, outsideGone = 0;
    for (const Speck& s : page.specks) {
      const bool in = s.x >= page.text.xmin && s.x <= page.text.xmax && s.y >= page.text.ymin && s.y <= page.text.ymax;
      const bool gone = BoxClear(result, TruthBox{s.x, s.y, s.x + s.side - 1, s.y + s.side - 1});
      (in ? inside : outside) += 1;
      (in ? insideGone : outsideGone) += gone;
    }
    std::printf("[mode %d] specks gone inside the text area %d/%d, outside %d/%d\n", mode, insideGone, inside,
                outsideGone, outside);
    // Noise inside the page box stays.
    EXPECT_EQ(insideGone, 0) << mode;
    FreeTPicture(picture);
  }
}

// A small page for the runs that fail allocations one after the other.
SyntheticPage SmallPage() {
  SyntheticPageOptions options;
  options.dpi = 200;
  options.widthInches = 4;
  options.heightInches = 5;
  options.lines = 6;
  options.clusters = 2;
  options.scatteredSpecks = 40;
  return MakeSyntheticPage(options);
}

// Whatever allocation fails, the page keeps its content and gains nothing; a skipped step says
// so through the last error, the caller's scratch blocks stay and no heap is left behind.
TEST(Despeckle, MemoryShortageNeverLeavesAPartlyErasedPage) {
  const SyntheticPage page = SmallPage();
  int reported = 0;
  for (std::uint64_t n = 1;; n = n < 400 ? n + 1 : n + 7) {
    if (!FailsAllocationInSample(n)) continue;
    RastScratchScope scope;
    auto* outer = static_cast<std::uint8_t*>(ScratchAlloc(256));
    ASSERT_NE(outer, nullptr);
    std::fill_n(outer, 256, std::uint8_t(0x5a));
    const HANDLE callerHeap = RastScratchHeap;
    TPicture* picture = Picture(page.page, 200);
    const std::uint64_t heaps = heapfault::LiveHeaps();
    rastClearLastError();
    heapfault::FailNthAllocation(n);
    TPicture* cleaned = Despeckle(picture, nullptr, 1);
    const bool hit = heapfault::AttemptedAllocations() >= n;
    heapfault::FailNthAllocation(0);
    // A deskew that cannot measure or turn answers null and leaves the page as it was.
    if (cleaned == nullptr) {
      EXPECT_EQ(ReadPixels(picture), page.page) << n;
    }
    ASSERT_TRUE(cleaned == nullptr || cleaned == picture) << n;
    const BitPicture result = ReadPixels(picture);
    EXPECT_EQ(Lost(page.content, result), 0u) << n;
    EXPECT_EQ(Lost(result, page.page), 0u) << n;
    EXPECT_EQ(heapfault::LiveHeaps(), heaps) << n;
    EXPECT_EQ(RastScratchHeap, callerHeap) << n;
    EXPECT_EQ(std::count(outer, outer + 256, std::uint8_t(0x5a)), 256) << n;
    reported += rastGetLastError() == 1;
    FreeTPicture(picture);
    if (!hit) {
      EXPECT_EQ(rastGetLastError(), 0);
      break;
    }
  }
  EXPECT_GT(reported, 0);
}

// Through the engine a cleaning that skipped a step answers 27 with the page whole.
TEST(Despeckle, EngineAnswersTheShortageOfASkippedCleaning) {
  using namespace scenario;
  const SyntheticPage page = SmallPage();
  int answered27 = 0, answered0 = 0;
  for (std::uint64_t n = 1; n < 2000; n = n < 100 ? n + 1 : n * 2) {
    OpenLayer(0, page.page, 200);
    ReditBackends().despeckle = DespeckleWithVerdict;
    reditClean clean{1};
    heapfault::FailNthAllocation(n);
    const int answer = RasterEdit(REDIT_AUTOCLEAN, &clean);
    const bool hit = heapfault::AttemptedAllocations() >= n;
    heapfault::FailNthAllocation(0);
    if (answer == 27) ++answered27;
    if (answer == 0) ++answered0;
    EXPECT_TRUE(answer == 0 || answer == 27) << n << " answered " << answer;
    EXPECT_EQ(Lost(page.content, EnginePicture()), 0u) << n;
    ResetEngine();
    if (!hit) break;
  }
  std::printf("[engine] answered 27: %d, 0: %d\n", answered27, answered0);
  EXPECT_GT(answered27, 0);
  EXPECT_GT(answered0, 0);
}

TEST(Despeckle, FuzzCorpusReplays) { ReplayFuzzCorpus("cleantool_despeckle", DespecklePictureInput); }

}  // namespace

}  // namespace cleantool_despeckle_test
