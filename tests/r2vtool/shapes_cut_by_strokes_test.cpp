// Filled shapes that thin strokes run through or end in (note heads on staff and ledger lines,
// heads with a scanner's pin-hole, square markers on a curve) come out of a conversion and its
// erasing whole or stay in the picture whole: the erasing of a line's band never bites into them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/erased_far.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/ink_stays.h"
#include "tests/r2vtool/large_shapes_figures.h"
#include "tests/r2vtool/score_page.h"
#include "tests/support/pbm_bridge.h"

namespace r2vtool_shapes_cut_by_strokes_test {

namespace {

using namespace fidelity;
constexpr double kPi = std::numbers::pi;

using large_shapes_figures::Ellipse;
using ShapesCutByStrokes = Cr2vTest;

struct Page {
  Figure figure;
  int columns, rows;
  std::vector<Polygon> shapes;
  std::vector<Disc> holes;  // white punched into the shapes after drawing
};

// A staff of five lines 24 px apart (as a score at 300 dpi sets them) with heads 16 px high from
// two ledger lines above the staff down through it, every other one with a pin-hole and one in
// three with a stem ending in it.
Page Staff(double pen) {
  Page g{{}, 420, 260, {}, {}};
  const double top = 90, space = 24;
  for (int line = 0; line < 5; ++line)
    g.figure.strokes.push_back({20, top + line * space, 400, top + line * space, pen});
  int step = 0;
  for (double x = 50; x < 390; x += 42, ++step) {
    const int position = step - 4;
    const double cy = top + space * position / 2, a = 10.5;
    for (int ledger = -1; ledger * 2 >= position; --ledger)
      g.figure.strokes.push_back({x - 1.6 * a, top + ledger * space, x + 1.6 * a, top + ledger * space, pen});
    g.shapes.push_back(Ellipse(x, cy, a, 8, 20));
    if (step % 2 == 1) g.holes.push_back({x, cy, 0.6 + 0.2 * (step % 4)});
    if (step % 3 == 0) g.figure.strokes.push_back({x - a + 1.5, cy + 2, x - a + 1.5, cy + 84, 3});
  }
  return g;
}

// Square markers 8 to 16 px across centred on an arc, as a graph marks its points.
Page MarkersOnACurve(double pen) {
  Page g{{}, 520, 200, {}, {}};
  const double r = 600, cx = 260, cy = 40 + r, a0 = 68 * kPi / 180, a1 = 112 * kPi / 180;
  g.figure.arcs.push_back({cx, cy, r, a0, a1, pen});
  int n = 0;
  for (double a = a0 + 0.04; a < a1 - 0.03; a += 0.05, ++n) {
    const double x = cx + r * std::cos(a), y = cy - r * std::sin(a), h = 4 + 2 * (n % 5);
    g.shapes.push_back({{x - h, y - h}, {x + h, y - h}, {x + h, y + h}, {x - h, y + h}});
  }
  return g;
}

// A staff of five lines (pen 3, 24 px apart) running through a clef-like blob 84 px tall, with
// groups of heads whose stems (3 px) rise to beams 10 to 12 px thick: one slanted across the top
// line, one lying along the second line over its whole length.
Page BeamsOnAStaff() {
  Page g{{}, 720, 260, {}, {}};
  const double top = 90, space = 24;
  for (int line = 0; line < 5; ++line)
    g.figure.strokes.push_back({20, top + line * space, 700, top + line * space, 3});
  g.shapes.push_back(Ellipse(70, top + 2 * space, 17, 42, -15));
  struct Beamed {
    double x, step, beamY, rise, thick;
    int beams;
  };
  for (const Beamed& b : {Beamed{150, 50, top + 5, -18, 11, 1}, Beamed{330, 60, top + space - 5, 3, 10, 1}}) {
    const double a = 10.5, x0 = b.x + a - 1.5, x1 = x0 + 2 * b.step;
    for (int h = 0; h < 3; ++h) {
      const double hx = b.x + h * b.step, cy = top + space * (3.5 + 0.5 * h), stemX = hx + a - 1.5;
      g.shapes.push_back(Ellipse(hx, cy, a, 8, 20));
      g.figure.strokes.push_back({stemX, cy - 2, stemX, b.beamY + b.rise * (stemX - x0) / (x1 - x0) + 4, 3});
    }
    for (int k = 0; k < b.beams; ++k) {
      const double y0 = b.beamY + 18 * k;
      g.shapes.push_back({{x0 - 1.5, y0}, {x1 + 1.5, y0 + b.rise}, {x1 + 1.5, y0 + b.rise + b.thick},
                          {x0 - 1.5, y0 + b.thick}});
    }
  }
  return g;
}

// A band `thick` pixels wide along an arc of radius r about (cx, cy) from angle a0 to a1 (degrees,
// anticlockwise, y up), as a closed outline: a clef's bowl.
Polygon ThickArc(double cx, double cy, double r, double a0, double a1, double thick) {
  Polygon p;
  for (const double radius : {r + thick / 2, r - thick / 2}) {
    for (int i = 0; i <= 40; ++i) {
      const double t = radius > r ? i / 40.0 : 1 - i / 40.0, a = (a0 + (a1 - a0) * t) * kPi / 180;
      p.push_back({cx + radius * std::cos(a), cy - radius * std::sin(a)});
    }
  }
  return p;
}

// A staff (pen 3) running through a clef-like shape 100 px tall: a thick spiral bowl about the
// second line from the bottom and a thick stem rising through the upper lines.
Page ClefOnAStaff() {
  Page g{{}, 320, 260, {}, {}};
  const double top = 70, space = 24;
  for (int line = 0; line < 5; ++line)
    g.figure.strokes.push_back({20, top + line * space, 300, top + line * space, 3});
  g.shapes.push_back(ThickArc(90, top + 3 * space, 20, 0, 300, 11));
  g.shapes.push_back({{104, top - 20}, {114, top - 20}, {106, top + 3 * space + 6}, {96, top + 3 * space + 6}});
  return g;
}

bool DeepInside(const Polygon& p, double x, double y) {
  for (int k = 0; k < 8; ++k) {
    const double a = k * kPi / 4;
    if (!InsidePolygon(p, x + 2.5 * std::cos(a), y + 2.5 * std::sin(a))) return false;
  }
  return InsidePolygon(p, x, y);
}

// Converts the page (ragged by `seed`, 0 for clean) and answers a line for each shape the erasing
// cut: more than a tenth and less than nine tenths of the ink inside it taken; with `overInk`, the
// entities written over ink that stays too.
std::string CutShapes(const Page& g, unsigned seed, bool overInk = false) {
  Figure f = g.figure;
  for (const Polygon& p : g.shapes) f.polygons.push_back(p);
  const BitPicture clean = Render(f, g.columns, g.rows);
  BitPicture page = seed == 0 ? clean : RaggedEdges(clean, seed);
  for (const Disc& h : g.holes) {
    for (int y = int(h.cy - h.radius); y <= int(h.cy + h.radius); ++y) {
      for (int x = int(h.cx - h.radius); x <= int(h.cx + h.radius); ++x) {
        if (std::hypot(x + 0.5 - h.cx, y + 0.5 - h.cy) <= h.radius) page.set(x, y, 0);
      }
    }
  }
  const Erasure e = ConvertAndErase(page, 300);
  if (e.conversion.answer != 0) return "the conversion failed\n";
  std::string cut = overInk ? ink_stays::OverInkThatStays(page, e) : "";
  for (const Polygon& p : g.shapes) {
    int pixels = 0, taken = 0;
    double left = g.columns, top = g.rows, right = 0, bottom = 0;
    for (const auto& [px, py] : p) {
      left = std::min(left, px), right = std::max(right, px);
      top = std::min(top, py), bottom = std::max(bottom, py);
    }
    for (int y = std::max(0, int(top)); y < std::min(g.rows, int(bottom) + 1); ++y) {
      for (int x = std::max(0, int(left)); x < std::min(g.columns, int(right) + 1); ++x) {
        if (!page.at(x, y) || !DeepInside(p, x + 0.5, y + 0.5)) continue;
        ++pixels;
        taken += e.erased.at(x, y);
      }
    }
    if (10 * taken > pixels && 10 * taken < 9 * pixels)
      cut += "shape at (" + std::to_string(int(p[0].first)) + ", " +
             std::to_string(int(p[0].second)) + "): " + std::to_string(taken) + " of " +
             std::to_string(pixels) + " px taken\n";
  }
  return cut;
}

// The band a staff or ledger line's erasing takes ran through the heads on it, and a stem ending
// in a head with a pin-hole took a bite of it, leaving the rest of the head in the picture.
TEST_F(ShapesCutByStrokes, HeadsOnStaffAndLedgerLinesAreNotCut) {
  for (const double pen : {3.0, 4.0}) {
    for (const unsigned seed : {0u, 1u, 2u}) {
      EXPECT_EQ(CutShapes(Staff(pen), seed), "") << "pen " << pen << ", seed " << seed;
    }
  }
}

// The curve's erasing took a diagonal band out of the markers on it.
TEST_F(ShapesCutByStrokes, MarkersOnACurveAreNotCut) {
  for (const double pen : {1.0, 2.0, 3.0}) {
    for (const unsigned seed : {0u, 1u, 2u}) {
      EXPECT_EQ(CutShapes(MarkersOnACurve(pen), seed), "") << "pen " << pen << ", seed " << seed;
    }
  }
}

// Beams and a clef more than 64 px across that a staff line runs along or through: the line's
// erasing took a band through a beam recognition wrote nothing for (a strip beside the line, to
// recognition, like a stroke it missed), and the rest of the beam stayed in the picture.
TEST_F(ShapesCutByStrokes, BeamsAndClefsCrossedByStaffLinesAreNotCut) {
  for (const unsigned seed : {0u, 1u, 2u}) EXPECT_EQ(CutShapes(BeamsOnAStaff(), seed), "") << "seed " << seed;
}

// Beams and clefs more than 64 px across that recognition traces only in part: a doubled beam
// written partly as thick lines slanted off it, a clef traced into thick lines. The erasing took what
// the thick strokes covered and left the rest; such a shape is left whole, and the strokes lying
// mostly on it are not written (their ink would stay under them).
TEST_F(ShapesCutByStrokes, LargeShapesTracedInPartAreLeftWhole) {
  const large_shapes_figures::ScorePage score = large_shapes_figures::BeamedStaves();
  const Page beams{score.strokes, score.columns, score.rows, score.shapes, {}};
  const struct {
    const char* name;
    Page page;
  } cases[] = {{"doubled beams", beams}, {"clef", ClefOnAStaff()}};
  for (const auto& c : cases) {
    for (const unsigned seed : {0u, 1u, 2u})
      EXPECT_EQ(CutShapes(c.page, seed, true), "") << c.name << ", seed " << seed;
  }
}

// The printed score of the shared real pages. Small filled shapes (a flag's end, the foot of a
// stem, a slur's thick middle) a pixel or two from a larger one the entities draw: the squares of
// ink of the two overlap, and the larger, taken whole after the smaller was left whole, took part
// of the smaller's core with it. And a shape 77 px tall the entities draw (too large to decide
// before), whose ragged rim their erasing left.
TEST_F(ShapesCutByStrokes, ShapesOfAScoreAreTakenOrLeftWhole) {
  if (!score_page::Available()) GTEST_SKIP() << score_page::Missing();
  const auto page = score_page::Read();
  ASSERT_TRUE(page.has_value());
  const Erasure e = ConvertAndErase(*page, 300);
  ASSERT_EQ(e.conversion.answer, 0);
  // The smaller shapes' cores (the pixels 4 px and more from white paper) and the larger shape's
  // box (a few pixels of other ink in it), none or all taken.
  struct Box {
    int left, top, right, bottom;
  };
  for (const Box b : {Box{256, 314, 258, 316}, Box{282, 882, 285, 882}, Box{284, 1512, 284, 1514},
                      Box{268, 2716, 306, 2792}}) {
    int pixels = 0, taken = 0;
    for (int y = b.top; y <= b.bottom; ++y) {
      for (int x = b.left; x <= b.right; ++x) {
        pixels += page->at(x, y);
        taken += e.erased.at(x, y);
      }
    }
    EXPECT_TRUE(50 * taken <= pixels || 50 * taken >= 49 * pixels)
        << "core at (" << b.left << ", " << b.top << "): " << taken << " of " << pixels << " taken";
  }
}

// Doubled beams whose ends meet stems: recognition turns a beam's centre-line into the stem a
// pen or two before the corner, and erasing took the beam's square end with the rest of the
// filled beam while no entity stood for it (256 px at each of two such ends, 688 px on the page
// in all). The beam's line runs on to its end now.
TEST_F(ShapesCutByStrokes, ABeamsLineRunsOnToTheBeamsEnd) {
  const large_shapes_figures::ScorePage score = large_shapes_figures::BeamedStaves();
  Figure f = score.strokes;
  for (const Polygon& p : score.shapes) f.polygons.push_back(p);
  const BitPicture page = Render(f, score.columns, score.rows);
  const Erasure e = ConvertAndErase(page, 300);
  ASSERT_EQ(e.conversion.answer, 0);
  // Farther than half the pen and 1.5 px from every line, arc and circle and 1.5 px from every
  // SOLID: ink no entity stands for, lost to the user.
  EXPECT_LE(erased_far::ErasedFarFromEntities(page, e, 1.5, true), 200);
  EXPECT_EQ(CutShapes(Page{score.strokes, score.columns, score.rows, score.shapes, {}}, 0), "");
}

}  // namespace

}  // namespace r2vtool_shapes_cut_by_strokes_test

namespace r2vtool_shapes_cut_by_strokes_test {

namespace {

// A bold word of the invoice form of the shared real pages (200 dpi): recognition writes a
// letter's heavy stem as filled triangles that stop short of the letter's diagonal and arch, and
// the letter, a filled shape whose core the triangles cover the most of, was taken whole with
// that ink beyond them (21 px farther than 2.5 px from every entity; a scan's ragged edge pixel
// may lie just beyond a triangle's rounded edge).
TEST_F(ShapesCutByStrokes, ABoldLettersInkBeyondTheSolidsDrawingItStays) {
  const std::string form = std::string(JOV_SHARED_DIR) + "/testdata/real/ccitt3.tif";
  if (!std::filesystem::exists(form) || !ToolAvailable("tifftopnm") || !ToolAvailable("pamcut"))
    GTEST_SKIP() << "needs " << form << " (the shared sample pages) and netpbm";
  const auto word = PbmFromCommand("tifftopnm '" + form + "' 2>/dev/null | pamcut 980 780 100 70");
  ASSERT_TRUE(word.has_value());
  const Erasure e = ConvertAndErase(*word, 200);
  ASSERT_EQ(e.conversion.answer, 0);
  EXPECT_EQ(erased_far::ErasedFarFromEntities(*word, e, 2.5, true), 0);
}

}  // namespace

}  // namespace r2vtool_shapes_cut_by_strokes_test
