#include "raster/rio/rcb.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/picture/scratch_heap.h"
#include "raster/rio/formats.h"
#include "raster/rio/status.h"

namespace rio_rcb_test {

namespace {

// A reading block hands its extension block to the caller, who frees it.
void CloseReading(RCB* rcb) {
  std::free(rioGetExtension(rcb));
  rioCloseRaster(rcb);
}

// A Stream over a temporary file holding the bytes (read) or empty (write).
class TestStream {
 public:
  explicit TestStream(const char* mode, const std::vector<std::uint8_t>& bytes = {})
      : file_(std::tmpfile()) {
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file_);
    std::rewind(file_);
    stream_ = rioOpenStream(file_, mode);
  }
  ~TestStream() {
    if (stream_ != nullptr) rioCloseStream(stream_);
    std::fclose(file_);
  }
  Stream* get() const { return stream_; }

 private:
  std::FILE* file_;
  Stream* stream_;
};

// A native run-length page announcing `rows` rows of 8 columns, whose body holds `bodyRows`
// empty rows, the last marked as the page end.
std::vector<std::uint8_t> NativePage(std::uint32_t rows, int bodyRows) {
  std::vector<std::uint8_t> bytes(128, 0);
  bytes[0] = 'J', bytes[1] = 'O', bytes[2] = 'V', bytes[3] = ' ';
  bytes[5] = 1, bytes[6] = 3, bytes[7] = 2, bytes[13] = 128;
  bytes[26] = std::uint8_t(rows >> 24), bytes[27] = std::uint8_t(rows >> 16);
  bytes[28] = std::uint8_t(rows >> 8), bytes[29] = std::uint8_t(rows);
  bytes[33] = 8;
  for (int i = 0; i < bodyRows; ++i) {
    bytes.insert(bytes.end(), {std::uint8_t(i + 1 == bodyRows ? 0x80 : 0), 7, 0x80, 0});
  }
  return bytes;
}

TEST(Rcb, FreshBlockDefaults) {
  RastScratchScope scope;
  int status = 99;
  RCB* rcb = rioAllocRCB(&status);
  ASSERT_NE(rcb, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(rcb->columns, INT_MAX);
  EXPECT_EQ(rcb->rows, INT_MAX);
  EXPECT_STREQ(rioGetMagic(rcb), "JOV ");
  EXPECT_EQ(rioGetNativeTag(rcb), 126);
  EXPECT_EQ(rioGetXe(rcb), 0);
  EXPECT_EQ(rioGetRorientPelPath(rcb), 0);
  EXPECT_STREQ(rioGetSrcdocid(rcb), "NONE");
  rioFreeRCB(rcb);
  heapfault::FailNthAllocation(1);
  EXPECT_EQ(rioAllocRCB(&status), nullptr);
  heapfault::FailNthAllocation(0);
  EXPECT_EQ(status, kRioNoMemory);
}

TEST(Rcb, OpenInputRefusals) {
  RastScratchScope scope;
  TestStream input("r", NativePage(1, 1));
  TestStream output("w");
  struct Case {
    Stream* stream;
    int format;
    int status;
  } cases[] = {
      {input.get(), 36, kRioUnknownFormat}, {input.get(), -1, kRioUnknownFormat},
      {output.get(), 3, kRioStreamNotOpen}, {nullptr, 3, kRioStreamNotOpen},
      {input.get(), 2, kRioNotImplemented},
  };
  for (const Case& c : cases) {
    int status = 0;
    EXPECT_EQ(rioOpenRasterInput(c.stream, c.format, &status, nullptr), nullptr);
    EXPECT_EQ(status, c.status) << c.format;
  }
}

TEST(Rcb, OpenOutputRefusals) {
  RastScratchScope scope;
  TestStream input("r");
  TestStream output("w");
  struct Case {
    Stream* stream;
    int columns, rows, format;
    int status;
  } cases[] = {
      {output.get(), -1, 5, 3, kRioBadColumns},    {output.get(), 5, -1, 3, kRioBadRows},
      {output.get(), 5, 5, 0, kRioUnknownFormat},  {output.get(), 5, 5, 36, kRioUnknownFormat},
      {input.get(), 5, 5, 3, kRioStreamNotOpen},   {output.get(), 5, 5, 2, kRioNotImplemented},
      {output.get(), 32768, 5, 3, kRioBadColumns},
  };
  for (const Case& c : cases) {
    int status = 0;
    EXPECT_EQ(rioOpenRasterOutput(c.stream, c.columns, c.rows, c.format, &status, nullptr),
              nullptr);
    EXPECT_EQ(status, c.status) << c.columns << " " << c.rows << " " << c.format;
  }
}

TEST(Rcb, EndOfPageBeforeAnnouncedRowsIsTooFewRows) {
  RastScratchScope scope;
  TestStream input("r", NativePage(5, 2));
  int status = 0;
  RCB* rcb = rioOpenRasterInput(input.get(), 3, &status, nullptr);
  ASSERT_NE(rcb, nullptr);
  EXPECT_NE(rioReadRasterSline(rcb), nullptr);
  EXPECT_NE(rioReadRasterSline(rcb), nullptr);
  EXPECT_EQ(rioReadRasterSline(rcb), nullptr);
  EXPECT_EQ(rioGetStatus(rcb), kRioBadRows);  // although the driver stored -1
  CloseReading(rcb);
}

TEST(Rcb, CompletePageEndsWithEndOfPage) {
  RastScratchScope scope;
  TestStream input("r", NativePage(2, 2));
  int status = 0;
  RCB* rcb = rioOpenRasterInput(input.get(), 0, &status, nullptr);
  ASSERT_NE(rcb, nullptr);
  EXPECT_EQ(rioGetInputFormat(rcb), 3);
  EXPECT_NE(rioReadRasterSline(rcb), nullptr);
  EXPECT_NE(rioReadRasterSline(rcb), nullptr);
  EXPECT_EQ(rioReadRasterSline(rcb), nullptr);
  EXPECT_EQ(rioGetStatus(rcb), kRioEndOfPage);
  EXPECT_EQ(rcb->rowsRead, 2);
  CloseReading(rcb);
}

TEST(Rcb, RowsBeyondTheHeaderAreRefused) {
  RastScratchScope scope;
  TestStream input("r", NativePage(1, 3));
  int status = 0;
  RCB* rcb = rioOpenRasterInput(input.get(), 3, &status, nullptr);
  ASSERT_NE(rcb, nullptr);
  EXPECT_NE(rioReadRasterSline(rcb), nullptr);
  EXPECT_EQ(rioReadRasterSline(rcb), nullptr);
  EXPECT_EQ(rioGetStatus(rcb), kRioBadRows);
  EXPECT_EQ(rcb->rowsRead, 1);
  CloseReading(rcb);
}

TEST(Rcb, WrongDirectionAndNullBlocks) {
  RastScratchScope scope;
  TestStream input("r", NativePage(1, 1));
  int status = 0;
  RCB* rcb = rioOpenRasterInput(input.get(), 3, &status, nullptr);
  ASSERT_NE(rcb, nullptr);
  EXPECT_EQ(rioWriteRasterSline(rcb), kRioWrongMode);
  EXPECT_EQ(rioGetStatus(rcb), kRioWrongMode);
  // The first error sticks.
  EXPECT_EQ(rioRecordStatus(rcb, kRioStreamError), kRioStreamError);
  EXPECT_EQ(rioGetStatus(rcb), kRioWrongMode);
  // One row buffer: a swap changes nothing.
  sline* row = rcb->row;
  EXPECT_EQ(rioSwapRasterSline(rcb), 0);
  EXPECT_EQ(rcb->row, row);
  CloseReading(rcb);

  EXPECT_EQ(rioCloseRaster(nullptr), kRioNotOpen);
  EXPECT_EQ(rioSwapRasterSline(nullptr), kRioNotOpen);
  EXPECT_EQ(rioWriteRasterSline(nullptr), kRioNotOpen);
  EXPECT_EQ(rioReadRasterSline(nullptr), nullptr);
  EXPECT_EQ(rioGetColumns(nullptr), 0);
  EXPECT_EQ(rioGetExtension(nullptr), nullptr);
  EXPECT_EQ(rioSetColumns(nullptr, 5), kRioNotOpen);
  EXPECT_EQ(rioSetFigid(nullptr, "x"), kRioNotOpen);
  EXPECT_STREQ(rioGetNotes(nullptr), "NONE");
  EXPECT_STREQ(rioGetMagic(nullptr), "    ");
  EXPECT_EQ(rioGetStatus(nullptr), kRioNotOpen);
}

TEST(Rcb, CalsTextsKeepTheirFieldLength) {
  RastScratchScope scope;
  RCB* rcb = rioAllocRCB(nullptr);
  std::string long200(200, 'f');
  struct Field {
    int (*set)(RCB*, const char*);
    const char* (*get)(RCB*);
    std::size_t length;
  } fields[] = {
      {rioSetSrcdocid, rioGetSrcdocid, 118}, {rioSetDstdocid, rioGetDstdocid, 118},
      {rioSetTxtfilid, rioGetTxtfilid, 118}, {rioSetFigid, rioGetFigid, 121},
      {rioSetSrcgph, rioGetSrcgph, 120},     {rioSetDoccls, rioGetDoccls, 120},
      {rioSetNotes, rioGetNotes, 121},
  };
  for (const Field& field : fields) {
    EXPECT_STREQ(field.get(rcb), "NONE");
    EXPECT_EQ(field.set(rcb, long200.c_str()), 0);
    EXPECT_EQ(std::string(field.get(rcb)), long200.substr(0, field.length));
    field.set(rcb, "short");
    EXPECT_STREQ(field.get(rcb), "short");
  }
  rioFreeRCB(rcb);
}

TEST(Rcb, AccessorsReadAndWriteTheirFields) {
  RastScratchScope scope;
  RCB* rcb = rioAllocRCB(nullptr);
  EXPECT_EQ(rioSetColumns(rcb, 640), 0);
  EXPECT_EQ(rioSetRows(rcb, 480), 0);
  EXPECT_EQ(rioSetXResolution(rcb, 300), 0);
  EXPECT_EQ(rioSetYResolution(rcb, 150.5), 0);
  EXPECT_EQ(rioSetMagic(rcb, "ZUV"), 0);
  EXPECT_EQ(rioGetColumns(rcb), 640);
  EXPECT_EQ(rioGetRows(rcb), 480);
  EXPECT_EQ(rioGetXResolution(rcb), 300);
  EXPECT_EQ(rioGetYResolution(rcb), 150.5);
  EXPECT_STREQ(rioGetMagic(rcb), "ZUV ");
  EXPECT_EQ(rioSetOutputBitReversal(rcb), kRioWrongMode);  // no output coder
  const char text[] = "Tiff\0doc\0";
  EXPECT_EQ(rioCopyExtension(rcb, text, sizeof text), 0);
  EXPECT_EQ(rioGetExtensionSize(rcb), sizeof text);
  EXPECT_EQ(std::string(rioGetExtension(rcb), sizeof text), std::string(text, sizeof text));
  std::free(rioGetExtension(rcb));
  rioFreeRCB(rcb);
}

}  // namespace

namespace {

std::size_t RefuseEveryWrite(const void*, std::size_t, std::size_t, void*) { return 0; }

TEST(Rcb, FinishFailureReachesTheCaller) {
  RastScratchScope scope;
  TestStream output("w");
  ASSERT_EQ(rioStreamSetWriteFunction(output.get(), RefuseEveryWrite, nullptr), 1);
  int status = 0;
  // No row written: the finish writes the header and 20000 padding rows, far past the buffer.
  RCB* rcb = rioOpenRasterOutput(output.get(), 100, 20000, 3, &status, nullptr);
  ASSERT_NE(rcb, nullptr);
  EXPECT_EQ(rioCloseRaster(rcb), kRioStreamError);
}

TEST(Rcb, ConvertMovesRowsBetweenFormats) {
  RastScratchScope scope;
  std::vector<std::uint8_t> page = NativePage(3, 3);
  // Row 2 gets a run 2-5 (exclusive end 5): last column 4, length 3.
  page.insert(page.begin() + 128 + 4, {0, 4, 0, 3});
  TestStream input("r", page);
  std::FILE* file = std::tmpfile();
  Stream* output = rioOpenStream(file, "w");
  int status = 0;
  RCB* rcb = rioOpenRasterConvert(input.get(), 0, output, 1, &status);
  ASSERT_NE(rcb, nullptr) << status;
  EXPECT_EQ(rioGetInputFormat(rcb), 3);
  ASSERT_NE(rcb->extension, nullptr);  // the native header's 38 bytes; the conversion frees them
  int rows = 0;
  while (rioReadRasterSline(rcb) != nullptr) {
    EXPECT_EQ(rioWriteRasterSline(rcb), 0);
    ++rows;
  }
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(rioGetStatus(rcb), kRioEndOfPage);
  EXPECT_EQ(rioCloseRaster(rcb), 0);
  EXPECT_EQ(rioCloseStream(output), 1);
  std::rewind(file);
  std::vector<std::uint8_t> written(64);
  written.resize(std::fread(written.data(), 1, written.size(), file));
  std::fclose(file);
  const std::vector<std::uint8_t> end = {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0};
  std::vector<std::uint8_t> expected = end;
  expected.insert(expected.end(), {0, 2, 0, 0, 0, 5, 0, 0});
  expected.insert(expected.end(), end.begin(), end.end());
  expected.insert(expected.end(), end.begin(), end.end());
  EXPECT_EQ(written, expected);
  EXPECT_EQ(rioOpenRasterConvert(input.get(), 0, input.get(), 1, &status), nullptr);
  EXPECT_EQ(status, kRioStreamNotOpen);
}

}  // namespace

}  // namespace rio_rcb_test
