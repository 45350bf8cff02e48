// The facsimile codecs against independent coders and decoders: libtiff's fax2tiff and
// pamtotiff, netpbm's g3topbm and pbmtog3. Pages we code must read back pixel for pixel in
// their tools, and pages they code must read back in ours.
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <sstream>

#include "raster/rio/status.h"
#include "tests/rio/ccitt_test_rows.h"
#include "tests/support/pbm_bridge.h"
#include "tests/support/temp_file.h"

namespace rio_ccitt_oracle_test {

namespace {

using namespace ccitt_test;

// Answers true only if every tool is found, so a test skips on a machine that lacks one instead of
// failing.
bool ToolsPresent(std::initializer_list<const char*> tools) {
  for (const char* tool : tools) {
    if (!ToolAvailable(tool)) return false;
  }
  return true;
}

// The first `rows` rows of a picture.
BitPicture Top(const BitPicture& picture, std::uint32_t rows) {
  // Pixels are stored row after row, so the first rows are a plain prefix of the pixel array.
  // Asking for more rows than there are gives the whole picture.
  BitPicture top(std::min(rows, picture.rows), picture.columns);
  std::copy_n(picture.pixels.begin(), top.pixels.size(), top.pixels.begin());
  return top;
}

// Drawing-like pages of long and short runs, and a page of noise blocks.
std::vector<BitPicture> Pages() {
  // The fixed seed makes each call build the same pages, so a failure can be repeated. A width of
  // 5111 leaves room for runs above 2560, which need more than one make-up code, and it is no
  // multiple of 8, so rows do not end on whole bytes.
  std::mt19937 random(21);
  std::vector<BitPicture> pages;
  pages.push_back(PictureOf(RandomRows(random, 50, 1728), 1728));
  pages.push_back(PictureOf(RandomRows(random, 30, 5111), 5111));
  pages.push_back(RandomBlockPicture(70, 333, random));
  pages.push_back(RandomBlockPicture(40, 37, random));
  return pages;
}

// Single quotes keep the shell from splitting or expanding a path; the path must not contain a
// single quote itself.
std::string Quote(const std::string& path) { return "'" + path + "'"; }

TEST(CcittOracle, LibtiffDecodesOurGroup4) {
  if (!ToolsPresent({"fax2tiff", "tifftopnm"})) GTEST_SKIP() << "libtiff-tools not installed";
  for (const BitPicture& page : Pages()) {
    for (bool reverse : {false, true}) {
      TempFile raw(".g4");
      TempFile tiff(".tif");
      ASSERT_TRUE(WriteFileBytes(raw.path(),
                                 Encode(Code::G4, RowsOf(page), page.columns, {.reverseBits = reverse})));
      // A raw Group 4 file records neither its width nor its bit order, so both are passed along:
      // -X gives the columns, and -L or -M must agree with reverseBits. The && lets tifftopnm run
      // only if the conversion succeeded, and its picture on standard output is what gets read.
      std::string command = "fax2tiff -4 " + std::string(reverse ? "-L" : "-M") + " -X " +
                            std::to_string(page.columns) + " -o " + Quote(tiff.path()) + " " +
                            Quote(raw.path()) + " 2>/dev/null && tifftopnm " + Quote(tiff.path()) +
                            " 2>/dev/null";
      std::optional<BitPicture> theirs = PbmFromCommand(command);
      ASSERT_TRUE(theirs.has_value()) << command;
      // fax2tiff may add white rows after the end of the page.
      ASSERT_GE(theirs->rows, page.rows);
      // Only the rows we coded are compared. The row count is checked first because Top would
      // quietly return a shorter picture.
      EXPECT_EQ(Top(*theirs, page.rows), page) << page.columns << " columns";
    }
  }
}

TEST(CcittOracle, LibtiffAndNetpbmDecodeOurGroup3) {
  if (!ToolsPresent({"fax2tiff", "tifftopnm", "g3topbm"})) {
    GTEST_SKIP() << "libtiff-tools or netpbm not installed";
  }
  for (const BitPicture& page : Pages()) {
    TempFile raw(".g3");
    TempFile tiff(".tif");
    // Stored least significant bit first, as the native G3 file holds it.
    ASSERT_TRUE(WriteFileBytes(raw.path(),
                               Encode(Code::G3, RowsOf(page), page.columns, {.reverseBits = true})));
    // The -L option matches the reversed bits written above, and the width is again given by hand
    // because the raw file does not hold it.
    std::string command = "fax2tiff -3 -1 -A -L -X " + std::to_string(page.columns) + " -o " +
                          Quote(tiff.path()) + " " + Quote(raw.path()) +
                          " 2>/dev/null && tifftopnm " + Quote(tiff.path()) + " 2>/dev/null";
    std::optional<BitPicture> libtiff = PbmFromCommand(command);
    ASSERT_TRUE(libtiff.has_value()) << command;
    ASSERT_GE(libtiff->rows, page.rows);
    EXPECT_EQ(Top(*libtiff, page.rows), page) << page.columns << " columns";

    // No width is passed here, so g3topbm has to find it from the coded rows. The whole picture is
    // compared, which means that extra rows or a wrong width fail the test.
    std::optional<BitPicture> netpbm =
        PbmFromCommand("g3topbm -reversebits " + Quote(raw.path()) + " 2>/dev/null");
    ASSERT_TRUE(netpbm.has_value());
    EXPECT_EQ(*netpbm, page) << page.columns << " columns";
  }
}

TEST(CcittOracle, WeDecodeNetpbmGroup3) {
  if (!ToolsPresent({"pbmtog3"})) GTEST_SKIP() << "netpbm not installed";
  for (const BitPicture& page : Pages()) {
    for (bool reverse : {false, true}) {
      TempFile pbm(".pbm");
      ASSERT_TRUE(WritePbmFile(pbm.path(), page));
      // By default pbmtog3 fits the picture to a fixed fax width; -nofixedwidth keeps the page's
      // own columns, without which the comparison below could not hold.
      std::string command = "pbmtog3 -nofixedwidth " + std::string(reverse ? "-reversebits " : "") +
                            Quote(pbm.path()) + " 2>/dev/null";
      std::FILE* pipe = popen(command.c_str(), "r");
      ASSERT_NE(pipe, nullptr);
      std::vector<std::uint8_t> bytes;
      std::uint8_t block[4096];
      std::size_t count;
      // A pipe may deliver less than a full block, so only the bytes counted by this read are
      // appended.
      while ((count = std::fread(block, 1, sizeof block, pipe)) > 0) {
        bytes.insert(bytes.end(), block, block + count);
      }
      // An early stop of pbmtog3 looks like a normal end of data to the loop, so the exit status
      // is what tells them apart.
      ASSERT_EQ(pclose(pipe), 0);
      // The limit of 10000 rows is far above any page here, so decoding has to stop at the page's
      // own end codes, as the status check demands.
      Decoded decoded =
          Decode(Code::G3, bytes, std::int32_t(page.columns), 10000, {.reverseBits = reverse});
      EXPECT_EQ(decoded.status, kRioEndOfPage);
      EXPECT_EQ(PictureOf(decoded.rows, page.columns), page) << page.columns << " columns";
    }
  }
}

// Reads the values of one tag from the text printed by tiffdump. In a line such as "StripOffsets
// (273) LONG (4) 2<8 120>" the pattern captures what stands between the angle brackets, giving 8
// and 120. A missing tag gives an empty list, and reading stops at the first item that is not a
// number, so callers check the count.
std::vector<std::uint32_t> NumbersOfTag(const std::string& dump, const std::string& tag) {
  std::smatch match;
  std::vector<std::uint32_t> numbers;
  if (!std::regex_search(dump, match, std::regex(tag + R"( \(\d+\) \w+ \(\d+\) \d+<([^>]*)>)"))) {
    return numbers;
  }
  std::istringstream values(match[1].str());
  std::uint32_t value;
  while (values >> value) numbers.push_back(value);
  return numbers;
}

TEST(CcittOracle, WeDecodeLibtiffGroup4Strips) {
  if (!ToolsPresent({"pamtotiff", "tiffdump"})) GTEST_SKIP() << "netpbm or libtiff not installed";
  for (const BitPicture& page : Pages()) {
    TempFile pbm(".pbm");
    TempFile tiff(".tif");
    ASSERT_TRUE(WritePbmFile(pbm.path(), page));
    // Sixteen rows per strip splits each page into several strips, so the restart at a strip
    // boundary is tested too.
    std::string make = "pamtotiff -g4 -rowsperstrip 16 " + Quote(pbm.path()) + " > " +
                       Quote(tiff.path()) + " 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    std::string dumpCommand = "tiffdump " + Quote(tiff.path());
    std::FILE* pipe = popen(dumpCommand.c_str(), "r");
    std::string dump;
    char block[4096];
    std::size_t count;
    while ((count = std::fread(block, 1, sizeof block, pipe)) > 0) dump.append(block, count);
    pclose(pipe);
    std::vector<std::uint32_t> offsets = NumbersOfTag(dump, "StripOffsets");
    std::vector<std::uint32_t> counts = NumbersOfTag(dump, "StripByteCounts");
    // The division rounds up: 50 rows make (50 + 15) / 16 = 4 strips. This check also catches a
    // dump that could not be read in full.
    ASSERT_EQ(offsets.size(), (page.rows + 15) / 16) << dump;
    ASSERT_EQ(counts.size(), offsets.size());
    std::vector<std::uint8_t> file = ReadFileBytes(tiff.path());
    // Each strip is a coded segment of its own, decoded from a white reference row.
    std::vector<Row> rows;
    for (std::size_t s = 0; s < offsets.size(); ++s) {
      // Strip offsets count from the start of the TIFF file, so they index the file's bytes
      // directly.
      std::vector<std::uint8_t> strip(file.begin() + offsets[s],
                                      file.begin() + offsets[s] + counts[s]);
      // The last strip may be short: with 50 rows, strip 3 holds 50 - 48 = 2.
      int stripRows = int(std::min<std::uint32_t>(16, page.rows - std::uint32_t(s) * 16));
      Decoded decoded = Decode(Code::G4, strip, std::int32_t(page.columns), stripRows);
      // Decoding may stop at the row limit before any end code is met, so the number of rows is
      // checked and not the status.
      ASSERT_EQ(decoded.rows.size(), std::size_t(stripRows)) << "strip " << s;
      rows.insert(rows.end(), decoded.rows.begin(), decoded.rows.end());
    }
    // The strips were appended in page order, so the joined rows must equal the whole page.
    EXPECT_EQ(PictureOf(rows, page.columns), page) << page.columns << " columns";
  }
}

}  // namespace

}  // namespace rio_ccitt_oracle_test
