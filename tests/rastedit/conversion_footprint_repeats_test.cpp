// A stroke's footprint passes over a ray that takes the same pixels as the ray before it on its
// side; erasing then takes exactly what it takes when every ray's pixels are drawn: over sheets
// of lines and arcs drawn in inches with real pens, alone and in close pairs, clean and ragged,
// at 150 to 600 dpi.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "tests/picture/heap_checked_test.h"
#include "tests/rastedit/footprint_erasing.h"
#include "tests/support/picture_model.h"

namespace rastedit_conversion_footprint_repeats_test {

namespace {

using footprint_erasing::Drawn;

class ConversionFootprintRepeatsTest : public HeapCheckedTest {};

constexpr double kMillimetresPerInch = 25.4;
constexpr double kSheetWidthInches = 1.6, kSheetHeightInches = 1.2;
constexpr double kPensMillimetres[] = {0.18, 0.25, 0.35, 0.5, 0.7, 1.0};
constexpr double kResolutions[] = {150, 200, 300, 400, 600};
// A close pair's second stroke lies this many pens and a pixel or two of white beside the first.
constexpr double kPairGapPixels[] = {1, 2};
// The entities' positions are in 1/1024 pixel.
constexpr double kExtended = 1024;

// A sheet being drawn: strokes into its pixels, the entities recognition would put on them.
struct Sheet {
  BitPicture page;
  std::vector<Drawn> entities;
  std::mt19937& random;
  bool ragged;

  // Blackens the pixels whose centres lie within half the pen of the centre-line (off(x, y) the
  // distance to it), a ragged scan's edge pixels dropped or added at random.
  template <typename Off>
  void Stroke(double left, double top, double right, double bottom, double pen, Off off) {
    std::uniform_real_distribution<double> unit(0, 1);
    const auto clamp = [](double v, std::uint32_t size) {
      return std::uint32_t(std::clamp(v, 0.0, double(size) - 1));
    };
    for (std::uint32_t y = clamp(top, page.rows); y <= clamp(bottom, page.rows); ++y) {
      for (std::uint32_t x = clamp(left, page.columns); x <= clamp(right, page.columns); ++x) {
        const double edge = off(double(x), double(y)) - pen / 2;
        const bool ink = ragged ? edge <= -0.5 || (edge <= 0.5 && unit(random) < 0.6) ||
                                      (edge <= 1.5 && unit(random) < 0.08)
                                : edge <= 0;
        if (ink) page.set(x, y, 1);
      }
    }
  }

  void Line(double x0, double y0, double x1, double y1, double pen) {
    const double reach = pen + 2;
    Stroke(std::min(x0, x1) - reach, std::min(y0, y1) - reach, std::max(x0, x1) + reach,
           std::max(y0, y1) + reach, pen, [&](double x, double y) {
             const double dx = x1 - x0, dy = y1 - y0;
             const double t =
                 std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
             return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
           });
    entities.push_back({1, {x0, y0, x1, y1, pen}});
  }

  // An arc turning counter-clockwise (y up) from angle a0 by `sweep`.
  void Arc(double cx, double cy, double r, double a0, double sweep, double pen) {
    const double reach = r + pen + 2;
    const auto at = [&](double a) { return std::pair{cx + r * std::cos(a), cy - r * std::sin(a)}; };
    const std::pair<double, double> start = at(a0), end = at(a0 + sweep);
    const double sx = start.first, sy = start.second, ex = end.first, ey = end.second;
    Stroke(cx - reach, cy - reach, cx + reach, cy + reach, pen, [&](double x, double y) {
      const double angle =
          std::fmod(std::atan2(cy - y, x - cx) - a0 + 4 * std::numbers::pi, 2 * std::numbers::pi);
      if (angle <= sweep) return std::fabs(std::hypot(x - cx, y - cy) - r);
      return std::min(std::hypot(x - sx, y - sy), std::hypot(x - ex, y - ey));
    });
    entities.push_back({2, {cx, cy, r, sx, sy, ex, ey, pen}});
  }
};

// Positions where recognition puts them, on 1/1024 pixel.
double OnGrid(double v) { return std::round(v * kExtended) / kExtended; }

Sheet DrawSheet(double dpi, bool ragged, std::mt19937& random) {
  Sheet sheet{
      BitPicture(std::uint32_t(kSheetHeightInches * dpi), std::uint32_t(kSheetWidthInches * dpi)),
      {},
      random,
      ragged};
  std::uniform_real_distribution<double> unit(0, 1);
  const double width = sheet.page.columns, height = sheet.page.rows;
  const auto pen = [&] {
    const double mm = kPensMillimetres[std::size_t(unit(random) * std::size(kPensMillimetres))];
    return std::max(1.0, OnGrid(mm / kMillimetresPerInch * dpi));
  };
  // Level, upright, diagonal and any other slope; some lines run off the sheet.
  const double kSlopes[] = {0, std::numbers::pi / 2, std::numbers::pi / 4,
                            3 * std::numbers::pi / 4};
  for (int k = 0; k < 8; ++k) {
    const double angle = k < 4 ? kSlopes[k] : unit(random) * std::numbers::pi;
    const double length = (0.2 + 0.6 * unit(random)) * dpi;
    const double x0 = OnGrid(-0.05 * width + unit(random) * 1.1 * width);
    const double y0 = OnGrid(-0.05 * height + unit(random) * 1.1 * height);
    const double p = pen();
    const double x1 = OnGrid(x0 + length * std::cos(angle)),
                 y1 = OnGrid(y0 + length * std::sin(angle));
    sheet.Line(x0, y0, x1, y1, p);
    if (k % 2 == 1) {
      // A close pair: a second stroke beside the first, a pixel or two of white between.
      const double apart = p + kPairGapPixels[k / 2 % 2];
      const double nx = -std::sin(angle) * apart, ny = std::cos(angle) * apart;
      sheet.Line(OnGrid(x0 + nx), OnGrid(y0 + ny), OnGrid(x1 + nx), OnGrid(y1 + ny), p);
    }
  }
  for (int k = 0; k < 5; ++k) {
    const double r = OnGrid((0.04 + 0.3 * unit(random)) * dpi);
    sheet.Arc(OnGrid(unit(random) * width), OnGrid(unit(random) * height), r,
              unit(random) * 2 * std::numbers::pi, (0.3 + 1.6 * unit(random)) * std::numbers::pi,
              pen());
  }
  return sheet;
}

TEST_F(ConversionFootprintRepeatsTest, PassingOverRepeatedRaysTakesWhatDrawingEveryRayTakes) {
  int sheets = 0;
  for (const unsigned seed : {97u, 98u, 99u}) {
    std::mt19937 random(seed);
    for (const double dpi : kResolutions) {
      for (const bool ragged : {false, true}) {
        const Sheet sheet = DrawSheet(dpi, ragged, random);
        const BitPicture passing = footprint_erasing::Taken(sheet.page, sheet.entities);
        const BitPicture plain = footprint_erasing::Taken(sheet.page, sheet.entities, true);
        EXPECT_TRUE(passing == plain)
            << dpi << " dpi, seed " << seed << (ragged ? ", ragged" : ", clean");
        // Erasing takes most of the strokes the entities lie on.
        EXPECT_GT(passing.blackCount(), sheet.page.blackCount() / 2)
            << dpi << " dpi, seed " << seed;
        ++sheets;
      }
    }
  }
  EXPECT_EQ(sheets, 30);
}

}  // namespace

}  // namespace rastedit_conversion_footprint_repeats_test
