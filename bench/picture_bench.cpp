// Whole-picture booleans and row transfer on the shared pages (the E-size drawing and the letter
// text page), each next to Leptonica's equivalent on the same pixels, and the memory the E-size
// page takes held as a picture next to Leptonica's page. After the usual table a summary gives
// ours over Leptonica's for every pair.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "bench/shared_pages.h"
#include "raster/picture/booleans.h"
#include "raster/picture/row_access.h"
#include "raster/picture/sline.h"
#include "raster/picture/tile_kernels.h"
#include "raster/picture/tpicture.h"
#include "raster/picture/scratch_heap.h"

namespace {

// ---- Pages ----

// A shared page and, as the other operand of the booleans, the same page upside down: a second
// drawing of the same kind and size.
struct Page {
  PIX* pix;    // destination content
  PIX* other;  // source content
  TPicture* picture;
  TPicture* otherPicture;
  std::vector<std::vector<std::int32_t>> rows;  // run lists of pix, {first, end} ... -1, -1
  double blackPercent;
};

Page MakePage(const shared_pages::Page& shared) {
  Page page;
  page.pix = shared.pix;
  page.other = pixFlipTB(nullptr, shared.pix);
  page.picture = shared.picture;
  page.otherPicture = shared_pages::PictureOf(page.other);
  int width = pixGetWidth(page.pix), height = pixGetHeight(page.pix);
  std::vector<l_int32> starts(width / 2 + 2), ends(width / 2 + 2);
  for (int y = 0; y < height; ++y) {
    l_int32 n = 0;
    pixFindHorizontalRuns(page.pix, y, starts.data(), ends.data(), &n);
    std::vector<std::int32_t>& runs = page.rows.emplace_back();
    for (int i = 0; i < n; ++i) runs.insert(runs.end(), {starts[i], ends[i] + 1});
    runs.insert(runs.end(), {-1, -1});
  }
  page.blackPercent = shared.blackPercent;
  return page;
}

const Page& E400() {
  static const Page page = MakePage(shared_pages::Esize());
  return page;
}

const Page& Text300() {
  static const Page page = MakePage(shared_pages::Letter());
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

// ---- Memory: the E-size page held as a picture, next to Leptonica's page ----

// Bytes the allocator hands out, small blocks and mapped ones.
double BytesInUse() {
  const struct mallinfo2 info = mallinfo2();
  return double(info.uordblks + info.hblkhd);
}

// Measured once from main, after the pages were read and before any picture heap was given
// back (so that no memory freed earlier can hide in the count), reported for every repetition.
double oursHeldBytes = 0, leptonicaHeldBytes = 0;

void MeasureHeldPages() {
  double before = BytesInUse();
  TPicture* picture = shared_pages::PictureOf(shared_pages::Esize().pix);
  oursHeldBytes = BytesInUse() - before;
  before = BytesInUse();
  PIX* pix = pixCopy(nullptr, shared_pages::Esize().pix);
  leptonicaHeldBytes = BytesInUse() - before;
  pixDestroy(&pix);
  FreeTPicture(picture);
}

void HeldPage_ours(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(oursHeldBytes);
  state.counters["bytes"] = oursHeldBytes;
}

void HeldPage_leptonica(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(leptonicaHeldBytes);
  state.counters["bytes"] = leptonicaHeldBytes;
}

BENCHMARK(HeldPage_ours)->Iterations(1);
BENCHMARK(HeldPage_leptonica)->Iterations(1);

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

int main(int argc, char** argv) {
  shared_pages::Esize();
  shared_pages::Letter();
  MeasureHeldPages();
  return RunBenchmarksWithRatios(argc, argv, {{"Or/page:0/real_time", {0.5}}});
}
