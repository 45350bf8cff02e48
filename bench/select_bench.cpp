// Selection on the shared pages (the letter text page and the E-size drawing), each next to
// Leptonica on the same page: speckles of at most 3 x 3 pixels, the usual despeckle size, next to
// its labelling and size selection (pixSelectBySize, which labels with pixConnComp and keeps the
// components of the size); the growth of the page's largest object from one of its pixels next
// to pixSeedfillBinary from the same pixel. After the usual table a summary gives our time over
// Leptonica's for every pair.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>


#include "bench/ratio_reporter.h"
#include "bench/shared_pages.h"
#include "raster/picture/tpicture.h"
#include "raster/picture/scratch_heap.h"
#include "raster/select/object_growth.h"
#include "raster/select/window_components.h"

namespace {

// Width and height at most 3 pixels: the extents (last - first) at most 2.
constexpr int kSpeckleSize = 2;

struct Page {
  TPicture* picture;
  PIX* pix;
  SeedPoint largest;  // a pixel of the page's largest 8-connected object
};

// A black pixel of the component with the most pixels.
SeedPoint LargestObjectPixel(PIX* pix) {
  BOXA* boxes = nullptr;
  PIXA* components = nullptr;
  boxes = pixConnComp(pix, &components, 8);
  l_int32 best = -1, most = 0;
  for (l_int32 i = 0; i < pixaGetCount(components); ++i) {
    PIX* component = pixaGetPix(components, i, L_CLONE);
    l_int32 count = 0;
    pixCountPixels(component, &count, nullptr);
    if (count > most) most = count, best = i;
    pixDestroy(&component);
  }
  PIX* component = pixaGetPix(components, best, L_CLONE);
  l_int32 x0 = 0, y0 = 0;
  boxaGetBoxGeometry(boxes, best, &x0, &y0, nullptr, nullptr);
  SeedPoint seed{-1, -1};
  for (l_int32 y = 0; y < pixGetHeight(component) && seed.row < 0; ++y) {
    for (l_int32 x = 0; x < pixGetWidth(component); ++x) {
      l_uint32 value = 0;
      pixGetPixel(component, x, y, &value);
      if (value != 0) {
        seed = SeedPoint{x0 + x, y0 + y};
        break;
      }
    }
  }
  pixDestroy(&component);
  pixaDestroy(&components);
  boxaDestroy(&boxes);
  return seed;
}

const Page& LetterPage() {
  static const Page page{shared_pages::Letter().picture, shared_pages::Letter().pix,
                         LargestObjectPixel(shared_pages::Letter().pix)};
  return page;
}

const Page& DrawingPage() {
  static const Page page{shared_pages::Esize().picture, shared_pages::Esize().pix,
                         LargestObjectPixel(shared_pages::Esize().pix)};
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

// The object grows out of a fresh copy of the page (growth paints it in the source).
void SeedFill_ours(benchmark::State& state, const Page& (*make)()) {
  const Page& page = make();
  TPicture* target = AllocRegisterTPicture(page.picture);
  const PixelWindow all{0, 0, std::int32_t(page.picture->columns) - 1,
                        std::int32_t(page.picture->rows) - 1};
  SeedPoint seed = page.largest;
  const SeedList seeds{1, &seed};
  for (auto _ : state) {
    state.PauseTiming();
    TPicture* source = CopyTPicture(page.picture);
    ClearTPicture(target);
    state.ResumeTiming();
    {
      RastScratchScope scratch;
      benchmark::DoNotOptimize(SelectObjectTPicture(source, target, all, 1, &seeds));
    }
    state.PauseTiming();
    FreeTPicture(source);
    state.ResumeTiming();
  }
  FreeTPicture(target);
}

void SeedFill_leptonica(benchmark::State& state, const Page& (*make)()) {
  const Page& page = make();
  PIX* seed = pixCreateTemplate(page.pix);
  pixSetPixel(seed, page.largest.column, page.largest.row, 1);
  for (auto _ : state) {
    PIX* filled = pixSeedfillBinary(nullptr, seed, page.pix, 8);
    state.PauseTiming();
    pixDestroy(&filled);
    state.ResumeTiming();
  }
  pixDestroy(&seed);
}

BENCHMARK_CAPTURE(SeedFill_ours, _letter300, LetterPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SeedFill_leptonica, _letter300, LetterPage)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(SeedFill_ours, _esize, DrawingPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SeedFill_leptonica, _esize, DrawingPage)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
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

int main(int argc, char** argv) {
  LetterPage();  // read, converted and searched before anything is timed
  DrawingPage();
  return RunBenchmarksWithRatios(argc, argv);
}
