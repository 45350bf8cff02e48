// Run-length plotter files (RLC 7, OCE 18, Graphtec 24): the worked layouts byte for byte,
// write-then-read round trips, and the reader's handling of damaged and hostile files.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "raster/rio/driver_table.h"
#include "raster/rio/rcb.h"
#include "raster/rio/status.h"
#include "tests/support/rio/device_rows.h"
#include "tests/support/rio/raster_page.h"

namespace rio_driver_plotter_runs_test {

namespace {

constexpr int kRlc = 7;
constexpr int kOce = 18;
constexpr int kGraphtec = 24;

Bytes Big16(std::uint32_t value) { return {std::uint8_t(value >> 8), std::uint8_t(value)}; }

Bytes ShortHeader(std::uint32_t rows, std::uint32_t columns) {
  return Concat(Big16(rows), Big16(columns));
}

Bytes GraphtecHeader(std::uint32_t rows, std::uint32_t columns) {
  Bytes bytes = {'G', 'R', 'A', 'P', 'H', 'T', 'E', 'C', 0x00, 0x10};
  for (Bytes part : {Big16(rows), Big16(columns), Big16(0), Big16(rows), Big16(columns)}) {
    bytes = Concat(bytes, part);
  }
  return bytes;
}

TEST(PlotterRuns, WritesTheWorkedRowForEveryId) {
  // Runs {10, 20} and {50, 51} of a 100-column row: right to left, mirrored, last column first.
  const Bytes row = {0x00, 0x02, 0x00, 0x32, 0x00, 0x32, 0x00, 0x51, 0x00, 0x5A};
  BitPicture page = PictureOfRuns(100, {{10, 20, 50, 51}});
  for (int format : {kRlc, kOce}) {
    RasterPageWrite written = WriteRasterBytes(page, format, 0, 0);
    ASSERT_EQ(written.openStatus, 0) << format;
    EXPECT_EQ(written.writeStatus, 0);
    EXPECT_EQ(written.closeResult, 0);
    EXPECT_EQ(written.streamOk, 1);
    EXPECT_EQ(written.bytes, Concat(ShortHeader(1, 100), row)) << format;
  }
  RasterPageWrite graphtec = WriteRasterBytes(page, kGraphtec, 0, 0);
  EXPECT_EQ(graphtec.bytes, Concat(GraphtecHeader(1, 100), row));
}

TEST(PlotterRuns, FullWidthRunAndPaddedRows) {
  // A run across the whole width is stored as positions 1 and 100; rows never written are
  // padded as empty rows, which read back empty.
  BitPicture page(3, 100);
  for (std::uint32_t x = 0; x < 100; ++x) page.set(x, 0, 1);
  RasterPageWrite written = WriteRasterBytes(page, kRlc, 0, 0, 1);
  EXPECT_EQ(written.warning, 0);
  EXPECT_EQ(written.bytes, Concat(ShortHeader(3, 100),
                                  {0x00, 0x01, 0x00, 0x01, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00}));
  RasterPageRead read = ReadRasterBytes(written.bytes, kRlc);
  ASSERT_EQ(read.openStatus, 0);
  EXPECT_EQ(read.status, -1);
  EXPECT_EQ(read.warning, 0);
  EXPECT_EQ(read.picture, page);
}

TEST(PlotterRuns, PageClosedWithoutRowsStillReads) {
  BitPicture page(2, 16);
  RasterPageWrite written = WriteRasterBytes(page, kOce, 0, 0, 0);
  EXPECT_EQ(written.bytes, Concat(ShortHeader(2, 16), {0, 0, 0, 0}));
  EXPECT_EQ(ReadRasterBytes(written.bytes, kOce).picture, page);
}

TEST(PlotterRuns, RoundTripsRandomPagesForEveryId) {
  std::mt19937 random(11);
  for (int format : {kRlc, kOce, kGraphtec}) {
    for (std::uint32_t columns : {1u, 7u, 64u, 333u}) {
      BitPicture page = RandomBlockPicture(45, columns, random);
      RasterPageWrite written = WriteRasterBytes(page, format, 300, 300);
      ASSERT_EQ(written.openStatus, 0);
      RasterPageRead read = ReadRasterBytes(written.bytes, format);
      ASSERT_EQ(read.openStatus, 0) << format << " " << columns;
      EXPECT_EQ(read.status, -1);
      EXPECT_EQ(read.warning, 0);
      EXPECT_EQ(read.rows, 45);
      EXPECT_EQ(read.xResolution, 0);  // the format carries no resolution
      EXPECT_EQ(read.picture, page) << format << " " << columns;
    }
  }
}

TEST(PlotterRuns, HeaderLimitsAndDamage) {
  struct Case {
    const char* what;
    int format;
    Bytes bytes;
    int openStatus;
  };
  const Bytes graphtec = GraphtecHeader(1, 8);
  const std::vector<Case> cases = {
      {"65535 rows", kRlc, ShortHeader(65535, 10), -15},
      {"65535 columns", kOce, ShortHeader(1, 65535), -14},
      {"file ends in the header", kRlc, {0x00, 0x01, 0x00}, -8},
      {"empty file", kOce, {}, -8},
      {"Graphtec name missing", kGraphtec, Concat(ShortHeader(1, 8), Bytes(16, 0)), -11},
      {"Graphtec header cut short", kGraphtec, Bytes(graphtec.begin(), graphtec.begin() + 12), -8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadRasterBytes(c.bytes, c.format).openStatus, c.openStatus) << c.what;
  }
  // A file that ends inside a row.
  RasterPageRead cut = ReadRasterBytes(Concat(ShortHeader(2, 100), {0x00, 0x01, 0x00, 0x01}), kRlc);
  ASSERT_EQ(cut.openStatus, 0);
  EXPECT_EQ(cut.status, -8);
  EXPECT_EQ(cut.picture.rows, 0u);
}

TEST(PlotterRuns, IllegalRowsAreRepairedAndFlagged) {
  struct Case {
    const char* what;
    Bytes row;
    std::vector<std::int32_t> runs;
  };
  // 20 columns; positions stored mirrored (20 - p).
  const std::vector<Case> cases = {
      // Runs {10, 15} and {15, 18} touch: stored as {3, 5} then {6, 10}.
      {"touching runs", {0, 2, 0, 3, 0, 5, 0, 6, 0, 10}, {10, 18}},
      // Runs {2, 8} and {5, 12} overlap.
      {"overlapping runs", {0, 2, 0, 9, 0, 15, 0, 13, 0, 18}, {2, 12}},
      // A stored 0 would put the run's last column on the page edge and beyond.
      {"position 0", {0, 1, 0, 0, 0, 2}, {18, 20}},
      // A position above the width lies left of the page.
      {"position beyond the width", {0, 1, 0, 15, 0, 40}, {0, 6}},
      // Last and first exchanged: the run is empty.
      {"reversed run", {0, 1, 0, 9, 0, 7}, {}},
  };
  for (const Case& c : cases) {
    RasterPageRead read = ReadRasterBytes(Concat(ShortHeader(1, 20), c.row), kRlc);
    ASSERT_EQ(read.openStatus, 0) << c.what;
    EXPECT_EQ(read.warning, -12) << c.what;
    EXPECT_TRUE(read.wellFormed) << c.what;
    std::vector<std::int32_t> runs = c.runs;
    runs.insert(runs.end(), {-1, -1});
    EXPECT_EQ(ModelRowRuns(read.picture, 0), runs) << c.what;
  }
}

TEST(PlotterRuns, RowWithMoreRunsThanTheRowHoldsStaysInsideItsBuffer) {
  // 8 columns hold at most 4 runs; the row claims 2000, all read and the surplus dropped, and the
  // next row still starts where it should.
  Bytes bytes = Concat(ShortHeader(2, 8), Big16(2000));
  for (int i = 0; i < 2000; ++i) bytes = Concat(bytes, {0x00, 0x08, 0x00, 0x08});
  bytes = Concat(bytes, {0x00, 0x01, 0x00, 0x01, 0x00, 0x02});
  RasterPageRead read = ReadRasterBytes(bytes, kRlc);
  ASSERT_EQ(read.openStatus, 0);
  EXPECT_EQ(read.status, -1);
  EXPECT_EQ(read.warning, -12);
  ASSERT_EQ(read.picture.rows, 2u);
  EXPECT_EQ(ModelRowRuns(read.picture, 0), (std::vector<std::int32_t>{0, 1, -1, -1}));
  EXPECT_EQ(ModelRowRuns(read.picture, 1), (std::vector<std::int32_t>{6, 8, -1, -1}));
}

TEST(PlotterRuns, RowCountChecks) {
  // Rows beyond the announced count are dropped and flagged; a short read page is flagged at
  // close; data past the announced rows is never delivered.
  BitPicture page = PictureOfRuns(8, {{0, 1}, {2, 3}, {4, 5}});
  RasterPageRead read = ReadRasterBytes(
      Concat(ShortHeader(2, 8), {0, 1, 0, 8, 0, 8, 0, 1, 0, 6, 0, 6, 0, 1, 0, 4, 0, 4}), kOce);
  EXPECT_EQ(read.status, -1);
  EXPECT_EQ(read.picture, PictureOfRuns(8, {{0, 1}, {2, 3}}));

  RasterPageRead shortPage = ReadRasterBytes(Concat(ShortHeader(3, 8), {0, 0}), kRlc);
  EXPECT_EQ(shortPage.status, -8);
}

TEST(PlotterRuns, PagesBeyondTheFormatAreRefusedNotCut) {
  struct Case {
    std::uint32_t rows, columns;
    int openStatus;
  };
  for (const Case& c : std::vector<Case>{{1, 65535, -14}, {65535, 1, -15}, {0, 8, -15}, {8, 0, -14}}) {
    for (int format : {kRlc, kOce, kGraphtec}) {
      BitPicture page(c.rows, c.columns);
      EXPECT_EQ(WriteRasterBytes(page, format, 0, 0, 0).openStatus, c.openStatus)
          << c.rows << "x" << c.columns << " id " << format;
    }
  }
  // The widest page the format holds round-trips, with a run up to its last column.
  BitPicture wide(2, 65534);
  for (std::uint32_t x = 65000; x < 65534; ++x) wide.set(x, 1, 1);
  wide.set(0, 0, 1);
  RasterPageWrite written = WriteRasterBytes(wide, kRlc, 0, 0);
  ASSERT_EQ(written.openStatus, 0);
  EXPECT_EQ(ReadRasterBytes(written.bytes, kRlc).picture, wide);
}

TEST(PlotterRuns, SpareOperationsAnswerWithoutMarkingTheBlock) {
  for (int format : {7, 18, 24}) {
    const RasterFormatDriver& driver = rioFormatDriver(format);
    RCB rcb{};
    EXPECT_EQ(driver.spare6(&rcb), kRioNotImplemented);
    EXPECT_EQ(driver.spare7(&rcb), kRioNotImplemented);
    EXPECT_EQ(driver.spare8(&rcb), 0);
    EXPECT_EQ(rcb.status, 0);
  }
}

}  // namespace

}  // namespace rio_driver_plotter_runs_test
