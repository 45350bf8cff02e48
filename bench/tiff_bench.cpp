// Reading a Group 4 TIFF of a 400-dpi E-size drawing (13,600 x 17,600) to run lists, ours next
// to libtiff's (TIFFReadEncodedStrip, then the packed rows turned into run lists) in the same
// run. The file is written once by our own writer (format id 10, one strip) to a temporary file.
#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "raster/picture/bitmap_string.h"
#include "raster/rastedit/scratch_heap.h"
#include "raster/rio/rcb.h"

namespace {

constexpr std::int32_t kColumns = 13600;
constexpr std::int32_t kRows = 17600;

// Packed rows of the drawing: a border, a grid of thin lines, random boxes and a text block.
std::vector<std::uint32_t> DrawingBits(std::int32_t words) {
  std::vector<std::uint32_t> bits(std::size_t(words) * kRows);
  auto fill = [&](std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    for (std::int32_t y = std::max(y0, 0); y < std::min(y1, kRows); ++y) {
      auto* row = reinterpret_cast<std::uint8_t*>(&bits[std::size_t(y) * words]);
      for (std::int32_t x = std::max(x0, 0); x < std::min(x1, kColumns); ++x) {
        row[x / 8] |= std::uint8_t(0x80 >> (x % 8));
      }
    }
  };
  fill(100, 100, 13500, 112), fill(100, 17488, 13500, 17500);
  fill(100, 100, 112, 17500), fill(13488, 100, 13500, 17500);
  for (int x = 700; x < 13400; x += 800) fill(x, 300, x + 3, 17300);
  for (int y = 700; y < 17300; y += 900) fill(300, y, 13300, y + 3);
  std::mt19937 random(61);
  for (int i = 0; i < 400; ++i) {
    int x = int(random() % 13000), y = int(random() % 17000);
    int w = 40 + int(random() % 500), h = 40 + int(random() % 500), t = 2 + int(random() % 5);
    fill(x, y, x + w, y + t), fill(x, y + h - t, x + w, y + h);
    fill(x, y, x + t, y + h), fill(x + w - t, y, x + w, y + h);
  }
  for (int y = 16000; y < 17300; y += 50) {
    for (int x = 9000; x < 13300; x += 30) {
      if (random() % 4 != 0) fill(x, y, x + 20, y + 32);
    }
  }
  return bits;
}

// The drawing written as a Group 4 TIFF by our writer; answers the file's name.
const std::string& DrawingFile() {
  static const std::string path = [] {
    RastScratchScope scope;
    char name[] = "/tmp/jovbench-XXXXXX";
    int descriptor = mkstemp(name);
    std::FILE* file = fdopen(descriptor, "w+b");
    Stream* stream = rioOpenStream(file, "w");
    int status = 0;
    RCB* rcb = rioOpenRasterOutput(stream, kColumns, kRows, 10, &status, nullptr);
    rioSetXResolution(rcb, 400);
    rioSetYResolution(rcb, 400);
    std::int32_t words = BitmapStringWords(kColumns);
    std::vector<std::uint32_t> bits = DrawingBits(words);
    for (std::int32_t y = 0; y < kRows; ++y) {
      BitmapStringToSline(&bits[std::size_t(y) * words], rioGetRasterSline(rcb), 0,
                          std::uint32_t(kColumns - 1));
      rioWriteRasterSline(rcb);
      rioSwapRasterSline(rcb);
    }
    rioCloseRaster(rcb);
    rioCloseStream(stream);
    std::fclose(file);
    std::atexit([] { std::remove(DrawingFile().c_str()); });
    return std::string(name);
  }();
  return path;
}

void OursReadG4Tiff(benchmark::State& state) {
  const std::string& path = DrawingFile();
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

void LibtiffReadG4Tiff(benchmark::State& state) {
  const std::string& path = DrawingFile();
  TIFFSetWarningHandler(nullptr);
  for (auto _ : state) {
    RastScratchScope scope;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    std::int32_t rowBytes = (kColumns + 7) / 8;
    std::int32_t words = BitmapStringWords(kColumns);
    std::vector<std::uint8_t> strip(std::size_t(rowBytes) * kRows);
    TIFFReadEncodedStrip(tiff, 0, strip.data(), tmsize_t(strip.size()));
    std::vector<std::uint32_t> row(static_cast<std::size_t>(words));
    std::vector<std::int32_t> runs(std::size_t(kColumns) + 4);
    std::int64_t rowsWithRuns = 0;
    for (std::int32_t y = 0; y < kRows; ++y) {
      std::copy_n(&strip[std::size_t(y) * rowBytes], rowBytes,
                  reinterpret_cast<std::uint8_t*>(row.data()));
      BitmapStringToSline(row.data(), runs.data(), 0, std::uint32_t(kColumns - 1));
      rowsWithRuns += runs[0] != -1;
    }
    benchmark::DoNotOptimize(rowsWithRuns);
    TIFFClose(tiff);
  }
}

BENCHMARK(OursReadG4Tiff)->Unit(benchmark::kMillisecond);
BENCHMARK(LibtiffReadG4Tiff)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
