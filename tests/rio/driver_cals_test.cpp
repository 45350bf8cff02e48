#include "raster/rio/driver_cals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>

#include "raster/picture/scratch_heap.h"
#include "raster/rio/rcb.h"
#include "raster/rio/status.h"
#include "tests/rio/ccitt_test_rows.h"
#include "tests/support/pbm_bridge.h"
#include "tests/support/rio/raster_page.h"
#include "tests/support/temp_file.h"

namespace rio_driver_cals_test {

namespace {

using namespace ccitt_test;

constexpr int kCals = 6;
constexpr std::size_t kRecord = 128;
constexpr std::size_t kHeader = 16 * kRecord;

std::string Padded(const std::string& text) {
  std::string record = text.substr(0, kRecord);
  record.resize(kRecord, ' ');
  return record;
}

std::string Record(const std::vector<std::uint8_t>& bytes, int number) {
  return std::string(bytes.begin() + std::ptrdiff_t((number - 1) * kRecord),
                     bytes.begin() + std::ptrdiff_t(number * kRecord));
}

// A header of sixteen records; the records given replace the defaults.
std::vector<std::uint8_t> Header(const std::map<int, std::string>& records, int columns, int rows) {
  std::map<int, std::string> all = {
      {1, "srcdocid: NONE"}, {2, "dstdocid: NONE"}, {3, "txtfilid: NONE"}, {4, "figid: NONE"},
      {5, "srcgph: NONE"},   {6, "doccls: NONE"},   {7, "rtype: 1"},       {8, "rorient: 000,270"},
      {9, "rpelcnt: " + std::to_string(1000000 + columns).substr(1) + "," +
              std::to_string(1000000 + rows).substr(1)},
      {10, "rdensty: 0200"}, {11, "notes: NONE"},
  };
  for (const auto& [number, text] : records) all[number] = text;
  std::string header;
  for (int number = 1; number <= 16; ++number) header += Padded(all[number]);
  return std::vector<std::uint8_t>(header.begin(), header.end());
}

BitPicture SamplePage() {
  std::mt19937 random(7);
  return PictureOf(RandomRows(random, 20, 640), 640);
}

std::vector<std::uint8_t> WithBody(std::vector<std::uint8_t> header, const BitPicture& page) {
  std::vector<std::uint8_t> body = Encode(Code::G4, RowsOf(page), std::int32_t(page.columns));
  header.insert(header.end(), body.begin(), body.end());
  return header;
}

// Writes the page with id 6, handing the writer an extension block when one is given.
std::vector<std::uint8_t> WriteCals(const BitPicture& page, std::vector<char>* extension,
                                    int* warning = nullptr) {
  RastScratchScope scope;
  std::FILE* file = std::tmpfile();
  Stream* stream = rioOpenStream(file, "w");
  int status = 0;
  RCB* rcb = rioOpenRasterOutput(stream, int(page.columns), int(page.rows), kCals, &status,
                                 nullptr);
  EXPECT_NE(rcb, nullptr);
  rioSetXResolution(rcb, 300);
  if (extension != nullptr) {
    rioSetExtension(rcb, extension->data());
    rioSetExtensionSize(rcb, extension->size());
  }
  for (const Row& runs : RowsOf(page)) {
    Row row = runs;
    row.insert(row.end(), {-1, -1});
    std::copy(row.begin(), row.end(), rioGetRasterSline(rcb));
    EXPECT_EQ(rioWriteRasterSline(rcb), 0);
    rioSwapRasterSline(rcb);
  }
  if (warning != nullptr) *warning = rioGetWarningStatus(rcb);
  EXPECT_EQ(rioCloseRaster(rcb), 0);
  EXPECT_EQ(rioCloseStream(stream), 1);
  std::vector<std::uint8_t> bytes = FileBytes(file);
  std::fclose(file);
  return bytes;
}

TEST(Cals, WritesTheRecordsAndTheCodedPage) {
  BitPicture page = SamplePage();
  int warning = 0;
  std::vector<std::uint8_t> bytes = WriteCals(page, nullptr, &warning);
  // No orientation given: 270 is written, with a warning.
  EXPECT_EQ(warning, kRioBadHeader);
  const char* keywords[] = {"srcdocid", "dstdocid", "txtfilid", "figid", "srcgph", "doccls"};
  for (int number = 1; number <= 6; ++number) {
    EXPECT_EQ(Record(bytes, number), Padded(std::string(keywords[number - 1]) + ": NONE"));
  }
  EXPECT_EQ(Record(bytes, 7), Padded("rtype: 1"));
  EXPECT_EQ(Record(bytes, 8), Padded("rorient: 000,270"));
  EXPECT_EQ(Record(bytes, 9), Padded("rpelcnt: 000640,000020"));
  EXPECT_EQ(Record(bytes, 10), Padded("rdensty: 0300"));
  EXPECT_EQ(Record(bytes, 11), Padded("notes: NONE"));
  for (int number = 12; number <= 16; ++number) EXPECT_EQ(Record(bytes, number), Padded(""));
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + kHeader, bytes.end()),
            Encode(Code::G4, RowsOf(page), std::int32_t(page.columns)));

  RasterPageRead read = ReadRasterBytes(bytes, 0);
  ASSERT_EQ(read.openStatus, 0);
  EXPECT_EQ(read.format, kCals);
  EXPECT_EQ(read.status, kRioEndOfPage);
  EXPECT_EQ(read.picture, page);
  EXPECT_EQ(read.xResolution, 300);
  EXPECT_EQ(read.yResolution, 300);
  std::string block(read.extension.begin(), read.extension.end());
  EXPECT_EQ(block, std::string("Cals\0srcdocid: NONE\0dstdocid: NONE\0txtfilid: NONE\0"
                               "figid: NONE\0srcgph: NONE\0doccls: NONE\0notes: NONE\0",
                               5 + 15 * 3 + 12 + 13 + 13 + 12));
}

TEST(Cals, HeaderTextsSurviveAReadAndAWrite) {
  BitPicture page = SamplePage();
  std::map<int, std::string> texts = {
      {1, "srcdocid: DRAWING 42-117 REV C"},
      {2, "dstdocid: " + std::string(118, 'x')},
      {4, "figid: sheet 3   of 9"},
      {11, "notes: scanned at the north office"},
  };
  std::vector<std::uint8_t> original = WithBody(Header(texts, 640, 20), page);
  RasterPageRead read = ReadRasterBytes(original, 0);
  ASSERT_EQ(read.status, kRioEndOfPage);
  EXPECT_EQ(read.picture, page);
  std::vector<char> block(read.extension.begin(), read.extension.end());
  std::vector<std::uint8_t> written = WriteCals(page, &block);
  for (int number : {1, 2, 3, 4, 5, 6, 11}) {
    EXPECT_EQ(Record(written, number), Record(original, number)) << "record " << number;
  }
  EXPECT_EQ(ReadRasterBytes(written, 0).picture, page);
}

TEST(Cals, HeaderValues) {
  struct Case {
    const char* name;
    std::map<int, std::string> records;
    int openStatus;
    int warning;
  };
  const Case cases[] = {
      {"orientation without numbers", {{8, "rorient: "}}, 0, 0},
      {"odd orientation", {{8, "rorient: 045,270"}}, 0, kRioBadHeader},
      {"columns not a multiple of 8", {{9, "rpelcnt: 001700,000020"}}, 0, kRioBadColumns},
      {"density 500", {{10, "rdensty: 0500"}}, 0, kRioBadHeader},
      {"raster type 2", {{7, "rtype: 2"}}, kRioUnknownFormat, 0},
      {"no pixel counts", {{9, "rpelcnt: none"}}, kRioBadHeader, 0},
      {"negative columns", {{9, "rpelcnt: -00008,000020"}}, kRioBadColumns, 0},
      {"no density", {{10, "rdensty: "}}, kRioBadHeader, 0},
      {"record without a colon", {{3, "txtfilid NONE"}}, kRioBadHeader, 0},
  };
  BitPicture page = SamplePage();
  for (const Case& c : cases) {
    RasterPageRead read = ReadRasterBytes(WithBody(Header(c.records, 640, 20), page), 0);
    EXPECT_EQ(read.openStatus, c.openStatus) << c.name;
    if (c.openStatus == 0) {
      EXPECT_EQ(read.warning, c.warning) << c.name;
    }
  }
  RasterPageRead read = ReadRasterBytes(WithBody(Header({{8, "rorient: "}}, 640, 20), page), 0);
  EXPECT_EQ(read.picture, page);
  RasterPageRead odd =
      ReadRasterBytes(WithBody(Header({{9, "rpelcnt: 001700,002200"}}, 1700, 2200), page), 0);
  EXPECT_EQ(odd.picture.columns, 1700u);
  EXPECT_EQ(odd.rows, 2200);
  // A header cut short fails to open.
  std::vector<std::uint8_t> cut = Header({}, 640, 20);
  cut.resize(1500);
  EXPECT_EQ(ReadRasterBytes(cut, 0).openStatus, kRioStreamError);
}

TEST(Cals, ImageMagickBothWays) {
  if (!ToolAvailable("convert")) GTEST_SKIP() << "ImageMagick not installed";
  BitPicture page = SamplePage();
  TempFile pbm(".pbm");
  TempFile theirs(".cal");
  ASSERT_TRUE(WritePbmFile(pbm.path(), page));
  std::string command = "convert '" + pbm.path() + "' 'cals:" + theirs.path() + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::vector<std::uint8_t> theirBytes = ReadFileBytes(theirs.path());
  RasterPageRead read = ReadRasterBytes(theirBytes, 0);
  ASSERT_EQ(read.openStatus, 0);
  EXPECT_EQ(read.status, kRioEndOfPage);
  EXPECT_EQ(read.picture, page);
  // Saved again by us, their header texts come back record for record.
  std::vector<char> block(read.extension.begin(), read.extension.end());
  std::vector<std::uint8_t> again = WriteCals(page, &block);
  for (int number : {1, 2, 3, 4, 5, 6, 11}) {
    EXPECT_EQ(Record(again, number), Record(theirBytes, number)) << "record " << number;
  }

  TempFile ours(".cal");
  ASSERT_TRUE(WriteFileBytes(ours.path(), WriteCals(page, nullptr)));
  std::optional<BitPicture> back =
      PbmFromCommand("convert 'cals:" + ours.path() + "' pbm:- 2>/dev/null");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, page);
}

}  // namespace

}  // namespace rio_driver_cals_test
