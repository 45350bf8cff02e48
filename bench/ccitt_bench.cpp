// Group 4 and Group 3 one-dimensional coding of the shared pages (the E-size drawing and the
// letter text page), each next to libtiff's codec on the same page. Decoding: ours from the coded
// bytes to run lists, libtiff's to a bitmap. Encoding: ours from the run lists, libtiff's from
// the bitmap. Both read and write memory. After the usual table a summary gives our time over
// libtiff's for every pair.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "bench/shared_pages.h"
#include "raster/picture/bitmap_string.h"
#include "raster/picture/scratch_heap.h"
#include "raster/rio/ccitt_bits.h"
#include "raster/rio/ccitt_g3.h"
#include "raster/rio/ccitt_g4.h"
#include "raster/rio/ccitt_row_builder.h"
#include "raster/rio/stream.h"

namespace {

// A page as packed rows (leftmost pixel in the most significant bit, 1 black, TIFF's layout
// with min-is-white, rows padded to 32 bits) and as run lists.
struct Page {
  std::int32_t columns = 0;
  std::int32_t rows = 0;
  std::int32_t rowBytes = 0;
  std::vector<std::uint8_t> bits;
  std::vector<std::vector<std::int32_t>> runs;  // each ended by -1, -1

  explicit Page(const shared_pages::Page& shared)
      : columns(pixGetWidth(shared.pix)),
        rows(pixGetHeight(shared.pix)),
        rowBytes(pixGetWpl(shared.pix) * 4),
        bits(std::size_t(rowBytes) * rows) {
    // Leptonica's words hold pixel 0 in the top bit: stored big-endian they are TIFF's bytes.
    const l_uint32* data = pixGetData(shared.pix);
    for (std::size_t i = 0; i < bits.size() / 4; ++i) {
      const std::uint32_t word = __builtin_bswap32(data[i]);
      std::memcpy(&bits[i * 4], &word, 4);
    }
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
  static const Page page(shared_pages::Esize());
  return page;
}

const Page& TextPage() {
  static const Page page(shared_pages::Letter());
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

// The page coded by libtiff as one strip: Group 4, or Group 3 one-dimensional with end-of-line
// codes ending on byte boundaries (as ours are).
void LibtiffEncode(const Page& page, MemoryTiff& memory, int compression = COMPRESSION_CCITTFAX4) {
  memory.bytes.clear();
  TIFF* tiff = memory.Open("w");
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(page.columns));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(page.rows));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
  if (compression == COMPRESSION_CCITTFAX3) TIFFSetField(tiff, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_FILLBITS);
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

// Our one-dimensional Group 3 coding of the page's run lists into a memory file.
std::vector<std::uint8_t> OurEncodeG3(const Page& page) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* file = open_memstream(&buffer, &size);
  Stream* stream = rioOpenStream(file, "w");
  CoderState coder{};
  ccittRestartWriter(&coder);
  bool first = true;
  for (const auto& row : page.runs) {
    ccittG3EncodeRow(&coder, stream, row.data(), page.columns, first);
    first = false;
  }
  ccittG3EndPage(&coder, stream);
  rioCloseStream(stream);
  std::fclose(file);
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

// Decodes every Group 3 row to run lists and hands each to `visit`.
template <typename Visit>
void OurDecodeG3(std::vector<std::uint8_t>& coded, std::int32_t columns, std::int32_t rows,
                 Visit visit) {
  std::FILE* file = fmemopen(coded.data(), coded.size(), "rb");
  Stream* stream = rioOpenStream(file, "r");
  CoderState coder{};
  ccittRestartReader(&coder);
  std::vector<std::int32_t> row(std::size_t(columns) + 4, -1);
  for (std::int32_t y = 0; y < rows; ++y) {
    if (ccittG3DecodeRow(&coder, stream, row.data(), columns, y == 0) != 0) break;
    visit(y, row.data());
  }
  rioCloseStream(stream);
  std::fclose(file);
}

// Decodes every row to run lists and hands each to `visit`.
template <typename Visit>
void OurDecode(std::vector<std::uint8_t>& coded, std::int32_t columns, std::int32_t rows,
               Visit visit) {
  std::FILE* file = fmemopen(coded.data(), coded.size(), "rb");
  Stream* stream = rioOpenStream(file, "r");
  CoderState coder{};
  ccittRestartReader(&coder);
  std::vector<std::int32_t> a(std::size_t(ccittCodedRowValues(columns)), -1);
  std::vector<std::int32_t> b(a.size(), -1);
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

void G3Decode_ours(benchmark::State& state) {
  const Page& page = PageOf(state);
  RastScratchScope scope;
  std::vector<std::uint8_t> coded = OurEncodeG3(page);
  for (auto _ : state) {
    std::int64_t runs = 0;
    OurDecodeG3(coded, page.columns, page.rows, [&](std::int32_t, const std::int32_t* row) {
      for (; *row != -1; row += 2) ++runs;
    });
    benchmark::DoNotOptimize(runs);
  }
  state.counters["coded bytes"] = double(coded.size());
}

void G3Decode_libtiff(benchmark::State& state) {
  const Page& page = PageOf(state);
  MemoryTiff memory;
  LibtiffEncode(page, memory, COMPRESSION_CCITTFAX3);
  std::vector<std::uint8_t> decoded(std::size_t((page.columns + 7) / 8) * page.rows);
  for (auto _ : state) {
    TIFF* tiff = memory.Open("r");
    benchmark::DoNotOptimize(TIFFReadEncodedStrip(tiff, 0, decoded.data(), tmsize_t(decoded.size())));
    TIFFClose(tiff);
  }
}

void G3Encode_ours(benchmark::State& state) {
  const Page& page = PageOf(state);
  RastScratchScope scope;
  for (auto _ : state) benchmark::DoNotOptimize(OurEncodeG3(page));
}

void G3Encode_libtiff(benchmark::State& state) {
  const Page& page = PageOf(state);
  MemoryTiff memory;
  for (auto _ : state) LibtiffEncode(page, memory, COMPRESSION_CCITTFAX3);
}

void Pages(benchmark::internal::Benchmark* b) {
  b->ArgName("page")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}

// 0 the drawing, 1 the text page.
BENCHMARK(G4Decode_ours)->Apply(Pages);
BENCHMARK(G4Decode_libtiff)->Apply(Pages);
BENCHMARK(G4Encode_ours)->Apply(Pages);
BENCHMARK(G4Encode_libtiff)->Apply(Pages);
BENCHMARK(G3Decode_ours)->Apply(Pages);
BENCHMARK(G3Decode_libtiff)->Apply(Pages);
BENCHMARK(G3Encode_ours)->Apply(Pages);
BENCHMARK(G3Encode_libtiff)->Apply(Pages);

}  // namespace

int main(int argc, char** argv) {
  // Both codecs must agree on the pages before they are timed.
  for (const Page* page : {&Drawing(), &TextPage()}) {
    RastScratchScope scope;
    for (int compression : {COMPRESSION_CCITTFAX4, COMPRESSION_CCITTFAX3}) {
      MemoryTiff memory;
      LibtiffEncode(*page, memory, compression);
      std::vector<std::uint8_t> theirs = RawStrip(memory);
      std::int32_t agreed = 0;
      // Group 4 rows come as coded, empty runs included: those are dropped before comparing.
      auto check = [&](std::int32_t y, const std::int32_t* row) {
        std::vector<std::int32_t> runs;
        for (; row[0] != -1; row += 2)
          if (row[1] > row[0]) runs.insert(runs.end(), {row[0], row[1]});
        runs.insert(runs.end(), {-1, -1});
        if (runs == page->runs[std::size_t(y)]) ++agreed;
      };
      if (compression == COMPRESSION_CCITTFAX4) OurDecode(theirs, page->columns, page->rows, check);
      else OurDecodeG3(theirs, page->columns, page->rows, check);
      if (agreed != page->rows) {
        std::fprintf(stderr, "our decoder disagrees with libtiff's coding (%s, %d of %d rows)\n",
                     compression == COMPRESSION_CCITTFAX4 ? "G4" : "G3", agreed, page->rows);
        return 1;
      }
    }
  }
  return RunBenchmarksWithRatios(argc, argv);
}
