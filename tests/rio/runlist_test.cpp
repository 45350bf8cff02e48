#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "raster/rio/status.h"
#include "tests/support/rio/raster_page.h"

namespace rio_runlist_test {

namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kEndRecord = {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};

Bytes Record(std::uint32_t first, std::uint32_t end) {
  return {std::uint8_t(first >> 8),  std::uint8_t(first),    std::uint8_t(first >> 16),
          std::uint8_t(first >> 24), std::uint8_t(end >> 8), std::uint8_t(end),
          std::uint8_t(end >> 16),   std::uint8_t(end >> 24)};
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST(RunListRecords, WritesTheRecordLayout) {
  BitPicture page(2, 70000);
  for (std::uint32_t x = 300; x < 302; ++x) page.set(x, 0, 1);
  for (std::uint32_t x = 0; x < 65536; ++x) page.set(x, 1, 1);
  RasterPageWrite written = WriteRasterBytes(page, 1, 0, 0);
  ASSERT_EQ(written.openStatus, 0);
  EXPECT_EQ(written.streamOk, 1);
  EXPECT_EQ(written.bytes, Join({{0x01, 0x2C, 0x00, 0x00, 0x01, 0x2E, 0x00, 0x00},
                                 kEndRecord,
                                 {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00},
                                 kEndRecord}));
  // An empty row is the end record alone.
  EXPECT_EQ(WriteRasterBytes(BitPicture(1, 10), 1, 0, 0).bytes, kEndRecord);
}

TEST(RunListRecords, PageEndsAtEndOfFileOnARowBoundary) {
  std::mt19937 random(5);
  BitPicture page = RandomBlockPicture(10, 200, random);
  RasterPageRead read = ReadRasterBytes(WriteRasterBytes(page, 1, 0, 0).bytes, 1);
  ASSERT_EQ(read.openStatus, 0);
  EXPECT_EQ(read.rows, 32767);  // the file carries no size
  EXPECT_EQ(read.status, kRioEndOfPage);
  ASSERT_EQ(read.picture.rows, 10u);
  ASSERT_EQ(read.picture.columns, 32767u);
  for (std::uint32_t y = 0; y < 10; ++y) {
    for (std::uint32_t x = 0; x < 200; ++x) ASSERT_EQ(read.picture.at(x, y), page.at(x, y));
  }
  RasterPageRead empty = ReadRasterBytes({}, 1);
  EXPECT_EQ(empty.status, kRioEndOfPage);
  EXPECT_EQ(empty.picture.rows, 0u);
}

TEST(RunListRecords, PartialRowIsNotDelivered) {
  for (std::size_t cut : {4u, 8u, 12u}) {
    Bytes bytes = Join({Record(1, 3), kEndRecord, Record(5, 9), Record(10, 12)});
    bytes.resize(16 + cut);
    RasterPageRead read = ReadRasterBytes(bytes, 1);
    EXPECT_EQ(read.picture.rows, 1u) << cut;
    EXPECT_EQ(read.status, kRioBadRows) << cut;
  }
}

TEST(RunListRecords, IllegalRowsAreClippedToThePage) {
  struct Case {
    Bytes row;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
  } cases[] = {
      {Join({Record(5, 10), Record(8, 12)}), {{5, 12}}},
      {Join({Record(20, 30), Record(2, 4)}), {{20, 30}}},
      {Join({Record(7, 7), Record(9, 11)}), {{9, 11}}},
      {Join({Record(32760, 70000)}), {{32760, 32767}}},
      {Join({Record(0x80000000u, 0xFFFFFFF0u), Record(1, 2)}), {}},
  };
  for (const Case& c : cases) {
    RasterPageRead read = ReadRasterBytes(Join({c.row, kEndRecord}), 1);
    ASSERT_EQ(read.picture.rows, 1u);
    EXPECT_TRUE(read.wellFormed);
    EXPECT_EQ(read.warning, kRioBadData);
    BitPicture expected(1, 32767);
    for (auto [first, end] : c.runs) {
      for (std::uint32_t x = first; x < end; ++x) expected.set(x, 0, 1);
    }
    EXPECT_EQ(read.picture, expected);
  }
  // More records than a row can hold: read to the row's end record, extras dropped.
  Bytes flood;
  const Bytes one = Record(1, 2);
  for (int i = 0; i < 40000; ++i) flood.insert(flood.end(), one.begin(), one.end());
  RasterPageRead read = ReadRasterBytes(Join({flood, kEndRecord, Record(3, 4), kEndRecord}), 1);
  ASSERT_EQ(read.picture.rows, 2u);
  EXPECT_EQ(read.picture.at(1, 0), 1);
  EXPECT_EQ(read.picture.at(3, 1), 1);
  EXPECT_EQ(read.picture.blackCount(), 2u);
}

TEST(PlaceholderFormat, EveryOperationRefuses) {
  EXPECT_EQ(ReadRasterBytes(kEndRecord, 2).openStatus, kRioNotImplemented);
  EXPECT_EQ(WriteRasterBytes(BitPicture(1, 1), 2, 0, 0).openStatus, kRioNotImplemented);
}

}  // namespace

}  // namespace rio_runlist_test
