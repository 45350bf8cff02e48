// Group 4 data whose horizontal codes carry runs of length 0, as other encoders write them: every
// other row starts with white 0 and black 0, the rows between start with a pass code that only
// the reference row's two elements at column 0 place correctly, and some black runs are coded as
// white w, black 0 followed by white 0, black b. libtiff (tifftopnm) and ImageMagick read the
// TIFF to the picture coded; every reader of a Group 4 container must read it the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "raster/rio/ccitt_codes.h"
#include "raster/rio/status.h"
#include "tests/rio/tiff_builder.h"
#include "tests/rio/tiled_fixtures.h"
#include "tests/support/pbm_bridge.h"
#include "tests/support/rio/raster_page.h"
#include "tests/support/temp_file.h"

namespace rio_g4_empty_runs_test {

namespace {

using namespace tiled_test;

class BitString {
 public:
  void Put(std::uint32_t code, int length) {
    for (int bit = length - 1; bit >= 0; --bit) bits_.push_back((code >> bit & 1) != 0);
  }
  void Put(const CcittCode& code) { Put(code.bits, code.length); }
  void Run(int colour, std::int32_t run) {
    while (run > kCcittLargestMakeUp) {
      Put(ccittMakeUpCode(colour, kCcittLargestMakeUp));
      run -= kCcittLargestMakeUp;
    }
    if (run >= 64) Put(ccittMakeUpCode(colour, run / 64 * 64));
    Put(ccittTerminatingCode(colour, run % 64));
  }
  void Horizontal(std::int32_t white, std::int32_t black) {
    Put(0b001, 3);
    Run(0, white);
    Run(1, black);
  }
  Bytes Finish() {
    Put(kCcittEndOfLine);
    Put(kCcittEndOfLine);
    Bytes bytes((bits_.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < bits_.size(); ++i) {
      if (bits_[i]) bytes[i / 8] |= std::uint8_t(0x80 >> (i % 8));
    }
    return bytes;
  }

 private:
  std::vector<bool> bits_;
};

// Codes the picture in horizontal mode only, with the empty runs described above.
Bytes G4WithEmptyRuns(const BitPicture& picture) {
  BitString out;
  for (std::uint32_t y = 0; y < picture.rows; ++y) {
    if (y % 2 == 0) {
      out.Horizontal(0, 0);
    } else {
      out.Put(0b0001, 4);  // pass: b1 = b2 = 0 in a reference row that starts with two zeros
    }
    std::vector<std::int32_t> runs = ModelRowRuns(picture, y);
    std::int32_t position = 0;
    for (std::size_t i = 0; runs[i] != -1; i += 2) {
      if (i % 6 == 2) {
        out.Horizontal(runs[i] - position, 0);
        out.Horizontal(0, runs[i + 1] - runs[i]);
      } else {
        out.Horizontal(runs[i] - position, runs[i + 1] - runs[i]);
      }
      position = runs[i + 1];
    }
    if (position < std::int32_t(picture.columns)) out.Horizontal(picture.columns - position, 0);
  }
  return out.Finish();
}

BitPicture Sample(std::uint32_t columns, std::uint32_t rows, unsigned seed) {
  std::mt19937 random(seed);
  BitPicture page = RandomBlockPicture(rows, columns, random);
  // A black first column on some rows: an empty white run followed by a black one at column 0.
  for (std::uint32_t y = 0; y < rows; y += 3) page.set(0, y, 1);
  return page;
}

// A one-page Group 4 TIFF, in one strip or in tiles of tileSide x tileSide.
Bytes TiffOf(const BitPicture& page, std::uint32_t tileSide) {
  std::vector<Bytes> segments;
  if (tileSide == 0) {
    segments.push_back(G4WithEmptyRuns(page));
  } else {
    for (std::uint32_t y = 0; y < page.rows; y += tileSide) {
      for (std::uint32_t x = 0; x < page.columns; x += tileSide) {
        segments.push_back(G4WithEmptyRuns(Region(page, x, y, tileSide, tileSide)));
      }
    }
  }
  tiff_test::TiffBuilder tiff;
  tiff.Page(page.columns, page.rows, 4).Short(262, {0}).Segments(segments, tileSide != 0);
  if (tileSide == 0) {
    tiff.Long(278, {page.rows});
  } else {
    tiff.Long(322, {tileSide}).Long(323, {tileSide});
  }
  return tiff.Build();
}

// A page of 512 x 512 tiles with an indexed tile table: C4 (32) or B4 (33).
Bytes TileGridOf(const BitPicture& page, int format) {
  const std::uint32_t across = (page.columns + 511) / 512;
  const std::uint32_t count = across * ((page.rows + 511) / 512);
  Bytes bytes(128 + 4 * count, 0);
  PutLittle(bytes, 0, 128, 4);
  PutLittle(bytes, 4, page.rows, 2);
  PutLittle(bytes, 6, (page.columns + 7) / 8, 2);
  if (format == 32) {
    bytes[36] = 4;
  } else {
    PutBig(bytes, 28, 1, 2);
  }
  for (std::uint32_t t = 0; t < count; ++t) {
    Bytes tile = G4WithEmptyRuns(Region(page, 512 * (t % across), 512 * (t / across), 512, 512));
    PutLittle(bytes, 128 + 4 * t, t, 2);
    PutLittle(bytes, 128 + 4 * t + 2, std::uint32_t(tile.size()), 2);
    Append(bytes, tile);
  }
  return bytes;
}

Bytes Mirrored(Bytes bytes) {
  for (std::uint8_t& byte : bytes) {
    std::uint8_t mirrored = 0;
    for (int bit = 0; bit < 8; ++bit) mirrored |= std::uint8_t((byte >> bit & 1) << (7 - bit));
    byte = mirrored;
  }
  return bytes;
}

// The page written by our own writer of a format whose data is one Group 4 stream, with that
// stream swapped for the hand-coded one (the header is kept as written). `lsbFirst`: the format
// stores the coded bytes least significant bit first.
Bytes SplicedPage(const BitPicture& page, int format, bool lsbFirst = false) {
  Bytes written = WriteRasterBytes(page, format, 200, 200).bytes;
  Bytes ours = G4Of(page);
  Bytes theirs = G4WithEmptyRuns(page);
  if (lsbFirst) {
    ours = Mirrored(ours);
    theirs = Mirrored(theirs);
  }
  auto at = std::search(written.begin(), written.end(), ours.begin(), ours.end() - 4);
  if (at == written.end()) return {};
  Bytes bytes(written.begin(), at);
  Append(bytes, theirs);
  return bytes;
}

std::optional<BitPicture> ReadWithTool(const std::string& tool, const Bytes& tiff) {
  TempFile file(".tif");
  if (!WriteFileBytes(file.path(), tiff)) return std::nullopt;
  return PbmFromCommand(tool == "tifftopnm" ? "tifftopnm '" + file.path() + "' 2>/dev/null"
                                            : "convert '" + file.path() + "' pbm:- 2>/dev/null");
}

TEST(G4EmptyRuns, IndependentReadersAgreeWithThePictureCoded) {
  std::string missing;
  const BitPicture strips = Sample(301, 40, 1);
  const BitPicture tiles = Sample(100, 70, 2);
  for (const char* tool : {"tifftopnm", "convert"}) {
    if (!ToolAvailable(tool)) {
      missing += std::string(" ") + tool;
      continue;
    }
    SCOPED_TRACE(tool);
    EXPECT_EQ(ReadWithTool(tool, TiffOf(strips, 0)), strips);
    EXPECT_EQ(ReadWithTool(tool, TiffOf(tiles, 32)), tiles);
  }
  if (!missing.empty()) GTEST_SKIP() << "not installed, not compared:" << missing;
}

TEST(G4EmptyRuns, EveryContainerReadsPixelExact) {
  const BitPicture page = Sample(301, 40, 1);
  // Every fourth row of a random page, so that each 512 x 512 tile codes below 32 KB.
  BitPicture wide = Sample(1100, 600, 3);
  for (std::uint32_t y = 0; y < wide.rows; ++y) {
    for (std::uint32_t x = 0; y % 4 != 0 && x < wide.columns; ++x) wide.set(x, y, 0);
  }
  struct Case {
    const char* name;
    Bytes bytes;
    int format;
    BitPicture expected;
  };
  FilenetFixture filenet;
  filenet.g4 = G4WithEmptyRuns;
  filenet.tileWidth = 256;
  filenet.tileHeight = 256;
  filenet.pieceRows = 100;
  ChunkedFixture chunked;
  chunked.g4 = G4WithEmptyRuns;
  chunked.tileWidth = 256;
  chunked.tileHeight = 128;
  BuiltFile filenetFile = BuildFilenet(wide, filenet);
  BuiltFile chunkedFile = BuildChunked(wide, chunked);
  const Case cases[] = {
      {"TIFF strip", TiffOf(page, 0), 0, page},
      {"TIFF tiles", TiffOf(page, 16), 0, page},
      {"native Group 4", SplicedPage(page, 5), 5, page},
      {"CALS", SplicedPage(page, 6), 6, page},
      {"DI", SplicedPage(page, 13), 13, page},
      {"256-byte block header", SplicedPage(page, 31, true), 31, page},
      {"control sequence", SplicedPage(page, 34, true), 34, page},
      {"C4", TileGridOf(wide, 32), 32, Widened(wide, 1104)},
      {"B4", TileGridOf(wide, 33), 33, Widened(wide, 1104)},
      {"FileNET", filenetFile.bytes, 0, filenetFile.expected},
      {"chunked tiles", chunkedFile.bytes, 35, chunkedFile.expected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    RasterPageRead read = ReadRasterBytes(c.bytes, c.format);
    ASSERT_EQ(read.openStatus, 0);
    EXPECT_TRUE(read.status == 0 || read.status == kRioEndOfPage) << read.status;
    EXPECT_TRUE(read.wellFormed);
    EXPECT_EQ(read.picture, c.expected);
  }
}

}  // namespace

}  // namespace rio_g4_empty_runs_test
