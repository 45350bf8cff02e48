// Speckle selection (components of at most 4 x 4 pixels) over a 300-dpi letter page with text-like
// strokes and scanner noise, and over an E-size drawing (400 dpi, 13,600 x 17,600) with lines and
// dirt, each next to Leptonica's labelling and size selection of the same page (pixSelectBySize,
// which labels with pixConnComp and keeps the components of the size). After the usual table a
// summary gives our time over Leptonica's for every pair.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <cmath>
#include <random>

#include "bench/ratio_reporter.h"
#include "raster/draw/fat_line.h"
#include "raster/draw/rectangle_fill.h"
#include "raster/picture/row_access.h"
#include "raster/picture/sline.h"
#include "raster/picture/tpicture.h"
#include "raster/rastedit/scratch_heap.h"
#include "raster/select/window_components.h"

namespace {

constexpr int kSpeckleSize = 3;

struct Page {
  TPicture* picture;
  PIX* pix;
};

// Strokes of the given widths and lengths, and dots of 1 to 4 pixels scattered over the page.
TPicture* DrawPage(std::uint32_t rows, std::uint32_t columns, int strokes, int maxLength, int dots,
                   unsigned seed) {
  TPicture* picture = AllocTPicture(rows, columns);
  std::mt19937 random(seed);
  for (int i = 0; i < strokes; ++i) {
    const int x = int(random() % columns), y = int(random() % rows);
    const double angle = double(random() % 360) * M_PI / 180.0;
    const double length = 10 + double(random() % unsigned(maxLength));
    DrawFatLineTPicture(picture, x, y, int(x + length * std::cos(angle)),
                        int(y + length * std::sin(angle)), 2 + int(random() % 5), 1);
  }
  for (int i = 0; i < dots; ++i) {
    const std::uint32_t x = random() % (columns - 4), y = random() % (rows - 4);
    const std::uint32_t side = random() % 4;
    FillRectangleTPicture(picture, x, y, x + side, y + side, 1);
  }
  return picture;
}

PIX* PixFromPicture(TPicture* picture) {
  PIX* pix = pixCreate(int(picture->columns), int(picture->rows), 1);
  std::int32_t* runs = alloc_sline(picture->columns);
  for (std::uint32_t row = 0; row < picture->rows; ++row) {
    GetSlineTPicture(picture, row, runs, 0, picture->columns - 1, nullptr);
    l_uint32* line = pixGetData(pix) + std::size_t(row) * pixGetWpl(pix);
    for (const std::int32_t* run = runs; run[0] != kSlineEnd; run += 2)
      for (std::int32_t x = run[0]; x < run[1]; ++x) SET_DATA_BIT(line, x);
  }
  free_sline(runs);
  return pix;
}

const Page& LetterPage() {
  static const Page page = [] {
    RastScratchScope scratch;
    TPicture* picture = DrawPage(3300, 2550, 6000, 60, 40000, 51);
    return Page{picture, PixFromPicture(picture)};
  }();
  return page;
}

const Page& DrawingPage() {
  static const Page page = [] {
    RastScratchScope scratch;
    TPicture* picture = DrawPage(17600, 13600, 3000, 4000, 200000, 53);
    return Page{picture, PixFromPicture(picture)};
  }();
  return page;
}

void Speckles_ours(benchmark::State& state, const Page& (*make)()) {
  const Page& page = make();
  TPicture* target = AllocRegisterTPicture(page.picture);
  const PixelWindow all{0, 0, std::int32_t(page.picture->columns) - 1,
                        std::int32_t(page.picture->rows) - 1};
  for (auto _ : state) {
    state.PauseTiming();
    ClearTPicture(target);
    state.ResumeTiming();
    RastScratchScope scratch;
    benchmark::DoNotOptimize(SelectSpecklesTPicture(page.picture, target, all, 1, kSpeckleSize));
  }
  FreeTPicture(target);
}

void Speckles_leptonica(benchmark::State& state, const Page& (*make)()) {
  const Page& page = make();
  for (auto _ : state) {
    l_int32 changed = 0;
    PIX* selected = pixSelectBySize(page.pix, kSpeckleSize + 1, kSpeckleSize + 1, 8,
                                    L_SELECT_IF_BOTH, L_SELECT_IF_LTE, &changed);
    benchmark::DoNotOptimize(selected);
    pixDestroy(&selected);
  }
}

BENCHMARK_CAPTURE(Speckles_ours, _letter300, LetterPage)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Speckles_leptonica, _letter300, LetterPage)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Speckles_ours, _esize, DrawingPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Speckles_leptonica, _esize, DrawingPage)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksWithRatios(argc, argv); }
