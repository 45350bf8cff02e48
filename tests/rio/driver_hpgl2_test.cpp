// HP-GL/2 pen strokes (id 29), write-only: the header and the PE number code byte for byte, and
// the strokes of whole pictures as hp2xx understands them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/pbm_bridge.h"
#include "tests/support/rio/device_rows.h"
#include "tests/support/rio/raster_page.h"
#include "tests/support/temp_file.h"

namespace rio_driver_hpgl2_test {

namespace {

constexpr int kHpgl2 = 29;

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string Header(long plot, long width, long scaled, long columns, const char* penWidth) {
  return "\x1b%-1BBPINPS" + std::to_string(plot) + "," + std::to_string(width) + "NP2IP0,0," +
         std::to_string(plot) + "," + std::to_string(width) + ";SC0," + std::to_string(scaled) +
         ",0," + std::to_string(columns) + ";PW" + penWidth + "SP1PE7<=__";
}

TEST(Hpgl2, WorkedStrokes) {
  // First row: run {0, 5}; second row empty; third row: run {2, 4}.
  BitPicture page = PictureOfRuns(1000, std::vector<std::vector<std::int32_t>>(2000));
  for (std::int32_t x = 0; x < 5; ++x) page.set(std::uint32_t(x), 0, 1);
  for (std::int32_t x = 2; x < 4; ++x) page.set(std::uint32_t(x), 2, 1);
  RasterPageWrite written = WriteRasterBytes(page, kHpgl2, 200, 200);
  ASSERT_EQ(written.openStatus, 0);
  EXPECT_EQ(written.closeResult, 0);
  EXPECT_EQ(Text(written.bytes), Header(10154, 5074, 2000, 1000, "0.13") + "<___i<cf_c;PUSP0PG;");
}

TEST(Hpgl2, NumberCode) {
  // Values through one-row pictures: the move from the pen (at 0) to the run and its length.
  struct Case {
    std::int32_t first, end;
    std::string strokes;
  };
  const std::vector<Case> cases = {
      {0, 1, "<___a"},
      {20, 21, "<_G`_a"},        // 20 takes two characters
      {0, 40, "<___Oa"},         // z = 80 = 16 + 2 x 32
      {0, 1000, "<___O]`"},      // z = 2000 = 16 + (30 + 1 x 32) x 32
  };
  for (const Case& c : cases) {
    RasterPageWrite written = WriteRasterBytes(PictureOfRuns(1200, {{c.first, c.end}}), kHpgl2, 200, 200);
    std::string text = Text(written.bytes);
    std::size_t start = text.find("__") + 2;
    EXPECT_EQ(text.substr(start, text.size() - start - 9), c.strokes) << c.first << "-" << c.end;
  }
  // A move to the left is negative: the pen stays at the end of the row's last run.
  RasterPageWrite back = WriteRasterBytes(PictureOfRuns(10, {{5, 8}, {1, 2}}), kHpgl2, 200, 200);
  std::string text = Text(back.bytes);
  EXPECT_NE(text.find("<_i_e<an_a;"), std::string::npos) << text;
}

TEST(Hpgl2, WidePictureAndMissingResolution) {
  // Wider than long: the plot size is the width both ways and x is scaled over the columns; a
  // page without resolutions is taken at 200 dots per inch.
  RasterPageWrite written = WriteRasterBytes(BitPicture(1000, 2000), kHpgl2, 0, 0);
  EXPECT_EQ(Text(written.bytes), Header(10154, 10154, 2000, 2000, "0.13") + ";PUSP0PG;");
}

// Strokes as (row, first column, end column), from hp2xx's absolute HP-GL in plotter units.
std::vector<std::array<long, 3>> StrokesSeenByHp2xx(const std::string& path, double unitsPerRow,
                                                    double unitsPerColumn) {
  std::vector<std::array<long, 3>> strokes;
  FILE* pipe = popen(("hp2xx -q -t -m hpgl -f - '" + path + "' 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return strokes;
  std::string out;
  char block[4096];
  std::size_t count;
  while ((count = std::fread(block, 1, sizeof block, pipe)) > 0) out.append(block, count);
  pclose(pipe);
  std::regex stroke(R"(PU([-0-9.]+),([-0-9.]+);PD([-0-9.]+),([-0-9.]+);)");
  for (std::sregex_iterator it(out.begin(), out.end(), stroke), end; it != end; ++it) {
    long row = std::lround(std::stod((*it)[1]) / unitsPerRow);
    long first = std::lround(std::stod((*it)[2]) / unitsPerColumn);
    long rowEnd = std::lround(std::stod((*it)[3]) / unitsPerRow);
    long last = std::lround(std::stod((*it)[4]) / unitsPerColumn);
    if (rowEnd != row) return {};
    strokes.push_back({row, first, last});
  }
  return strokes;
}

TEST(Hpgl2, Hp2xxDrawsEveryRun) {
  if (!ToolAvailable("hp2xx")) GTEST_SKIP() << "hp2xx is not installed";
  std::mt19937 random(29);
  for (auto [rows, columns] : {std::pair{30u, 40u}, std::pair{60u, 25u}}) {
    BitPicture page = RandomBlockPicture(rows, columns, random);
    TempFile file(".hpgl");
    ASSERT_TRUE(WriteFileBytes(file.path(), WriteRasterBytes(page, kHpgl2, 200, 200).bytes));
    // The scaling the header sets: x over the longer side's count, y over the columns.
    double length = std::floor((rows - 1) * 1016.0 / 200), width = std::floor((columns - 1) * 1016.0 / 200);
    double plot = width > length ? width : length;
    double scaled = width > length ? columns : rows;
    std::vector<std::array<long, 3>> expected;
    for (std::uint32_t y = 0; y < rows; ++y) {
      std::vector<std::int32_t> runs = ModelRowRuns(page, y);
      for (std::size_t i = 0; runs[i] != -1; i += 2) expected.push_back({long(y), runs[i], runs[i + 1]});
    }
    EXPECT_EQ(StrokesSeenByHp2xx(file.path(), plot / scaled, width / columns), expected);
  }
}

TEST(Hpgl2, Refusals) {
  EXPECT_EQ(ReadRasterBytes({'I', 'N', ';'}, kHpgl2).openStatus, -16);
  EXPECT_EQ(WriteRasterBytes(BitPicture(0, 8), kHpgl2, 0, 0).openStatus, -15);
  EXPECT_EQ(WriteRasterBytes(BitPicture(8, 0), kHpgl2, 0, 0).openStatus, -14);
}

}  // namespace

}  // namespace rio_driver_hpgl2_test
