// Whole-picture transforms of the shared pages (the E-size drawing and the letter page), each
// next to the Leptonica operation that does the same job on the same pixels: rotation by 0.7
// degrees (Leptonica's 2-shear rotation) and by 28 degrees (its 3-shear rotation of the page
// embedded for the turn), a quarter turn, the transpose, 2x shrink (next to Leptonica's rank-1
// reduction and to the same three-row OR done with Leptonica) and 2x enlargement; and the display
// scaler delivering the whole E-size page into a 1920 x 1080 window, next to Leptonica's sampled
// scaling and its OR-reduction cascade. A closing table gives our time over Leptonica's for every
// pair, with the goal where there is one.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/ratio_reporter.h"
#include "bench/shared_pages.h"
#include "raster/picture/display_scaler.h"
#include "raster/picture/mirror.h"
#include "raster/picture/quarter_turn.h"
#include "raster/picture/rotate.h"
#include "raster/picture/row_access.h"
#include "raster/picture/scale.h"
#include "raster/picture/tpicture.h"
#include "raster/picture/scratch_heap.h"

namespace {

using shared_pages::Page;

const Page& PageOf(const benchmark::State& state) { return shared_pages::ByIndex(state.range(0)); }

void Describe(benchmark::State& state) { state.counters["black%"] = PageOf(state).blackPercent; }

constexpr double kDegree = 3.141592653589793 / 180;

// ---- Rotation by any angle: the result holds the whole turned page ----

void Rotate_ours(benchmark::State& state, double degrees) {
  RastScratchScope scratch;
  for (auto _ : state) {
    TPicture* rotated = RotateTPicture(PageOf(state).picture, degrees * kDegree, 1);
    state.PauseTiming();
    FreeTPicture(rotated);
    state.ResumeTiming();
  }
  Describe(state);
}

// Leptonica's 2-shear rotation (what its shear rotation chooses for small angles), the page
// first embedded in a white frame large enough for the turned page, as pixRotate does.
void Rotate07_leptonica(benchmark::State& state) {
  const Page& page = PageOf(state);
  const float angle = float(0.7 * kDegree);
  for (auto _ : state) {
    PIX* rotated = pixRotate(page.pix, angle, L_ROTATE_SHEAR, L_BRING_IN_WHITE,
                             pixGetWidth(page.pix), pixGetHeight(page.pix));
    state.PauseTiming();
    pixDestroy(&rotated);
    state.ResumeTiming();
  }
  Describe(state);
}

// Leptonica's 3-shear rotation about the centre of the page embedded for the turn.
void Rotate28_leptonica(benchmark::State& state) {
  const Page& page = PageOf(state);
  const float angle = float(28 * kDegree);
  for (auto _ : state) {
    PIX* embedded = pixEmbedForRotation(page.pix, angle, L_BRING_IN_WHITE,
                                        pixGetWidth(page.pix), pixGetHeight(page.pix));
    PIX* rotated = pixRotate3Shear(embedded, pixGetWidth(embedded) / 2, pixGetHeight(embedded) / 2,
                                   angle, L_BRING_IN_WHITE);
    state.PauseTiming();
    pixDestroy(&rotated);
    pixDestroy(&embedded);
    state.ResumeTiming();
  }
  Describe(state);
}

void Rotate07_ours(benchmark::State& state) { Rotate_ours(state, 0.7); }
void Rotate28_ours(benchmark::State& state) { Rotate_ours(state, 28); }

// ---- Quarter turn and transpose, in place on a fresh copy ----

void InPlace(benchmark::State& state, int (*operation)(TPicture*)) {
  for (auto _ : state) {
    state.PauseTiming();
    TPicture* copy = CopyTPicture(PageOf(state).picture);
    state.ResumeTiming();
    benchmark::DoNotOptimize(operation(copy));
    state.PauseTiming();
    FreeTPicture(copy);
    state.ResumeTiming();
  }
  Describe(state);
}

void QuarterTurn_ours(benchmark::State& state) { InPlace(state, Rotate90TPicture); }
void Transpose_ours(benchmark::State& state) { InPlace(state, MirrorDiagonalTPicture); }

void QuarterTurn_leptonica(benchmark::State& state) {
  for (auto _ : state) {
    PIX* turned = pixRotate90(PageOf(state).pix, 1);
    state.PauseTiming();
    pixDestroy(&turned);
    state.ResumeTiming();
  }
  Describe(state);
}

// Leptonica has no transpose: a quarter turn and a left-right flip.
void Transpose_leptonica(benchmark::State& state) {
  for (auto _ : state) {
    PIX* turned = pixRotate90(PageOf(state).pix, 1);
    pixFlipLR(turned, turned);
    state.PauseTiming();
    pixDestroy(&turned);
    state.ResumeTiming();
  }
  Describe(state);
}

// ---- Scaling by 2 both ways ----

void Scale_ours(benchmark::State& state, double factor) {
  RastScratchScope scratch;
  for (auto _ : state) {
    TPicture* scaled = ScaleTPicture(PageOf(state).picture, factor, factor, 1);
    state.PauseTiming();
    FreeTPicture(scaled);
    state.ResumeTiming();
  }
  Describe(state);
}

void Shrink2_ours(benchmark::State& state) { Scale_ours(state, 0.5); }
void Enlarge2_ours(benchmark::State& state) { Scale_ours(state, 2); }

void Shrink2_leptonica(benchmark::State& state) {
  for (auto _ : state) {
    PIX* reduced = pixReduceRankBinary2(PageOf(state).pix, 1, nullptr);
    state.PauseTiming();
    pixDestroy(&reduced);
    state.ResumeTiming();
  }
  Describe(state);
}

// The shrink by 2 ORs three source rows into each output row (rows 2j to 2j + 2, so a row at a
// group boundary counts for both groups) and two columns into each output column. Leptonica's
// rank-1 reduction ORs two rows; the peer that does the same work ORs each row with the row
// below it first.
PIX* ThreeRowReduction(PIX* pix) {
  PIX* rows = pixCopy(nullptr, pix);
  pixRasterop(rows, 0, 0, pixGetWidth(pix), pixGetHeight(pix) - 1, PIX_SRC | PIX_DST, pix, 0, 1);
  PIX* reduced = pixReduceRankBinary2(rows, 1, nullptr);
  pixDestroy(&rows);
  return reduced;
}

// Pixels that differ between the picture and the page over the page's size.
double DifferentPixels(TPicture* picture, PIX* pix) {
  const int width = pixGetWidth(pix), height = pixGetHeight(pix), wpl = pixGetWpl(pix);
  RastScratchScope scratch;
  std::vector<std::uint32_t> words(picture->tileColumns + 1);
  double different = 0;
  for (int y = 0; y < height; ++y) {
    std::fill(words.begin(), words.end(), 0u);
    GetRowWordsTPicture(picture, std::uint32_t(y), 0, picture->columns - 1, nullptr, words.data());
    const l_uint32* line = pixGetData(pix) + std::size_t(y) * wpl;
    for (int k = 0; k < wpl; ++k) {
      const int bits = std::min(32, width - 32 * k);
      const std::uint32_t mask = bits == 32 ? ~0u : ~(~0u >> bits);
      different += __builtin_popcount((SwapBytes32(words[k]) ^ line[k]) & mask);
    }
  }
  return different;
}

void Shrink2ThreeRows_ours(benchmark::State& state) { Scale_ours(state, 0.5); }

void Shrink2ThreeRows_leptonica(benchmark::State& state) {
  PIX* reduced = nullptr;
  for (auto _ : state) {
    pixDestroy(&reduced);
    reduced = ThreeRowReduction(PageOf(state).pix);
  }
  // Our result next to this peer's and to the rank-1 reduction's, pixel for pixel.
  RastScratchScope scratch;
  TPicture* ours = ScaleTPicture(PageOf(state).picture, 0.5, 0.5, 1);
  PIX* rank1 = pixReduceRankBinary2(PageOf(state).pix, 1, nullptr);
  l_int32 black = 0;
  pixCountPixels(reduced, &black, nullptr);
  state.counters["black"] = black;
  state.counters["differ"] = DifferentPixels(ours, reduced);
  state.counters["differ_rank1"] = DifferentPixels(ours, rank1);
  pixDestroy(&rank1);
  FreeTPicture(ours);
  pixDestroy(&reduced);
  Describe(state);
}

void Enlarge2_leptonica(benchmark::State& state) {
  for (auto _ : state) {
    PIX* expanded = pixExpandBinaryReplicate(PageOf(state).pix, 2, 2);
    state.PauseTiming();
    pixDestroy(&expanded);
    state.ResumeTiming();
  }
  Describe(state);
}

// ---- The display: the whole page fitted into a 1920 x 1080 window ----

constexpr int kCanvasRows = 1080;
constexpr int kWidth = 13600, kHeight = 17600;  // the E-size page
constexpr int kCanvasColumns = 1080 * kWidth / kHeight;  // 834
constexpr int kWindowOffset = (1920 - kCanvasColumns) / 2;

struct Screen {
  std::int32_t runs[1920 + 8];
  std::uint32_t bits[64];
};

std::int32_t* NextRunRow(void* context) { return static_cast<Screen*>(context)->runs; }
std::uint32_t* NextBitmapRow(void* context) {
  auto* screen = static_cast<Screen*>(context);
  std::fill(std::begin(screen->bits), std::end(screen->bits), 0u);
  return screen->bits;
}

void DisplayRuns_ours(benchmark::State& state) {
  RastScratchScope scratch;
  Screen screen{};
  for (auto _ : state)
    benchmark::DoNotOptimize(ScaleTPictureWindow(PageOf(state).picture, &screen, screen.runs, NextRunRow,
                                                 nullptr, nullptr, 0, kWindowOffset, kCanvasRows,
                                                 kCanvasColumns, 0, 0, kHeight, kWidth));
  Describe(state);
}

void DisplayBitmap_ours(benchmark::State& state) {
  RastScratchScope scratch;
  Screen screen{};
  for (auto _ : state)
    benchmark::DoNotOptimize(ScaleTPictureWindow(PageOf(state).picture, &screen, nullptr, nullptr,
                                                 screen.bits, NextBitmapRow, 0, 0, kCanvasRows,
                                                 kCanvasColumns, 0, 0, kHeight, kWidth));
  Describe(state);
}

// The nearest Leptonica operation: scaling the page to the window by sampling (it drops pixels
// where the display ORs them).
void DisplayBitmap_leptonica(benchmark::State& state) {
  const float scale = float(kCanvasRows) / kHeight;
  for (auto _ : state) {
    PIX* scaled = pixScaleBinary(PageOf(state).pix, scale, scale);
    state.PauseTiming();
    pixDestroy(&scaled);
    state.ResumeTiming();
  }
  Describe(state);
}

// The display is an OR reduction of the whole page by about 16 (17,600 rows into 1,080): next to
// it Leptonica's cascade of four rank-1 2x reductions, the whole page into 1,100 x 850.
void DisplayOr_ours(benchmark::State& state) { DisplayBitmap_ours(state); }

void DisplayOr_leptonica(benchmark::State& state) {
  for (auto _ : state) {
    PIX* reduced = pixReduceRankBinaryCascade(PageOf(state).pix, 1, 1, 1, 1);
    state.PauseTiming();
    pixDestroy(&reduced);
    state.ResumeTiming();
  }
  Describe(state);
}

void Pages(benchmark::internal::Benchmark* b) {
  b->ArgName("page")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}
void Esize(benchmark::internal::Benchmark* b) {
  b->ArgName("page")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(Rotate07_ours)->Apply(Pages);
BENCHMARK(Rotate07_leptonica)->Apply(Pages);
BENCHMARK(Rotate28_ours)->Apply(Pages);
BENCHMARK(Rotate28_leptonica)->Apply(Pages);
BENCHMARK(QuarterTurn_ours)->Apply(Pages);
BENCHMARK(QuarterTurn_leptonica)->Apply(Pages);
BENCHMARK(Transpose_ours)->Apply(Pages);
BENCHMARK(Transpose_leptonica)->Apply(Pages);
BENCHMARK(Shrink2_ours)->Apply(Pages);
BENCHMARK(Shrink2_leptonica)->Apply(Pages);
BENCHMARK(Enlarge2_ours)->Apply(Pages);
BENCHMARK(Enlarge2_leptonica)->Apply(Pages);
BENCHMARK(DisplayRuns_ours)->Apply(Esize);
BENCHMARK(DisplayBitmap_ours)->Apply(Esize);
BENCHMARK(DisplayBitmap_leptonica)->Apply(Esize);
BENCHMARK(Shrink2ThreeRows_ours)->Apply(Pages);
BENCHMARK(Shrink2ThreeRows_leptonica)->Apply(Pages);
BENCHMARK(DisplayOr_ours)->Apply(Esize);
BENCHMARK(DisplayOr_leptonica)->Apply(Esize);

}  // namespace

int main(int argc, char** argv) {
  shared_pages::Esize();  // read and converted before anything is timed
  shared_pages::Letter();
  return RunBenchmarksWithRatios(argc, argv,
                                 {{"Rotate07/page:1/real_time", {1.0}},
                                  {"Shrink2/page:0/real_time", {0.5}},
                                  {"Shrink2/page:1/real_time", {0.5}},
                                  {"Shrink2ThreeRows/page:0/real_time", {0.5}},
                                  {"Shrink2ThreeRows/page:1/real_time", {0.5}},
                                  {"DisplayOr/page:0/real_time", {1.0}}});
}
