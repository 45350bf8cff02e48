// Deskew of a synthetic letter page (2550 x 3300 at 300 dpi, rows of box characters turned by
// 1 degree): ours measures and rotates; next to it Leptonica's pixDeskew (measure and rotate) and
// pixFindSkew (measure only) on the same page. After the usual table a summary gives our time
// over Leptonica's. Then a 400-dpi E-size drawing of long lines only (13,600 x 17,600), turned by
// 1 degree: measured by its lines and, being longer than 14 inches, rotated into a new picture;
// its time and the peak memory of the process during the run. The shared letter page, turned by
// 0.7 degrees, is deskewed by both as well, and so are crops of the shared E-size drawing from
// letter to the whole sheet, turned by 0.7 degrees: their time grows with the lines they hold.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "bench/ratio_reporter.h"
#include "bench/shared_pages.h"
#include "raster/cleantool/deskew.h"
#include "raster/picture/row_access.h"
#include "raster/picture/scratch_heap.h"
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

// Ours measures and rotates a fresh copy of the page each round.
void DeskewOurs(benchmark::State& state, const LetterPages& pages) {
  double angle = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TPicture* page = CopyTPicture(pages.picture);
    state.ResumeTiming();
    RastScratchScope scratch;
    TPicture* answer = Deskew(page, &angle);
    if (answer != nullptr && answer != page) FreeTPicture(answer);
    FreeTPicture(page);
  }
  state.counters["degrees"] = angle * 180 / 3.14159265358979;
}

void DeskewLeptonica(benchmark::State& state, const LetterPages& pages) {
  for (auto _ : state) {
    PIX* straight = pixDeskew(pages.pix, 0);
    pixDestroy(&straight);
  }
}

void Deskew_ours(benchmark::State& state) { DeskewOurs(state, Pages()); }
void Deskew_leptonica(benchmark::State& state) { DeskewLeptonica(state, Pages()); }

// The shared letter page (shared_pages.h) turned by 0.7 degrees with Leptonica's 2-shear
// rotation about its centre: a page of dense text rows as a scanner skews it.
const LetterPages& SharedLetterTurned() {
  static const LetterPages pages = [] {
    PIX* turned = pixRotateShearCenter(shared_pages::Letter().pix, float(0.7 * 3.14159265358979 / 180),
                                       L_BRING_IN_WHITE);
    pixSetResolution(turned, 300, 300);
    TPicture* picture = shared_pages::PictureOf(turned);
    picture->columnDpi = picture->rowDpi = 300;
    return LetterPages{picture, turned};
  }();
  return pages;
}

void DeskewSharedLetter_ours(benchmark::State& state) { DeskewOurs(state, SharedLetterTurned()); }
void DeskewSharedLetter_leptonica(benchmark::State& state) {
  DeskewLeptonica(state, SharedLetterTurned());
}

// Crops of the shared E-size drawing at 400 dpi from its top left corner, turned by 0.7 degrees
// as SharedLetterTurned turns the letter page: 0 letter, 1 A3, 2 A1, 3 the whole sheet.
const LetterPages& DrawingCrop(std::int64_t index) {
  static LetterPages crops[4] = {};
  if (crops[index].pix == nullptr) {
    static constexpr int kSizes[4][2] = {{3400, 4400}, {4677, 6614}, {9354, 13228}, {13600, 17600}};
    PIX* sheet = shared_pages::Esize().pix;
    BOX* box = boxCreate(0, 0, kSizes[index][0], kSizes[index][1]);
    PIX* crop = pixClipRectangle(sheet, box, nullptr);
    boxDestroy(&box);
    PIX* turned = pixRotateShearCenter(crop, float(0.7 * 3.14159265358979 / 180), L_BRING_IN_WHITE);
    pixDestroy(&crop);
    pixSetResolution(turned, 400, 400);
    TPicture* picture = shared_pages::PictureOf(turned);
    picture->columnDpi = picture->rowDpi = 400;
    crops[index] = LetterPages{picture, turned};
  }
  return crops[index];
}

void DeskewDrawing_ours(benchmark::State& state) { DeskewOurs(state, DrawingCrop(state.range(0))); }
void DeskewDrawing_leptonica(benchmark::State& state) {
  DeskewLeptonica(state, DrawingCrop(state.range(0)));
}

void FindSkew_leptonica(benchmark::State& state) {
  l_float32 angle = 0, confidence = 0;
  for (auto _ : state) pixFindSkew(Pages().pix, &angle, &confidence);
  state.counters["degrees"] = angle;
}

// Long strokes 5 pixels wide, turned by 1 degree about the page centre (horizontal ones falling to
// the right), drawn row by row: horizontal ones on the left half, vertical ones on the right, none
// touching another.
TPicture* ESizeLineDrawing() {
  constexpr std::uint32_t kRows = 17600, kColumns = 13600;
  constexpr double kHalfWidth = 2.5;
  TPicture* picture = AllocTPicture(kRows, kColumns);
  if (picture == nullptr) return nullptr;
  picture->columnDpi = picture->rowDpi = 400;
  const double slope = std::tan(3.14159265358979 / 180), cx = kColumns / 2.0, cy = kRows / 2.0;
  for (std::uint32_t y = 0; y < kRows; ++y) {
    for (int k = 0; k < 20; ++k) {
      // The stroke's centre row at x is yk + (x - cx) * slope; this row holds the columns whose
      // centre lies within half a width.
      const double yk = 1000 + 800.0 * k;
      const double from = std::max(600.0, cx + (y - yk - kHalfWidth) / slope);
      const double to = std::min(6600.0, cx + (y - yk + kHalfWidth) / slope);
      if (from <= to) PutSliceTPicture(picture, y, std::uint32_t(from), std::int32_t(to), 1);
    }
    if (y < 800 || y > 16800) continue;
    for (int k = 0; k < 7; ++k) {
      const double x = 7400 + 800.0 * k - (y - cy) * slope;
      PutSliceTPicture(picture, y, std::uint32_t(x - kHalfWidth), std::int32_t(x + kHalfWidth), 1);
    }
  }
  return picture;
}

long StatusKilobytes(const char* field) {
  std::FILE* file = std::fopen("/proc/self/status", "r");
  if (file == nullptr) return 0;
  char line[256];
  long value = 0;
  const std::size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, file) != nullptr)
    if (std::strncmp(line, field, n) == 0) value = std::atol(line + n);
  std::fclose(file);
  return value;
}

void Deskew_ours_esize_lines(benchmark::State& state) {
  static TPicture* const drawing = ESizeLineDrawing();
  double angle = 0;
  bool newPicture = false;
  // The kernel's peak-memory mark is reset before the run, so the peak is this run's.
  if (std::FILE* reset = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", reset);
    std::fclose(reset);
  }
  const long startRss = StatusKilobytes("VmRSS:");
  for (auto _ : state) {
    state.PauseTiming();
    TPicture* page = CopyTPicture(drawing);
    state.ResumeTiming();
    RastScratchScope scratch;
    TPicture* answer = Deskew(page, &angle);
    newPicture = answer != nullptr && answer != page;
    if (newPicture) FreeTPicture(answer);
    FreeTPicture(page);
  }
  state.counters["degrees"] = angle * 180 / 3.14159265358979;
  state.counters["new_picture"] = newPicture ? 1 : 0;
  state.counters["peak_MB"] = StatusKilobytes("VmHWM:") / 1024.0;
  state.counters["peak_over_start_MB"] = (StatusKilobytes("VmHWM:") - startRss) / 1024.0;
}

BENCHMARK(Deskew_ours)->Name("Deskew_ours_letter")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Deskew_leptonica)->Name("Deskew_leptonica_letter")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FindSkew_leptonica)->Name("FindSkew_leptonica_letter")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DeskewSharedLetter_ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DeskewSharedLetter_leptonica)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DeskewDrawing_ours)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DeskewDrawing_leptonica)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Deskew_ours_esize_lines)->Name("Deskew_ours_esize_lines_400dpi")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  Pages();  // drawn before anything is timed
  SharedLetterTurned();
  for (std::int64_t i = 0; i < 4; ++i) DrawingCrop(i);
  return RunBenchmarksWithRatios(argc, argv, {{"Deskew_letter/real_time", {1.0}},
                                              {"DeskewSharedLetter/real_time", {1.0}},
                                              {"DeskewDrawing/0/real_time", {1.5}},
                                              {"DeskewDrawing/1/real_time", {1.5}},
                                              {"DeskewDrawing/2/real_time", {1.5}},
                                              {"DeskewDrawing/3/real_time", {1.5}}});
}
