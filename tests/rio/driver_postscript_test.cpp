// PostScript line strokes (id 9), write-only: the page program byte for byte, and whole pictures
// rendered by Ghostscript.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/pbm_bridge.h"
#include "tests/support/rio/device_rows.h"
#include "tests/support/rio/raster_page.h"
#include "tests/support/temp_file.h"

namespace rio_driver_postscript_test {

namespace {

constexpr int kPostScript = 9;

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string Header(int rows, int columns, int x, int y) {
  return "%!PS-Adobe-2.0\n"
         "%%Creator: jovrast raster file library\n"
         "%%EndComments\n"
         "%% " + std::to_string(rows) + " " + std::to_string(columns) + " rows x cols\n"
         "%% " + std::to_string(x) + " " + std::to_string(y) + " x y\n"
         "%% 0 0 xe ye\n"
         "0.24 0.24 scale\n"
         "/y " + std::to_string(rows) + " def\n"
         "/n { stroke newpath /y y 1 sub def 0 y moveto } def\n"
         "/l { 0 rmoveto 0 rlineto } def\n"
         "75.000000 75.000000 translate\n"
         "newpath 0 y moveto\n";
}

TEST(PostScript, PageProgram) {
  // Each pair is the run's length and the gap from the pen, which starts a row at column 0 and
  // stops at each run's end.
  BitPicture page = PictureOfRuns(40, {{10, 20, 25, 26}, {}, {0, 5}});
  RasterPageWrite written = WriteRasterBytes(page, kPostScript, 300.9, 150);
  ASSERT_EQ(written.openStatus, 0);
  EXPECT_EQ(written.closeResult, 0);
  EXPECT_EQ(Text(written.bytes), Header(3, 40, 300, 150) +
                                     "10 10 l 1 5 l n\n"
                                     "n\n"
                                     "5 0 l n\n"
                                     "stroke showpage\n");
}

// Letter paper at 300 dpi; the centre-of-pixel rule, so that a segment paints exactly the pixels
// it covers (Ghostscript's default widens fills by half a pixel).
std::optional<BitPicture> Render(const std::string& path) {
  return PbmFromCommand(
      "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pbmraw -r300 -sPAPERSIZE=letter "
      "-sOutputFile=- -c '0 0 .setfilladjust2' -f '" + path + "' 2>/dev/null");
}

TEST(PostScript, GhostscriptDrawsThePicture) {
  if (!ToolAvailable("gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  std::mt19937 random(9);
  BitPicture page = RandomBlockPicture(150, 200, random);
  TempFile file(".ps");
  ASSERT_TRUE(WriteFileBytes(file.path(), WriteRasterBytes(page, kPostScript, 200, 200).bytes));
  std::optional<BitPicture> sheet = Render(file.path());
  ASSERT_TRUE(sheet.has_value());
  ASSERT_EQ(sheet->columns, 2550u);
  ASSERT_EQ(sheet->rows, 3300u);
  // A quarter inch from the left and bottom edges; the first row is the highest.
  const std::uint32_t left = 75, top = 3300 - 75 - page.rows - 1;
  BitPicture drawn(page.rows, page.columns);
  for (std::uint32_t y = 0; y < page.rows; ++y) {
    for (std::uint32_t x = 0; x < page.columns; ++x) drawn.set(x, y, sheet->at(left + x, top + y));
  }
  EXPECT_EQ(drawn, page);
  EXPECT_EQ(sheet->blackCount(), page.blackCount());
}

TEST(PostScript, TallPagesAndRefusals) {
  // 4800 rows fit; a taller page is refused instead of being cut.
  RasterPageWrite tallest = WriteRasterBytes(BitPicture(4800, 8), kPostScript, 0, 0);
  EXPECT_EQ(tallest.openStatus, 0);
  EXPECT_EQ(tallest.writeStatus, 0);
  EXPECT_EQ(WriteRasterBytes(BitPicture(4801, 8), kPostScript, 0, 0, 0).openStatus, -15);
  EXPECT_EQ(WriteRasterBytes(BitPicture(0, 8), kPostScript, 0, 0).openStatus, -15);
  EXPECT_EQ(WriteRasterBytes(BitPicture(8, 0), kPostScript, 0, 0).openStatus, -14);
  EXPECT_EQ(ReadRasterBytes({'%', '!'}, kPostScript).openStatus, -16);
}

}  // namespace

}  // namespace rio_driver_postscript_test
