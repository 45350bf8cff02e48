// The raster-to-vector runs on the shared E-size drawing (13,600 x 17,600 at 400 dpi), single
// threaded: the CAD run and the map run over the whole page, each primitive counted by the entity
// callback. The goal for the CAD run is under 2 seconds. potrace traces the same page for scale
// only (it makes outlines, not centre lines).
//
// After the benchmarks the CAD run, with every refining pass at work, is split by stage and
// printed beside the same run without those passes. The post-passes and the output scan are timed
// inside a real run by the moments its progress reports arrive (90 ends the recognition, 91 to 99
// follow the passes, 100 the output), and each gets the peak resident memory reached between its
// reports. The recognition's own stages are timed by going through the same calls the driver
// makes, in the same order, object by object, with a clock read between them. The process's peak
// resident memory is printed at the end.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "bench/shared_pages.h"
#include "raster/cr2vlib/analyser.h"
#include "raster/cr2vlib/cad_vectoriser.h"
#include "raster/cr2vlib/database_handle.h"
#include "raster/cr2vlib/distance_transform.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/frames.h"
#include "raster/cr2vlib/object_grab.h"
#include "raster/cr2vlib/object_search.h"
#include "raster/cr2vlib/recog_param.h"
#include "raster/cr2vlib/ridge_marking.h"
#include "raster/cr2vlib/thinning.h"
#include "raster/cr2vlib/tracer.h"
#include "raster/picture/ogmm.h"
#include "raster/r2vtool/r2v_runs.h"
#include "raster/picture/scratch_heap.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

long handed = 0;
int Count(int, void*) {
  ++handed;
  return 1;
}

// Reference directions 0 and 90 degrees, as the conversion command's "ortho" gives them.
geoPoint orthoItems[4] = {{0, 0}, {0, 0}, {0, 0}, {1.5707963267948966, 0}};
const geoPolyline kOrtho = [] {
  geoPolyline ortho{};
  ortho.count = 4;
  ortho.vertices = orthoItems;
  return ortho;
}();

int CadRunOnce() {
  handed = 0;
  return rastCadR2v(shared_pages::Esize().picture, 10.0, 0, 10.0, 0, 1, 0, Count, &kOrtho, 0, 0,
                    0, 0);
}

void CadRun(benchmark::State& state) {
  int answer = 0;
  for (auto _ : state) answer = CadRunOnce();
  state.counters["primitives"] = double(handed);
  state.counters["answer"] = answer;
}

void MapRun(benchmark::State& state) {
  double widths[16] = {0.005, 0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.08};
  int answer = 0;
  for (auto _ : state) {
    handed = 0;
    answer = rastMapR2v(shared_pages::Esize().picture, 0.16, widths, 2.0, 1, 1, 1, 0.0, 'I', Count);
  }
  state.counters["primitives"] = double(handed);
  state.counters["answer"] = answer;
}

void Potrace(benchmark::State& state) {
  const std::string command = "potrace -b dxf -o /dev/null " + shared_pages::Folder() +
                              "/esize.pbm";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("potrace is not installed or failed");
      break;
    }
  }
}

BENCHMARK(CadRun)->Name("CadRun_ours_esize")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MapRun)->Name("MapRun_ours_esize")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Potrace)->Name("Outline_potrace_esize")->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(1);

// Resident memory of the process in KiB, from the kernel's own record: the peak since the last
// reset and the present size. Writing 5 to clear_refs starts a new peak, so each stage of a run
// gets its own.
struct Resident {
  long peakKiB = -1;
  long nowKiB = -1;
};
Resident ResidentKiB() {
  Resident r;
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return r;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    std::sscanf(line, "VmHWM: %ld kB", &r.peakKiB);
    std::sscanf(line, "VmRSS: %ld kB", &r.nowKiB);
  }
  std::fclose(status);
  return r;
}
bool ResetPeak() {
  std::FILE* refs = std::fopen("/proc/self/clear_refs", "w");
  if (refs == nullptr) return false;
  const bool reset = std::fputs("5", refs) >= 0;
  return std::fclose(refs) == 0 && reset;
}

// When each progress value arrived during one run, the peak memory since the report before and
// the memory held at it.
struct Report {
  int percent;
  Clock::time_point at;
  Resident memory;
};
std::vector<Report> reports;
bool peaksReset = false;
void Stamp(int percent) {
  const Clock::time_point now = Clock::now();
  reports.push_back({percent, now, ResidentKiB()});
  peaksReset = ResetPeak();
}

enum Stage { kGrab, kFrames, kThinning, kTrace, kVectorise, kStages };
constexpr const char* kStageNames[kStages] = {"grab and object search",
                                              "frames and distances", "centre and thinning",
                                              "trace", "analyse and vectorise"};

void LogNothing(int, const char*, const void*, int) {}

// The recognition of the CAD run, call for call, with the time of each stage summed over the
// objects.
void RecognitionStages(double (&seconds)[kStages]) {
  RastScratchScope scratch;
  JOV_initOGMMPool();
  const ErrHandler previous = Err_Set_handler(LogNothing);
  vrRecogParam* param = vrCreateVrRecogParam(kRecogCad);
  param->resolution = 400;
  param->noiseSpan = 4;
  param->maxLineWidth = 64;
  Clock::time_point at = Clock::now();
  auto lap = [&](Stage stage) {
    const Clock::time_point now = Clock::now();
    seconds[stage] += Seconds(at, now);
    at = now;
  };
  VrGrabList* grabbed = VrGrabPicture(shared_pages::Esize().picture);
  VrObjectSearchResult* search = grabbed != nullptr ? VrObjectSearch(grabbed, param) : nullptr;
  lap(kGrab);
  VrDatabaseHandle* handle = vrCreateVrDatabaseHandle();
  for (VrGrabList* list : {search ? search->main : nullptr, search ? search->small : nullptr}) {
    if (list == nullptr) continue;
    VrGrabObject* object = list->first_object;
    list->first_object = nullptr;
    while (object != nullptr) {
      VrGrabObject* next = object->next;
      lap(kGrab);
      VrFrame* frame = VrFrameCreator(object);
      VrFreeGrabObject(object);
      if (frame != nullptr) frame = VrDistTransform(frame);
      lap(kFrames);
      if (frame != nullptr) frame = VrCenterLocate(frame);
      if (frame != nullptr) frame = vrConnect(frame);
      if (frame != nullptr) frame = VrThinning(frame);
      lap(kThinning);
      VrTraceSet* traces = frame != nullptr ? VrTracer(frame) : nullptr;
      lap(kTrace);
      if (traces != nullptr) traces = VrAnalyzer(traces, param);
      VrObject* vectors = traces != nullptr ? vrCadVectorizer(traces, param) : nullptr;
      if (vectors != nullptr) vrAddObject(vectors, handle);
      lap(kVectorise);
      object = next;
    }
  }
  if (search != nullptr) {
    VrFreeGrabList(search->main);
    VrFreeGrabList(search->small);
    JOV_freeOGMMBlock(search);
  }
  vrFreeVrDatabaseHandle(handle);
  vrFreeVrRecogParam(param);
  Err_Set_handler(previous);
  JOV_destroyOGMMPool();
}

// The CAD run with every refining pass at work, as the conversion command runs it with junction
// clean-up, line styles and alignments asked for and its default gap jump; or with the refining
// passes skipped, the recognition alone.
int FullCadRunOnce(bool refine) {
  handed = 0;
  return rastCadR2v(shared_pages::Esize().picture, 10.0, 0, 10.0, 0, 1, 1, Count, &kOrtho, 1, 0, 1,
                    18, refine ? R2vPasses::kAll : R2vPasses::kNoRefinement);
}

void PrintStages() {
  const Clock::time_point baseStart = Clock::now();
  FullCadRunOnce(false);
  const double baseline = Seconds(baseStart, Clock::now());
  reports.clear();
  rastSetR2vProgressCallback(Stamp);
  ResetPeak();
  const Clock::time_point start = Clock::now();
  const int answer = FullCadRunOnce(true);
  const Clock::time_point end = Clock::now();
  rastSetR2vProgressCallback(nullptr);
  const Report none{0, end, {}};
  auto at = [&](int percent) -> const Report& {
    for (const Report& r : reports) {
      if (r.percent == percent) return r;
    }
    return none;
  };
  // The last recognition report (90 unless that value was reported just before), and the
  // recognition's peak: the highest of the peaks reported up to it.
  Clock::time_point recognised = start;
  long recognitionPeak = -1, held = -1;
  for (const Report& r : reports) {
    if (r.percent > 90) break;
    recognised = r.at;
    recognitionPeak = std::max(recognitionPeak, r.memory.peakKiB);
    held = r.memory.nowKiB;
  }
  double stages[kStages] = {};
  RecognitionStages(stages);
  double staged = 0;
  for (const double s : stages) staged += s;
  const double run = Seconds(start, end);
  std::printf("\nCAD run on the E-size page with every refining pass (junction clean-up, line "
              "styles, alignments, gap 18), answer %d, %ld primitives, %.3f s\n",
              answer, handed, run);
  std::printf("  the same run without the refining passes: %.3f s\n", baseline);
  std::printf("  recognition %.3f s, peak %ld MiB; by stage, timed call for call (%.3f s in all):\n",
              Seconds(start, recognised), recognitionPeak / 1024, staged);
  for (int s = 0; s < kStages; ++s) std::printf("    %-24s %.3f s\n", kStageNames[s], stages[s]);
  // The passes between two progress reports; where one report covers several passes, they are
  // timed together.
  const int marks[] = {91, 93, 94, 95, 97, 99, 100};
  const char* passes[] = {"hole filling",
                          "topological de-segmentation (lines, arcs, blobs, overlaps)",
                          "right angles",
                          "junction clean-up (junction triangles)",
                          "spatial de-segmentation",
                          "alignments, dash styles and snapping",
                          "output scan"};
  // Each stage's peak, and how far it rose above what was held when the stage began.
  std::printf("  %-60s %8s %9s %9s\n", "after recognition", "seconds", "peak MiB", "rise MiB");
  Clock::time_point from = recognised;
  double passTime = 0;
  for (int i = 0; i < 7; ++i) {
    const Report& r = at(marks[i]);
    const double seconds = Seconds(from, r.at);
    if (marks[i] != 100) passTime += seconds;
    std::printf("    %-58s %8.3f %9ld %9.1f\n", passes[i], seconds, r.memory.peakKiB / 1024,
                (r.memory.peakKiB - held) / 1024.0);
    from = r.at;
    held = r.memory.nowKiB;
  }
  if (!peaksReset) std::printf("  (peaks are not per stage: this kernel cannot reset them)\n");
  std::printf("  refining passes %.3f s, %.0f%% of the run (goal under 33%%); run %.3f s (goal "
              "under 2 s)\n",
              passTime, run > 0 ? 100 * passTime / run : 0.0, run);
}

}  // namespace

int main(int argc, char** argv) {
  shared_pages::Esize();  // read and converted before anything is timed
  const int result = RunBenchmarksWithRatios(argc, argv);
  // Taken before the split run, whose per-stage peaks restart the kernel's record.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  PrintStages();
  std::printf("peak resident memory of the benchmarks: %ld MiB\n", usage.ru_maxrss / 1024);
  return result;
}
