// Ground symbols on a schematic: a wire running down into three bars of falling length, drawn
// with a drawing's thin pens and with a felt pen's heavy ones. A hand-drawn bar is seldom one
// straight stroke of one width: it bends a little where the pen was lifted, its width wanders,
// and recognition may trace it as two lines, neither of them as long as the bar, or end its line
// a pen or more short of the bar's round end. Converting and erasing the sheet at any resolution
// erases no ink of a wire or a bar that no entity stands for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/erased_far.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_ground_symbols_test {

namespace {

using namespace fidelity;
using GroundSymbols = Cr2vTest;

// The bars, inches: half lengths from the first, how far each lies below the one before.
constexpr double kBarHalves[] = {0.19, 0.145, 0.08};
constexpr double kBarPitch = 0.075;
// The wire above the first bar, inches.
constexpr double kWireLength = 0.3;
// A felt pen's width wanders along its strokes by up to this much, inches.
constexpr double kPenWander = 0.01;
// The sheet, inches.
constexpr double kWidth = 2.2, kHeight = 1.6;
constexpr double kMillimetre = 1 / 25.4;

// A bar bends at `at` (a share of its length from its left end) by `rise` inches up.
struct Bend {
  double at, rise;
};
// Straight bars, and bars bending up or down by a few thousandths of an inch a quarter to a third
// of their length from an end.
constexpr Bend kBends[] = {{0.5, 0},      {0.7, 0.008},   {0.3, -0.008},  {0.65, -0.005},
                           {0.25, 0.006}, {0.75, -0.006}, {0.35, 0.004}, {0.7, -0.01}};
// The symbols stand in rows of four, inches apart.
constexpr int kPerRow = 4;
constexpr double kSymbolPitch = 0.5, kRowPitch = 0.6, kLeft = 0.3, kTop = 0.45;

// Where symbol i's wire meets its first bar, inches.
double SymbolX(int i) { return kLeft + kSymbolPitch * (i % kPerRow); }
double SymbolY(int i) { return kTop + kRowPitch * (i / kPerRow); }

Figure GroundSheet(double pen) {
  Figure f;
  for (int i = 0; i < int(std::size(kBends)); ++i) {
    const double x = SymbolX(i), y = SymbolY(i);
    f.strokes.push_back({x, y - kWireLength, x, y, pen});
    for (int b = 0; b < 3; ++b) {
      const double half = kBarHalves[b], at = y + b * kBarPitch;
      const double left = x - half, right = x + half, knee = left + 2 * half * kBends[i].at;
      f.strokes.push_back({left, at, knee, at - kBends[i].rise, pen});
      f.strokes.push_back({knee, at - kBends[i].rise, right, at, pen});
    }
  }
  f.jitter = kPenWander;
  return f;
}

// The ink of every symbol erased farther than a pixel and a half beyond every entity's pen: the
// box about its bars, from the first bar's upper edge down, or with `wire` from the wire's top end.
long InkErasedFar(const BitPicture& page, const Erasure& e, double pen, double dpi, bool wire) {
  long far = 0;
  for (int i = 0; i < int(std::size(kBends)); ++i) {
    const auto pixel = [&](double inches) { return std::uint32_t(std::max(0.0, inches * dpi)); };
    const double reach = kBarHalves[0] + pen;
    const double top = wire ? SymbolY(i) - kWireLength - pen : SymbolY(i) - pen / 2;
    far += erased_far::ErasedFarFromEntities(
        page, e, 1.5, true,
        {pixel(SymbolX(i) - reach), pixel(top), pixel(SymbolX(i) + reach),
         pixel(SymbolY(i) + 2 * kBarPitch + pen)});
  }
  return far;
}

// The sheet at every pen (0.35 and 0.6 mm, a drawing's pens; 0.9, 1.2 and 1.4 mm, felt pens) and
// resolution, clean and ragged: no ink erased far from every entity, with or without the wire.
void ExpectNothingErasedFar(bool wire) {
  for (const double mm : {0.35, 0.6, 0.9, 1.2, 1.4}) {
    for (const double dpi : {150.0, 200.0, 300.0, 400.0, 600.0}) {
      for (const unsigned seed : {0u, 1u, 2u, 3u, 4u}) {
        const Figure figure = ScaledFigure(GroundSheet(mm * kMillimetre), dpi);
        const BitPicture clean = Render(figure, int(kWidth * dpi), int(kHeight * dpi));
        const BitPicture page = seed == 0 ? clean : RaggedEdges(clean, seed);
        const Erasure e = ConvertAndErase(page, dpi);
        const std::string at = "pen " + std::to_string(mm) + " mm at " +
                               std::to_string(int(dpi)) + " dpi, seed " + std::to_string(seed);
        ASSERT_EQ(e.conversion.answer, 0) << at;
        EXPECT_EQ(InkErasedFar(page, e, mm * kMillimetre, dpi, wire), 0) << at;
      }
    }
  }
}

// Before, a bar traced as two lines each under four pens long, or whose line ended short of a
// round end that thinned by more than a pixel each side, kept its line short, and the erasing
// took the bar's end with the rest of its filled stroke: up to 1,543 px of a 1.4 mm bar at 600
// dpi.
TEST_F(GroundSymbols, NoInkOfABarIsErasedWithNoEntityNear) { ExpectNothingErasedFar(false); }

// Before, a heavy wire whose width wanders was taken out of its own ink above the T with the
// first bar, that ink left whole as a large filled shape (the wire's and the bars' cores joined)
// and then erased with no entity near, in two cases (1.2 mm at 400 dpi, seed 3, and 1.4 mm at 400
// dpi, seed 2: 968 and 1,227 px). A third (1.2 mm at 600 dpi, seed 1: 2,136 px) was mended where a
// large shape of heavy strokes is judged by the depth beyond their pens.
TEST_F(GroundSymbols, NoInkOfTheWireIsErasedWithNoEntityNear) {
  ExpectNothingErasedFar(true);
}

}  // namespace

}  // namespace r2vtool_ground_symbols_test
