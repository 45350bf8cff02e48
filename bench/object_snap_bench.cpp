// The raster object snap with every kind asked (line ends, junctions, nearest points and the edge
// of a black area) at points spread over the shared E-size drawing (400 dpi), at apertures 10 and
// 50: the time per call, and the time of the guarded vectorisation alone on the same windows, so
// the vectorisation's share of a call shows. Each call gets its own copy of the window the
// engine's snap would cut around the point (side 2 x (aperture + 20)); the copy is not timed. The
// goal for interactive use is under 50 ms per call at aperture 10.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/shared_pages.h"
#include "raster/r2vtool/object_snap.h"
#include "raster/rastedit/rast_images.h"
#include "raster/rastedit/rast_queries.h"
#include "raster/rastedit/rast_transforms.h"
#include "raster/picture/scratch_heap.h"

namespace {

constexpr int kGrid = 12;

// Grid points of the page with black within 10 pixels: where a user would pick.
std::vector<geoPoint> Picks(TPicture* page) {
  std::vector<geoPoint> picks;
  for (int i = 1; i <= kGrid; ++i) {
    for (int j = 1; j <= kGrid; ++j) {
      const geoPoint p{double(page->columns) * i / (kGrid + 1),
                       double(page->rows) * j / (kGrid + 1)};
      geoPoint black{};
      if (rastFindClosestBlackPixel(page, &p, &black) == 1 &&
          std::abs(black.x - p.x) <= 10 && std::abs(black.y - p.y) <= 10) {
        picks.push_back(p);
      }
    }
  }
  return picks;
}

struct Windows {
  std::vector<TPicture*> pictures;
  double centre;
};

Windows CutWindows(TPicture* page, const std::vector<geoPoint>& picks, int aperture) {
  const double h = aperture + 20.0;
  Windows w{{}, h};
  for (const geoPoint& p : picks) {
    const geoBox box{p.x - h, p.y - h, p.x + h, p.y + h};
    TPicture* window = rastScaleImageWindow(page, 2 * h, 2 * h, &box);
    if (window == nullptr) continue;
    rastSetImageDPI(window, 400, 400);
    w.pictures.push_back(window);
  }
  return w;
}

void NoHandler(VrDatabaseHandle*, SnapQuery*) {}

template <typename Call>
void RunOnWindows(benchmark::State& state, Call call) {
  RastScratchScope scratch;
  TPicture* page = shared_pages::Esize().picture;
  const int aperture = static_cast<int>(state.range(0));
  Windows w = CutWindows(page, Picks(page), aperture);
  long calls = 0;
  int found = 0;
  double seconds = 0;
  for (auto _ : state) {
    for (TPicture* window : w.pictures) {
      state.PauseTiming();
      TPicture* copy = CopyTPicture(window);
      state.ResumeTiming();
      const auto start = std::chrono::steady_clock::now();
      found += call(copy, w.centre, aperture) != 0 ? 1 : 0;
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      ++calls;
      state.PauseTiming();
      FreeTPicture(copy);
      state.ResumeTiming();
    }
  }
  for (TPicture* window : w.pictures) FreeTPicture(window);
  state.counters["ms_per_call"] = calls > 0 ? seconds * 1e3 / double(calls) : 0.0;
  state.counters["found"] = calls > 0 ? double(found) / double(calls) : 0.0;
  state.counters["windows"] = double(w.pictures.size());
}

void BM_ObjectSnapAllKinds(benchmark::State& state) {
  RunOnWindows(state, [](TPicture* picture, double centre, int aperture) {
    const geoPoint pick{centre, centre};
    geoPoint point{};
    std::int32_t kind = 0;
    r2vObjectSnap(picture, &pick, aperture, 15, &point, &kind);
    return kind;
  });
}

void BM_SnapVectorisationAlone(benchmark::State& state) {
  RunOnWindows(state, [](TPicture* picture, double centre, int aperture) {
    SnapQuery query = MakeSnapQuery(centre, centre, aperture, 15);
    return r2vSnapVectorise(picture, NoHandler, &query);
  });
}

BENCHMARK(BM_ObjectSnapAllKinds)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapVectorisationAlone)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
