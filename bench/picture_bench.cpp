// Whole-picture booleans and row transfer on realistic pages, each next to Leptonica's
// equivalent on the same pixels. Pages:
//   E400: a 400-dpi E-size drawing, 13,600 x 17,600, about 3 percent black in long lines;
//   Text300: a 300-dpi letter-size text page, 2,550 x 3,300, dense small glyph-like blobs.
// After the usual table a summary gives our time over Leptonica's for every pair.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "raster/picture/booleans.h"
#include "raster/picture/row_access.h"
#include "raster/picture/sline.h"
#include "raster/picture/tile_kernels.h"
#include "raster/picture/tpicture.h"
#include "raster/rastedit/scratch_heap.h"

namespace {

// ---- Pages ----

// Long horizontal and vertical lines of a few pixels' width, some diagonals.
PIX* DrawingPage(std::uint32_t seed) {
  const int width = 13600, height = 17600;
  PIX* pix = pixCreate(width, height, 1);
  std::mt19937 random(seed);
  auto uniform = [&](int low, int high) { return low + int(random() % unsigned(high - low + 1)); };
  for (int i = 0; i < 480; ++i) {
    int kind = uniform(0, 9);
    int x = uniform(0, width - 1), y = uniform(0, height - 1);
    int length = uniform(300, 9000), lineWidth = uniform(2, 7);
    int x2 = x, y2 = y;
    if (kind < 9) {
      (kind < 5 ? x2 : y2) += length;
    } else {
      x2 += length / 2;
      y2 += length / 3;
    }
    x2 = std::min(width - 1, x2);
    y2 = std::min(height - 1, y2);
    pixRenderLine(pix, x, y, x2, y2, lineWidth, L_SET_PIXELS);
  }
  return pix;
}

// Rows of glyph-sized boxes, each holding a few strokes.
PIX* TextPage(std::uint32_t seed) {
  const int width = 2550, height = 3300, margin = 150, pitch = 50, glyphHeight = 28;
  PIX* pix = pixCreate(width, height, 1);
  std::mt19937 random(seed);
  auto uniform = [&](int low, int high) { return low + int(random() % unsigned(high - low + 1)); };
  for (int top = margin; top + glyphHeight < height - margin; top += pitch) {
    int x = margin;
    while (x < width - margin - 30) {
      int glyphWidth = uniform(14, 24);
      for (int stroke = uniform(2, 4); stroke > 0; --stroke) {
        switch (uniform(0, 2)) {
          case 0: {  // stem
            int sx = x + uniform(0, glyphWidth - 4);
            pixRasterop(pix, sx, top, uniform(3, 4), glyphHeight, PIX_SET, nullptr, 0, 0);
            break;
          }
          case 1: {  // bar
            int sy = top + uniform(0, glyphHeight - 3);
            pixRasterop(pix, x, sy, glyphWidth, 3, PIX_SET, nullptr, 0, 0);
            break;
          }
          default:  // diagonal
            pixRenderLine(pix, x, top + glyphHeight - 1, x + glyphWidth - 1, top, 3, L_SET_PIXELS);
        }
      }
      x += glyphWidth + 4 + (uniform(0, 5) == 0 ? 14 : 0);
    }
  }
  return pix;
}

// The same pixels as a tiled picture; uniform blocks become markers.
TPicture* TPictureFromPix(PIX* pix) {
  std::uint32_t width = pixGetWidth(pix), height = pixGetHeight(pix);
  TPicture* picture = AllocTPicture(height, width);
  const l_uint32* data = pixGetData(pix);
  int wpl = pixGetWpl(pix);
  for (std::uint32_t tr = 0; tr < picture->tileRows; ++tr) {
    for (std::uint32_t tc = 0; tc < picture->tileColumns; ++tc) {
      Tile tile;
      std::uint32_t any = 0, all = 0xFFFFFFFFu;
      for (std::uint32_t k = 0; k < 32; ++k) {
        std::uint32_t y = tr * 32 + k;
        // Leptonica keeps pixel 0 in the word's top bit: our register order.
        tile.words[k] = y < height ? SwapBytes32(data[std::size_t(y) * wpl + tc]) : 0;
        any |= tile.words[k];
        all &= tile.words[k];
      }
      TileSlot& slot = picture->rowDirectory[tr][tc];
      if (any == 0) {
        slot = kWhiteSlot;
      } else if (all == 0xFFFFFFFFu) {
        slot = kBlackSlot;
      } else {
        Tile* own = GetTPictureTile(picture);
        *own = tile;
        slot = TileAsSlot(own);
      }
    }
  }
  return picture;
}

struct Page {
  PIX* pix;    // destination content
  PIX* other;  // source content
  TPicture* picture;
  TPicture* otherPicture;
  std::vector<std::vector<std::int32_t>> rows;  // run lists of pix, {first, end} ... -1, -1
  double blackPercent;
};

Page MakePage(PIX* (*draw)(std::uint32_t)) {
  Page page;
  page.pix = draw(1);
  page.other = draw(2);
  page.picture = TPictureFromPix(page.pix);
  page.otherPicture = TPictureFromPix(page.other);
  int width = pixGetWidth(page.pix), height = pixGetHeight(page.pix);
  std::vector<l_int32> starts(width / 2 + 2), ends(width / 2 + 2);
  for (int y = 0; y < height; ++y) {
    l_int32 n = 0;
    pixFindHorizontalRuns(page.pix, y, starts.data(), ends.data(), &n);
    std::vector<std::int32_t>& runs = page.rows.emplace_back();
    for (int i = 0; i < n; ++i) runs.insert(runs.end(), {starts[i], ends[i] + 1});
    runs.insert(runs.end(), {-1, -1});
  }
  l_int32 black = 0;
  pixCountPixels(page.pix, &black, nullptr);
  page.blackPercent = 100.0 * black / (double(width) * height);
  return page;
}

const Page& E400() {
  static const Page page = MakePage(DrawingPage);
  return page;
}

const Page& Text300() {
  static const Page page = MakePage(TextPage);
  return page;
}

const Page& PageOf(const benchmark::State& state) {
  return state.range(0) == 0 ? E400() : Text300();
}

void Describe(benchmark::State& state, const Page& page) {
  state.counters["black%"] = page.blackPercent;
  state.counters["Mpixels"] = double(pixGetWidth(page.pix)) * pixGetHeight(page.pix) / 1e6;
}

// ---- Booleans: destination := destination op source, from the same start every iteration ----

void OursBoolean(benchmark::State& state, int (*op)(TPicture*, TPicture*, int)) {
  const Page& page = PageOf(state);
  TPicture* destination = nullptr;
  for (auto _ : state) {
    state.PauseTiming();
    if (destination != nullptr) FreeTPicture(destination);
    destination = CopyTPicture(page.picture);
    state.ResumeTiming();
    benchmark::DoNotOptimize(op(destination, page.otherPicture, 0));
  }
  FreeTPicture(destination);
  Describe(state, page);
}

void LeptonicaBoolean(benchmark::State& state, PIX* (*op)(PIX*, PIX*, PIX*)) {
  const Page& page = PageOf(state);
  PIX* destination = pixCopy(nullptr, page.pix);
  for (auto _ : state) {
    state.PauseTiming();
    pixCopy(destination, page.pix);
    state.ResumeTiming();
    benchmark::DoNotOptimize(op(destination, destination, page.other));
  }
  pixDestroy(&destination);
  Describe(state, page);
}

void Or_ours(benchmark::State& state) { OursBoolean(state, TPictureOrTPicture); }
void Or_leptonica(benchmark::State& state) { LeptonicaBoolean(state, pixOr); }
void AndNot_ours(benchmark::State& state) { OursBoolean(state, TPictureAndNotTPicture); }
void AndNot_leptonica(benchmark::State& state) { LeptonicaBoolean(state, pixSubtract); }

// ---- Row transfer over all rows ----

void GetRows_ours(benchmark::State& state) {
  const Page& page = PageOf(state);
  RastScratchScope scratch;
  std::int32_t* runs = alloc_sline(page.picture->columns);
  for (auto _ : state) {
    for (std::uint32_t y = 0; y < page.picture->rows; ++y) {
      GetSlineTPicture(page.picture, y, runs, 0, page.picture->columns - 1, nullptr);
      benchmark::DoNotOptimize(runs[0]);
    }
  }
  Describe(state, page);
}

void GetRows_leptonica(benchmark::State& state) {
  const Page& page = PageOf(state);
  int width = pixGetWidth(page.pix), height = pixGetHeight(page.pix);
  std::vector<l_int32> starts(width / 2 + 2), ends(width / 2 + 2);
  for (auto _ : state) {
    for (int y = 0; y < height; ++y) {
      l_int32 n = 0;
      pixFindHorizontalRuns(page.pix, y, starts.data(), ends.data(), &n);
      benchmark::DoNotOptimize(n);
    }
  }
  Describe(state, page);
}

void PutRows_ours(benchmark::State& state) {
  const Page& page = PageOf(state);
  TPicture* picture = AllocRegisterTPicture(page.picture);
  for (auto _ : state) {
    state.PauseTiming();
    ClearTPicture(picture);
    state.ResumeTiming();
    for (std::uint32_t y = 0; y < picture->rows; ++y)
      benchmark::DoNotOptimize(PutSlineTPicture(picture, y, page.rows[y].data(), 1));
  }
  FreeTPicture(picture);
  Describe(state, page);
}

// Leptonica has no run-list writer: every run is a one-row rectangle set by its rasterop.
void PutRows_leptonica(benchmark::State& state) {
  const Page& page = PageOf(state);
  PIX* pix = pixCreateTemplate(page.pix);
  for (auto _ : state) {
    state.PauseTiming();
    pixClearAll(pix);
    state.ResumeTiming();
    for (std::size_t y = 0; y < page.rows.size(); ++y) {
      const std::int32_t* runs = page.rows[y].data();
      for (; runs[0] != -1; runs += 2)
        pixRasterop(pix, runs[0], int(y), runs[1] - runs[0], 1, PIX_SET, nullptr, 0, 0);
    }
    benchmark::ClobberMemory();
  }
  pixDestroy(&pix);
  Describe(state, page);
}

void Pages(benchmark::internal::Benchmark* b) {
  b->ArgName("page")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(Or_ours)->Apply(Pages);
BENCHMARK(Or_leptonica)->Apply(Pages);
BENCHMARK(AndNot_ours)->Apply(Pages);
BENCHMARK(AndNot_leptonica)->Apply(Pages);
BENCHMARK(GetRows_ours)->Apply(Pages);
BENCHMARK(GetRows_leptonica)->Apply(Pages);
BENCHMARK(PutRows_ours)->Apply(Pages);
BENCHMARK(PutRows_leptonica)->Apply(Pages);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksWithRatios(argc, argv); }
