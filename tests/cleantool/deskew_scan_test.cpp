// Deskew of scans that carry more than the page: the gutter and a sliver of the facing page along
// an edge, the scanner's dark margin, a halftone photograph; and pages whose text rows and lines
// disagree, which are left as they are.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "raster/cleantool/deskew.h"
#include "raster/picture/tpicture.h"
#include "raster/picture/scratch_heap.h"
#include "tests/cleantool/deskew_fixtures.h"
#include "tests/cleantool/letter_page.h"
#include "tests/support/picture_model.h"

namespace cleantool_deskew_scan_test {

namespace {

// The letter page's text turned by the angle (its rows fall to the right for a positive one).
BitPicture TextPage(double degrees) {
  PageLayout layout;
  layout.degrees = degrees;
  return LetterPage(layout);
}

// The facing page along the right edge, turned by its own angle: the gutter's shadow, 12 pixels
// wide and running off the top and the bottom, and the first letters of its rows beyond it.
void FacingPage(BitPicture& page, double degrees) {
  const double slope = std::tan(Radians(degrees));
  auto gutter = [&](double y) { return 2420 - (y - 1650) * slope; };
  FillStroke(page, gutter(0), 0, gutter(3300), 3300, 12);
  for (double y = 320; y < 3000; y += 50) {
    for (double x = 20; x < 100; x += 30) {
      const double u = gutter(y) + x;
      FillStroke(page, u, y + x * slope, u + 16, y + (x + 16) * slope, 28);
    }
  }
}

// The scanner's black background beyond the paper's left edge, which is turned by its own angle.
void DarkMargin(BitPicture& page, double degrees) {
  const double slope = std::tan(Radians(degrees));
  for (std::uint32_t y = 0; y < page.rows; ++y) {
    const double edge = 160 - (double(y) - 1650) * slope;
    for (std::uint32_t x = 0; x < page.columns && x < edge; ++x) page.set(x, y, 1);
  }
}

// A halftone photograph (45-degree screen, six pixels a cell, mid tones) in place of the text of
// the page's middle third, turned with the page.
void Photograph(BitPicture& page, double degrees) {
  const double c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
  const double cx = page.columns / 2.0, cy = page.rows / 2.0;
  for (std::uint32_t y = 1050; y < 2250; ++y) {
    for (std::uint32_t x = 250; x < 2300; ++x) {
      // Page coordinates before the turn.
      const double u = cx + (x - cx) * c + (y - cy) * s, v = cy - (x - cx) * s + (y - cy) * c;
      if (u < 300 || u > 2250 || v < 1100 || v > 2200) continue;
      const double tone = 0.3 + 0.4 * std::fabs(std::sin(u / 300) * std::cos(v / 200));
      const double a = (u + v) / std::sqrt(2.0) / 6, b = (u - v) / std::sqrt(2.0) / 6;
      const double da = a - std::floor(a) - 0.5, db = b - std::floor(b) - 0.5;
      page.set(x, y, std::hypot(da, db) < std::sqrt(tone / 3.14159));
    }
  }
}

double DeskewDegrees(const BitPicture& page) {
  RastScratchScope scope;
  TPicture* picture = PagePicture(page, 300);
  double angle = -1;
  EXPECT_EQ(Deskew(picture, &angle), picture);
  FreeTPicture(picture);
  return Degrees(angle);
}

struct ScanCase {
  const char* name;
  double degrees;
  std::function<void(BitPicture&)> add;
};

TEST(DeskewScans, WhatLiesAlongTheEdgesOrInAPhotographDoesNotTurnThePage) {
  const std::vector<ScanCase> cases = {
      {"facing page turned the other way", 2.8, [](BitPicture& p) { FacingPage(p, 0.4); }},
      {"facing page turned further", -0.6, [](BitPicture& p) { FacingPage(p, -2.5); }},
      {"dark margin off square", 0.41, [](BitPicture& p) { DarkMargin(p, 1.9); }},
      {"halftone photograph", 0.7, [](BitPicture& p) { Photograph(p, 0.7); }},
  };
  for (const ScanCase& c : cases) {
    BitPicture page = TextPage(c.degrees);
    c.add(page);
    EXPECT_NEAR(DeskewDegrees(page), c.degrees, 0.05) << c.name;
  }
}

TEST(DeskewScans, RowsAndALineThatDisagreeLeaveThePageAsItIs) {
  // Six rows agree on 1.4 degrees; one long rule, the only line, says 0.3. Either turn could
  // leave the page more askew than it came.
  PageLayout layout;
  layout.degrees = 1.4;
  layout.rows = 6;
  BitPicture page = LetterPage(layout);
  FillStroke(page, 300, 3000, 2250, 3000 + 1950 * std::tan(Radians(0.3)), 3);
  RastScratchScope scope;
  TPicture* picture = PagePicture(page, 300);
  DeskewVerdict verdict;
  verdict.angle = -1;
  EXPECT_EQ(DeskewWithVerdict(picture, &verdict), picture);
  EXPECT_EQ(verdict.angle, 0.0);
  EXPECT_TRUE(verdict.measuresDisagreed);
  EXPECT_EQ(ReadPixels(picture), page);
  FreeTPicture(picture);
  // Without the rule the rows decide, and nothing was in doubt.
  const Measured rowsOnly = MeasurePage(LetterPage(layout), 300);
  EXPECT_TRUE(rowsOnly.samePicture);
  EXPECT_NEAR(rowsOnly.degrees, 1.4, 0.05);
  EXPECT_FALSE(rowsOnly.measuresDisagreed);
}

}  // namespace

}  // namespace cleantool_deskew_scan_test
