// Two arcs closer than a pen (concentric curves of a thin pen, a hairline gap between them), as a
// coarse scan merges them into one ragged band: recognition may trace the band as one arc running
// between the two strokes, which erasing takes nothing of. Such an arc is not written, and both
// strokes stay as pixels.
#include <gtest/gtest.h>

#include <numbers>
#include <vector>
#include <string>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/ink_stays.h"

namespace r2vtool_merged_arcs_test {

namespace {

using namespace fidelity;
using MergedArcs = Cr2vTest;
using ink_stays::OverInkThatStays;

constexpr double kMillimetre = 1 / 25.4;  // inches

// Pairs of concentric arcs of 100 degrees, radii 0.5 to 1 in, pens of 0.15 to 0.25 mm with 0.1 to
// 0.2 mm of white between them, drawn at `dpi`.
Figure ConcentricPairs(double dpi) {
  const double pi = std::numbers::pi;
  Figure f;
  int n = 0;
  for (const double pen : {0.15, 0.2, 0.25}) {
    for (const double gap : {0.1, 0.15, 0.2}) {
      const double r = (0.5 + 0.06 * n) * dpi, p = pen * kMillimetre * dpi;
      const double cx = (0.2 + 1.1 * (n % 3)) * dpi + r, cy = (0.3 + 0.8 * (n / 3)) * dpi + r;
      f.arcs.push_back({cx, cy, r, 40 * pi / 180, 140 * pi / 180, p});
      f.arcs.push_back({cx, cy, r - p - gap * kMillimetre * dpi, 45 * pi / 180, 135 * pi / 180, p});
      ++n;
    }
  }
  return f;
}

// At 150 and 200 dpi the pairs merge; from 300 dpi most stay apart. No arc is written over ink
// that stays. (The ragged scans' thin strokes also come out in places as short lines along their
// edges, which this does not judge.)
TEST_F(MergedArcs, AnArcBetweenTwoCloseArcsIsNotWrittenOverTheirInk) {
  struct Scan {
    double dpi;
    bool ragged;
  };
  for (const auto [dpi, ragged] : {Scan{150, false}, Scan{150, true}, Scan{200, true}, Scan{300, false},
                                   Scan{300, true}, Scan{600, true}}) {
    const Figure f = ConcentricPairs(dpi);
    const BitPicture clean = Render(f, int(3.8 * dpi), int(3.0 * dpi));
    const BitPicture page = ragged ? RaggedEdges(clean, 7) : clean;
    Erasure e = ConvertAndErase(page, dpi, CommandSettings());
    EXPECT_EQ(e.conversion.answer, 0);
    std::erase_if(e.conversion.entities, [](const Entity& en) { return en.kind != 2; });
    EXPECT_EQ(OverInkThatStays(page, e), "") << dpi << " dpi" << (ragged ? ", ragged" : ", clean");
  }
}

}  // namespace

}  // namespace r2vtool_merged_arcs_test
