// A bilevel page as packed rows (1 black, first pixel in the high bit), read from a raw PBM file
// and written to or read from a Group 4 TIFF with libtiff, for benchmarks that hand a shared page
// to a program as a file (into the benchmark's own shared_pages::ScratchFolder()).
#pragma once

#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace packed_page {

struct Page {
  int columns = 0;
  int rows = 0;
  std::vector<unsigned char> packed;  // rows of (columns + 7) / 8 bytes, 1 black, first pixel high
};

// A raw PBM (P4) page.
inline Page ReadPbm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  Page page;
  in >> magic >> page.columns >> page.rows;
  in.get();
  if (magic != "P4" || page.columns <= 0 || page.rows <= 0) {
    std::fprintf(stderr, "%s is not a raw PBM page\n", path.c_str());
    std::exit(1);
  }
  page.packed.resize(std::size_t((page.columns + 7) / 8) * std::size_t(page.rows));
  in.read(reinterpret_cast<char*>(page.packed.data()), std::streamsize(page.packed.size()));
  return page;
}

// The page as a raw PBM (P4) file.
inline bool WritePbm(const std::string& path, const Page& page) {
  std::ofstream out(path, std::ios::binary);
  out << "P4\n" << page.columns << ' ' << page.rows << '\n';
  out.write(reinterpret_cast<const char*>(page.packed.data()), std::streamsize(page.packed.size()));
  return bool(out);
}

// The middle `columns` x `rows` of the page, its left edge on a byte.
inline Page CentredCrop(const Page& source, int columns, int rows) {
  Page crop;
  crop.columns = columns;
  crop.rows = rows;
  const std::size_t sourceBytes = std::size_t(source.columns + 7) / 8;
  const std::size_t bytes = std::size_t(columns + 7) / 8;
  const std::size_t left = std::size_t((source.columns - columns) / 2) / 8;
  const std::size_t top = std::size_t((source.rows - rows) / 2);
  crop.packed.resize(bytes * std::size_t(rows));
  for (std::size_t r = 0; r < std::size_t(rows); ++r)
    std::memcpy(&crop.packed[r * bytes], &source.packed[(top + r) * sourceBytes + left], bytes);
  if (columns % 8 != 0)
    for (std::size_t r = 0; r < std::size_t(rows); ++r)
      crop.packed[r * bytes + bytes - 1] &= static_cast<unsigned char>(0xff00 >> (columns % 8));
  return crop;
}

inline bool WriteTiffG4(const std::string& path, const Page& page, double dpi = 400.0) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (tiff == nullptr) return false;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.columns);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.rows);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, page.rows);
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, dpi);
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, dpi);
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  const bool written =
      TIFFWriteEncodedStrip(tiff, 0, const_cast<unsigned char*>(page.packed.data()),
                            tmsize_t(page.packed.size())) >= 0;
  TIFFClose(tiff);
  return written;
}

inline bool ReadTiff(const std::string& path, Page& page) {
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  if (tiff == nullptr) return false;
  std::uint32_t columns = 0, rows = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &columns);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &rows);
  page.columns = int(columns);
  page.rows = int(rows);
  page.packed.assign(std::size_t((columns + 7) / 8) * rows, 0);
  const tsize_t rowBytes = TIFFScanlineSize(tiff);
  bool ok = true;
  for (std::uint32_t row = 0; row < rows && ok; ++row)
    ok = TIFFReadScanline(tiff, &page.packed[std::size_t(row) * std::size_t(rowBytes)], row) >= 0;
  std::uint16_t photometric = PHOTOMETRIC_MINISWHITE;
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFClose(tiff);
  if (photometric == PHOTOMETRIC_MINISBLACK) {
    for (unsigned char& byte : page.packed) byte = static_cast<unsigned char>(~byte);
  }
  return ok;
}

}  // namespace packed_page
