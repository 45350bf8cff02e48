// Deskew of scans whose halves or edges are not the page's: a spread of two pages turned apart,
// left as it is rather than turning a straight page askew; and the scanner's black band along
// an edge, with dropouts and the wedge of its background, which is no line of the page.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "raster/cleantool/deskew.h"
#include "raster/picture/tpicture.h"
#include "tests/cleantool/deskew_fixtures.h"
#include "tests/cleantool/letter_page.h"
#include "tests/support/picture_model.h"

namespace cleantool_deskew_edges_test {

namespace {

BitPicture TextPage(double degrees, int dpi, unsigned seed) {
  PageLayout layout;
  layout.dpi = dpi;
  layout.degrees = degrees;
  layout.seed = seed;
  return LetterPage(layout);
}

// Two letter pages, each turned by its own angle, side by side or one above the other.
BitPicture Spread(double first, double second, bool sideBySide, int dpi) {
  const BitPicture a = TextPage(first, dpi, 1), b = TextPage(second, dpi, 2);
  BitPicture spread(sideBySide ? a.rows : 2 * a.rows, sideBySide ? 2 * a.columns : a.columns);
  for (std::uint32_t y = 0; y < a.rows; ++y) {
    for (std::uint32_t x = 0; x < a.columns; ++x) {
      spread.set(x, y, a.at(x, y));
      if (sideBySide) spread.set(a.columns + x, y, b.at(x, y));
      else spread.set(x, a.rows + y, b.at(x, y));
    }
  }
  return spread;
}

enum class Edge { Left, Right, Top, Bottom };

// The scanner's band, square to the scanner, `depth` pixels deep along the edge, black with
// dropouts in five of a thousand pixels. With a wedge the scanner's background also shows
// between the band and the edge of the paper, turned with the page, along all but the first
// 930 pixels of the band.
void ScannerBand(BitPicture& page, Edge edge, int depth, bool wedge, double degrees) {
  std::mt19937 random(5);
  const bool down = edge == Edge::Left || edge == Edge::Right;
  const int length = int(down ? page.rows : page.columns);
  const double t = std::tan(Radians(degrees));
  const double away = edge == Edge::Left || edge == Edge::Bottom ? -t : t;
  const double start = away > 0 ? 930 : length - 930;
  for (int along = 0; along < length; ++along) {
    const int deep = depth + (wedge ? std::max(0, int(away * (along - start))) : 0);
    for (int d = 0; d < deep; ++d) {
      const std::uint32_t x = edge == Edge::Left ? d : edge == Edge::Right ? page.columns - 1 - d : along;
      const std::uint32_t y = edge == Edge::Top ? d : edge == Edge::Bottom ? page.rows - 1 - d : along;
      page.set(x, y, random() % 1000 >= 5);
    }
  }
}

TEST(DeskewSpreads, PagesTurnedApartAreLeftAsTheyAre) {
  struct Case {
    const char* name;
    double first, second;
    bool sideBySide;
  };
  // Turning the whole by either page's angle would turn the other askew; the straight page of
  // the first case would be left 0.47 degree off.
  const std::vector<Case> cases = {
      {"a straight page beside one turned half a degree", -0.03, -0.50, true},
      {"pages turned both ways", 0.6, -0.4, true},
      {"pages one above the other", 1.2, 0.2, false},
  };
  for (const Case& c : cases) {
    const Measured result = MeasurePage(Spread(c.first, c.second, c.sideBySide, 150), 150, true);
    EXPECT_EQ(result.degrees, 0.0) << c.name;
    EXPECT_TRUE(result.halvesDisagreed) << c.name;
    EXPECT_TRUE(result.measuresDisagreed) << c.name;
    EXPECT_TRUE(result.unchanged) << c.name;
  }
}

TEST(DeskewSpreads, PagesTurnedAlikeAreStraightenedAsOne) {
  for (const bool sideBySide : {true, false}) {
    const Measured result = MeasurePage(Spread(0.8, 0.8, sideBySide, 150), 150);
    EXPECT_NEAR(result.degrees, 0.8, 0.05) << sideBySide;
    EXPECT_FALSE(result.halvesDisagreed) << sideBySide;
  }
  // A page in two columns is no spread.
  PageLayout layout;
  layout.dpi = 150;
  layout.degrees = -0.7;
  layout.textColumns = 2;
  EXPECT_NEAR(MeasurePage(LetterPage(layout), 150).degrees, -0.7, 0.05);
}

TEST(DeskewScannerBands, TheBandAlongAnyEdgeIsNoLineOfThePage) {
  struct Case {
    const char* name;
    Edge edge;
    int depth;
    bool wedge;
    double degrees;
  };
  const std::vector<Case> cases = {
      {"left band of 24 pixels with a wedge", Edge::Left, 24, true, -1.10},
      {"left band of 8 pixels", Edge::Left, 8, false, -1.10},
      {"right band of 8 pixels with a wedge", Edge::Right, 8, true, -0.25},
      {"top band of 24 pixels", Edge::Top, 24, false, 2.8},
      {"top band of 8 pixels with a wedge", Edge::Top, 8, true, -0.25},
      {"bottom band of 24 pixels", Edge::Bottom, 24, false, -1.10},
      {"bottom band of 150 pixels with a wedge", Edge::Bottom, 150, true, 0.41},
  };
  for (const Case& c : cases) {
    BitPicture page = TextPage(c.degrees, 300, 3);
    ScannerBand(page, c.edge, c.depth, c.wedge, c.degrees);
    const Measured result = MeasurePage(page, 300);
    EXPECT_NEAR(result.degrees, c.degrees, 0.05) << c.name;
    EXPECT_FALSE(result.measuresDisagreed) << c.name;
  }
}

}  // namespace

}  // namespace cleantool_deskew_edges_test
