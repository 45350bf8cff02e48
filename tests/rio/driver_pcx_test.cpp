// One-bit PCX (id 20): header and line coding byte for byte, round trips, files exchanged with
// netpbm and ImageMagick, and refusals of damaged or hostile files.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/pbm_bridge.h"
#include "tests/support/rio/device_rows.h"
#include "tests/support/rio/raster_page.h"
#include "tests/support/temp_file.h"

namespace rio_driver_pcx_test {

namespace {

constexpr int kPcx = 20;
constexpr std::size_t kHeaderBytes = 128;

// Stores the low 16 bits of value, low byte first, over bytes that must already exist: 300 becomes
// 2C 01.
void PutLittle16(Bytes& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = std::uint8_t(value);
  bytes[at + 1] = std::uint8_t(value >> 8);
}

// The defaults describe a valid picture of one row and 16 columns, so a test changes only the
// field it is about. The maxima are inclusive: xMax 15 means 16 columns, which fill the 2 bytes
// per line.
struct HeaderFields {
  std::uint8_t bitsPerPixel = 1;
  std::uint8_t planes = 1;
  std::uint32_t xMin = 0, yMin = 0, xMax = 15, yMax = 0;
  std::uint32_t bytesPerLine = 2;
};

// Builds a header by hand for the reader's tests. It differs from what our writer produces: byte 1
// is 5 where the writer puts 0, and the palette stays all zero. DamagedLines still expects clear
// bits to read as black, so the polarity must not depend on these palette bytes.
Bytes Header(const HeaderFields& fields) {
  Bytes bytes(kHeaderBytes, 0);
  bytes[0] = 10;
  bytes[1] = 5;
  bytes[2] = 1;
  bytes[3] = fields.bitsPerPixel;
  PutLittle16(bytes, 4, fields.xMin);
  PutLittle16(bytes, 6, fields.yMin);
  PutLittle16(bytes, 8, fields.xMax);
  PutLittle16(bytes, 10, fields.yMax);
  bytes[65] = fields.planes;
  PutLittle16(bytes, 66, fields.bytesPerLine);
  return bytes;
}

// The coded lines after the header. The file must hold at least 128 bytes, or the range would
// start past its end.
Bytes Body(const Bytes& bytes) { return Bytes(bytes.begin() + kHeaderBytes, bytes.end()); }

// One row with the columns from first up to, but not including, end set to black. Equal bounds
// give a white row.
BitPicture PcxRowOf(std::uint32_t columns, std::uint32_t first, std::uint32_t end) {
  BitPicture picture(1, columns);
  for (std::uint32_t x = first; x < end; ++x) picture.set(x, 0, 1);
  return picture;
}

// Both colours present, so that every tool keeps a two-entry palette.
BitPicture TwoColourPicture(std::uint32_t rows, std::uint32_t columns, std::mt19937& random) {
  BitPicture picture = RandomBlockPicture(rows, columns, random);
  picture.set(0, 0, 1);
  // The opposite corner from the pixel set above, so the picture needs more than one pixel; with a
  // single one this would undo the black. Zero rows or columns would wrap the subtraction.
  picture.set(columns - 1, rows - 1, 0);
  return picture;
}

TEST(Pcx, WritesAStandardHeader) {
  BitPicture picture(3, 17);
  // The fraction is there to show that resolutions are cut, not rounded: 300.7 is stored as 300.
  RasterPageWrite written = WriteRasterBytes(picture, kPcx, 300.7, 200);
  ASSERT_EQ(written.openStatus, 0);
  EXPECT_EQ(written.streamOk, 1);
  ASSERT_GE(written.bytes.size(), kHeaderBytes);
  Bytes expected(kHeaderBytes, 0);
  expected[0] = 10;
  expected[2] = 1;
  expected[3] = 1;
  // The header holds the last index, not the count, so 17 columns give 16 and 3 rows give 2.
  PutLittle16(expected, 8, 16);   // last column
  PutLittle16(expected, 10, 2);   // last row
  PutLittle16(expected, 12, 300);
  PutLittle16(expected, 14, 200);
  // Palette entry 0 black, entry 1 white: the colours of a clear and a set bit.
  for (std::size_t at = 19; at < 22; ++at) expected[at] = 255;
  expected[65] = 1;
  // 17 columns need 3 bytes, which are rounded up to 4.
  PutLittle16(expected, 66, 4);  // lines of whole 16-bit words
  expected[68] = 2;
  EXPECT_EQ(Bytes(written.bytes.begin(), written.bytes.begin() + kHeaderBytes), expected);
}

TEST(Pcx, CodesLinesByteForByte) {
  struct Case {
    const char* what;
    BitPicture row;
    Bytes line;
  };
  // White is a set bit, so the pixels are stored inverted. A byte with its two top bits set is a
  // count, with the number in the low six bits; 63 is therefore the longest run, and 70 bytes
  // split into 63 (FF) and 7 (C7). A single byte of C0 or more would be taken for a count, so F0
  // is written as C1 F0, while 7F can stand alone.
  const std::vector<Case> cases = {
      {"white line of 8 bytes", PcxRowOf(64, 0, 0), {0xC8, 0xFF}},
      {"pixels 4 to 7 black", PcxRowOf(16, 4, 8), {0xC1, 0xF0, 0xC1, 0xFF}},
      {"pixel 0 black", PcxRowOf(16, 0, 1), {0x7F, 0xC1, 0xFF}},
      {"all black", PcxRowOf(16, 0, 16), {0xC2, 0x00}},
      {"70 white bytes in two runs", PcxRowOf(560, 0, 0), {0xFF, 0xFF, 0xC7, 0xFF}},
      // Pixels past the last column are white, as is the padding byte.
      {"9 black columns", PcxRowOf(9, 0, 9), {0x00, 0x7F}},
  };
  for (const Case& c : cases) {
    RasterPageWrite written = WriteRasterBytes(c.row, kPcx, 0, 0);
    EXPECT_EQ(Body(written.bytes), c.line) << c.what;
    // Comparing whole pictures also checks that the white padding does not come back as extra
    // columns.
    EXPECT_EQ(ReadRasterBytes(written.bytes, kPcx).picture, c.row) << c.what;
  }
}

TEST(Pcx, RoundTripsThroughDetection) {
  std::mt19937 random(20);
  // 15, 16 and 17 lie around the 16-bit word to which lines are padded; a single column is almost
  // all padding.
  for (std::uint32_t columns : {1u, 15u, 16u, 17u, 100u, 1000u}) {
    BitPicture picture = RandomBlockPicture(37, columns, random);
    RasterPageWrite written = WriteRasterBytes(picture, kPcx, 400, 300.9);
    // Format 0 leaves the reader to recognise the file by its contents, which the check of
    // read.format confirms.
    RasterPageRead read = ReadRasterBytes(written.bytes, 0);
    ASSERT_EQ(read.openStatus, 0) << columns;
    EXPECT_EQ(read.format, kPcx);
    // Here -1 is the normal end of the page, reached after the last row, not a failure.
    EXPECT_EQ(read.status, -1);
    EXPECT_EQ(read.xResolution, 400);
    EXPECT_EQ(read.yResolution, 300);
    EXPECT_EQ(read.picture, picture) << columns;
  }
}

TEST(Pcx, NetpbmReadsOurFiles) {
  if (!ToolAvailable("pcxtoppm")) GTEST_SKIP() << "netpbm (pcxtoppm) is not installed";
  std::mt19937 random(21);
  for (std::uint32_t columns : {8u, 17u, 64u, 333u}) {
    BitPicture picture = TwoColourPicture(29, columns, random);
    TempFile file(".pcx");
    ASSERT_TRUE(WriteFileBytes(file.path(), WriteRasterBytes(picture, kPcx, 200, 200).bytes));
    // pcxtoppm gives a colour picture, which has to be brought back to one bit. The plain
    // threshold keeps each pixel as it is, where pgmtopbm's default dithering could move black
    // dots about.
    auto seen = PbmFromCommand("pcxtoppm '" + file.path() +
                               "' 2>/dev/null | ppmtopgm | pgmtopbm -threshold");
    ASSERT_TRUE(seen.has_value()) << columns;
    EXPECT_EQ(*seen, picture) << columns;
  }
}

TEST(Pcx, WeReadNetpbmFiles) {
  if (!ToolAvailable("ppmtopcx")) GTEST_SKIP() << "netpbm (ppmtopcx) is not installed";
  std::mt19937 random(22);
  // netpbm pads lines to whole bytes only, so odd byte counts per line occur here.
  for (std::uint32_t columns : {8u, 17u, 33u, 200u}) {
    BitPicture picture = TwoColourPicture(19, columns, random);
    TempFile pbm(".pbm");
    TempFile pcx(".pcx");
    ASSERT_TRUE(WritePbmFile(pbm.path(), picture));
    ASSERT_EQ(std::system(("ppmtopcx '" + pbm.path() + "' > '" + pcx.path() + "' 2>/dev/null").c_str()),
              0);
    RasterPageRead read = ReadRasterBytes(ReadFileBytes(pcx.path()), 0);
    ASSERT_EQ(read.openStatus, 0) << columns;
    EXPECT_EQ(read.status, -1);
    EXPECT_EQ(read.picture, picture) << columns;
  }
}

// ImageMagick 6 takes a set bit of a one-bit PCX as black whatever the header palette says, the
// reverse of the format's convention that netpbm and we follow: its pictures must match ours
// pixel for pixel up to that polarity.
bool EqualUpToPolarity(const BitPicture& seen, const BitPicture& picture) {
  // Each comparison covers the whole picture, so a result with only some of its pixels inverted
  // fails both.
  return seen == picture || seen == Not(picture);
}

TEST(Pcx, ImageMagickReadsOurFiles) {
  if (!ToolAvailable("convert")) GTEST_SKIP() << "ImageMagick (convert) is not installed";
  std::mt19937 random(23);
  // Both widths leave unused bits in the last pixel byte, 7 of them for 9 columns and 1 for 71,
  // and 71 columns also need a padding byte to make 10.
  for (std::uint32_t columns : {9u, 71u}) {
    BitPicture picture = TwoColourPicture(13, columns, random);
    TempFile file(".pcx");
    ASSERT_TRUE(WriteFileBytes(file.path(), WriteRasterBytes(picture, kPcx, 200, 200).bytes));
    auto seen = PbmFromCommand("convert 'pcx:" + file.path() + "' pbm:- 2>/dev/null");
    ASSERT_TRUE(seen.has_value()) << columns;
    EXPECT_TRUE(EqualUpToPolarity(*seen, picture)) << columns;
  }
}

TEST(Pcx, WeReadImageMagickFiles) {
  if (!ToolAvailable("convert")) GTEST_SKIP() << "ImageMagick (convert) is not installed";
  std::mt19937 random(24);
  for (std::uint32_t columns : {16u, 71u}) {
    BitPicture picture = TwoColourPicture(13, columns, random);
    TempFile pbm(".pbm");
    TempFile gif(".gif");
    TempFile pcx(".pcx");
    ASSERT_TRUE(WritePbmFile(pbm.path(), picture));
    // ImageMagick writes one bit per pixel only from a palette picture.
    std::string command = "convert '" + pbm.path() + "' -type palette 'gif:" + gif.path() +
                          "' && convert 'gif:" + gif.path() + "' 'pcx:" + pcx.path() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Bytes bytes = ReadFileBytes(pcx.path());
    ASSERT_GT(bytes.size(), kHeaderBytes);
    // Tells a file the tool wrote in another depth, which our reader refuses with -11, from a
    // failure of the reader itself.
    ASSERT_EQ(bytes[3], 1) << "not a one-bit file";
    RasterPageRead read = ReadRasterBytes(bytes, 0);
    ASSERT_EQ(read.openStatus, 0) << columns;
    EXPECT_TRUE(EqualUpToPolarity(read.picture, picture)) << columns;
  }
}

TEST(Pcx, RefusesHeadersItCannotRead) {
  struct Case {
    const char* what;
    HeaderFields fields;
    int openStatus;
  };
  // Takes the valid default fields, applies one change and returns them, so each case below is
  // wrong in a single respect.
  auto with = [](auto change) {
    HeaderFields fields;
    change(fields);
    return fields;
  };
  // An xMax of 16 makes 17 columns, which need 3 bytes where the header still announces 2.
  // Reversed bounds give the same codes as an empty page does on writing: -14 for columns, -15 for
  // rows.
  const std::vector<Case> cases = {
      {"8 bits per pixel", with([](HeaderFields& f) { f.bitsPerPixel = 8; }), -11},
      {"3 planes", with([](HeaderFields& f) { f.planes = 3; }), -11},
      {"lines shorter than the row", with([](HeaderFields& f) { f.xMax = 16; }), -11},
      {"no bytes per line", with([](HeaderFields& f) { f.bytesPerLine = 0; }), -11},
      {"last column before the first", with([](HeaderFields& f) { f.xMin = 5, f.xMax = 3; }), -14},
      {"last row before the first", with([](HeaderFields& f) { f.yMin = 2, f.yMax = 1; }), -15},
  };
  for (const Case& c : cases) {
    // C2 FF is a complete white line for the default 16 columns, so the refusal comes from the
    // header and not from missing data.
    EXPECT_EQ(ReadRasterBytes(Concat(Header(c.fields), {0xC2, 0xFF}), kPcx).openStatus,
              c.openStatus)
        << c.what;
  }
  Bytes header = Header(HeaderFields{});
  // The first 100 bytes are intact, yet a header shorter than 128 bytes is refused as cut off.
  EXPECT_EQ(ReadRasterBytes(Bytes(header.begin(), header.begin() + 100), 0).openStatus, -10);
}

TEST(Pcx, DamagedLines) {
  HeaderFields fields;
  fields.yMax = 1;  // two rows of 16 columns
  // A count byte reaching past the line end is cut there; the next line starts afresh.
  RasterPageRead overrun =
      ReadRasterBytes(Concat(Header(fields), {0xFF, 0x00, 0x7F, 0xC1, 0xFE}), kPcx);
  ASSERT_EQ(overrun.openStatus, 0);
  EXPECT_EQ(overrun.status, -1);
  ASSERT_EQ(overrun.picture.rows, 2u);
  // FF 00 asks for 63 black bytes, but the line holds 2; the other 61 are dropped and do not spill
  // into row 1.
  EXPECT_EQ(ModelRowRuns(overrun.picture, 0), (std::vector<std::int32_t>{0, 16, -1, -1}));
  // Row 1 is 7F FE, whose clear bits are pixels 0 and 15.
  EXPECT_EQ(ModelRowRuns(overrun.picture, 1), (std::vector<std::int32_t>{0, 1, 15, 16, -1, -1}));
  // A count of 0 stores nothing.
  RasterPageRead zero = ReadRasterBytes(Concat(Header(fields), {0xC0, 0x00, 0xC2, 0x00, 0xC2, 0xFF}), kPcx);
  EXPECT_EQ(zero.status, -1);
  // The empty count leaves both lines in place: C2 00 makes one row of 16 black pixels and C2 FF a
  // white one.
  EXPECT_EQ(zero.picture.blackCount(), 16u);
  // Files that end inside a line, or between a count byte and its value.
  for (Bytes body : {Bytes{0xC2, 0xFF, 0x00}, Bytes{0xC2, 0xFF, 0xC2}}) {
    RasterPageRead cut = ReadRasterBytes(Concat(Header(fields), body), kPcx);
    EXPECT_EQ(cut.status, -10);
    // Only the complete first row is delivered; the started second one is left out, and the status
    // tells the caller that the file was cut.
    EXPECT_EQ(cut.picture.rows, 1u);
  }
}

TEST(Pcx, RefusesPagesItCannotDescribe) {
  struct Case {
    std::uint32_t rows, columns;
    int openStatus;
  };
  // 65536 is the limit in both directions because the header stores the last index, 65535, in 16
  // bits.
  for (const Case& c : std::vector<Case>{{1, 65537, -14}, {65537, 1, -15}, {0, 8, -15}, {8, 0, -14}}) {
    EXPECT_EQ(WriteRasterBytes(BitPicture(c.rows, c.columns), kPcx, 0, 0, 0).openStatus, c.openStatus)
        << c.rows << "x" << c.columns;
  }
  BitPicture widest(1, 65536);
  // Blackens the very last column, so a width or position cut to 16 bits would show in the picture
  // read back.
  widest.set(65535, 0, 1);
  RasterPageWrite written = WriteRasterBytes(widest, kPcx, 0, 0);
  ASSERT_EQ(written.openStatus, 0);
  EXPECT_EQ(ReadRasterBytes(written.bytes, kPcx).picture, widest);
}

}  // namespace

}  // namespace rio_driver_pcx_test
