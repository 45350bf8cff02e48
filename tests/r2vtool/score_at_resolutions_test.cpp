// A score converts alike at every resolution it is scanned at. The systems here are drawn in
// inches with a score's own pens (staff lines 1/75 in, stems 1/100 in, the system's bar line as
// wide as a drawing's widest pen; beams 0.021 and 0.025 in thick leaning across a staff space)
// and rendered at 150 to 600 dpi, clean and with ragged edges; at each, converting and erasing
// must keep what the user drew: no ink erased with no entity near it.
#include <gtest/gtest.h>

#include <vector>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/erased_far.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/large_shapes_figures.h"

namespace r2vtool_score_at_resolutions_test {

namespace {

using namespace fidelity;
using ScoreAtResolutions = Cr2vTest;

constexpr double kStaffLinePen = 1.0 / 75, kStaffSpace = 0.08, kStemPen = 0.01;
// The bar line joining a system's staves at their left: a printed score draws it about as wide as
// a drawing's widest pen (0.6 mm), so that its stroke holds a filled core along its middle.
constexpr double kSystemBarPen = 0.0245;
// A frayed stretch of the bar line between the staves: specks a scanner leaves on both its
// edges, each reaching from within the edge (kSpeckIn from the bar's middle) out about a third
// of the bar's width past it, narrower than a stem, one every `pitch` down each edge; the specks
// of the right edge stand `shift` farther out than those of the left.
constexpr double kFrayTop = 0.64, kFrayBottom = 0.84, kSpeckIn = 0.009, kSpeckOut = 0.021,
                 kSpeckLength = 0.004;
struct Fray {
  double pitch, shift;
};
constexpr Fray kFrays[] = {{0.009, 0}, {0.009, 0.0005}, {0.009, 0.001}};
// The scan's skew: the bar line leans this much across per inch down.
constexpr double kSkew = 0.0097;

constexpr double kResolutions[] = {150, 200, 300, 450, 600};

Polygon Box(double left, double top, double right, double bottom) {
  return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

// Two staves joined at their left by the system's bar line, frayed between the staves, with a
// stem in each staff.
Figure FrayedSystem(const Fray& fray, double& width, double& height) {
  Figure f;
  const double left = 0.3, right = 2.3, tops[] = {0.3, 0.9};
  for (const double top : tops) {
    for (int line = 0; line < 5; ++line)
      f.strokes.push_back({left, top + line * kStaffSpace, right, top + line * kStaffSpace, kStaffLinePen});
    f.strokes.push_back({1.5, top, 1.5, top + 4 * kStaffSpace, kStemPen});
  }
  const double bottom = tops[1] + 4 * kStaffSpace;
  f.strokes.push_back({left, tops[0] - kStaffLinePen / 2, left + kSkew * (bottom - tops[0]),
                       bottom + kStaffLinePen / 2, kSystemBarPen});
  // Each speck reaches from within the bar's edge (so that it is of the bar's ink) out past it.
  for (double y = kFrayTop; y < kFrayBottom; y += fray.pitch) {
    const double centre = left + kSkew * (y - tops[0]), y2 = y + fray.pitch / 2;
    f.polygons.push_back(Box(centre - kSpeckOut, y, centre - kSpeckIn, y + kSpeckLength));
    f.polygons.push_back(Box(centre + kSpeckIn + fray.shift, y2, centre + kSpeckOut + fray.shift,
                             y2 + kSpeckLength));
  }
  width = 2.6;
  height = 1.5;
  return f;
}

// The ink the conversion erased with no entity within half its pen and 1.5 px of it.
long ErasedFar(const Figure& inches, double width, double height, double dpi, unsigned seed) {
  const BitPicture clean = Render(ScaledFigure(inches, dpi), int(width * dpi), int(height * dpi));
  const BitPicture page = seed == 0 ? clean : RaggedEdges(clean, seed);
  const Erasure e = ConvertAndErase(page, dpi);
  if (e.conversion.answer != 0) return -1;
  return erased_far::ErasedFarFromEntities(page, e, 1.5, true);
}

// A system's bar line as wide as the thick pen is a stroke with a filled core; the specks on
// its edges make the frayed stretch ink no polygon fits. Most of that ink lies within the line's
// pen and it runs along the line: it is the bar line's own stroke, the line runs through it and
// the erasing takes it with the line. Left whole by recognition (the line taken out of it) while
// the erasing took it with the core beyond, it was erased with no entity near at 450 dpi.
TEST_F(ScoreAtResolutions, FrayedSystemBarLineKeepsItsLine) {
  for (const Fray& fray : kFrays) {
    double width = 0, height = 0;
    const Figure system = FrayedSystem(fray, width, height);
    for (const double dpi : kResolutions) {
      for (const unsigned seed : {0u, 1u, 2u}) {
        EXPECT_EQ(ErasedFar(system, width, height, dpi, seed), 0)
            << "specks every " << fray.pitch << " in, " << fray.shift << " in apart; " << dpi
            << " dpi, seed " << seed;
      }
    }
  }
}

// Three notes beamed across a small staff's space (lines 0.01 in, 0.04 in apart): the beam's top
// runs from the upper line at the first stem (overlapping it by `overlap`) down across the space,
// and a second, shorter beam stands on the upper line from the middle stem to the last; stems
// run down to heads on the staff's bottom line.
struct Beamed {
  double thickness, slope, overlap;
};
constexpr Beamed kBeamed[] = {{0.021, 0.043, 0.001}, {0.021, 0.043, 0.002},
                              {0.025, 0.043, 0.001}, {0.025, 0.043, 0.002}};
constexpr double kSmallStaffPen = 0.01, kSmallStaffSpace = 0.04, kBeamLength = 0.3,
                 kShortBeamOverlap = 0.003, kHeadDrop = 0.12;

Figure BeamedNotes(const Beamed& b, double& width, double& height) {
  Figure f;
  const double top = 0.4, left = 0.1, right = 1.6;
  for (int line = 0; line < 5; ++line)
    f.strokes.push_back({left, top + line * kSmallStaffSpace, right, top + line * kSmallStaffSpace, kSmallStaffPen});
  const double upper = top + kSmallStaffSpace, first = 0.5, last = first + kBeamLength,
               middle = first + 0.55 * kBeamLength;
  const auto beamTop = [&](double x) { return upper - kSmallStaffPen / 2 + b.overlap + b.slope * (x - first); };
  f.polygons.push_back({{first, beamTop(first)}, {last, beamTop(last)},
                        {last, beamTop(last) + b.thickness}, {first, beamTop(first) + b.thickness}});
  const double shortTop = upper - kSmallStaffPen / 2 - b.thickness + kShortBeamOverlap;
  f.polygons.push_back({{middle, shortTop}, {last, shortTop}, {last, upper}, {middle, upper}});
  for (const double x : {first, middle, last}) {
    const double head = beamTop(x) + kHeadDrop;
    f.strokes.push_back({x, beamTop(x), x, head, kStemPen});
    f.polygons.push_back(large_shapes_figures::Ellipse(x - 0.022, head, 0.028, 0.02, 20));
  }
  width = 1.8;
  height = 1.0;
  return f;
}

// Where a beam leans on a staff line, recognition may trace the line and the beam's upper part
// as one stroke and leave the rest of the beam, and the short beam on the line, untraced: the
// untraced part runs along the beam for many times its own width, a stroke of its own that no
// entity stands for, so the erasing leaves the beam whole rather than taking it with the rest
// (it took it, 470 to 840 px of it, at 450 and 600 dpi).
TEST_F(ScoreAtResolutions, BeamsLeaningOnStaffLinesKeepWhatNoEntityDraws) {
  for (const Beamed& b : kBeamed) {
    double width = 0, height = 0;
    const Figure notes = BeamedNotes(b, width, height);
    for (const double dpi : kResolutions) {
      for (const unsigned seed : {0u, 1u, 2u}) {
        EXPECT_EQ(ErasedFar(notes, width, height, dpi, seed), 0)
            << "beam " << b.thickness << " in, slope " << b.slope << ", over the line "
            << b.overlap << " in; " << dpi << " dpi, seed " << seed;
      }
    }
  }
}

}  // namespace

}  // namespace r2vtool_score_at_resolutions_test
