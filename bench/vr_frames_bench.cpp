// The frame stages of the recognition library on the objects of the shared E-size drawing
// (13,600 x 17,600 at 400 dpi): frame creation with the distance transform, centre location with
// connection, thinning and tracing, each timed over every object of the page. The distance
// transform runs next to Leptonica's pixDistanceFunction and the thinning next to
// pixThinConnected on the same page. Their metrics differ (Leptonica's distance is 8-connected
// steps, not chamfer 10/14, and its thinning is parallel): the ratios compare speed only.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <vector>

#include "bench/ratio_reporter.h"
#include "bench/shared_pages.h"
#include "raster/cr2vlib/distance_transform.h"
#include "raster/cr2vlib/object_grab.h"
#include "raster/cr2vlib/ridge_marking.h"
#include "raster/cr2vlib/thinning.h"
#include "raster/cr2vlib/tracer.h"
#include "raster/picture/ogmm.h"
#include "raster/picture/scratch_heap.h"

namespace {

constexpr int kKeptChunks = 1;

// The page's objects, grabbed once into chunks set aside from what each round frees.
const VrGrabList* Objects() {
  static const VrGrabList* list = [] {
    RastScratchScope scratch;
    JOV_initOGMMPool();
    VrGrabList* grabbed = VrGrabPicture(shared_pages::Esize().picture);
    JOV_tagOGMMChunks(kKeptChunks);
    return grabbed;
  }();
  return list;
}

enum class Stage { kFrame, kCentre, kThinning, kTracing };

// Every object brought through the stages before `stage`.
std::vector<VrFrame*> Prepared(Stage stage) {
  std::vector<VrFrame*> frames;
  for (const VrGrabObject* object = Objects()->first_object; object != nullptr;
       object = object->next) {
    VrFrame* frame = VrDistTransform(VrFrameCreator(object));
    if (stage >= Stage::kThinning && frame != nullptr) frame = vrConnect(VrCenterLocate(frame));
    if (stage >= Stage::kTracing && frame != nullptr) frame = VrThinning(frame);
    if (frame != nullptr) frames.push_back(frame);
  }
  return frames;
}

void RunStage(benchmark::State& state, Stage stage) {
  std::int64_t objects = 0;
  for (auto _ : state) {
    std::vector<VrFrame*> frames;
    if (stage != Stage::kFrame) {
      state.PauseTiming();
      frames = Prepared(stage);
      state.ResumeTiming();
    }
    objects = 0;
    if (stage == Stage::kFrame) {
      for (const VrGrabObject* o = Objects()->first_object; o != nullptr; o = o->next, ++objects) {
        VrFreeFrame(VrDistTransform(VrFrameCreator(o)));
      }
    }
    for (VrFrame* frame : frames) {
      ++objects;
      if (stage == Stage::kCentre) benchmark::DoNotOptimize(vrConnect(VrCenterLocate(frame)));
      if (stage == Stage::kThinning) benchmark::DoNotOptimize(VrThinning(frame));
      if (stage == Stage::kTracing) benchmark::DoNotOptimize(VrTracer(frame));
    }
    state.PauseTiming();
    JOV_freeOGMMTag(0);  // this round's frames and graphs
    state.ResumeTiming();
  }
  state.counters["objects"] = double(objects);
}

void DistanceTransform_ours(benchmark::State& state) { RunStage(state, Stage::kFrame); }
void CentreLocation_ours(benchmark::State& state) { RunStage(state, Stage::kCentre); }
void Thinning_ours(benchmark::State& state) { RunStage(state, Stage::kThinning); }
void Tracing_ours(benchmark::State& state) { RunStage(state, Stage::kTracing); }

void DistanceTransform_leptonica(benchmark::State& state) {
  for (auto _ : state) {
    PIX* distance = pixDistanceFunction(shared_pages::Esize().pix, 8, 16, L_BOUNDARY_BG);
    pixDestroy(&distance);
  }
}

void Thinning_leptonica(benchmark::State& state) {
  for (auto _ : state) {
    PIX* thin = pixThinConnected(shared_pages::Esize().pix, L_THIN_FG, 8, 0);
    pixDestroy(&thin);
  }
}

#define JOV_STAGE(function, name)                                                          \
  BENCHMARK(function)->Name(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)

JOV_STAGE(DistanceTransform_ours, "DistanceTransform_ours_esize");
JOV_STAGE(DistanceTransform_leptonica, "DistanceTransform_leptonica_esize");
JOV_STAGE(CentreLocation_ours, "CentreLocation_ours_esize");
JOV_STAGE(Thinning_ours, "Thinning_ours_esize");
JOV_STAGE(Thinning_leptonica, "Thinning_leptonica_esize");
JOV_STAGE(Tracing_ours, "Tracing_ours_esize");

}  // namespace

int main(int argc, char** argv) {
  Objects();  // the page read, converted and grabbed before anything is timed
  return RunBenchmarksWithRatios(argc, argv);
}
