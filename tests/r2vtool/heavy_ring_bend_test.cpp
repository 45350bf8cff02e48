// A heavy wire (0.9 to 1.4 mm) running into a 0.4 in ring of its own pen and bending inside it
// close to the rim, scanned at 150 to 600 dpi, clean and with ragged edges: the wire, its bend and
// the ring are strokes, never one large filled shape, so the conversion hands out an entity for
// each, takes their ink and erases no ink that no entity stands for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/erased_far.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_heavy_ring_bend_test {

namespace {

using namespace fidelity;
using HeavyRingBend = Cr2vTest;

// The sheet and the ring, inches.
constexpr double kWidth = 1.2, kHeight = 1.0;
constexpr double kCentreX = 0.6, kCentreY = 0.5, kRingRadius = 0.2;
// A felt pen's width wanders along its strokes by up to this much, inches.
constexpr double kPenWander = 0.01;
constexpr double kMillimetre = 1 / 25.4;
// How far the leg leaving the bend runs back towards the ring's centre line, and how far beyond
// the rim it ends, inches.
constexpr double kLegBack = 0.15, kLegBeyondRim = 0.08;
// The share of the ink on the middle lines of the wire and the ring that entities stand over,
// and that erasing takes, at the least.
constexpr double kDrawnShare = 0.9;
// Erased ink farther than this beyond every entity's pen is lost: half a pixel past a ragged
// pixel and a scattered speck of up to two pixels touching the stroke.
constexpr double kSpeckReach = 3.5;

// A wire from the left edge across the ring to a bend `inset` inches inside its right rim, then
// down and back out through the ring's foot, all of one pen.
Figure WireBendingInsideRing(double pen, double inset) {
  Figure f;
  const double bendX = kCentreX + kRingRadius - inset;
  f.rings.push_back({kCentreX, kCentreY, kRingRadius, pen});
  f.strokes.push_back({0.02, kCentreY, bendX, kCentreY, pen});
  f.strokes.push_back({bendX, kCentreY, bendX - kLegBack, kCentreY + kRingRadius + kLegBeyondRim, pen});
  f.jitter = kPenWander;
  return f;
}

// The ink on the middle lines of the wire up to the ring and of the ring a pen and more away from
// the strokes (the bend's wedge and the crossings are no stroke's own), and how much of it lies
// under the entities handed out and erased.
struct MiddleLines {
  int ink = 0, drawn = 0, taken = 0;
};

MiddleLines DrawnOnMiddleLines(const Figure& figure, const BitPicture& page, const Erasure& e) {
  const BitPicture drawn =
      Render(FigureOf(e.conversion.entities), int(page.columns), int(page.rows));
  MiddleLines all;
  const auto at = [&](double x, double y) {
    if (!page.at(int(x), int(y))) return;
    ++all.ink;
    all.drawn += drawn.at(int(x), int(y));
    all.taken += e.erased.at(int(x), int(y));
  };
  const Ring& ring = figure.rings.front();
  const Stroke& wire = figure.strokes.front();
  const double pen = wire.width;
  for (double x = wire.x0 + pen; x <= ring.cx - ring.radius - pen; x += 1) at(x, wire.y0);
  for (double a = 0; a < 2 * std::numbers::pi; a += 1 / ring.radius) {
    const double x = ring.cx + ring.radius * std::cos(a), y = ring.cy + ring.radius * std::sin(a);
    const bool nearStroke = std::any_of(figure.strokes.begin(), figure.strokes.end(), [&](const Stroke& s) {
      return DistanceToSegment(x, y, s.x0, s.y0, s.x1, s.y1) <= 1.5 * pen;
    });
    if (!nearStroke) at(x, y);
  }
  return all;
}

// The figure scanned at each resolution, clean and ragged, and what converting and erasing it
// made, for each case of the family.
template <typename Check>
void ForEachCase(Check check) {
  // 0.9, 1.14 and 1.4 mm.
  for (const double pen : {0.035, 0.045, 0.055}) {
    for (const double inset : {0.02, 0.03, 0.04, 0.05}) {
      for (const double dpi : {150.0, 200.0, 300.0, 350.0, 400.0, 600.0}) {
        for (const unsigned seed : {0u, 1u, 2u}) {
          const Figure figure = ScaledFigure(WireBendingInsideRing(pen, inset), dpi);
          const BitPicture clean = Render(figure, int(kWidth * dpi), int(kHeight * dpi));
          const BitPicture page = seed == 0 ? clean : RaggedEdges(clean, seed);
          const Erasure e = ConvertAndErase(page, dpi);
          const std::string where = "pen " + std::to_string(pen / kMillimetre) + " mm, bend " +
                                    std::to_string(inset) + " in inside the rim, " +
                                    std::to_string(int(dpi)) + " dpi, seed " + std::to_string(seed);
          check(figure, page, e, where);
        }
      }
    }
  }
}

// Before, where the bend's leg ran within about a pen of the rim, the leg was taken out as a
// stroke inside a filled shape, the strokes' joined cores then counted as one large shape no
// entity drew, every stroke on it was withheld, and the conversion answered "nothing recognised"
// (0.89 mm at 300 dpi and 1.4 mm at 350 dpi, ragged, among others).
TEST_F(HeavyRingBend, AWireBendingInsideARingIsConverted) {
  ForEachCase([](const Figure&, const BitPicture&, const Erasure& e, const std::string& where) {
    EXPECT_EQ(e.conversion.answer, 0) << where;
  });
}

// Before, in five cases (0.89 mm, bend 0.02 in, 300 dpi, seed 1; 1.14 mm, bend 0.03 in, 350 dpi,
// seed 1 and bend 0.04 in, 300 dpi, seed 1; 1.4 mm, bend 0.02 in, 400 dpi, clean and bend 0.03
// in, 400 dpi, seed 1) the wire's end, the leg and the wedge beside the rim were taken for one
// large filled shape, since the heavy strokes' cores join at a filled core's depth: the leg was
// dropped and the wire cut back out of it, and the shape erased with no entity for the leg (232
// to 3,076 px), or every stroke over it withheld.
TEST_F(HeavyRingBend, TheWireAndTheRingAreWrittenAndTakenAndNothingIsLost) {
  ForEachCase([](const Figure& figure, const BitPicture& page, const Erasure& e, const std::string& where) {
    if (e.conversion.answer != 0) return;
    const MiddleLines m = DrawnOnMiddleLines(figure, page, e);
    EXPECT_GE(m.drawn, kDrawnShare * m.ink) << where;
    EXPECT_GE(m.taken, kDrawnShare * m.ink) << where;
    EXPECT_EQ(erased_far::ErasedFarFromEntities(page, e, kSpeckReach, true), 0) << where;
  });
}

}  // namespace

}  // namespace r2vtool_heavy_ring_bend_test
