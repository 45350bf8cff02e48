// Deskew of a synthetic letter page (2550 x 3300 at 300 dpi, rows of box characters turned by
// 1 degree): ours measures and rotates; next to it Leptonica's pixDeskew (measure and rotate) and
// pixFindSkew (measure only) on the same page. After the usual table a summary gives our time
// over Leptonica's.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include "bench/ratio_reporter.h"
#include "raster/cleantool/deskew.h"
#include "raster/picture/row_access.h"
#include "raster/rastedit/scratch_heap.h"
#include "tests/cleantool/letter_page.h"

namespace {

struct LetterPages {
  TPicture* picture;
  PIX* pix;
};

const LetterPages& Pages() {
  static const LetterPages pages = [] {
    PageLayout layout;
    layout.degrees = 1;
    const BitPicture model = LetterPage(layout);
    TPicture* picture = AllocTPicture(model.rows, model.columns);
    picture->columnDpi = picture->rowDpi = float(layout.dpi);
    PIX* pix = pixCreate(int(model.columns), int(model.rows), 1);
    for (std::uint32_t y = 0; y < model.rows; ++y) {
      for (std::uint32_t x = 0; x < model.columns; ++x) {
        if (!model.at(x, y)) continue;
        PutSliceTPicture(picture, y, x, std::int32_t(x), 1);
        pixSetPixel(pix, int(x), int(y), 1);
      }
    }
    return LetterPages{picture, pix};
  }();
  return pages;
}

void Deskew_ours(benchmark::State& state) {
  double angle = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TPicture* page = CopyTPicture(Pages().picture);
    state.ResumeTiming();
    RastScratchScope scratch;
    TPicture* answer = Deskew(page, &angle);
    if (answer != nullptr && answer != page) FreeTPicture(answer);
    FreeTPicture(page);
  }
  state.counters["degrees"] = angle * 180 / 3.14159265358979;
}

void Deskew_leptonica(benchmark::State& state) {
  for (auto _ : state) {
    PIX* straight = pixDeskew(Pages().pix, 0);
    pixDestroy(&straight);
  }
}

void FindSkew_leptonica(benchmark::State& state) {
  l_float32 angle = 0, confidence = 0;
  for (auto _ : state) pixFindSkew(Pages().pix, &angle, &confidence);
  state.counters["degrees"] = angle;
}

BENCHMARK(Deskew_ours)->Name("Deskew_ours_letter")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Deskew_leptonica)->Name("Deskew_leptonica_letter")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FindSkew_leptonica)->Name("FindSkew_leptonica_letter")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  Pages();  // drawn before anything is timed
  return RunBenchmarksWithRatios(argc, argv);
}
