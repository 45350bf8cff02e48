// A heavy wire (0.9 to 1.4 mm) running into a 0.4 in ring of its own pen and bending inside it
// close to the rim, scanned at 200 to 400 dpi with ragged edges: the wire, its bend and the ring
// are strokes, never one large filled shape, so the conversion hands out an entity for each.
#include <gtest/gtest.h>

#include <string>

#include "tests/cr2vlib/cr2vlib_fixture.h"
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

// Known fault, disabled until mended: the bend's leg is taken out as a stroke inside a filled
// shape, the strokes' joined cores then count as one large shape the entities do not draw, and
// every stroke on it is withheld, so the conversion answers "nothing recognised".
TEST_F(HeavyRingBend, DISABLED_AWireBendingInsideARingIsConverted) {
  struct Case {
    double pen, inset, dpi;  // inches, inches, dpi
    unsigned seed;           // of the ragged edges
  };
  const Case cases[] = {
      {0.035, 0.03, 300, 1},
      {0.055, 0.03, 350, 2},
  };
  for (const Case& c : cases) {
    const Figure figure = ScaledFigure(WireBendingInsideRing(c.pen, c.inset), c.dpi);
    const BitPicture page =
        RaggedEdges(Render(figure, int(kWidth * c.dpi), int(kHeight * c.dpi)), c.seed);
    const Erasure e = ConvertAndErase(page, c.dpi);
    EXPECT_EQ(e.conversion.answer, 0)
        << "pen " << c.pen / kMillimetre << " mm, bend " << c.inset << " in inside the rim, "
        << c.dpi << " dpi, seed " << c.seed;
  }
}

}  // namespace

}  // namespace r2vtool_heavy_ring_bend_test
