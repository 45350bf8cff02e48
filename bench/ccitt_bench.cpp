// Group 4 coding of two pages, each next to libtiff's codec on the same page: a 400-dpi E-size
// drawing (13,600 x 17,600: borders, a grid of thin and thick lines, diagonals, boxes and a title
// block) and a 300-dpi text page (2,550 x 3,300: lines of small glyphs). Decoding: ours from the
// coded bytes to run lists, libtiff's to a bitmap. Encoding: ours from the run lists, libtiff's
// from the bitmap. Both read and write memory. After the usual table a summary gives our time
// over libtiff's for every pair.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "raster/picture/bitmap_string.h"
#include "raster/rastedit/scratch_heap.h"
#include "raster/rio/ccitt_bits.h"
#include "raster/rio/ccitt_g4.h"
#include "raster/rio/stream.h"

namespace {

// A page as packed rows (leftmost pixel in the most significant bit, 1 black, TIFF's layout
// with min-is-white) and as run lists.
struct Page {
  std::int32_t columns = 0;
  std::int32_t rows = 0;
  std::int32_t rowBytes = 0;
  std::vector<std::uint8_t> bits;
  std::vector<std::vector<std::int32_t>> runs;  // each ended by -1, -1

  Page(std::int32_t c, std::int32_t r)
      : columns(c), rows(r), rowBytes((c + 31) / 32 * 4), bits(std::size_t(rowBytes) * r) {}

  void Fill(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, columns), y1 = std::min(y1, rows);
    for (std::int32_t y = y0; y < y1; ++y) {
      std::uint8_t* row = &bits[std::size_t(y) * rowBytes];
      for (std::int32_t x = x0; x < x1; ++x) row[x / 8] |= std::uint8_t(0x80 >> (x % 8));
    }
  }

  void TakeRuns() {
    RastScratchScope scope;
    std::vector<std::int32_t> list(std::size_t(columns) + 4);
    for (std::int32_t y = 0; y < rows; ++y) {
      BitmapStringToSline(reinterpret_cast<const std::uint32_t*>(&bits[std::size_t(y) * rowBytes]),
                          list.data(), 0, std::uint32_t(columns - 1));
      std::size_t n = 0;
      while (list[n] != -1) n += 2;
      runs.emplace_back(list.begin(), list.begin() + std::ptrdiff_t(n + 2));
    }
  }
};

const Page& Drawing() {
  static const Page page = [] {
    Page p(13600, 17600);
    std::mt19937 random(51);
    p.Fill(100, 100, 13500, 112), p.Fill(100, 17488, 13500, 17500);
    p.Fill(100, 100, 112, 17500), p.Fill(13488, 100, 13500, 17500);
    for (int x = 600; x < 13400; x += 700) p.Fill(x, 300, x + 3, 17300);
    for (int y = 600; y < 17300; y += 900) p.Fill(300, y, 13300, y + (y % 1800 == 0 ? 8 : 3));
    for (int i = 0; i < 400; ++i) {
      // A diagonal stroke stamped as small squares.
      int x = int(random() % 13000), y = int(random() % 17000);
      int dx = int(random() % 7) - 3, dy = int(random() % 7) - 3, width = 2 + int(random() % 5);
      for (int s = 0; s < 1500; ++s) p.Fill(x + s * dx / 3, y + s * dy / 3, x + s * dx / 3 + width,
                                            y + s * dy / 3 + width);
    }
    for (int i = 0; i < 300; ++i) {
      int x = int(random() % 13000), y = int(random() % 17000);
      int w = 50 + int(random() % 600), h = 50 + int(random() % 600), t = 2 + int(random() % 6);
      p.Fill(x, y, x + w, y + t), p.Fill(x, y + h - t, x + w, y + h);
      p.Fill(x, y, x + t, y + h), p.Fill(x + w - t, y, x + w, y + h);
    }
    for (int y = 16000; y < 17300; y += 60) {
      for (int x = 9000; x < 13300; x += 40) {
        if (random() % 5 != 0) p.Fill(x, y, x + 28, y + 40);
      }
    }
    p.TakeRuns();
    return p;
  }();
  return page;
}

const Page& TextPage() {
  static const Page page = [] {
    Page p(2550, 3300);
    std::mt19937 random(53);
    for (int y = 300; y + 40 < 3000; y += 50) {
      for (int x = 300; x + 22 < 2250; x += 24) {
        if (random() % 7 == 0) continue;  // a space
        // A glyph of two to four strokes in a 20 x 30 cell.
        int strokes = 2 + int(random() % 3);
        for (int s = 0; s < strokes; ++s) {
          if (random() % 2 == 0) {
            int gx = x + int(random() % 17);
            p.Fill(gx, y + int(random() % 10), gx + 3, y + 20 + int(random() % 10));
          } else {
            int gy = y + int(random() % 27);
            p.Fill(x + int(random() % 8), gy, x + 12 + int(random() % 8), gy + 3);
          }
        }
      }
    }
    p.TakeRuns();
    return p;
  }();
  return page;
}

// A TIFF in memory for libtiff: a byte vector with a position.
struct MemoryTiff {
  std::vector<std::uint8_t> bytes;
  toff_t at = 0;

  static tsize_t Read(thandle_t h, tdata_t data, tsize_t size) {
    auto* m = static_cast<MemoryTiff*>(h);
    tsize_t n = std::max<tsize_t>(0, std::min<tsize_t>(size, tsize_t(m->bytes.size()) - tsize_t(m->at)));
    std::memcpy(data, m->bytes.data() + m->at, std::size_t(n));
    m->at += toff_t(n);
    return n;
  }
  static tsize_t Write(thandle_t h, tdata_t data, tsize_t size) {
    auto* m = static_cast<MemoryTiff*>(h);
    if (m->at + toff_t(size) > m->bytes.size()) m->bytes.resize(m->at + toff_t(size));
    std::memcpy(m->bytes.data() + m->at, data, std::size_t(size));
    m->at += toff_t(size);
    return size;
  }
  static toff_t Seek(thandle_t h, toff_t offset, int whence) {
    auto* m = static_cast<MemoryTiff*>(h);
    m->at = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m->at + offset : m->bytes.size() + offset;
    return m->at;
  }
  static int Close(thandle_t) { return 0; }
  static toff_t Size(thandle_t h) { return static_cast<MemoryTiff*>(h)->bytes.size(); }
  static int Map(thandle_t, tdata_t*, toff_t*) { return 0; }
  static void Unmap(thandle_t, tdata_t, toff_t) {}

  TIFF* Open(const char* mode) {
    at = 0;
    return TIFFClientOpen("memory", mode, this, Read, Write, Seek, Close, Size, Map, Unmap);
  }
};

// The page coded by libtiff as one Group 4 strip.
void LibtiffEncode(const Page& page, MemoryTiff& memory) {
  memory.bytes.clear();
  TIFF* tiff = memory.Open("w");
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(page.columns));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(page.rows));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, std::uint32_t(page.rows));
  // libtiff wants rows of (columns + 7) / 8 bytes.
  std::int32_t tiffRowBytes = (page.columns + 7) / 8;
  static std::vector<std::uint8_t> packed;
  packed.resize(std::size_t(tiffRowBytes) * page.rows);
  for (std::int32_t y = 0; y < page.rows; ++y) {
    std::memcpy(&packed[std::size_t(y) * tiffRowBytes], &page.bits[std::size_t(y) * page.rowBytes],
                std::size_t(tiffRowBytes));
  }
  TIFFWriteEncodedStrip(tiff, 0, packed.data(), tmsize_t(packed.size()));
  TIFFClose(tiff);
}

// The raw coded strip of a TIFF libtiff wrote.
std::vector<std::uint8_t> RawStrip(MemoryTiff& memory) {
  TIFF* tiff = memory.Open("r");
  std::vector<std::uint8_t> raw(std::size_t(TIFFRawStripSize(tiff, 0)));
  TIFFReadRawStrip(tiff, 0, raw.data(), tmsize_t(raw.size()));
  TIFFClose(tiff);
  return raw;
}

// Our coding of the page's run lists into a memory file.
std::vector<std::uint8_t> OurEncode(const Page& page) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* file = open_memstream(&buffer, &size);
  Stream* stream = rioOpenStream(file, "w");
  CoderState coder{};
  ccittRestartWriter(&coder);
  const std::int32_t white[2] = {-1, -1};
  const std::int32_t* reference = white;
  for (const auto& row : page.runs) {
    ccittG4EncodeRow(&coder, stream, reference, row.data(), page.columns);
    reference = row.data();
  }
  ccittG4EndPage(&coder, stream);
  rioCloseStream(stream);
  std::fclose(file);
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

// Decodes every row to run lists and hands each to `visit`.
template <typename Visit>
void OurDecode(std::vector<std::uint8_t>& coded, std::int32_t columns, std::int32_t rows,
               Visit visit) {
  std::FILE* file = fmemopen(coded.data(), coded.size(), "rb");
  Stream* stream = rioOpenStream(file, "r");
  CoderState coder{};
  ccittRestartReader(&coder);
  std::vector<std::int32_t> a(std::size_t(columns) + 4, -1), b(std::size_t(columns) + 4, -1);
  std::int32_t* reference = a.data();
  std::int32_t* row = b.data();
  for (std::int32_t y = 0; y < rows; ++y) {
    if (ccittG4DecodeRow(&coder, stream, reference, row, columns) != 0) break;
    visit(y, row);
    std::swap(reference, row);
  }
  rioCloseStream(stream);
  std::fclose(file);
}

const Page& PageOf(const benchmark::State& state) {
  return state.range(0) == 0 ? Drawing() : TextPage();
}

void G4Decode_ours(benchmark::State& state) {
  const Page& page = PageOf(state);
  RastScratchScope scope;
  std::vector<std::uint8_t> coded = OurEncode(page);
  for (auto _ : state) {
    std::int64_t runs = 0;
    OurDecode(coded, page.columns, page.rows, [&](std::int32_t, const std::int32_t* row) {
      for (; *row != -1; row += 2) ++runs;
    });
    benchmark::DoNotOptimize(runs);
  }
  state.counters["coded bytes"] = double(coded.size());
}

void G4Decode_libtiff(benchmark::State& state) {
  const Page& page = PageOf(state);
  MemoryTiff memory;
  LibtiffEncode(page, memory);
  std::vector<std::uint8_t> decoded(std::size_t((page.columns + 7) / 8) * page.rows);
  for (auto _ : state) {
    TIFF* tiff = memory.Open("r");
    benchmark::DoNotOptimize(TIFFReadEncodedStrip(tiff, 0, decoded.data(), tmsize_t(decoded.size())));
    TIFFClose(tiff);
  }
}

void G4Encode_ours(benchmark::State& state) {
  const Page& page = PageOf(state);
  RastScratchScope scope;
  for (auto _ : state) benchmark::DoNotOptimize(OurEncode(page));
}

void G4Encode_libtiff(benchmark::State& state) {
  const Page& page = PageOf(state);
  MemoryTiff memory;
  for (auto _ : state) LibtiffEncode(page, memory);
}

// 0 the drawing, 1 the text page.
BENCHMARK(G4Decode_ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(G4Decode_libtiff)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(G4Encode_ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(G4Encode_libtiff)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The usual table, then our time over libtiff's for each pair X_ours/N and X_libtiff/N.
class OursOverLibtiffReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, ours] : times_) {
      std::size_t at = name.find("_ours");
      if (at == std::string::npos) continue;
      auto found = times_.find(name.substr(0, at) + "_libtiff" + name.substr(at + 5));
      if (found == times_.end() || found->second <= 0) continue;
      std::printf("%-24s %-10s ours / libtiff = %.3f\n", name.substr(0, at).c_str(),
                  name.ends_with("/0") ? "drawing" : "text page", ours / found->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  // Both codecs must agree on the pages before they are timed.
  for (const Page* page : {&Drawing(), &TextPage()}) {
    RastScratchScope scope;
    MemoryTiff memory;
    LibtiffEncode(*page, memory);
    std::vector<std::uint8_t> theirs = RawStrip(memory);
    std::int32_t agreed = 0;
    OurDecode(theirs, page->columns, page->rows, [&](std::int32_t y, const std::int32_t* row) {
      const std::vector<std::int32_t>& expected = page->runs[std::size_t(y)];
      if (std::equal(expected.begin(), expected.end(), row)) ++agreed;
    });
    if (agreed != page->rows) {
      std::fprintf(stderr, "our decoder disagrees with libtiff's coding\n");
      return 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  OursOverLibtiffReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
