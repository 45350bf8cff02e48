// Whole-picture transforms of a 400-dpi E-size drawing (13,600 x 17,600), each next to the
// Leptonica operation that does the same job on the same pixels: rotation by 0.7 and by 30
// degrees, a quarter turn, the transpose, 2x shrink and 2x enlargement; and the display scaler
// delivering the whole page into a 1920 x 1080 window. A closing table gives our time over
// Leptonica's for every pair.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "bench/ratio_reporter.h"
#include "raster/picture/display_scaler.h"
#include "raster/picture/mirror.h"
#include "raster/picture/quarter_turn.h"
#include "raster/picture/rotate.h"
#include "raster/picture/scale.h"
#include "raster/picture/tile_kernels.h"
#include "raster/picture/tpicture.h"
#include "raster/rastedit/scratch_heap.h"

namespace {

constexpr int kWidth = 13600, kHeight = 17600;

// A drawing: a frame, long thick lines in both directions, some slanted ones and a title block
// of dense small marks; about 3 percent black.
PIX* DrawingPage() {
  PIX* pix = pixCreate(kWidth, kHeight, 1);
  std::mt19937 random(7);
  auto pick = [&](int low, int high) { return low + int(random() % unsigned(high - low + 1)); };
  BOX* frame = boxCreate(100, 100, kWidth - 200, kHeight - 200);
  pixRenderBox(pix, frame, 12, L_SET_PIXELS);
  boxDestroy(&frame);
  for (int i = 0; i < 500; ++i) {
    int x = pick(200, kWidth - 200), y = pick(200, kHeight - 200), length = pick(400, 8000);
    int x2 = x, y2 = y;
    switch (i % 7) {
      case 0: x2 += length / 2, y2 += length / 5; break;
      case 1: case 2: case 3: x2 += length; break;
      default: y2 += length;
    }
    pixRenderLine(pix, x, y, std::min(x2, kWidth - 150), std::min(y2, kHeight - 150), pick(2, 7),
                  L_SET_PIXELS);
  }
  for (int y = kHeight - 1900; y < kHeight - 300; y += 40)
    for (int x = kWidth - 5200; x < kWidth - 300; x += pick(16, 26))
      pixRasterop(pix, x, y, pick(3, 12), pick(6, 24), PIX_SET, nullptr, 0, 0);
  return pix;
}

// The same pixels as a tiled picture; uniform blocks become markers.
TPicture* PictureOf(PIX* pix) {
  TPicture* picture = AllocTPicture(pixGetHeight(pix), pixGetWidth(pix));
  const l_uint32* data = pixGetData(pix);
  const int wpl = pixGetWpl(pix);
  for (std::uint32_t i = 0; i < picture->tileRows; ++i) {
    for (std::uint32_t j = 0; j < picture->tileColumns; ++j) {
      Tile block;
      std::uint32_t any = 0, all = ~0u;
      for (std::uint32_t k = 0; k < 32; ++k) {
        std::uint32_t y = i * 32 + k;
        // Leptonica's pixel 0 is the word's top bit, which is register order here.
        block.words[k] = y < picture->rows ? SwapBytes32(data[std::size_t(y) * wpl + j]) : 0;
        any |= block.words[k];
        all &= block.words[k];
      }
      TileSlot slot = any == 0 ? kWhiteSlot : all == ~0u ? kBlackSlot : 0;
      if (slot == 0 && any != 0) {
        Tile* tile = GetTPictureTile(picture);
        *tile = block;
        slot = TileAsSlot(tile);
      }
      picture->rowDirectory[i][j] = slot;
    }
  }
  return picture;
}

struct Page {
  PIX* pix = DrawingPage();
  TPicture* picture = PictureOf(pix);
};

const Page& page() {
  static const Page instance;
  return instance;
}

void Describe(benchmark::State& state) {
  l_int32 black = 0;
  pixCountPixels(page().pix, &black, nullptr);
  state.counters["black%"] = 100.0 * black / (double(kWidth) * kHeight);
}

constexpr double kDegree = 3.141592653589793 / 180;

// ---- Rotation by any angle: the result holds the whole turned page ----

void Rotate_ours(benchmark::State& state, double degrees) {
  RastScratchScope scratch;
  for (auto _ : state) {
    TPicture* rotated = RotateTPicture(page().picture, degrees * kDegree, 1);
    state.PauseTiming();
    FreeTPicture(rotated);
    state.ResumeTiming();
  }
  Describe(state);
}

void Rotate_leptonica(benchmark::State& state, double degrees) {
  for (auto _ : state) {
    PIX* rotated = pixRotate(page().pix, float(degrees * kDegree), L_ROTATE_SHEAR, L_BRING_IN_WHITE,
                             kWidth, kHeight);
    state.PauseTiming();
    pixDestroy(&rotated);
    state.ResumeTiming();
  }
  Describe(state);
}

void Rotate07_ours(benchmark::State& state) { Rotate_ours(state, 0.7); }
void Rotate07_leptonica(benchmark::State& state) { Rotate_leptonica(state, 0.7); }
void Rotate30_ours(benchmark::State& state) { Rotate_ours(state, 30); }
void Rotate30_leptonica(benchmark::State& state) { Rotate_leptonica(state, 30); }

// ---- Quarter turn and transpose, in place on a fresh copy ----

void InPlace(benchmark::State& state, int (*operation)(TPicture*)) {
  for (auto _ : state) {
    state.PauseTiming();
    TPicture* copy = CopyTPicture(page().picture);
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
    PIX* turned = pixRotate90(page().pix, 1);
    state.PauseTiming();
    pixDestroy(&turned);
    state.ResumeTiming();
  }
  Describe(state);
}

// Leptonica has no transpose: a quarter turn and a left-right flip.
void Transpose_leptonica(benchmark::State& state) {
  for (auto _ : state) {
    PIX* turned = pixRotate90(page().pix, 1);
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
    TPicture* scaled = ScaleTPicture(page().picture, factor, factor, 1);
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
    PIX* reduced = pixReduceRankBinary2(page().pix, 1, nullptr);
    state.PauseTiming();
    pixDestroy(&reduced);
    state.ResumeTiming();
  }
  Describe(state);
}

void Enlarge2_leptonica(benchmark::State& state) {
  for (auto _ : state) {
    PIX* expanded = pixExpandBinaryReplicate(page().pix, 2, 2);
    state.PauseTiming();
    pixDestroy(&expanded);
    state.ResumeTiming();
  }
  Describe(state);
}

// ---- The display: the whole page fitted into a 1920 x 1080 window ----

constexpr int kCanvasRows = 1080;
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
    benchmark::DoNotOptimize(ScaleTPictureWindow(page().picture, &screen, screen.runs, NextRunRow,
                                                 nullptr, nullptr, 0, kWindowOffset, kCanvasRows,
                                                 kCanvasColumns, 0, 0, kHeight, kWidth));
  Describe(state);
}

void DisplayBitmap_ours(benchmark::State& state) {
  RastScratchScope scratch;
  Screen screen{};
  for (auto _ : state)
    benchmark::DoNotOptimize(ScaleTPictureWindow(page().picture, &screen, nullptr, nullptr,
                                                 screen.bits, NextBitmapRow, 0, 0, kCanvasRows,
                                                 kCanvasColumns, 0, 0, kHeight, kWidth));
  Describe(state);
}

// The nearest Leptonica operation: scaling the page to the window by sampling (it drops pixels
// where the display ORs them).
void DisplayBitmap_leptonica(benchmark::State& state) {
  const float scale = float(kCanvasRows) / kHeight;
  for (auto _ : state) {
    PIX* scaled = pixScaleBinary(page().pix, scale, scale);
    state.PauseTiming();
    pixDestroy(&scaled);
    state.ResumeTiming();
  }
  Describe(state);
}

void Timed(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); }

BENCHMARK(Rotate07_ours)->Apply(Timed);
BENCHMARK(Rotate07_leptonica)->Apply(Timed);
BENCHMARK(Rotate30_ours)->Apply(Timed);
BENCHMARK(Rotate30_leptonica)->Apply(Timed);
BENCHMARK(QuarterTurn_ours)->Apply(Timed);
BENCHMARK(QuarterTurn_leptonica)->Apply(Timed);
BENCHMARK(Transpose_ours)->Apply(Timed);
BENCHMARK(Transpose_leptonica)->Apply(Timed);
BENCHMARK(Shrink2_ours)->Apply(Timed);
BENCHMARK(Shrink2_leptonica)->Apply(Timed);
BENCHMARK(Enlarge2_ours)->Apply(Timed);
BENCHMARK(Enlarge2_leptonica)->Apply(Timed);
BENCHMARK(DisplayRuns_ours)->Apply(Timed);
BENCHMARK(DisplayBitmap_ours)->Apply(Timed);
BENCHMARK(DisplayBitmap_leptonica)->Apply(Timed);

}  // namespace

int main(int argc, char** argv) {
  page();  // drawn and converted before anything is timed
  return RunBenchmarksWithRatios(argc, argv);
}
