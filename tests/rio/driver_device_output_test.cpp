// What every writer of this family shares: a row handed over out of order or beyond the page is
// written as its clean form (never outside the writer's buffers), and files are written through
// failing streams without claiming success.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "raster/picture/scratch_heap.h"
#include "raster/rio/rcb.h"
#include "tests/support/rio/raster_page.h"

namespace rio_driver_device_output_test {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writers of this family: plotter runs, RTL, PostScript, JDL Express, CalComp, PCL, Versatec,
// OCE, NovaJET, PCX, Raster Graphics RLE, Graphtec, JDL 4000E, HP-GL/2.
const int kWriters[] = {7, 8, 9, 11, 12, 14, 16, 18, 19, 20, 21, 24, 28, 29};

struct Written {
  int status = 0;
  Bytes bytes;
};

// One page of one row whose run list is taken as given.
Written WriteRawRow(int format, int columns, const std::vector<std::int32_t>& runs) {
  RastScratchScope scope;
  Written result;
  std::FILE* file = std::tmpfile();
  Stream* stream = rioOpenStream(file, "w");
  int status = 0;
  RCB* rcb = rioOpenRasterOutput(stream, columns, 1, format, &status, nullptr);
  if (rcb == nullptr) {
    result.status = status;
  } else {
    std::copy(runs.begin(), runs.end(), rioGetRasterSline(rcb));
    result.status = rioWriteRasterSline(rcb);
    rioCloseRaster(rcb);
  }
  rioCloseStream(stream);
  std::rewind(file);
  int c;
  while ((c = std::fgetc(file)) != EOF) result.bytes.push_back(std::uint8_t(c));
  std::fclose(file);
  return result;
}

TEST(DeviceOutput, RowsOutsideThePageAreWrittenClean) {
  unsetenv("JOV_VBF");
  const std::vector<std::int32_t> clean = {0, 6, 10, 16, -1, -1};
  const std::vector<std::vector<std::int32_t>> messy = {
      {-5, 3, 2, 6, 10, 400, -1, -1},         // before the page, overlapping, beyond it
      {0, 3, 3, 6, 10, 12, 12, 16, -1, -1},  // touching runs
      {0, 6, 8, 8, 10, 16, 20, 30, -1, -1},  // an empty run, a run past the end
  };
  for (int format : kWriters) {
    Written reference = WriteRawRow(format, 16, clean);
    ASSERT_EQ(reference.status, 0) << format;
    for (const auto& row : messy) {
      Written written = WriteRawRow(format, 16, row);
      EXPECT_EQ(written.status, 0) << format;
      EXPECT_EQ(written.bytes, reference.bytes) << format;
    }
  }
}

std::size_t FailingWrite(const void*, std::size_t, std::size_t, void*) { return 0; }

TEST(DeviceOutput, FailedWritesAreReported) {
  unsetenv("JOV_VBF");
  for (int format : kWriters) {
    RastScratchScope scope;
    std::FILE* file = std::tmpfile();
    Stream* stream = rioOpenStream(file, "w");
    ASSERT_EQ(rioStreamSetWriteFunction(stream, FailingWrite, nullptr), 1);
    int status = 0;
    // Enough rows to fill the Stream's buffer several times.
    RCB* rcb = rioOpenRasterOutput(stream, 4000, 400, format, &status, nullptr);
    ASSERT_NE(rcb, nullptr) << format;
    // Irregular rows, which no writer compresses much.
    std::mt19937 random{std::uint32_t(format)};
    int firstFailure = 0;
    for (int y = 0; y < 400 && firstFailure == 0; ++y) {
      std::int32_t* row = rioGetRasterSline(rcb);
      std::int32_t x = 0;
      int values = 0;
      while (true) {
        x += 1 + std::int32_t(random() % 9);
        std::int32_t end = x + 1 + std::int32_t(random() % 5);
        if (end > 4000) break;
        row[values++] = x;
        row[values++] = end;
        x = end;
      }
      row[values] = row[values + 1] = -1;
      firstFailure = rioWriteRasterSline(rcb);
    }
    EXPECT_EQ(firstFailure, -8) << format;
    EXPECT_EQ(rioGetStatus(rcb), -8) << format;
    rioCloseRaster(rcb);
    EXPECT_EQ(rioCloseStream(stream), 0) << format;
    std::fclose(file);
  }
}

}  // namespace

}  // namespace rio_driver_device_output_test
