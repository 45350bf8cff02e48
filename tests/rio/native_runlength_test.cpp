#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/picture/scratch_heap.h"
#include "raster/rio/formats.h"
#include "raster/rio/rcb.h"
#include "raster/rio/status.h"
#include "tests/support/pbm_bridge.h"
#include "tests/support/rio/raster_page.h"

namespace rio_native_runlength_test {

namespace {

using Bytes = std::vector<std::uint8_t>;

void PutBig32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = std::uint8_t(value >> (24 - 8 * i));
}

struct HeaderFields {
  const char* magic = "JOV ";
  std::uint8_t kind = 0;
  std::uint8_t fixed5 = 1;
  std::uint8_t fixed7 = 2;
  std::uint32_t length = 128;
  std::uint32_t resolutionA = 2000;
  std::uint32_t resolutionB = 2000;
  std::uint32_t rows = 1;
  std::uint32_t columns = 10;
};

Bytes Header(const HeaderFields& fields) {
  // Room for the announced extension area when it is small; large ones stay absent.
  Bytes bytes(fields.length >= 90 && fields.length <= 4096 ? fields.length : 90, 0);
  std::copy(fields.magic, fields.magic + 4, bytes.begin());
  bytes[4] = fields.kind;
  bytes[5] = fields.fixed5;
  bytes[6] = 3;
  bytes[7] = fields.fixed7;
  PutBig32(bytes, 10, fields.length);
  PutBig32(bytes, 18, fields.resolutionA);
  PutBig32(bytes, 22, fields.resolutionB);
  PutBig32(bytes, 26, fields.rows);
  PutBig32(bytes, 30, fields.columns);
  bytes[41] = 126;
  return bytes;
}

Bytes Prefix(const Bytes& bytes, std::size_t count) {
  return Bytes(bytes.begin(), bytes.begin() + count);
}

Bytes ConcatNativeBytes(Bytes head, const Bytes& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

BitPicture ModelFromRows(std::uint32_t columns,
                         const std::vector<std::vector<std::int32_t>>& rows) {
  BitPicture picture(std::uint32_t(rows.size()), columns);
  for (std::uint32_t y = 0; y < rows.size(); ++y) {
    for (std::size_t i = 0; i + 1 < rows[y].size(); i += 2) {
      for (std::int32_t x = rows[y][i]; x < rows[y][i + 1]; ++x)
        picture.set(std::uint32_t(x), y, 1);
    }
  }
  return picture;
}

TEST(NativeRunLength, WritesThePartLayoutByteForByte) {
  BitPicture page = ModelFromRows(10, {{2, 5}, {}});
  RasterPageWrite written = WriteRasterBytes(page, 3, 300, 150);
  ASSERT_EQ(written.openStatus, 0);
  EXPECT_EQ(written.writeStatus, 0);
  EXPECT_EQ(written.streamOk, 1);
  HeaderFields fields;
  fields.resolutionA = 1500;  // the vertical resolution comes first
  fields.resolutionB = 3000;
  fields.rows = 2;
  Bytes expected = ConcatNativeBytes(Header(fields),
                          {0x00, 0x04, 0x00, 0x03, 0x00, 0x09, 0x80, 0x00, 0x80, 0x09, 0x80, 0x00});
  EXPECT_EQ(written.bytes, expected);
}

TEST(NativeRunLength, RunToTheEdgeIsHeldAndClosesTheRow) {
  BitPicture page = ModelFromRows(10, {{6, 10}, {0, 2, 6, 10}});
  RasterPageWrite written = WriteRasterBytes(page, 3, 200, 200);
  Bytes body(written.bytes.begin() + 128, written.bytes.end());
  EXPECT_EQ(body, (Bytes{0x00, 0x09, 0x80, 0x04, 0x00, 0x01, 0x00, 0x02, 0x80, 0x09, 0x80, 0x04}));
  RasterPageRead read = ReadRasterBytes(written.bytes, 0);
  EXPECT_EQ(read.picture, page);
  EXPECT_EQ(read.status, kRioEndOfPage);
}

TEST(NativeRunLength, ResolutionsSurviveARoundTrip) {
  struct Case {
    double x, y;
    double readX, readY;
  } cases[] = {{300, 150, 300, 150}, {0, 0, 200, 200}, {72.5, 400, 72.5, 400}, {96.04, 0, 96, 200}};
  BitPicture page = ModelFromRows(10, {{1, 3}});
  for (const Case& c : cases) {
    RasterPageWrite written = WriteRasterBytes(page, 3, c.x, c.y);
    EXPECT_EQ(written.xResolution, c.x == 0 ? 200 : c.x);
    EXPECT_EQ(written.yResolution, c.y == 0 ? 200 : c.y);
    RasterPageRead read = ReadRasterBytes(written.bytes, 3);
    EXPECT_DOUBLE_EQ(read.xResolution, c.readX) << c.x;
    EXPECT_DOUBLE_EQ(read.yResolution, c.readY) << c.y;
    // The writer's 38 zero bytes after the fields come back as the extension block.
    EXPECT_TRUE(read.hasExtension);
    EXPECT_EQ(read.extension, Bytes(38, 0));
  }
  RasterPageWrite unset = WriteRasterBytes(page, 3, 0, 0);
  EXPECT_EQ(Bytes(unset.bytes.begin() + 18, unset.bytes.begin() + 26),
            (Bytes{0, 0, 0x07, 0xD0, 0, 0, 0x07, 0xD0}));
}

TEST(NativeRunLength, RandomPagesRoundTrip) {
  std::mt19937 random(11);
  const std::pair<std::uint32_t, std::uint32_t> sizes[] = {
      {1, 1}, {7, 33}, {64, 100}, {40, 257}, {3, 32767}};
  for (auto [rows, columns] : sizes) {
    BitPicture page = RandomBlockPicture(rows, columns, random);
    if (columns == 32767) {
      for (std::uint32_t x = 0; x < columns; ++x) page.set(x, 0, 1);  // one run, full width
    }
    RasterPageWrite written = WriteRasterBytes(page, 3, 200, 200);
    ASSERT_EQ(written.openStatus, 0);
    ASSERT_EQ(written.streamOk, 1);
    RasterPageRead read = ReadRasterBytes(written.bytes, 0);
    EXPECT_EQ(read.format, 3);
    EXPECT_EQ(read.status, kRioEndOfPage);
    EXPECT_EQ(read.warning, 0);
    EXPECT_EQ(read.picture, page) << rows << " x " << columns;
  }
}

TEST(NativeRunLength, TextFromAnIndependentToolRoundTrips) {
  if (!ToolAvailable("pbmtext")) GTEST_SKIP() << "netpbm (pbmtext) is not installed";
  auto text = PbmFromCommand("pbmtext 'Raster run edge case: |||'");
  ASSERT_TRUE(text.has_value());
  RasterPageRead read = ReadRasterBytes(WriteRasterBytes(*text, 3, 300, 300).bytes, 0);
  EXPECT_EQ(read.picture, *text);
  EXPECT_EQ(read.status, kRioEndOfPage);
}

TEST(NativeRunLength, FinishPadsMissingRowsKeepingTheLastRun) {
  BitPicture page = ModelFromRows(10, {{1, 2}, {}, {4, 10}, {}, {}});
  RasterPageWrite written = WriteRasterBytes(page, 3, 200, 200, 3);
  EXPECT_EQ(written.closeResult, 0);
  RasterPageRead read = ReadRasterBytes(written.bytes, 3);
  EXPECT_EQ(read.status, kRioEndOfPage);
  EXPECT_EQ(read.picture, page);  // five rows, row 3 with its run to the edge
  // A page closed before any row: header and empty rows.
  RasterPageWrite none = WriteRasterBytes(page, 3, 200, 200, 0);
  RasterPageRead blank = ReadRasterBytes(none.bytes, 3);
  EXPECT_EQ(blank.status, kRioEndOfPage);
  EXPECT_EQ(blank.picture, BitPicture(5, 10));
}

TEST(NativeRunLength, BadRowsAreRepairedAndFlagged) {
  HeaderFields fields;
  fields.rows = 2;
  struct Case {
    Bytes body;
    std::vector<std::int32_t> firstRow;
    int warning;
  } cases[] = {
      // Runs 0-3 and 3-5 overlap: one run {0, 6}.
      {{0x00, 0x03, 0x00, 0x04, 0x00, 0x05, 0x80, 0x03}, {0, 6}, kRioBadData},
      // Touching runs are merged as well.
      {{0x00, 0x02, 0x00, 0x02, 0x00, 0x04, 0x80, 0x02}, {1, 5}, kRioBadData},
      // A run past the last column is cut to the page.
      {{0x00, 0x0C, 0x80, 0x05}, {8, 10}, kRioBadColumns},
      // A run starting before column 0.
      {{0x00, 0x02, 0x80, 0x06}, {0, 3}, kRioBadColumns},
  };
  for (const Case& c : cases) {
    Bytes body = c.body;
    body.insert(body.end(), {0x80, 0x09, 0x80, 0x00});
    RasterPageRead read = ReadRasterBytes(ConcatNativeBytes(Header(fields), body), 3);
    ASSERT_EQ(read.openStatus, 0);
    EXPECT_TRUE(read.wellFormed);
    EXPECT_EQ(read.warning, c.warning);
    EXPECT_EQ(read.status, kRioEndOfPage);
    EXPECT_EQ(read.picture, ModelFromRows(10, {c.firstRow, {}}));
  }
  // Far more records than a 10-column row can hold: the extras are dropped, not stored.
  Bytes flood;
  for (int i = 0; i < 5000; ++i) flood.insert(flood.end(), {0x00, 0x01, 0x00, 0x01});
  flood.insert(flood.end(), {0x00, 0x09, 0x80, 0x00, 0x80, 0x09, 0x80, 0x00});
  RasterPageRead read = ReadRasterBytes(ConcatNativeBytes(Header(fields), flood), 3);
  EXPECT_EQ(read.warning, kRioBadData);
  EXPECT_EQ(read.picture, ModelFromRows(10, {{1, 2}, {}}));
}

TEST(NativeRunLength, HeaderRefusalsAndTolerances) {
  HeaderFields zuv;
  zuv.magic = "ZUV ";
  HeaderFields kindG3;
  kindG3.kind = 1;
  HeaderFields fixed5;
  fixed5.fixed5 = 0;
  HeaderFields fixed7;
  fixed7.fixed7 = 3;
  HeaderFields wide;
  wide.columns = 0x80000010;
  HeaderFields tall;
  tall.rows = (1u << 20) + 1;
  HeaderFields hugeExtension;
  hugeExtension.length = 0x7FFFFFFF;
  const Bytes row = {0x80, 0x09, 0x80, 0x00};
  struct Case {
    Bytes bytes;
    int format;
    int openStatus;
    int warning;
  } cases[] = {
      {ConcatNativeBytes(Header(zuv), row), 0, 0, kRioBadHeader},
      {ConcatNativeBytes(Header(zuv), row), 3, 0, kRioBadHeader},
      {ConcatNativeBytes(Header(kindG3), row), 3, kRioBadHeader, 0},
      {ConcatNativeBytes(Header(fixed5), row), 3, kRioBadHeader, 0},
      {ConcatNativeBytes(Header(fixed7), row), 3, kRioBadHeader, 0},
      {ConcatNativeBytes(Header(wide), row), 3, kRioBadColumns, 0},
      {ConcatNativeBytes(Header(tall), row), 3, kRioBadRows, 0},
      {Header(hugeExtension), 3, kRioBadHeader, 0},
      {Prefix(Header(HeaderFields{}), 60), 3, kRioStreamError, 0},
      {Prefix(Header(HeaderFields{}), 100), 0, kRioStreamError, 0},
  };
  for (const Case& c : cases) {
    RasterPageRead read = ReadRasterBytes(c.bytes, c.format);
    EXPECT_EQ(read.openStatus, c.openStatus);
    if (c.openStatus == 0) {
      EXPECT_EQ(read.warning, c.warning);
      EXPECT_EQ(read.status, kRioEndOfPage);
    }
  }
  // An extension area announced by the header is handed out whole.
  HeaderFields longer;
  longer.length = 100;
  Bytes withExtension = Header(longer);
  for (int i = 90; i < 100; ++i) withExtension[std::size_t(i)] = std::uint8_t(i);
  RasterPageRead read = ReadRasterBytes(ConcatNativeBytes(withExtension, row), 3);
  EXPECT_EQ(read.openStatus, 0);
  EXPECT_EQ(read.extension, (Bytes{90, 91, 92, 93, 94, 95, 96, 97, 98, 99}));
}

TEST(NativeRunLength, TruncatedBodyIsAStreamError) {
  HeaderFields fields;
  fields.rows = 3;
  Bytes bytes = ConcatNativeBytes(Header(fields), {0x00, 0x09, 0x80, 0x00, 0x00, 0x02});
  RasterPageRead read = ReadRasterBytes(bytes, 3);
  EXPECT_EQ(read.picture.rows, 1u);
  EXPECT_EQ(read.status, kRioStreamError);
}

TEST(NativeRunLength, OpenWithoutMemoryFailsCleanly) {
  RastScratchScope scope;
  BitPicture page = ModelFromRows(10, {{2, 5}});
  Bytes bytes = WriteRasterBytes(page, 3, 200, 200).bytes;
  std::FILE* file = std::tmpfile();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  Stream* stream = rioOpenStream(file, "r");
  ASSERT_EQ(rioStreamMakeSeekable(stream), 0);
  std::uint64_t blocks = heapfault::LiveBlocks();
  // The control block, the look-ahead, the coder state and the row buffer.
  for (std::uint64_t n = 1; n <= 4; ++n) {
    ASSERT_EQ(rioStreamSeek(stream, 0), 0);
    int status = 0;
    heapfault::FailNthAllocation(n);
    EXPECT_EQ(rioOpenRasterInput(stream, 0, &status, nullptr), nullptr) << n;
    heapfault::FailNthAllocation(0);
    EXPECT_EQ(status, kRioNoMemory) << n;
    EXPECT_EQ(heapfault::LiveBlocks(), blocks) << n;
  }
  rioCloseStream(stream);
  std::fclose(file);
}

}  // namespace

}  // namespace rio_native_runlength_test
