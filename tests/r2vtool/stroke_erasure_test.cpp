// Converting with the raster erased takes a written stroke's whole ink band: the ragged edge
// pixels along it go with it, and nothing beyond the white paper about it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_stroke_erasure_test {

namespace {

using namespace fidelity;

using StrokeErasure = Cr2vTest;

// Black pixels of the page within `reach` of the stroke's axis that the erasing left.
int LeftAlong(const Stroke& s, const BitPicture& page, const BitPicture& erased, double reach) {
  int left = 0;
  for (int y = 0; y < int(page.rows); ++y) {
    for (int x = 0; x < int(page.columns); ++x) {
      if (page.at(x, y) && !erased.at(x, y) &&
          DistanceToSegment(x + 0.5, y + 0.5, s.x0, s.y0, s.x1, s.y1) <= reach)
        ++left;
    }
  }
  return left;
}

// Single strokes with scanned edges, each converted to one entity and erased. Before the band
// was taken, 4 to 26 edge pixels stayed along a stroke (84 over these twelve), a fringe beside
// the erased stroke wherever the line's position or width came out a pixel short.
TEST_F(StrokeErasure, RaggedEdgesGoWithTheStroke) {
  int total = 0;
  for (const double width : {2.0, 3.0, 5.0}) {
    for (const int degrees : {0, 20, 45, 90}) {
      const double a = degrees * std::numbers::pi / 180;
      const Stroke s{40, 100, 40 + 120 * std::cos(a), 100 - 120 * std::sin(a), width};
      Figure f;
      f.strokes.push_back(s);
      const BitPicture page = RaggedEdges(Render(f, 200, 200), 11 + unsigned(degrees));
      const Erasure e = ConvertAndErase(page, 300);
      ASSERT_EQ(e.conversion.answer, 0);
      const int left = LeftAlong(s, page, e.erased, width / 2 + 1.5);
      EXPECT_LE(left, 4) << "width " << width << ", " << degrees << " degrees";
      total += left;
    }
  }
  EXPECT_LE(total, 12);
}

// Lines with scanned edges that kept 3 or 4 edge pixels along them before: pixels past a notch in
// the edge, and the ragged edge about the round ends beyond the pixel the pen was drawn wider by.
TEST_F(StrokeErasure, EdgePixelsPastNotchesAndAboutTheEndsGoWithTheStroke) {
  struct Case {
    double width;
    int degrees;
    unsigned seed;
  };
  for (const Case c : {Case{1, 90, 14}, Case{4, 0, 74}, Case{4, 90, 86}}) {
    const double a = c.degrees * std::numbers::pi / 180;
    const Stroke s{100 - 70 * std::cos(a), 100 + 70 * std::sin(a), 100 + 70 * std::cos(a),
                   100 - 70 * std::sin(a), c.width};
    Figure f;
    f.strokes.push_back(s);
    const BitPicture page = RaggedEdges(Render(f, 200, 200), c.seed);
    const Erasure e = ConvertAndErase(page, 300);
    ASSERT_EQ(e.conversion.answer, 0);
    EXPECT_LE(LeftAlong(s, page, e.erased, c.width / 2 + 1.5), 2)
        << "width " << c.width << ", " << c.degrees << " degrees";
  }
}

// Two parallel strokes 2 px apart, each written as an entity: each band stops at the white
// between them, so neither stroke is taken by the other's entity, and the written stroke goes
// whole.
TEST_F(StrokeErasure, BandStopsAtTheWhiteBesideTheStroke) {
  for (const double width : {1.0, 2.0, 3.0}) {
    Figure f;
    const Stroke written{30, 60, 170, 60, width};
    const Stroke beside{30, 60 + width + 2, 170, 60 + width + 2, width};
    f.strokes = {written, beside};
    const BitPicture page = Render(f, 200, 120);
    const Erasure e = ConvertAndErase(page, 300);
    ASSERT_EQ(e.conversion.answer, 0);
    EXPECT_EQ(ErasedWithoutEntity(e, {written, beside}), 0) << "width " << width;
    EXPECT_EQ(LeftAlong(written, page, e.erased, width / 2 + 0.5), 0) << "width " << width;
  }
}

// Black pixels of the page within `reach` of the stroke's axis that the erasing left under a
// written line: the stroke in the drawing twice. (Where a filled shape lies on the stroke, the
// line may be written only outside it, and the stroke's ink across the shape stays with it.)
int LeftUnderLines(const Stroke& s, const BitPicture& page, const Erasure& e, double reach) {
  int left = 0;
  for (int y = 0; y < int(page.rows); ++y) {
    for (int x = 0; x < int(page.columns); ++x) {
      if (!page.at(x, y) || e.erased.at(x, y) ||
          DistanceToSegment(x + 0.5, y + 0.5, s.x0, s.y0, s.x1, s.y1) > reach)
        continue;
      for (const Entity& en : e.conversion.entities) {
        if (en.kind == 1 &&
            DistanceToSegment(x + 0.5, y + 0.5, en.v[0], en.v[1], en.v[2], en.v[3]) <= en.v[4] / 2 + 1) {
          ++left;
          break;
        }
      }
    }
  }
  return left;
}

// A long staff line with a beam leaning on it from below, where white pockets a few pixels long
// reach from the line's middle to the beam (the printing did not quite fill them). Before, a
// pocket with the beam close beside judged the whole line one that runs between two strokes: it
// took none of its ink, and the line was in the drawing twice.
TEST_F(StrokeErasure, ALongLineTakesItsInkPastPocketsBesideAStrokeLeaningOnIt) {
  for (const double width : {3.0, 5.0}) {
    Figure f;
    const Stroke line{20, 60.5, 1180, 58.5, width};
    f.strokes.push_back(line);
    const double top = 60 + width / 2 - 0.5;
    f.strokes.push_back({480, top + 14, 760, top + 2, 8});
    BitPicture page = RaggedEdges(Render(f, 1200, 120), 7);
    for (const int pocket : {600, 640, 680}) {
      for (int x = pocket; x < pocket + 5; ++x) {
        for (int y = int(line.y0 + (line.y1 - line.y0) * (x - line.x0) / (line.x1 - line.x0));
             y <= int(top); ++y)
          page.set(x, y, 0);
      }
    }
    const Erasure e = ConvertAndErase(page, 300);
    ASSERT_EQ(e.conversion.answer, 0);
    EXPECT_LE(LeftUnderLines(line, page, e, width / 2), 20) << "width " << width;
  }
}

}  // namespace

}  // namespace r2vtool_stroke_erasure_test
