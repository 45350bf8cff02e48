// Thick bars, blocks and strokes (beams, rests, a clef's stroke) that erasing takes whole as
// filled shapes: the entities written for them stand for all their ink, on clean and scanned
// (ragged) pages alike. A bar written as a line runs on to its ink's end; a block's piece beside
// its filled triangles is written as triangles too; a thick stroke crossed by close staff lines
// is written through between them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/erased_far.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/large_shapes_figures.h"
#include "tests/r2vtool/score_page.h"

namespace r2vtool_thick_bar_ends_test {

namespace {

using namespace fidelity;
using ThickBarEnds = Cr2vTest;

// Ink a bar may lose beyond the round end of its line: a square end's corner pixel or a
// ragged pixel there lies a little farther than the reach from the pen's rim.
constexpr long kCornerPixels = 2;

enum class End { kSquare, kUpright, kStem };

// A bar `pen` px thick and 160 px long turned `degrees` anticlockwise; its ends square to it,
// cut upright (as a beam's ends on its stems), or square with a 3 px stem running down from
// each end's middle.
Figure Bar(double pen, double degrees, End end) {
  const double a = degrees * std::numbers::pi / 180, ux = std::cos(a), uy = -std::sin(a);
  const double nx = -uy, ny = ux, h = pen / 2, x0 = 60, y0 = 150, x1 = x0 + 160 * ux,
               y1 = y0 + 160 * uy;
  Figure f;
  if (end == End::kUpright) {
    const double dy = h / std::cos(a);
    f.polygons.push_back({{x0, y0 - dy}, {x1, y1 - dy}, {x1, y1 + dy}, {x0, y0 + dy}});
  } else {
    f.polygons.push_back({{x0 - nx * h, y0 - ny * h},
                          {x1 - nx * h, y1 - ny * h},
                          {x1 + nx * h, y1 + ny * h},
                          {x0 + nx * h, y0 + ny * h}});
  }
  if (end == End::kStem) {
    for (const double side : {1.0, -1.0}) {
      const double sx = (side > 0 ? x0 : x1) + side * 1.5 * ux,
                   sy = (side > 0 ? y0 : y1) + side * 1.5 * uy;
      f.strokes.push_back({sx, sy, sx, sy + 60, 3});
    }
  }
  return f;
}

// A scan's ragged rim ended the run-on at the bar's first ragged pixel whenever the line lay
// half a pixel off the bar's centre: a 14 px bar touching a stem lost its last 42 px (460 px of
// ink) with no entity for them.
TEST_F(ThickBarEnds, ABarsLineRunsToItsInkEnd) {
  for (const double pen : {8.0, 10.0, 12.0, 14.0}) {
    for (const double degrees : {0.0, 7.0, -12.0, 30.0}) {
      for (const End end : {End::kSquare, End::kUpright, End::kStem}) {
        const BitPicture clean = Render(Bar(pen, degrees, end), 320, 320);
        for (const unsigned seed : {0u, 1u, 2u, 3u}) {
          const BitPicture page = seed == 0 ? clean : RaggedEdges(clean, seed);
          const Erasure e = ConvertAndErase(page, 300);
          ASSERT_EQ(e.conversion.answer, 0);
          EXPECT_LE(erased_far::ErasedFarFromEntities(page, e, 1.5, true), kCornerPixels)
              << "pen " << pen << ", " << degrees << " degrees, end " << int(end) << ", seed "
              << seed;
        }
      }
    }
  }
}

// The same on scanned pages of beamed staves: a doubled beam's upper line stopped 23 px short
// of the beam's end above the stem (242 and 232 px lost on two pages).
TEST_F(ThickBarEnds, ScannedBeamsLinesRunToTheirEnds) {
  const large_shapes_figures::ScorePage score = large_shapes_figures::BeamedStaves();
  Figure f = score.strokes;
  for (const Polygon& p : score.shapes) f.polygons.push_back(p);
  const BitPicture clean = Render(f, score.columns, score.rows);
  for (const unsigned seed : {1u, 2u}) {
    const BitPicture page = RaggedEdges(clean, seed);
    const Erasure e = ConvertAndErase(page, 300);
    ASSERT_EQ(e.conversion.answer, 0);
    EXPECT_LE(erased_far::ErasedFarFromEntities(page, e, 1.5, true), kCornerPixels)
        << "seed " << seed;
  }
}

// A staff of five lines `space` px apart drawn with `staffPen`, and a clef's thick stroke of
// `pen` slanting down through three of them and bending into its bowl below, as a printed
// score's treble clef runs; with `stem`, the clef's thin stem (5.6 px) leaving the thick stroke
// where it crosses a staff line.
Figure ClefStroke(double space, double staffPen, double pen, bool stem) {
  Figure f;
  for (int line = 0; line < 5; ++line)
    f.strokes.push_back({20, 51.5 + line * space, 300, 51.5 + line * space, staffPen});
  const double way[][2] = {{110, 50}, {107.6, 72.4}, {91.5, 93.1}, {81, 103},
                           {72.5, 113.4}, {73.4, 139.6}, {85, 155}};
  for (int i = 0; i + 1 < 7; ++i)
    f.strokes.push_back({way[i][0], way[i][1], way[i + 1][0], way[i + 1][1], pen});
  if (stem) f.strokes.push_back({91.5, 93.1, 108, 154, 5.6});
  return f;
}

// Recognition ends a clef's thick stroke at each staff line crossing it, and where two crossings
// lie close it traced nothing between them: erasing took that stretch with the clef while no
// entity stood for it (150 to 320 px a page). A line now bridges the two ends over the stroke.
TEST_F(ThickBarEnds, AClefsStrokeIsWrittenThroughCloseStaffLines) {
  const struct {
    double space, staffPen, pen;
    bool stem;
  } cases[] = {{18, 3, 10, true},   {18, 5, 10, true},   {18, 3, 12, true},
               {18, 5, 12, true},   {20.5, 5, 8, true},  {20.5, 3, 12, true},
               {20.5, 3, 14, true}, {20.5, 5, 14, true}, {24, 3, 14, true},
               {18, 4, 11, false},  {20.5, 4, 14, false}};
  for (const auto& c : cases) {
    const BitPicture clean = Render(ClefStroke(c.space, c.staffPen, c.pen, c.stem), 320, 220);
    for (const unsigned seed : {0u, 1u, 2u}) {
      const BitPicture page = seed == 0 ? clean : RaggedEdges(clean, seed);
      const Erasure e = ConvertAndErase(page, 300);
      ASSERT_EQ(e.conversion.answer, 0);
      EXPECT_LE(erased_far::ErasedFarFromEntities(page, e, 1.5, true), kCornerPixels)
          << "lines " << c.space << " px apart, pen " << c.staffPen << "; clef's pen " << c.pen
          << (c.stem ? " with its stem" : "") << ", seed " << seed;
    }
  }
}

// The ink erased with no entity near in `box` of the printed score of the shared real pages,
// converted and erased (the page must be there); -1 when reading or converting it failed.
long ErasedFarOnTheScore(erased_far::Box box) {
  const auto page = score_page::Read();
  if (!page.has_value()) return -1;
  const Erasure e = ConvertAndErase(*page, 300);
  if (e.conversion.answer != 0) return -1;
  return erased_far::ErasedFarFromEntities(*page, e, 1.5, true, box);
}

// The printed score of the shared real pages: a block hanging from a staff line, written as
// filled triangles above and below a strip 24 px long and 5 px high that no entity took. The
// strip, a long narrow polygon, was left unwritten, and erasing took it with the block (65 px).
TEST_F(ThickBarEnds, AScoresBlockIsWrittenWhole) {
  if (!score_page::Available()) GTEST_SKIP() << score_page::Missing();
  EXPECT_EQ(ErasedFarOnTheScore({820, 2710, 860, 2745}), 0);
}

// The same page: its treble clef's thick stroke between two staff lines 20 px apart (152 px),
// taken with the clef while recognition traced nothing there.
TEST_F(ThickBarEnds, AScoresClefIsWrittenThrough) {
  if (!score_page::Available()) GTEST_SKIP() << score_page::Missing();
  EXPECT_EQ(ErasedFarOnTheScore({262, 2744, 300, 2760}), 0);
}

}  // namespace

}  // namespace r2vtool_thick_bar_ends_test
