// The raster-to-vector runs on the shared E-size drawing (13,600 x 17,600 at 400 dpi), single
// threaded: the CAD run and the map run over the whole page, each primitive counted by the entity
// callback. The goal for the CAD run is under 2 seconds. The process's peak resident memory is
// printed at the end.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>

#include "bench/ratio_reporter.h"
#include "bench/shared_pages.h"
#include "raster/r2vtool/r2v_runs.h"

namespace {

long handed = 0;
int Count(int, void*) {
  ++handed;
  return 1;
}

void CadRun(benchmark::State& state) {
  geoPoint items[4] = {{0, 0}, {0, 0}, {0, 0}, {1.5707963267948966, 0}};
  geoPolyline rectify{};
  rectify.count = 4;
  rectify.vertices = items;
  int answer = 0;
  for (auto _ : state) {
    handed = 0;
    answer = rastCadR2v(shared_pages::Esize().picture, 10.0, 0, 10.0, 0, 1, 0, Count, &rectify, 0,
                        0, 0, 0);
  }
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

BENCHMARK(CadRun)->Name("CadRun_ours_esize")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MapRun)->Name("MapRun_ours_esize")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  shared_pages::Esize();  // read and converted before anything is timed
  const int result = RunBenchmarksWithRatios(argc, argv);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory: %ld MiB\n", usage.ru_maxrss / 1024);
  return result;
}
