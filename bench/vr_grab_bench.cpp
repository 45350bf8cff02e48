// Object grabbing of the recognition library on the shared E-size drawing (13,600 x 17,600 at
// 400 dpi), next to Leptonica's 8-connected labelling with boxes (pixConnComp) on the same page.
// Grabbing is part of the time budget of a whole conversion. After the usual table a summary
// gives our time over Leptonica's.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include "bench/ratio_reporter.h"
#include "bench/shared_pages.h"
#include "raster/cr2vlib/object_grab.h"
#include "raster/picture/ogmm.h"
#include "raster/picture/scratch_heap.h"

namespace {

void Grab_ours(benchmark::State& state) {
  const shared_pages::Page& page = shared_pages::Esize();
  std::int64_t objects = 0;
  for (auto _ : state) {
    RastScratchScope scratch;
    JOV_initOGMMPool();
    VrGrabList* list = VrGrabPicture(page.picture);
    objects = list ? list->object_count : 0;
    if (list) VrFreeObjectList(list->first_object);
    VrFreeGrabList(list);
    JOV_destroyOGMMPool();
  }
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["black%"] = page.blackPercent;
}

void Grab_leptonica(benchmark::State& state) {
  const shared_pages::Page& page = shared_pages::Esize();
  std::int64_t objects = 0;
  for (auto _ : state) {
    BOXA* boxes = pixConnComp(page.pix, nullptr, 8);
    objects = boxaGetCount(boxes);
    boxaDestroy(&boxes);
  }
  state.counters["objects"] = static_cast<double>(objects);
}

BENCHMARK(Grab_ours)->Name("Grab_ours_esize")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Grab_leptonica)->Name("Grab_leptonica_esize")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  shared_pages::Esize();  // read and converted before anything is timed
  return RunBenchmarksWithRatios(argc, argv);
}
