// Small files whose headers promise far more than they hold: absent tiles cost no work per row,
// a raw C4 tile or a FileNET piece too short for its rows is refused, and no tile or piece is read
// past its declared end.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "raster/picture/scratch_heap.h"
#include "raster/rio/rcb.h"
#include "raster/rio/status.h"
#include "tests/rio/tiled_fixtures.h"
#include "tests/support/rio/raster_page.h"

namespace rio_work_without_data_test {

namespace {

using namespace tiled_test;

// What a read of every row delivered, counted instead of kept: pages here may be huge.
struct PageSummary {
  int openStatus = 0;
  int status = 0;
  std::int64_t rows = 0;
  std::int64_t runs = 0;
};

PageSummary Summarise(const Bytes& bytes, int format) {
  RastScratchScope scope;
  PageSummary summary;
  std::FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  Stream* stream = rioOpenStream(file, "r");
  RCB* rcb = rioOpenRasterInput(stream, format, &summary.openStatus, nullptr);
  if (rcb != nullptr) {
    while (const sline* row = rioReadRasterSline(rcb)) {
      ++summary.rows;
      for (; row[0] != kSlineEnd; row += 2) ++summary.runs;
      rioSwapRasterSline(rcb);
    }
    summary.status = rioGetStatus(rcb);
    std::free(rioGetExtension(rcb));
    rioCloseRaster(rcb);
  }
  rioCloseStream(stream);
  std::fclose(file);
  return summary;
}

TEST(WorkWithoutData, AbsentChunkedTilesAreWhiteRowsAtNoCost) {
  // 2^20 x 2^20 pixels in 16,384 absent tiles of one tile row: about 200 KB of table.
  const std::uint32_t side = 1u << 20;
  PageSummary page = Summarise(ChunkedAbsentPage(side, side, 16384, 1), 35);
  ASSERT_EQ(page.openStatus, 0);
  EXPECT_EQ(page.status, kRioEndOfPage);
  EXPECT_EQ(page.rows, side);
  EXPECT_EQ(page.runs, 0);
}

// A C4 page of one 512 x 512 tile: its table entry and data.
Bytes OneTileC4(std::uint32_t entry, std::uint32_t size, const Bytes& data) {
  Bytes bytes(132, 0);
  PutLittle(bytes, 0, 128, 4);
  PutLittle(bytes, 4, 512, 2);
  PutLittle(bytes, 6, 64, 2);
  bytes[36] = 4;
  PutLittle(bytes, 128, entry, 2);
  PutLittle(bytes, 130, size, 2);
  Append(bytes, data);
  return bytes;
}

TEST(WorkWithoutData, C4TilesHoldTheirFullSizeAndAreReadNoFurther) {
  // Raw tiles of 4 bytes each, whose rows would replay the same bytes: refused.
  EXPECT_EQ(Summarise(OneTileC4(0x8000, 4, Bytes(4, 0x55)), 32).openStatus, kRioBadHeader);
  Bytes grid(128 + 4 * 64 * 64, 0);
  PutLittle(grid, 0, 128, 4);
  PutLittle(grid, 4, 32767, 2);
  PutLittle(grid, 6, 4096, 2);
  grid[36] = 4;
  for (std::uint32_t t = 0; t < 64 * 64; ++t) {
    PutLittle(grid, 128 + 4 * t, 0x8000 | t, 2);
    PutLittle(grid, 128 + 4 * t + 2, 4, 2);
  }
  Append(grid, Bytes(4, 0x55));
  EXPECT_EQ(Summarise(grid, 32).openStatus, kRioBadHeader);

  // A Group 4 tile declared shorter than its data ends where it was declared to end.
  std::mt19937 random(5);
  const Bytes coded = G4Of(RandomBlockPicture(512, 512, random));
  ASSERT_LT(coded.size(), 65536u);
  PageSummary whole = Summarise(OneTileC4(0, std::uint32_t(coded.size()), coded), 32);
  EXPECT_EQ(whole.status, kRioEndOfPage);
  EXPECT_EQ(whole.rows, 512);
  PageSummary cut = Summarise(OneTileC4(0, std::uint32_t(coded.size() / 2), coded), 32);
  EXPECT_EQ(cut.openStatus, 0);
  EXPECT_EQ(cut.status, kRioUnexpectedEof);
  EXPECT_LT(cut.rows, 512);
}

// A kind-2 FileNET page of 1024 x 1024 in one tile, with the given piece descriptors (coding,
// rows, length) and data after them.
Bytes FilenetPieces(const std::vector<std::array<std::uint32_t, 3>>& pieces, const Bytes& data) {
  Bytes bytes = {2, 0};
  AppendBig(bytes, std::uint32_t(pieces.size()), 2);
  AppendBig(bytes, 1024, 2);
  AppendBig(bytes, 1024, 2);
  for (const auto& [coding, rows, length] : pieces) {
    bytes.push_back(std::uint8_t(coding));
    bytes.push_back(std::uint8_t(rows));
    AppendBig(bytes, length, 2);
  }
  Append(bytes, data);
  return bytes;
}

TEST(WorkWithoutData, FilenetPiecesHoldTheirRowsAndAreReadNoFurther) {
  // Pieces of length 0 all start at the same byte: refused, coded or packed.
  std::vector<std::array<std::uint32_t, 3>> empty(16, {6, 64, 0});
  EXPECT_EQ(Summarise(FilenetPieces(empty, Bytes(64, 0x11)), 25).openStatus, kRioBadHeader);
  EXPECT_EQ(Summarise(FilenetPieces({{1, 64, 128}}, Bytes(128, 0x55)), 25).openStatus,
            kRioBadHeader);
  // Blank pieces need no bytes.
  PageSummary blank = Summarise(FilenetPieces(std::vector<std::array<std::uint32_t, 3>>(16, {0, 64, 0}), {}), 25);
  EXPECT_EQ(blank.openStatus, 0);
  EXPECT_EQ(blank.rows, 1024);
  EXPECT_EQ(blank.runs, 0);

  // A coded piece declared shorter than its data ends where it was declared to end.
  const Bytes coded = G4Of(Checkerboard(1024, 64));
  std::vector<std::array<std::uint32_t, 3>> pieces(16, {0, 64, 0});
  pieces[0] = {6, 64, std::uint32_t(coded.size() / 2)};
  PageSummary cut = Summarise(FilenetPieces(pieces, coded), 25);
  EXPECT_EQ(cut.openStatus, 0);
  EXPECT_EQ(cut.status, kRioUnexpectedEof);
  EXPECT_LT(cut.rows, 64);
}

}  // namespace

}  // namespace rio_work_without_data_test
