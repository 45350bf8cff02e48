// Pages for the cleaning of scans whose photograph touches the scan's dark edges: boxes of black,
// halftones, rows of letters, what the cleaning erased, and the real magazine spread of the
// shared test data read through netpbm.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "raster/cleantool/despeckle.h"
#include "raster/picture/scratch_heap.h"
#include "tests/support/picture_model.h"

namespace photo_pages {

struct Box {
  std::uint32_t x0, y0, x1, y1;  // inclusive
};

inline void Fill(BitPicture& page, const Box& b) {
  for (std::uint32_t y = b.y0; y <= b.y1; ++y)
    for (std::uint32_t x = b.x0; x <= b.x1; ++x) page.set(x, y, 1);
}

inline std::size_t BlackIn(const BitPicture& page, const Box& b) {
  std::size_t count = 0;
  for (std::uint32_t y = b.y0; y <= b.y1; ++y)
    for (std::uint32_t x = b.x0; x <= b.x1; ++x) count += std::size_t(page.at(x, y));
  return count;
}

// A halftone in the box: dark leaves small white holes in black (one connected object), light
// has small black dots apart.
inline void Halftone(BitPicture& page, const Box& b, bool dark) {
  for (std::uint32_t y = b.y0; y <= b.y1; ++y)
    for (std::uint32_t x = b.x0; x <= b.x1; ++x)
      if (dark ? !(x % 6 < 2 && y % 6 < 2) : (x % 6 < 3 && y % 6 < 3)) page.set(x, y, 1);
}

// Rows of letter-sized boxes filling the area.
inline void Letters(BitPicture& page, const Box& area) {
  for (std::uint32_t y = area.y0; y + 30 <= area.y1; y += 50)
    for (std::uint32_t x = area.x0; x + 24 <= area.x1; x += 36) Fill(page, Box{x, y, x + 24, y + 30});
}

// A page with its photograph, the dark bands of the scan and the areas of letters.
struct Scan {
  BitPicture page;
  Box photo;
  std::vector<Box> bands;
};

inline Scan MakeScan(std::uint32_t rows, std::uint32_t columns, const Box& photo, bool dark,
                     const std::vector<Box>& bands, const std::vector<Box>& letters) {
  Scan s{BitPicture(rows, columns), photo, bands};
  for (const Box& b : bands) Fill(s.page, b);
  Halftone(s.page, photo, dark);
  for (const Box& area : letters) Letters(s.page, area);
  return s;
}

// A landscape magazine page: the scanner's band along the bottom and the right edge, rows of
// letters, and a photograph in the lower left that runs into the band.
inline Scan PhotoAtTheLowerBand(bool dark) {
  return MakeScan(2550, 3312, Box{0, 860, 799, 2239}, dark,
                  {Box{0, 2240, 3311, 2549}, Box{3240, 0, 3311, 2239}}, {Box{900, 150, 3200, 2150}});
}

// What the cleaning (mode 1) erased: the page it deskewed, before cleaning, less the cleaned page.
inline BitPicture Erased(const BitPicture& page, int dpi) {
  RastScratchScope scratch;
  TPicture* picture = MakePicture(page);
  picture->columnDpi = picture->rowDpi = float(dpi);
  TPicture* before = MakePicture(BitPicture(page.rows, page.columns));
  TPicture* cleaned = Despeckle(picture, before, 1);
  const BitPicture erased = cleaned != nullptr ? AndNot(ReadPixels(before), ReadPixels(cleaned))
                                               : BitPicture(page.rows, page.columns);
  if (cleaned != nullptr && cleaned != picture) FreeTPicture(cleaned);
  FreeTPicture(picture);
  FreeTPicture(before);
  return erased;
}

// The real magazine spread (300 dpi, its dark photograph in the lower left near the lower
// scanner band) and that photograph's box.
inline std::string RealSpreadPath() {
  return std::string(JOV_SHARED_DIR) + "/testdata/real/unlv-8071_093.tif";
}
constexpr Box kRealSpreadPhoto{0, 850, 849, 2229};
constexpr Box kRealSpreadLowerBand{0, 2300, 3200, 2549};

// A bilevel TIFF read through tifftopnm; an empty picture when the file or the tool is missing.
inline BitPicture ReadThroughNetpbm(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("tifftopnm '" + path + "' 2>/dev/null").c_str(), "r"), pclose);
  char magic[3] = {};
  unsigned columns = 0, rows = 0;
  if (!pipe || std::fscanf(pipe.get(), "%2s %u %u", magic, &columns, &rows) != 3 || std::strcmp(magic, "P4") != 0)
    return BitPicture();
  std::fgetc(pipe.get());
  BitPicture page(rows, columns);
  std::string row((columns + 7) / 8, '\0');
  for (std::uint32_t y = 0; y < rows; ++y) {
    if (std::fread(row.data(), 1, row.size(), pipe.get()) != row.size()) return BitPicture();
    for (std::uint32_t x = 0; x < columns; ++x) page.set(x, y, (row[x / 8] >> (7 - x % 8)) & 1);
  }
  return page;
}

}  // namespace photo_pages
