// The TIFF reader on small hand-made files: byte orders, strips and RowsPerStrip, resolutions,
// header texts, PackBits, photometric, page choice, fill order, tiles and refused tags.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "raster/rio/status.h"
#include "tests/rio/tiff_builder.h"
#include "tests/rio/tiff_test_pages.h"

namespace rio_tiff_reader_test {

namespace {

using namespace tiff_test;
using Bytes = std::vector<std::uint8_t>;

// Raw rows of a page whose pixel (x, y) is black when (x + 2y) mod 5 is 0.
BitPicture Pattern(std::uint32_t rows, std::uint32_t columns) {
  BitPicture page(rows, columns);
  for (std::uint32_t y = 0; y < rows; ++y) {
    for (std::uint32_t x = 0; x < columns; ++x) page.set(x, y, (x + 2 * y) % 5 == 0);
  }
  return page;
}

Bytes RawRows(const BitPicture& page, std::uint32_t first, std::uint32_t count, bool invert = false,
              bool reverse = false) {
  Bytes bytes;
  std::uint32_t rowBytes = (page.columns + 7) / 8;
  for (std::uint32_t y = first; y < first + count && y < page.rows; ++y) {
    for (std::uint32_t b = 0; b < rowBytes; ++b) {
      std::uint8_t byte = 0;
      for (std::uint32_t bit = 0; bit < 8 && 8 * b + bit < page.columns; ++bit) {
        if (page.at(8 * b + bit, y) != (invert ? 1 : 0)) byte |= std::uint8_t(0x80 >> bit);
      }
      if (reverse) {
        std::uint8_t mirrored = 0;
        for (int bit = 0; bit < 8; ++bit) mirrored |= ((byte >> bit) & 1) << (7 - bit);
        byte = mirrored;
      }
      bytes.push_back(byte);
    }
  }
  return bytes;
}

TEST(TiffReader, ByteOrdersReadAlike) {
  BitPicture page = Pattern(12, 30);
  RasterPageRead reads[2];
  for (int big = 0; big < 2; ++big) {
    TiffBuilder tiff(big == 1);
    tiff.Page(30, 12, 1)
        .Rational(282, 300, 1)
        .Rational(283, 150, 1)
        .Ascii(269, "Plan")
        .Short(297, {3, 9});
    tiff.Segments({RawRows(page, 0, 12)});
    reads[big] = ReadTiffPage(tiff.Build(), 0);
    ASSERT_EQ(reads[big].openStatus, 0);
    EXPECT_TRUE(reads[big].picture == page);
  }
  EXPECT_DOUBLE_EQ(reads[1].xResolution, 300.0);
  EXPECT_DOUBLE_EQ(reads[1].yResolution, 150.0);
  EXPECT_EQ(reads[0].extension, reads[1].extension);
  EXPECT_EQ(std::string(reads[1].extension.begin(), reads[1].extension.end()),
            std::string("Tiff\0Plan\0\0"
                        "3\0"
                        "9\0",
                        15));
}

TEST(TiffReader, StripTablesAgainstRowsPerStrip) {
  BitPicture page = Pattern(450, 16);
  struct Case {
    std::vector<std::uint32_t> rowsPerStrip;                      // empty: no tag
    std::vector<std::pair<std::uint32_t, std::uint32_t>> strips;  // first row, rows
    int open;
  };
  const Case cases[] = {
      {{200}, {{0, 200}, {200, 200}, {400, 50}}, 0},
      {{200}, {{0, 200}, {200, 250}}, kRioBadHeader},
      {{}, {{0, 450}}, 0},
      {{0}, {{0, 450}}, 0},
      {{0}, {{0, 225}, {225, 225}}, kRioBadHeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strips.size());
    TiffBuilder tiff;
    tiff.Page(16, 450, 1);
    if (!c.rowsPerStrip.empty()) tiff.Long(278, c.rowsPerStrip);
    std::vector<Bytes> strips;
    for (auto [first, rows] : c.strips) strips.push_back(RawRows(page, first, rows));
    tiff.Segments(strips);
    RasterPageRead read = ReadTiffPage(tiff.Build(), 0);
    EXPECT_EQ(read.openStatus, c.open);
    if (c.open == 0) {
      EXPECT_TRUE(read.picture == page);
    }
  }
}

TEST(TiffReader, ResolutionsInDotsPerInch) {
  struct Case {
    std::uint32_t numerator, denominator, unit;
    bool unitFirst;
    double expected;
    int open;
  };
  const Case cases[] = {
      {145, 2, 2, false, 72.5, 0},          {120, 1, 3, false, 304.8, 0},
      {120, 1, 3, true, 304.8, 0},          {300, 1, 1, false, 300.0, 0},
      {300, 0, 2, false, 0, kRioBadHeader}, {300, 1, 4, false, 0, kRioBadHeader},
  };
  BitPicture page = Pattern(2, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    TiffBuilder tiff;
    tiff.Page(8, 2, 1).Segments({RawRows(page, 0, 2)});
    // Tags go out in ascending order; the unit's place is moved by giving it a lower tag number
    // would break the file, so "unit first" puts the resolutions behind an out-of-order entry.
    tiff.Rational(282, c.numerator, c.denominator).Rational(283, c.numerator, c.denominator);
    tiff.Short(296, {c.unit});
    Bytes bytes = tiff.Build();
    if (c.unitFirst) {
      // Swap the entries of 282 and 296 in the directory, so the unit comes first.
      std::uint32_t directory = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24;
      std::uint32_t entries = bytes[directory] | bytes[directory + 1] << 8;
      std::size_t a = 0, b = 0;
      for (std::uint32_t i = 0; i < entries; ++i) {
        std::size_t at = directory + 2 + 12 * i;
        std::uint32_t tag = bytes[at] | bytes[at + 1] << 8;
        if (tag == 282) a = at;
        if (tag == 296) b = at;
      }
      std::swap_ranges(bytes.begin() + std::ptrdiff_t(a), bytes.begin() + std::ptrdiff_t(a + 12),
                       bytes.begin() + std::ptrdiff_t(b));
    }
    RasterPageRead read = ReadTiffPage(bytes, 0);
    EXPECT_EQ(read.openStatus, c.open);
    if (c.open == 0) {
      EXPECT_NEAR(read.xResolution, c.expected, 1e-9);
      EXPECT_NEAR(read.yResolution, c.expected, 1e-9);
    }
  }
}

TEST(TiffReader, HeaderTexts) {
  BitPicture page = Pattern(2, 8);
  TiffBuilder named;
  named.Page(8, 2, 1).Segments({RawRows(page, 0, 2)}).Ascii(269, "Plan");
  RasterPageRead read = ReadTiffPage(named.Build(), 0);
  ASSERT_TRUE(read.hasExtension);
  EXPECT_EQ(read.extension.size(), 15u);
  EXPECT_EQ(std::string(read.extension.begin(), read.extension.end()), std::string("Tiff\0Plan\0\0"
                                                                                   "0\0"
                                                                                   "0\0",
                                                                                   15));
  TiffBuilder unnamed;
  unnamed.Page(8, 2, 1).Segments({RawRows(page, 0, 2)}).Ascii(285, "Sheet").Short(297, {1, 2});
  EXPECT_FALSE(ReadTiffPage(unnamed.Build(), 0).hasExtension);
}

TEST(TiffReader, PackBitsRows) {
  // 5 bytes a row: a run of three 0xAA, then two bytes as they stand; 0x80 is skipped. The
  // second row's run starts in the first row's data stream without a break.
  Bytes data = {0xFE, 0xAA, 0x80, 0x01, 0x12, 0x34, 0x04, 1, 2, 3, 4, 5};
  TiffBuilder tiff;
  tiff.Page(40, 2, 32773).Segments({data});
  RasterPageRead read = ReadTiffPage(tiff.Build(), 0);
  ASSERT_EQ(read.openStatus, 0);
  const std::uint8_t expected[2][5] = {{0xAA, 0xAA, 0xAA, 0x12, 0x34}, {1, 2, 3, 4, 5}};
  for (std::uint32_t y = 0; y < 2; ++y) {
    for (std::uint32_t x = 0; x < 40; ++x) {
      ASSERT_EQ(read.picture.at(x, y), (expected[y][x / 8] >> (7 - x % 8)) & 1) << x << "," << y;
    }
  }
  // A run that would pass the end of the strip's data ends the page with an error: the bytes
  // after the strip are not taken for pixels.
  TiffBuilder cut;
  cut.Page(40, 2, 32773).Segments({{0xFE, 0xAA, 0x10, 1, 2}});
  RasterPageRead short_ = ReadTiffPage(cut.Build(), 0);
  EXPECT_EQ(short_.picture.rows, 1u);
  EXPECT_EQ(short_.status, kRioUnexpectedEof);
}

TEST(TiffReader, BlackIsZeroPagesAreInverted) {
  BitPicture page = Pattern(6, 21);
  TiffBuilder raw;
  raw.Page(21, 6, 1).Short(262, {1}).Segments({RawRows(page, 0, 6, true)});
  RasterPageRead read = ReadTiffPage(raw.Build(), 0);
  ASSERT_EQ(read.openStatus, 0);
  EXPECT_TRUE(read.picture == page);
}

TEST(TiffReader, RefusedTagsAndValues) {
  BitPicture page = Pattern(2, 8);
  struct Case {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t value;
    int open;
  };
  const Case cases[] = {
      // How samples look on a device changes nothing on a one-bit page.
      {264, 3, 1, 0},
      {291, 3, 1, 0},
      {318, 5, 0, 0},
      {319, 5, 0, 0},
      {262, 3, 2, kRioNotImplemented},
      {259, 3, 5, kRioNotImplemented},
      {259, 3, 7, kRioBadHeader},
      {258, 3, 8, kRioBadHeader},
      {277, 3, 3, kRioBadHeader},
      {284, 3, 2, kRioBadHeader},
      {258, 4, 1, kRioBadHeader},
      {255, 3, 4, kRioBadHeader},
      {262, 3, 5, 0},
      {274, 3, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tag) + " = " + std::to_string(c.value));
    TiffBuilder tiff;
    tiff.Page(8, 2, 1).Segments({RawRows(page, 0, 2)});
    Bytes value;
    tiff.Append(value, c.value, c.type == 3 ? 2 : 4);
    tiff.Field(c.tag, c.type, 1, value);
    EXPECT_EQ(ReadTiffPage(tiff.Build(), 0).openStatus, c.open);
  }
  // A partial image is read all the same, with a warning.
  TiffBuilder reduced;
  reduced.Page(8, 2, 1).Segments({RawRows(page, 0, 2)}).Long(254, {1});
  RasterPageRead read = ReadTiffPage(reduced.Build(), 0);
  EXPECT_EQ(read.openStatus, 0);
  EXPECT_EQ(read.warning, kRioPartialImage);
  // Two-dimensional Group 3 coding is not read.
  TiffBuilder twoD;
  twoD.Page(8, 2, 3).Segments({{0}}).Long(292, {1});
  EXPECT_EQ(ReadTiffPage(twoD.Build(), 0).openStatus, kRioNotImplemented);
}

TEST(TiffReader, PageChoice) {
  // Two pages: the second page's directory follows the first's data.
  BitPicture first = Pattern(3, 8);
  BitPicture second = Pattern(5, 16);
  TiffBuilder one;
  one.Page(8, 3, 1).Segments({RawRows(first, 0, 3)});
  Bytes a = one.Build();
  TiffBuilder two;
  two.Page(16, 5, 1).Segments({RawRows(second, 0, 5)});
  Bytes b = two.Build();
  // Append b's bytes after a, moving b's offsets; link a's directory to b's.
  std::uint32_t shift = std::uint32_t(a.size()) - 8;
  std::uint32_t directory = b[4] | b[5] << 8 | b[6] << 16 | b[7] << 24;
  std::uint32_t entries = b[directory] | b[directory + 1] << 8;
  for (std::uint32_t i = 0; i < entries; ++i) {
    std::size_t at = directory + 2 + 12 * i;
    if ((b[at] | b[at + 1] << 8) == 273) {
      std::uint32_t offset = b[at + 8] | b[at + 9] << 8;
      b[at + 8] = std::uint8_t(offset + shift);
      b[at + 9] = std::uint8_t((offset + shift) >> 8);
    }
  }
  std::uint32_t firstDirectory = a[4] | a[5] << 8;
  std::size_t link = firstDirectory + 2 + 12 * (a[firstDirectory] | a[firstDirectory + 1] << 8);
  std::uint32_t secondDirectory = directory + shift;
  for (int i = 0; i < 4; ++i) a[link + i] = std::uint8_t(secondDirectory >> (8 * i));
  a.insert(a.end(), b.begin() + 8, b.end());

  EXPECT_TRUE(ReadTiffPage(a, 0).picture == first);
  EXPECT_TRUE(ReadTiffPage(a, 2).picture == second);
  EXPECT_TRUE(ReadTiffPage(a, 2, 0, true).picture == second);
  EXPECT_EQ(ReadTiffPage(a, 3, 0, true).openStatus, kRioBadHeader);
  EXPECT_EQ(ReadTiffPage(a, 3).openStatus, kRioBadHeader);
  // A chain that comes back to its first directory has two pages, not endless ones.
  std::size_t secondLink = secondDirectory + 2 + 12 * entries;
  for (int i = 0; i < 4; ++i) a[secondLink + i] = std::uint8_t(firstDirectory >> (8 * i));
  EXPECT_TRUE(ReadTiffPage(a, 2, 0, true).picture == second);
  EXPECT_EQ(ReadTiffPage(a, 1000).openStatus, kRioBadHeader);
}

TEST(TiffReader, FillOrderOverLongStrips) {
  // Strips longer than the Stream's 16384-byte buffer.
  BitPicture page = Pattern(300, 600);
  TiffBuilder normal;
  normal.Page(600, 300, 1).Segments({RawRows(page, 0, 300)});
  TiffBuilder reversed;
  reversed.Page(600, 300, 1).Short(266, {2}).Segments({RawRows(page, 0, 300, false, true)});
  EXPECT_TRUE(ReadTiffPage(normal.Build(), 0).picture == page);
  EXPECT_TRUE(ReadTiffPage(reversed.Build(), 0).picture == page);
}

TEST(TiffReader, TiledPages) {
  // Tiles 256 wide on a page 600 wide: three tile columns whose runs join at 256 and 512.
  BitPicture page(20, 600);
  for (std::uint32_t y = 0; y < 20; ++y) {
    for (std::uint32_t x = 250; x < 520; ++x) page.set(x, y, 1);
  }
  auto tilesOf = [&](std::uint32_t width, std::uint32_t length, std::uint32_t across,
                     std::uint32_t down) {
    std::vector<Bytes> tiles;
    for (std::uint32_t ty = 0; ty < down; ++ty) {
      for (std::uint32_t tx = 0; tx < across; ++tx) {
        BitPicture tile(length, width);
        for (std::uint32_t y = 0; y < length; ++y) {
          for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t px = tx * width + x;
            std::uint32_t py = ty * length + y;
            if (px < page.columns && py < page.rows) tile.set(x, y, page.at(px, py));
          }
        }
        tiles.push_back(RawRows(tile, 0, length));
      }
    }
    return tiles;
  };
  TiffBuilder tiled;
  tiled.Page(600, 20, 1).Long(322, {256}).Long(323, {16}).Segments(tilesOf(256, 16, 3, 2), true);
  RasterPageRead read = ReadTiffPage(tiled.Build(), 0);
  ASSERT_EQ(read.openStatus, 0);
  EXPECT_TRUE(read.picture == page);

  // More tile columns than 512-byte slices fit into the Stream's buffer.
  TiffBuilder narrow;
  narrow.Page(600, 20, 1).Long(322, {16}).Long(323, {16}).Segments(tilesOf(16, 16, 38, 2), true);
  EXPECT_TRUE(ReadTiffPage(narrow.Build(), 0).picture == page);

  // Fewer tiles than the page needs.
  std::vector<Bytes> tiles = tilesOf(256, 16, 3, 2);
  tiles.pop_back();
  TiffBuilder missing;
  missing.Page(600, 20, 1).Long(322, {256}).Long(323, {16}).Segments(tiles, true);
  EXPECT_EQ(ReadTiffPage(missing.Build(), 0).openStatus, kRioBadHeader);
}

}  // namespace

}  // namespace rio_tiff_reader_test
