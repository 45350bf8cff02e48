// Drawing on an E-size page (400 dpi, 13,600 x 17,600), each next to Leptonica drawing the same
// figures: fat lines (widths 2 to 12, lengths up to 9,000 pixels, every direction) and filled
// polygons (star-shaped outlines of 5 to 12 corners, up to 1,000 pixels across). Leptonica
// fills a polygon by rendering its outline into a box, filling that and painting the box into
// the page. After the usual table a summary gives our time over Leptonica's for every pair.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "bench/ratio_reporter.h"
#include "raster/draw/fat_line.h"
#include "raster/draw/polygon_fill.h"
#include "raster/picture/tpicture.h"
#include "raster/picture/scratch_heap.h"

namespace {

constexpr int kWidth = 13600, kHeight = 17600;

struct FatLineSpec {
  int x1, y1, x2, y2, width;
};

const std::vector<FatLineSpec>& Lines() {
  static const std::vector<FatLineSpec> lines = [] {
    std::vector<FatLineSpec> out;
    std::mt19937 random(41);
    for (int i = 0; i < 600; ++i) {
      const int x = int(random() % kWidth), y = int(random() % kHeight);
      const double angle = double(random() % 3600) * M_PI / 1800.0;
      const double length = 200 + double(random() % 8800);
      const int x2 = std::clamp(int(x + length * std::cos(angle)), 0, kWidth - 1);
      const int y2 = std::clamp(int(y + length * std::sin(angle)), 0, kHeight - 1);
      out.push_back({x, y, x2, y2, 2 + int(random() % 11)});
    }
    return out;
  }();
  return lines;
}

// Points as (row, column) pairs, the form the polygon fill takes.
const std::vector<std::vector<std::int32_t>>& Polygons() {
  static const std::vector<std::vector<std::int32_t>> polygons = [] {
    std::vector<std::vector<std::int32_t>> out;
    std::mt19937 random(43);
    for (int i = 0; i < 120; ++i) {
      const int cx = 900 + int(random() % (kWidth - 1800)),
                cy = 900 + int(random() % (kHeight - 1800));
      const int n = 5 + int(random() % 8);
      std::vector<std::int32_t> points;
      for (int k = 0; k < n; ++k) {
        const double angle = 2 * M_PI * (k + 0.2 + 0.6 * double(random() % 100) / 100.0) / n;
        const double radius = 100 + double(random() % 400);
        points.push_back(std::int32_t(cy + radius * std::sin(angle)));
        points.push_back(std::int32_t(cx + radius * std::cos(angle)));
      }
      out.push_back(points);
    }
    return out;
  }();
  return polygons;
}

void FatLines_ours(benchmark::State& state) {
  TPicture* picture = AllocTPicture(kHeight, kWidth);
  for (auto _ : state) {
    state.PauseTiming();
    ClearTPicture(picture);
    state.ResumeTiming();
    for (const FatLineSpec& l : Lines())
      benchmark::DoNotOptimize(DrawFatLineTPicture(picture, l.x1, l.y1, l.x2, l.y2, l.width, 1));
  }
  FreeTPicture(picture);
  state.counters["figures"] = double(Lines().size());
}

void FatLines_leptonica(benchmark::State& state) {
  PIX* pix = pixCreate(kWidth, kHeight, 1);
  for (auto _ : state) {
    state.PauseTiming();
    pixClearAll(pix);
    state.ResumeTiming();
    for (const FatLineSpec& l : Lines())
      benchmark::DoNotOptimize(pixRenderLine(pix, l.x1, l.y1, l.x2, l.y2, l.width, L_SET_PIXELS));
  }
  pixDestroy(&pix);
  state.counters["figures"] = double(Lines().size());
}

void Polygons_ours(benchmark::State& state) {
  TPicture* picture = AllocTPicture(kHeight, kWidth);
  RastScratchScope scratch;
  for (auto _ : state) {
    state.PauseTiming();
    ClearTPicture(picture);
    state.ResumeTiming();
    for (const auto& points : Polygons())
      benchmark::DoNotOptimize(
          FillPolygonTPicture(picture, points.data(), std::uint32_t(points.size() / 2), 1));
  }
  FreeTPicture(picture);
  state.counters["figures"] = double(Polygons().size());
}

void Polygons_leptonica(benchmark::State& state) {
  PIX* pix = pixCreate(kWidth, kHeight, 1);
  std::vector<PTA*> outlines;
  for (const auto& points : Polygons()) {
    PTA* pta = ptaCreate(0);
    for (std::size_t k = 0; k < points.size(); k += 2)
      ptaAddPt(pta, float(points[k + 1]), float(points[k]));
    outlines.push_back(pta);
  }
  for (auto _ : state) {
    state.PauseTiming();
    pixClearAll(pix);
    state.ResumeTiming();
    for (PTA* pta : outlines) {
      l_int32 xmin = 0, ymin = 0;
      PIX* outline = pixRenderPolygon(pta, 1, &xmin, &ymin);
      PIX* filled = pixFillPolygon(outline, pta, xmin, ymin);
      pixRasterop(pix, xmin, ymin, pixGetWidth(filled), pixGetHeight(filled), PIX_PAINT, filled, 0,
                  0);
      pixDestroy(&filled);
      pixDestroy(&outline);
    }
  }
  for (PTA* pta : outlines) ptaDestroy(&pta);
  pixDestroy(&pix);
  state.counters["figures"] = double(Polygons().size());
}

BENCHMARK(FatLines_ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FatLines_leptonica)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Polygons_ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Polygons_leptonica)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksWithRatios(argc, argv); }
