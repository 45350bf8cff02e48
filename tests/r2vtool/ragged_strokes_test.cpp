// Strokes with scanned edges (edge pixels flipped, specks), each drawn alone and converted
// with the conversion command's settings: a stroke must come out as one line reaching both ends,
// not as a line with thin pieces, loops and cap fragments beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_ragged_strokes_test {

namespace {

using namespace fidelity;

struct Tally {
  int strokes = 0, whole = 0, entities = 0;
};

// One line along the stroke with both ends within 2 px and half the pen of the true ends.
bool FoundWhole(const Stroke& s, const std::vector<Entity>& entities) {
  const double tolerance = 2 + s.width / 2;
  for (const Entity& e : entities) {
    if (e.kind != 1) continue;
    const double forwards = std::max(std::hypot(e.v[0] - s.x0, e.v[1] - s.y0),
                                     std::hypot(e.v[2] - s.x1, e.v[3] - s.y1));
    const double backwards = std::max(std::hypot(e.v[2] - s.x0, e.v[3] - s.y0),
                                      std::hypot(e.v[0] - s.x1, e.v[1] - s.y1));
    if (std::min(forwards, backwards) <= tolerance) return true;
  }
  return false;
}

using RaggedStrokes = Cr2vTest;

TEST_F(RaggedStrokes, AThickRaggedStrokeComesOutAsOneLine) {
  Tally tally;
  for (const double width : {6.0, 8.0}) {
    for (int degrees = 3; degrees < 90; degrees += 20) {
      for (unsigned seed = 1; seed <= 2; ++seed) {
        const double angle = degrees * std::numbers::pi / 180;
        Figure f;
        const Stroke s{30, 190, 30 + 150 * std::cos(angle), 190 - 150 * std::sin(angle), width};
        f.strokes.push_back(s);
        const Conversion c =
            Convert(RaggedEdges(Render(f, 220, 220), seed * 100 + degrees), 300, CommandSettings());
        ASSERT_EQ(c.answer, 0);
        ++tally.strokes;
        tally.whole += FoundWhole(s, c.entities);
        tally.entities += int(c.entities.size());
      }
    }
  }
  // Before the pinholes in caps, the narrowed stretches and the cap fragments were taken into the
  // stroke's line: 12 of these 20 strokes whole, 2.6 entities a stroke; then 15 and 1.2; with
  // the edges smoothed before tracing, 20 and 1.05.
  EXPECT_GE(tally.whole, 19) << tally.strokes << " strokes";
  EXPECT_LE(tally.entities, tally.strokes * 11 / 10) << tally.strokes << " strokes";
}

// The edge pixels of a stroke one to three pixels wide are most of its pixels: flipped, they cut
// the stroke into short pieces and stray pixels. Before the edges were smoothed for tracing,
// 13 of these 36 lines came out whole and 2.2 entities a line.
TEST_F(RaggedStrokes, AThinRaggedLineComesOutAsOneLine) {
  Tally tally;
  for (const double width : {1.0, 2.0, 3.0}) {
    for (int degrees = 7; degrees < 180; degrees += 15) {
      const double angle = degrees * std::numbers::pi / 180;
      Figure f;
      const Stroke s{110 - 80 * std::cos(angle), 110 + 80 * std::sin(angle),
                     110 + 80 * std::cos(angle), 110 - 80 * std::sin(angle), width};
      f.strokes.push_back(s);
      const Conversion c =
          Convert(RaggedEdges(Render(f, 220, 220), unsigned(degrees) * 7 + unsigned(width)), 300,
                  CommandSettings());
      ASSERT_EQ(c.answer, 0);
      ++tally.strokes;
      tally.whole += FoundWhole(s, c.entities);
      tally.entities += int(c.entities.size());
    }
  }
  EXPECT_GE(tally.whole, 32) << tally.strokes << " lines";
  EXPECT_LE(tally.entities, tally.strokes * 11 / 10) << tally.strokes << " lines";
}

}  // namespace

}  // namespace r2vtool_ragged_strokes_test
