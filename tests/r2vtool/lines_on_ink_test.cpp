// Lines and arcs handed out by the CAD run lie on their strokes' ink over their whole length: no
// part runs over white paper farther than the pen's half width and a pixel from the ink, but for
// the cuts a poor scan leaves in a stroke.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_lines_on_ink_test {

namespace {

using namespace fidelity;

// The longest white a line runs on across inside its stroke (a cut of 3 px across a slant).
constexpr double kLongestCut = 4;

using LinesOnInk = Cr2vTest;

// Rows of short dashes with scanned edges beside a rule. Before lines were drawn back to their
// ink, the dashes 6 px long and 3 px wide at 52 degrees (third seed) gave a line that ran 6 px
// beyond its dash over white paper.
TEST_F(LinesOnInk, ShortRaggedDashesGiveNoLineOverWhitePaper) {
  for (const double width : {2.0, 3.0}) {
    for (int degrees = 0; degrees < 180; degrees += 13) {
      for (unsigned seed = 1; seed <= 3; ++seed) {
        const double a = degrees * std::numbers::pi / 180, ux = std::cos(a), uy = -std::sin(a);
        Figure f;
        for (int k = 0; k < 6; ++k) {
          const double x = 30 + k * 12 * ux, y = 100 + k * 12 * uy;
          f.strokes.push_back({x, y, x + 6 * ux, y + 6 * uy, width});
        }
        f.strokes.push_back({30, 30, 170, 33, width + 1});
        const BitPicture page =
            RaggedEdges(Render(f, 200, 200), seed * 977 + unsigned(degrees));
        const Conversion c = Convert(page, 300, CommandSettings());
        ASSERT_EQ(c.answer, 0);
        for (const Entity& e : c.entities) {
          EXPECT_LE(LongestOverWhite(e, page), kLongestCut)
              << "width " << width << ", " << degrees << " degrees, seed " << seed << ": line "
              << e.v[0] << " " << e.v[1] << " " << e.v[2] << " " << e.v[3];
        }
      }
    }
  }
}

// Every entity of a conversion lies on the page's ink but for a scan's cuts.
void ExpectOnInk(const Conversion& c, const BitPicture& page, const std::string& what) {
  ASSERT_EQ(c.answer, 0) << what;
  for (const Entity& e : c.entities) {
    EXPECT_LE(LongestOverWhite(e, page), kLongestCut) << what << ": kind " << e.kind << " at "
                                                      << e.v[0] << " " << e.v[1] << " " << e.v[2]
                                                      << " " << e.v[3];
  }
}

// Rounded slots with scanned edges at 600 dpi. Before arcs were held to their ink, a half circle
// of the slot 15 px in radius drawn with a 1.2 px pen (seed 20) came out 3 px off its ink, its
// middle 32 px over the white inside the slot.
TEST_F(LinesOnInk, ArcsOfRaggedSlotsLieOnTheirInk) {
  constexpr double kPi = std::numbers::pi;
  for (const double width : {1.2, 3.6}) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
      constexpr double kRadius = 15, kLeft = 40 + kRadius, kRight = kLeft + 120;
      constexpr double kCy = 30 + kRadius;
      Figure f;
      f.strokes.push_back({kLeft, kCy - kRadius, kRight, kCy - kRadius, width});
      f.strokes.push_back({kLeft, kCy + kRadius, kRight, kCy + kRadius, width});
      f.arcs.push_back({kRight, kCy, kRadius, -kPi / 2, kPi / 2, width});
      f.arcs.push_back({kLeft, kCy, kRadius, kPi / 2, 3 * kPi / 2, width});
      const BitPicture page = RaggedEdges(Render(f, int(kRight + kRadius + 40), 100), seed);
      ExpectOnInk(Convert(page, 600, CommandSettings()), page,
                  "pen " + std::to_string(width) + ", seed " + std::to_string(seed));
    }
  }
}

// Three rows of digits-like glyphs (1, 4, 7, H) 24 px high, 13 px of white between the rows, on
// a rule the last row touches, with scanned edges. Before a bridged gap needed ink three times
// its length on both sides, lines ran from a stroke of one row across the white into the next
// (on two of these pages; 8 to 10 px over white paper on others of the kind).
TEST_F(LinesOnInk, NoLineJoinsNeighbouringTextRows) {
  constexpr double kHeight = 24, kPen = 3, kPitch = 40;
  Figure f;
  for (int row = 0; row < 3; ++row) {
    const double top = 20 + row * kPitch;
    for (int col = 0; col < 12; ++col) {
      const double left = 20 + col * 16;
      std::vector<Stroke> glyph;
      switch ((col + row) % 4) {
        case 0:
          glyph = {{left + 6, top, left + 6, top + kHeight, kPen}};
          break;
        case 1:
          glyph = {{left + 9, top, left + 9, top + kHeight, kPen},
                   {left + 9, top, left, top + 16, kPen},
                   {left, top + 16, left + 12, top + 16, kPen}};
          break;
        case 2:
          glyph = {{left, top, left + 11, top, kPen}, {left + 11, top, left + 4, top + kHeight, kPen}};
          break;
        default:
          glyph = {{left, top, left, top + kHeight, kPen},
                   {left + 11, top, left + 11, top + kHeight, kPen},
                   {left, top + 12, left + 11, top + 12, kPen}};
      }
      f.strokes.insert(f.strokes.end(), glyph.begin(), glyph.end());
    }
  }
  const double rule = 20 + 2 * kPitch + kHeight + 1;
  f.strokes.push_back({10, rule, 230, rule, 2});
  const BitPicture clean = Render(f, 250, int(rule + 30));
  for (unsigned seed = 0; seed < 12; ++seed) {
    const BitPicture page = seed == 0 ? clean : RaggedEdges(clean, 7 + seed);
    ExpectOnInk(Convert(page, 300, CommandSettings()), page, "seed " + std::to_string(seed));
  }
}

// Thin lines (1.2 px pens at 600 dpi) through a crossing, one of them cut 33 to 42 px beyond it:
// white pixels across the whole stroke, 2 or 3 px along it, as a poor scan cuts a thin stroke.
// The skeleton's ends draw back from such a cut by up to a pen on each side, farther than the
// joining passes reach without seeing the ink: 5 of these 32 cut lines came out as two lines
// (two of fifteen crossings on the ragged 600 dpi sheet lost so).
TEST_F(LinesOnInk, ALineCutByTheScanBeyondACrossingComesOutWhole) {
  constexpr double kPen = 1.2;
  for (const int degrees : {9, 30, 51, 80}) {
    for (const double cut : {2.0, 3.0}) {
      for (const double at : {33.0, 36.0, 39.0, 42.0}) {
        const double a = degrees * std::numbers::pi / 180, ux = std::cos(a), uy = -std::sin(a);
        const double b = a + 50 * std::numbers::pi / 180;
        const double cx = 110, cy = 110, arm = 90;
        const Stroke cutLine{cx - arm * ux, cy - arm * uy, cx + arm * ux, cy + arm * uy, kPen};
        const Stroke other{cx - arm * std::cos(b), cy + arm * std::sin(b),
                           cx + arm * std::cos(b), cy - arm * std::sin(b), kPen};
        Figure f;
        f.strokes = {cutLine, other};
        BitPicture page = Render(f, 220, 220);
        for (int y = 0; y < int(page.rows); ++y) {
          for (int x = 0; x < int(page.columns); ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double along = dx * ux + dy * uy, across = dx * uy - dy * ux;
            if (along >= at && along < at + cut && std::fabs(across) < 3) page.set(x, y, 0);
          }
        }
        const Conversion c = Convert(page, 600, CommandSettings());
        ASSERT_EQ(c.answer, 0);
        for (const Stroke* s : {&cutLine, &other}) {
          const StrokeMatch m = MatchStroke(*s, c.entities);
          EXPECT_TRUE(m.pieces == 1 && m.found() && m.endError <= s->width / 2 + 2)
              << degrees << " degrees, cut " << cut << " px at " << at
              << (s == &cutLine ? ": the cut line" : ": the other line") << " in " << m.pieces
              << " pieces, ends " << m.endError << " px off";
        }
        ExpectOnInk(c, page, std::to_string(degrees) + " degrees, cut at " + std::to_string(at));
      }
    }
  }
}

// What a scan's cut is not: two lines with a dot between them (a dash-dot line's dash, dot and
// dash, the white either side of the dot 3 px long) are two lines, however short each white is.
TEST_F(LinesOnInk, TheDotOfADashDotLineIsNoScanCut) {
  constexpr double kPen = 1.2;
  for (const int degrees : {0, 9, 30, 51, 80, 135}) {
    const double a = degrees * std::numbers::pi / 180, ux = std::cos(a), uy = -std::sin(a);
    auto along = [&](double from, double to) {
      return Stroke{110 + ux * from, 110 + uy * from, 110 + ux * to, 110 + uy * to, kPen};
    };
    const std::vector<Stroke> dashes = {along(-80, -4), along(4, 80)};
    Figure f;
    f.strokes = dashes;
    f.strokes.push_back(along(-0.5, 0.5));
    const Conversion c = Convert(Render(f, 220, 220), 600, CommandSettings());
    ASSERT_EQ(c.answer, 0);
    for (const Stroke& dash : dashes) {
      const StrokeMatch m = MatchStroke(dash, c.entities);
      EXPECT_TRUE(m.pieces == 1 && m.found() && m.endError <= kPen / 2 + 2)
          << degrees << " degrees, dash from " << dash.x0 << " " << dash.y0 << ": " << m.pieces
          << " pieces, ends " << m.endError << " px off";
    }
  }
}

}  // namespace

}  // namespace r2vtool_lines_on_ink_test
