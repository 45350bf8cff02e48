// Image activation (JACTIVE) of the shared E-size drawing as a 400-dpi Group 4 TIFF attached to a
// drawing of the host stand-in: from the command to the engine picture ready (the host image
// copied into the engine, the first display pass pasted back), next to libtiff decoding the same
// file. The host loads the image when the drawing opens, as it does, so that decode is not part
// of the command. The peak resident memory of the run is reported as a counter.
#include <sys/resource.h>
#include <tiffio.h>

#include <string>
#include <vector>

#include "bench/attached_image.h"
#include "bench/burn_sheet.h"
#include "bench/packed_page.h"
#include "bench/ratio_reporter.h"
#include "bench/shared_pages.h"
#include "image/jactive_command.h"
#include "image/pick_image.h"
#include "image/release_startup.h"
#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/raster_image.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"

namespace {

// The E-size page as a 400-dpi Group 4 TIFF in the benchmark's own folder.
const std::string& EsizeG4Path() {
  static const std::string path = [] {
    const std::string file = shared_pages::ScratchFolder() + "/esize_g4.tif";
    if (!packed_page::WriteTiffG4(file, packed_page::ReadPbm(shared_pages::Folder() + "/esize.pbm"))) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      std::exit(1);
    }
    return file;
  }();
  return path;
}

// A drawing with the TIFF attached, loaded and shown by one entity; the working drawing.
ZcDbDatabase& DrawingWithImage() {
  static ZcDbDatabase* database = [] {
    ZcDbObjectId entity;
    return DrawingWithAttachedImage(EsizeG4Path(), L"esize", entity);
  }();
  return *database;
}

void ReportPeakMemory(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MiB"] = double(usage.ru_maxrss) / 1024.0;
}

void Jactive_ours(benchmark::State& state) {
  DrawingWithImage();
  for (auto _ : state) {
    state.PauseTiming();
    ReleaseAllImages();
    state.ResumeTiming();
    if (CmdJACTIVE() != 1) state.SkipWithError("JACTIVE failed");
  }
  reditStatus status{};
  RasterEdit(REDIT_STATUS, &status);
  state.counters["rows"] = status.HEIGHT;
  ReportPeakMemory(state);
  ReleaseAllImages();
}

void Jactive_libtiff(benchmark::State& state) {
  const std::string& path = EsizeG4Path();
  TIFFSetWarningHandler(nullptr);
  for (auto _ : state) {
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    std::uint32_t rows = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &rows);
    std::vector<unsigned char> row(std::size_t(TIFFScanlineSize(tiff)));
    for (std::uint32_t r = 0; r < rows; ++r) TIFFReadScanline(tiff, row.data(), r);
    TIFFClose(tiff);
    benchmark::DoNotOptimize(row.data());
  }
  ReportPeakMemory(state);
}

BENCHMARK(Jactive_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Jactive_libtiff)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!InstallPrompts(JOV_SUPPORT_DIR)) {
    std::fprintf(stderr, "cannot read the prompt files in %s\n", JOV_SUPPORT_DIR);
    return 1;
  }
  return RunBenchmarksWithRatios(argc, argv, {{"Jactive", {1.5}}});
}
