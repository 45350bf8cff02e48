// Page cleaning (Despeckle, mode 1 as JACLEAN sends it) on the shared letter page (300 dpi) and
// E-size drawing (400 dpi), next to a size-only despeckle with Leptonica in the same run: drop
// the 8-connected components that fit in 3 x 3 pixels (pixSelectBySize) and those touching the
// border (pixRemoveBorderConnComps). After the usual table a summary gives our time over
// Leptonica's, and unpaper's time on the letter page when unpaper is installed.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/ratio_reporter.h"
#include "bench/shared_pages.h"
#include "raster/cleantool/despeckle.h"
#include "raster/picture/rast_error.h"
#include "raster/picture/scratch_heap.h"

namespace {

float Resolution(std::int64_t index) { return index == 0 ? 400.0f : 300.0f; }

void Despeckle_ours(benchmark::State& state) {
  const shared_pages::Page& page = shared_pages::ByIndex(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    TPicture* copy = CopyTPicture(page.picture);
    copy->columnDpi = copy->rowDpi = Resolution(state.range(0));
    state.ResumeTiming();
    RastScratchScope scratch;
    rastClearLastError();
    TPicture* cleaned = Despeckle(copy, nullptr, 1);
    state.counters["skipped"] = rastGetLastError() == 1 ? 1 : 0;
    if (cleaned != nullptr && cleaned != copy) FreeTPicture(cleaned);
    FreeTPicture(copy);
  }
  state.SetLabel(page.name);
}

void Despeckle_leptonica(benchmark::State& state) {
  const shared_pages::Page& page = shared_pages::ByIndex(state.range(0));
  for (auto _ : state) {
    PIX* kept = pixSelectBySize(page.pix, 3, 3, 8, L_SELECT_IF_EITHER, L_SELECT_IF_GT, nullptr);
    PIX* inner = pixRemoveBorderConnComps(kept, 8);
    pixDestroy(&inner);
    pixDestroy(&kept);
  }
  state.SetLabel(page.name);
}

BENCHMARK(Despeckle_ours)->Name("Despeckle_ours_letter")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Despeckle_leptonica)->Name("Despeckle_leptonica_letter")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Despeckle_ours)->Name("Despeckle_ours_esize")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(Despeckle_leptonica)->Name("Despeckle_leptonica_esize")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// unpaper's noise and black filters on the letter page, deskew off, timed once as a program run.
void ReportUnpaper() {
  if (std::system("command -v unpaper >/dev/null 2>&1") != 0) {
    std::printf("unpaper: not installed, no time reported\n");
    return;
  }
  const std::string in = shared_pages::Folder() + "/letter.pbm", out = shared_pages::ScratchFolder() + "/letter-unpaper.pbm";
  const std::string command = "unpaper --overwrite --no-deskew --no-mask-scan --no-grayfilter '" + in + "' '" + out + "' >/dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("unpaper on the letter page: %.1f ms (exit %d)\n", ms, status);
}

}  // namespace

int main(int argc, char** argv) {
  shared_pages::Letter();  // read before anything is timed
  shared_pages::Esize();
  const int status = RunBenchmarksWithRatios(argc, argv);
  ReportUnpaper();
  return status;
}
