// The thin straight lines of a picture found from its row runs: the angle of a line to a small
// fraction of a pixel over its length, lines measured through the strokes that cross them, and
// no line where the ink is a bar, a curve or a column of dots.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "raster/cleantool/line_tracks.h"
#include "raster/picture/tpicture.h"
#include "tests/cleantool/letter_page.h"
#include "tests/support/picture_model.h"

namespace cleantool_line_tracks_test {

namespace {

constexpr std::uint32_t kSide = 2400;

void Collect(const LineTrack& line, void* context) {
  static_cast<std::vector<LineTrack>*>(context)->push_back(line);
}

std::vector<LineTrack> Lines(const BitPicture& page) {
  TPicture* picture = MakePicture(page);
  std::vector<LineTrack> lines;
  const LineTrackLimits limits{1000, 15, Radians(20)};
  EXPECT_EQ(FindLineTracks(picture, 0, 0, kSide - 1, kSide - 1, limits, Collect, &lines), 1);
  FreeTPicture(picture);
  return lines;
}

// A stroke through the centre of the page at the angle from the horizontal (or the vertical).
void CentreStroke(BitPicture& page, double degrees, double length, double width, bool vertical) {
  const double c = std::cos(Radians(degrees)) * length / 2, s = std::sin(Radians(degrees)) * length / 2;
  const double h = kSide / 2.0;
  if (vertical) FillStroke(page, h + s, h - c, h - s, h + c, width);
  else FillStroke(page, h - c, h - s, h + c, h + s, width);
}

struct LineCase {
  const char* name;
  std::function<void(BitPicture&)> draw;
  int lines;       // lines expected
  double degrees;  // their angle
};

TEST(LineTracks, AnglesOfLinesAndWhatIsNoLine) {
  const std::vector<LineCase> cases = {
      {"a 3-pixel rule", [](BitPicture& p) { CentreStroke(p, 0.37, 2000, 3, false); }, 1, 0.37},
      {"a hairline", [](BitPicture& p) { CentreStroke(p, -1.3, 2000, 1, false); }, 1, -1.3},
      {"a column line", [](BitPicture& p) { CentreStroke(p, 0.8, 2000, 4, true); }, 1, 0.8},
      {"a rule crossed by thick strokes",
       [](BitPicture& p) {
         CentreStroke(p, 0.37, 2000, 3, false);
         for (double x : {500.0, 1100.0, 1700.0}) FillStroke(p, x, 900, x, 1500, 12);
       },
       1, 0.37},
      {"a column line crossed by rules",
       [](BitPicture& p) {
         CentreStroke(p, -1.2, 2000, 3, true);
         for (double y : {600.0, 1000.0, 1400.0, 1800.0}) FillStroke(p, 1000, y, 1400, y, 10);
       },
       1, -1.2},
      {"a bar thicker than a pen", [](BitPicture& p) { CentreStroke(p, 0.5, 2000, 40, false); }, 0, 0},
      {"a gentle arc",
       [](BitPicture& p) {
         // Radius 20,000 pixels: it leaves its chord by 25 pixels over 2,000.
         for (double a = -4; a < 4; a += 0.002) {
           const double x = 1200 + 20000 * std::sin(Radians(a)), y = 20600 - 20000 * std::cos(Radians(a));
           if (x >= 0 && x < kSide && y >= 0 && y < kSide) p.set(std::uint32_t(x), std::uint32_t(y), 1);
         }
       },
       0, 0},
      {"a column of dots",
       [](BitPicture& p) {
         for (std::uint32_t y = 100; y + 6 < 2300; y += 9)
           for (std::uint32_t k = 0; k < 36; ++k) p.set(1200 + k % 6, y + k / 6, 1);
       },
       0, 0},
  };
  for (const LineCase& c : cases) {
    BitPicture page(kSide, kSide);
    c.draw(page);
    const std::vector<LineTrack> lines = Lines(page);
    ASSERT_EQ(int(lines.size()), c.lines) << c.name;
    for (const LineTrack& line : lines) {
      // A thousandth of a degree is a thirtieth of a pixel over the line's length.
      EXPECT_NEAR(Degrees(line.angle), c.degrees, 0.002) << c.name;
      EXPECT_GE(line.length, 1900) << c.name;
    }
  }
}

TEST(LineTracks, LinesThatRunOffThePictureSayWhere) {
  BitPicture page(kSide, kSide);
  FillStroke(page, 0, 100, kSide, 100 + kSide * std::tan(Radians(0.4)), 4);
  FillStroke(page, 300, 1200, 2100, 1200, 4);
  const std::vector<LineTrack> lines = Lines(page);
  ASSERT_EQ(lines.size(), 2u);
  for (const LineTrack& line : lines) EXPECT_EQ(line.reachesBorder, line.centreY < 600) << line.centreY;
}

}  // namespace

}  // namespace cleantool_line_tracks_test
