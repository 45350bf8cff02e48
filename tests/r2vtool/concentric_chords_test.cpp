// Two concentric ragged arcs a few pixels apart (a pipe bend's walls, a road's kerbs) that
// recognition breaks into chords from bridge to bridge: each entity written over them takes the
// ink under it when the converted raster is erased.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_concentric_chords_test {

namespace {

using namespace fidelity;

constexpr double kPi = std::numbers::pi;

struct ConcentricPair {
  double pen, gap, outer;  // the inner stroke's centre lies pen + gap inside the outer's
  unsigned seed;
};

// The length of the pair's centre-lines (sampled a pixel apart) lying under some entity's pen
// (its centre-line within half that pen and a pixel) whose own ink stays after erasing: more than
// half of the black pixels within half the pen and half a pixel still black.
struct Left {
  int under = 0, staying = 0;
};

Left InkLeftUnderEntities(const Figure& pair, const BitPicture& page, const Erasure& e) {
  Figure reach = FigureOf(e.conversion.entities);
  for (Stroke& s : reach.strokes) s.width += 2;
  for (ArcStroke& a : reach.arcs) a.width += 2;
  const BitPicture under = Render(reach, int(page.columns), int(page.rows));
  Left left;
  for (const ArcStroke& a : pair.arcs) {
    const int samples = int(a.radius * a.sweep());
    const double half = a.width / 2 + 0.5;
    for (int i = 0; i < samples; ++i) {
      const double t = a.a0 + a.sweep() * (i + 0.5) / samples;
      const double x = a.cx + a.radius * std::cos(t), y = a.cy - a.radius * std::sin(t);
      if (!under.at(std::uint32_t(x), std::uint32_t(y))) continue;
      ++left.under;
      int ink = 0, kept = 0;
      for (int py = int(y - half) - 1; py <= int(y + half) + 1; ++py) {
        for (int px = int(x - half) - 1; px <= int(x + half) + 1; ++px) {
          if (std::hypot(px + 0.5 - x, py + 0.5 - y) > half || !page.at(px, py)) continue;
          ++ink;
          kept += !e.erased.at(px, py);
        }
      }
      left.staying += 2 * kept > ink;
    }
  }
  return left;
}

// Chords sagged off their stroke's edge into the gap, or crossed from one stroke to the other
// along the way, so that erasing took nothing for them: of the centre-lines under entities, 196
// to 340 px (19 to 38 %) kept their ink with strokes 4 and 6 px apart (pens of 2 and 2.5 px).
TEST(ConcentricChords, EntitiesOverCloseConcentricArcsTakeTheirInk) {
  for (const ConcentricPair& c :
       {ConcentricPair{2, 2, 300, 2}, ConcentricPair{2, 2, 300, 3}, ConcentricPair{2.5, 3.5, 340, 1},
        ConcentricPair{2.5, 3.5, 340, 2}, ConcentricPair{3, 5, 380, 1}}) {
    const double cx = 300, cy = c.outer + 30, inner = c.outer - c.pen - c.gap;
    Figure pair;
    pair.arcs.push_back({cx, cy, c.outer, 40 * kPi / 180, 140 * kPi / 180, c.pen});
    pair.arcs.push_back({cx, cy, inner, 50 * kPi / 180, 130 * kPi / 180, c.pen});
    const BitPicture page = RaggedEdges(Render(pair, 610, 200), c.seed);
    const Erasure e = ConvertAndErase(page, 300);
    ASSERT_EQ(e.conversion.answer, 0);
    const Left left = InkLeftUnderEntities(pair, page, e);
    EXPECT_GT(left.under, 700) << "pen " << c.pen << ", gap " << c.gap << ", seed " << c.seed;
    EXPECT_LE(left.staying, left.under / 50)
        << "pen " << c.pen << ", gap " << c.gap << ", seed " << c.seed << ": " << left.staying
        << " of " << left.under << " px under entities keep their ink";
  }
}

}  // namespace

}  // namespace r2vtool_concentric_chords_test
