// HP raster streams, write-only: RTL (8), NovaJET (19) and PCL (14). Command bytes as the
// devices expect them, and every row decoded again (method 1 for RTL and NovaJET, raw for PCL)
// so that the pixels are checked, not only the bytes.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/rio/device_rows.h"
#include "tests/support/rio/raster_page.h"

namespace rio_driver_hp_raster_test {

namespace {

constexpr int kRtl = 8;
constexpr int kPcl = 14;
constexpr int kNovaJet = 19;

// The escape stands in its own literal because a hex escape takes in every hex digit that follows:
// "\x1bE" would be read as one character 0x1BE.
std::string Esc(const std::string& command) { return "\x1b" + command; }

// The data of every raster row command (ESC "*b" n "W" and n bytes) between the command that
// ends the header and the end commands.
std::optional<std::vector<Bytes>> RowData(const Bytes& stream, const std::string& headerEnd,
                                          std::size_t endBytes) {
  // Walks the commands by their byte counts and never searches inside row data, so an ESC byte
  // among the pixels is not taken for a command. Anything other than a row command before the end
  // commands gives nullopt, as does a missing header end.
  std::string text(stream.begin(), stream.end());
  std::size_t at = text.find(headerEnd);
  if (at == std::string::npos || stream.size() < endBytes) return std::nullopt;
  at += headerEnd.size();
  // The size check above keeps this unsigned subtraction from wrapping.
  const std::size_t stop = stream.size() - endBytes;
  const std::string lead = Esc("*b");
  std::vector<Bytes> rows;
  while (at < stop) {
    if (text.compare(at, lead.size(), lead) != 0) return std::nullopt;
    at += lead.size();
    std::size_t count = 0;
    while (at < stop && std::isdigit(stream[at])) count = count * 10 + (stream[at++] - '0');
    // Checks the count against the bytes left before the end commands, so the copy below stays
    // inside the row area. A count of 0 is valid and yields an empty row.
    if (at >= stop || stream[at++] != 'W' || stop - at < count) return std::nullopt;
    rows.emplace_back(stream.begin() + at, stream.begin() + at + count);
    at += count;
  }
  return rows;
}

// Each is the last command of its header. RTL also sends "*b1M", but "*r1A" follows it there, so
// the two formats need different markers.
const std::string kRtlHeaderEnd = Esc("*r1A");
const std::string kNovaJetHeaderEnd = Esc("*b1M");
const std::string kPclHeaderEnd = Esc("*r0A");

// Undoes method 1: pairs {count - 1, byte}.
Bytes DecodeMethod1(const Bytes& data) {
  // The pair {0x02, 0xFF} becomes three 0xFF bytes. The sum data[i] + 1 is an int, so a count byte
  // of 0xFF means 256 and does not wrap to 0.
  Bytes bytes;
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) bytes.insert(bytes.end(), data[i] + 1, data[i + 1]);
  return bytes;
}

// The pixels of packed rows (black = 1, bit 7 first), missing bytes white.
Bytes RtlHeader(const std::string& plotSize, std::uint32_t columns, std::uint32_t resolution) {
  // The plot size is set in HP-GL/2 mode, between "%0B" and "%1A"; the raster commands come after
  // the return to RTL. Width, resolution and compression method must precede "*r1A", which starts
  // the raster.
  return TextBytes(Esc("E") + Esc("%0B") + "BP5,1;" + plotSize + "PUPA0,0;" + Esc("%1A") + Esc("&a1N") +
              Esc("*r" + std::to_string(columns) + "S") + Esc("*t" + std::to_string(resolution) + "R") +
              Esc("v0a0b0c1I") + Esc("*b1M") + Esc("*r1A"));
}

// Ends the raster, goes back to HP-GL/2 so that PG can eject the page, then resets the device.
const Bytes kRtlEnd = TextBytes(Esc("*rC") + Esc("%0B") + "PG;" + Esc("E"));

Bytes NovaJetHeader(std::uint32_t columns, std::uint32_t resolution) {
  // No HP-GL/2 part and no start command: rows follow directly after the method is chosen, and the
  // stream ends with a plain reset of two bytes.
  return TextBytes(Esc("E") + Esc("*r" + std::to_string(columns) + "S") +
              Esc("*t" + std::to_string(resolution) + "R") + Esc("*b1M"));
}

Bytes PclHeader(std::uint32_t rows, std::uint32_t columns, std::uint32_t resolution) {
  // The row count is part of this header, unlike the other two, and method 0 means that rows are
  // sent uncompressed.
  return TextBytes(Esc("E") + Esc("&l0E") + Esc("*p60Y") + Esc("*t" + std::to_string(resolution) + "R") +
              Esc("*b0M") + Esc("*r" + std::to_string(rows) + "T") +
              Esc("*r" + std::to_string(columns) + "S") + Esc("*r0A"));
}

const Bytes kPclEnd = TextBytes(Esc("*rB") + Esc("E"));

TEST(HpRaster, RtlStreamOfTheWorkedPage) {
  // 300 x 100 at 100 dpi across and 50 down: the plot is wider than long, so the length is the
  // width (3037, from 3037.84) plus one.
  BitPicture page(100, 300);
  RasterPageWrite written = WriteRasterBytes(page, kRtl, 100, 50);
  ASSERT_EQ(written.openStatus, 0);
  EXPECT_EQ(written.writeStatus, 0);
  EXPECT_EQ(written.closeResult, 0);
  Bytes rows;
  for (int i = 0; i < 100; ++i) rows = Concat(rows, TextBytes(Esc("*b0W")));
  // The width is 299 x 1016 / 100 = 3037.84, cut to 3037. The rows would give only 99 x 1016 / 50
  // = 2011. White rows still need a "*b0W" each, or the page would be shorter.
  EXPECT_EQ(written.bytes, Concat(Concat(RtlHeader("PS3038,3037;", 300, 100), rows), kRtlEnd));
}

TEST(HpRaster, RtlPlotSizeFollowsTheLongerSide) {
  // 1000 x 2000 at 200 dpi: longer than wide, so the length comes from the rows.
  RasterPageWrite written = WriteRasterBytes(BitPicture(2000, 1000), kRtl, 200, 200, 1);
  Bytes expected = RtlHeader("PS10154,5074;", 1000, 200);
  ASSERT_GE(written.bytes.size(), expected.size());
  EXPECT_EQ(Bytes(written.bytes.begin(), written.bytes.begin() + expected.size()), expected);
  // Without resolutions the device is told 200 dots per inch.
  RasterPageWrite unset = WriteRasterBytes(BitPicture(2000, 1000), kRtl, 0, 0, 1);
  EXPECT_EQ(Bytes(unset.bytes.begin(), unset.bytes.begin() + expected.size()), expected);
}

TEST(HpRaster, Method1RowsByteForByte) {
  struct Case {
    const char* what;
    std::uint32_t columns;
    // Runs are pairs of first column and end column, the end not included: {3, 5, 9, 12} blackens
    // 3-4 and 9-11, giving bytes 0x18 and 0x70.
    std::vector<std::int32_t> runs;
    Bytes data;
  };
  // White bytes after the last black one are not sent: the run {40, 41} of 64 columns codes five
  // white bytes and 0x80, and the last two bytes are left out.
  const std::vector<Case> cases = {
      {"two runs in two bytes", 16, {3, 5, 9, 12}, {0x00, 0x18, 0x00, 0x70}},
      {"three black bytes", 24, {0, 24}, {0x02, 0xFF}},
      {"column 8 of 9", 9, {8, 9}, {0x00, 0x00, 0x00, 0x80}},
      {"last column of 13", 13, {12, 13}, {0x00, 0x00, 0x00, 0x08}},
      {"white bytes gathered", 64, {40, 41}, {0x04, 0x00, 0x00, 0x80}},
      {"edge byte, then whole black bytes", 32, {3, 24}, {0x00, 0x1F, 0x01, 0xFF}},
      {"run ending on a byte edge", 24, {4, 16}, {0x00, 0x0F, 0x00, 0xFF}},
      {"no runs", 16, {}, {}},
  };
  for (const Case& c : cases) {
    BitPicture row = PictureOfRuns(c.columns, {c.runs});
    for (int format : {kRtl, kNovaJet}) {
      RasterPageWrite written = WriteRasterBytes(row, format, 200, 200);
      auto rows = format == kRtl ? RowData(written.bytes, kRtlHeaderEnd, kRtlEnd.size())
                                 : RowData(written.bytes, kNovaJetHeaderEnd, 2);
      ASSERT_TRUE(rows.has_value()) << c.what;
      ASSERT_EQ(rows->size(), 1u) << c.what;
      EXPECT_EQ((*rows)[0], c.data) << c.what;
    }
  }
  // Long white and black stretches are split into pairs of at most 255 bytes.
  BitPicture wide = PictureOfRuns(8 * 600, {{8 * 300, 8 * 600}});
  RasterPageWrite written = WriteRasterBytes(wide, kNovaJet, 200, 200);
  auto rows = RowData(written.bytes, kNovaJetHeaderEnd, 2);
  ASSERT_TRUE(rows.has_value());
  // 300 bytes of each colour split into 255 + 45, stored less one as 0xFE and 0x2C.
  EXPECT_EQ((*rows)[0], (Bytes{0xFE, 0x00, 0x2C, 0x00, 0xFE, 0xFF, 0x2C, 0xFF}));
}

TEST(HpRaster, RtlAndNovaJetRowsDecodeToThePicture) {
  std::mt19937 random(8);
  // The widths cover rows of less than a byte, one bit past a byte, and whole bytes.
  for (std::uint32_t columns : {1u, 9u, 64u, 1000u}) {
    BitPicture page = RandomBlockPicture(40, columns, random);
    RasterPageWrite rtl = WriteRasterBytes(page, kRtl, 300, 300);
    auto rtlRows = RowData(rtl.bytes, kRtlHeaderEnd, kRtlEnd.size());
    ASSERT_TRUE(rtlRows.has_value()) << columns;
    std::vector<Bytes> decoded;
    for (const Bytes& row : *rtlRows) decoded.push_back(DecodeMethod1(row));
    // Sized by the number of decoded rows, so a row command lost or added makes the comparison
    // fail. Decoded rows may be shorter than the picture, as trailing white is not sent.
    BitPicture seen(std::uint32_t(decoded.size()), columns);
    for (std::uint32_t y = 0; y < decoded.size(); ++y) SetRowFromPacked(seen, y, decoded[y]);
    EXPECT_EQ(seen, page) << columns;

    RasterPageWrite nova = WriteRasterBytes(page, kNovaJet, 300, 300);
    ASSERT_EQ(Bytes(nova.bytes.begin(), nova.bytes.begin() + NovaJetHeader(columns, 300).size()),
              NovaJetHeader(columns, 300));
    EXPECT_EQ(Bytes(nova.bytes.end() - 2, nova.bytes.end()), TextBytes(Esc("E")));
    auto novaRows = RowData(nova.bytes, kNovaJetHeaderEnd, 2);
    ASSERT_TRUE(novaRows.has_value());
    // Both formats must carry the same row data; only header and end differ, so decoding the RTL
    // rows covers NovaJET too.
    EXPECT_EQ(*novaRows, *rtlRows);
  }
}

TEST(HpRaster, PclStream) {
  BitPicture page = PictureOfRuns(12, {{0, 1}, {}, {4, 12}});
  // The header is expected to carry 150: the second resolution with its fraction cut off, not
  // rounded to 151.
  RasterPageWrite written = WriteRasterBytes(page, kPcl, 300, 150.7);
  ASSERT_EQ(written.openStatus, 0);
  Bytes rows = TextBytes(Esc("*b2W"));
  rows = Concat(rows, {0x80, 0x00});
  rows = Concat(rows, TextBytes(Esc("*b2W")));
  // PCL rows keep their full (12 + 7) / 8 = 2 bytes even when white, unlike the method 1 rows
  // above.
  rows = Concat(rows, {0x00, 0x00});
  rows = Concat(rows, TextBytes(Esc("*b2W")));
  rows = Concat(rows, {0x0F, 0xF0});
  EXPECT_EQ(written.bytes, Concat(Concat(PclHeader(3, 12, 150), rows), kPclEnd));

  std::mt19937 random(14);
  BitPicture noise = RandomBlockPicture(33, 77, random);
  // Without resolutions PCL falls back to 200, as RTL does.
  RasterPageWrite many = WriteRasterBytes(noise, kPcl, 0, 0);
  ASSERT_EQ(Bytes(many.bytes.begin(), many.bytes.begin() + PclHeader(33, 77, 200).size()),
            PclHeader(33, 77, 200));
  auto decoded = RowData(many.bytes, kPclHeaderEnd, kPclEnd.size());
  ASSERT_TRUE(decoded.has_value());
  BitPicture seen(std::uint32_t(decoded->size()), 77);
  for (std::uint32_t y = 0; y < decoded->size(); ++y) SetRowFromPacked(seen, y, (*decoded)[y]);
  EXPECT_EQ(seen, noise);
}

TEST(HpRaster, Refusals) {
  for (int format : {kRtl, kNovaJet, kPcl}) {
    EXPECT_EQ(ReadRasterBytes(TextBytes("anything"), format).openStatus, -16) << format;
    // BitPicture takes rows first, so this is a page without rows, and the next one a page without
    // columns; each has its own status.
    EXPECT_EQ(WriteRasterBytes(BitPicture(0, 8), format, 0, 0).openStatus, -15) << format;
    EXPECT_EQ(WriteRasterBytes(BitPicture(8, 0), format, 0, 0).openStatus, -14) << format;
  }
}

}  // namespace

}  // namespace rio_driver_hp_raster_test
