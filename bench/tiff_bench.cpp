// Reading a Group 4 TIFF of each shared page (the E-size drawing and the letter page) to run
// lists, ours next to libtiff's (TIFFReadEncodedStrip, then the packed rows turned into run lists)
// in the same run. Each file is written once by our own writer (format id 10, one strip) to a
// temporary file.
#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "bench/shared_pages.h"
#include "raster/picture/bitmap_string.h"
#include "raster/picture/scratch_heap.h"
#include "raster/rio/rcb.h"

namespace {

// A shared page's rows in tile-word order (pixel x in byte x / 8, bit 7 - x mod 8).
std::vector<std::uint32_t> PageBits(const shared_pages::Page& page) {
  const l_uint32* data = pixGetData(page.pix);
  std::vector<std::uint32_t> bits(std::size_t(pixGetWpl(page.pix)) * pixGetHeight(page.pix));
  for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = __builtin_bswap32(data[i]);
  return bits;
}

// The page written as a Group 4 TIFF by our writer (format id 10, one strip) to a temporary
// file; answers the file's name.
std::string WriteTiff(const shared_pages::Page& page) {
  RastScratchScope scope;
  const std::int32_t columns = pixGetWidth(page.pix), rows = pixGetHeight(page.pix);
  char name[] = "/tmp/jovbench-XXXXXX";
  int descriptor = mkstemp(name);
  std::FILE* file = fdopen(descriptor, "w+b");
  Stream* stream = rioOpenStream(file, "w");
  int status = 0;
  RCB* rcb = rioOpenRasterOutput(stream, columns, rows, 10, &status, nullptr);
  rioSetXResolution(rcb, 400);
  rioSetYResolution(rcb, 400);
  const std::int32_t words = pixGetWpl(page.pix);
  const std::vector<std::uint32_t> bits = PageBits(page);
  for (std::int32_t y = 0; y < rows; ++y) {
    BitmapStringToSline(&bits[std::size_t(y) * words], rioGetRasterSline(rcb), 0,
                        std::uint32_t(columns - 1));
    rioWriteRasterSline(rcb);
    rioSwapRasterSline(rcb);
  }
  rioCloseRaster(rcb);
  rioCloseStream(stream);
  std::fclose(file);
  return name;
}

struct TiffPage {
  std::int32_t columns, rows;
  std::string path;
};

const TiffPage& PageOf(const benchmark::State& state) {
  static const TiffPage pages[2] = {
      {13600, 17600, WriteTiff(shared_pages::Esize())},
      {2550, 3300, WriteTiff(shared_pages::Letter())}};
  static const bool removing = [] {
    std::atexit([] {
      for (const TiffPage& page : pages) std::remove(page.path.c_str());
    });
    return true;
  }();
  (void)removing;
  return pages[state.range(0)];
}

void ReadG4Tiff_ours(benchmark::State& state) {
  const std::string& path = PageOf(state).path;
  for (auto _ : state) {
    RastScratchScope scope;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    Stream* stream = rioOpenStream(file, "r");
    int status = 0;
    RCB* rcb = rioOpenRasterInput(stream, 0, &status, nullptr);
    std::int64_t runs = 0;
    while (const sline* row = rioReadRasterSline(rcb)) {
      runs += row[0] != -1;
      rioSwapRasterSline(rcb);
    }
    benchmark::DoNotOptimize(runs);
    rioCloseRaster(rcb);
    rioCloseStream(stream);
    std::fclose(file);
  }
}

void ReadG4Tiff_libtiff(benchmark::State& state) {
  const std::int32_t columns = PageOf(state).columns, rows = PageOf(state).rows;
  const std::string& path = PageOf(state).path;
  TIFFSetWarningHandler(nullptr);
  for (auto _ : state) {
    RastScratchScope scope;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    std::int32_t rowBytes = (columns + 7) / 8;
    std::int32_t words = BitmapStringWords(columns);
    std::vector<std::uint8_t> strip(std::size_t(rowBytes) * rows);
    TIFFReadEncodedStrip(tiff, 0, strip.data(), tmsize_t(strip.size()));
    std::vector<std::uint32_t> row(static_cast<std::size_t>(words));
    std::vector<std::int32_t> runs(std::size_t(columns) + 4);
    std::int64_t rowsWithRuns = 0;
    for (std::int32_t y = 0; y < rows; ++y) {
      std::copy_n(&strip[std::size_t(y) * rowBytes], rowBytes,
                  reinterpret_cast<std::uint8_t*>(row.data()));
      BitmapStringToSline(row.data(), runs.data(), 0, std::uint32_t(columns - 1));
      rowsWithRuns += runs[0] != -1;
    }
    benchmark::DoNotOptimize(rowsWithRuns);
    TIFFClose(tiff);
  }
}

BENCHMARK(ReadG4Tiff_ours)->ArgName("page")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadG4Tiff_libtiff)->ArgName("page")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksWithRatios(argc, argv); }
