// A staff line is straight: where its edge has a notch or a bump (a printer's dot missing or left
// over), recognition may bend the centre-line round it and fit an arc there while the line is
// written whole through the place, so the staff line stands in the drawing twice. The staves here
// are drawn in inches with a score's pens (lines 0.01 in, stems as wide, note heads on and between
// the lines, beams 0.021 in thick) and rendered at 150 to 600 dpi, clean and ragged, with notches
// and bumps of 1/300 in across bitten into and left on the lines' edges.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/large_shapes_figures.h"
#include "tests/r2vtool/written_twice.h"

namespace r2vtool_arcs_on_staff_lines_test {

namespace {

using namespace fidelity;
using ArcsOnStaffLines = Cr2vTest;

constexpr double kStaffPen = 0.01, kStaffSpace = 0.075, kStemPen = 0.01, kStemLength = 0.25,
                 kBeamThickness = 0.021, kHeadWidth = 0.07, kHeadHeight = 0.056, kHeadTilt = 20;
constexpr double kLeft = 0.1, kTop = 0.45, kStaffLength = 2.4, kNotePitch = 0.2;
// The marks on the lines' edges: a printer's dot (1/300 in) across, one or two deep, one every
// kMarkPitch along each line, notches and bumps taking turns on the upper and lower edge.
constexpr double kDot = 1.0 / 300, kMarkPitch = 0.09;
constexpr double kMarkLengths[] = {0.5, 1, 1.5, 2};
constexpr double kResolutions[] = {150, 200, 300, 400, 450, 600};

struct Staff {
  Figure figure;
  double width = 0, height = 0;
};

// Notes on every line and space from the bottom line up, a stem up from each head's right, the
// stems of each pair joined by a beam.
Staff BeamedStaff() {
  Staff s;
  const double right = kLeft + kStaffLength;
  for (int line = 0; line < 5; ++line) {
    const double y = kTop + line * kStaffSpace;
    s.figure.strokes.push_back({kLeft, y, right, y, kStaffPen});
  }
  double stemTop = 0;
  for (int note = 0; kLeft + (note + 1) * kNotePitch < right; ++note) {
    const double x = kLeft + (note + 1) * kNotePitch;
    const double cy = kTop + 4 * kStaffSpace - (note % 9) * kStaffSpace / 2;
    if (note % 2 == 0) stemTop = std::min(cy, kTop + 2 * kStaffSpace) - kStemLength;
    const large_shapes_figures::Note n{kHeadWidth, kHeadHeight, kHeadTilt, kStemPen};
    const double stemX = large_shapes_figures::AddNote(s.figure, n, x, cy, stemTop);
    if (note % 2 == 1)
      large_shapes_figures::AddBeam(s.figure, n, stemX - kNotePitch, stemX, stemTop,
                                    kBeamThickness);
  }
  s.width = right + kLeft;
  s.height = kTop + 4 * kStaffSpace + 0.3;
  return s;
}

// The staff at `dpi`, ragged for a seed other than 0, with the marks on the lines' edges.
BitPicture StaffAt(const Staff& s, double dpi, unsigned seed) {
  const BitPicture clean =
      Render(ScaledFigure(s.figure, dpi), int(s.width * dpi), int(s.height * dpi));
  BitPicture page = seed == 0 ? clean : RaggedEdges(clean, seed);
  const double across = std::max(1.0, std::round(kDot * dpi));
  int mark = 0;
  for (int line = 0; line < 5; ++line) {
    const double y = (kTop + line * kStaffSpace) * dpi, half = kStaffPen * dpi / 2;
    for (double x = (kLeft + kMarkPitch / 2) * dpi; x < (kLeft + kStaffLength - kMarkPitch) * dpi;
         x += kMarkPitch * dpi, ++mark) {
      const bool bump = mark % 2 == 1, upper = mark / 2 % 2 == 0;
      const double deep = across * (1 + mark / 4 % 2);
      const double along = kStaffPen * dpi * kMarkLengths[mark / 8 % 4];
      // A notch reaches in from the edge, a bump out from it.
      const double edge = upper ? y - half : y + half;
      const double from = bump == upper ? edge - deep : edge, to = from + deep;
      for (int row = int(std::floor(from)); row < int(std::ceil(to)); ++row) {
        for (int column = int(x); column < int(x + along); ++column) page.set(column, row, bump);
      }
    }
  }
  return page;
}

// Whether the centre-line lies all along within `reach` of the straight line from (x0, y) to
// (x1, y).
bool AlongRow(const written_twice::CentreLine& c, double x0, double x1, double y, double reach) {
  for (const written_twice::Along& a : c.samples) {
    if (a.x < x0 - reach || a.x > x1 + reach || std::fabs(a.y - y) > reach) return false;
  }
  return !c.samples.empty();
}

// The staff lines written twice: an arc whose centre-line lies all along within a staff line's
// drawn stroke (its half pen and a ragged pixel), where a line is written through the same
// stretch (within its own half pen of every point of the arc).
std::vector<std::string> ArcsBesideLinesOnTheStaff(const std::vector<Entity>& entities,
                                                   double dpi) {
  std::vector<std::string> found;
  const double left = kLeft * dpi, right = (kLeft + kStaffLength) * dpi;
  for (const Entity& arc : entities) {
    if (arc.kind != 2) continue;
    const written_twice::CentreLine c = written_twice::CentreLineOf(arc);
    for (int line = 0; line < 5; ++line) {
      const double y = (kTop + line * kStaffSpace) * dpi;
      if (!AlongRow(c, left, right, y, kStaffPen * dpi / 2 + 1)) continue;
      for (const Entity& through : entities) {
        if (through.kind != 1) continue;
        const written_twice::CentreLine t = written_twice::CentreLineOf(through);
        bool covers = true;
        for (const written_twice::Along& a : c.samples)
          covers = covers && written_twice::DistanceToCentreLine(through, a.x, a.y) <= t.pen / 2;
        if (!covers) continue;
        found.push_back("arc centre (" + std::to_string(arc.v[0]) + ", " +
                        std::to_string(arc.v[1]) + ") radius " + std::to_string(arc.v[2]) +
                        " on line " + std::to_string(line));
        break;
      }
    }
  }
  return found;
}

// No staff line is written twice: the line written through a notch or a bump on its edge
// already stands for its ink there.
TEST_F(ArcsOnStaffLines, NotchesAndBumpsOnAStaffLinesEdgeWriteNoArcBesideItsLine) {
  const Staff staff = BeamedStaff();
  for (const double dpi : kResolutions) {
    for (const unsigned seed : {0u, 1u, 2u}) {
      const Erasure e = ConvertAndErase(StaffAt(staff, dpi, seed), dpi);
      ASSERT_EQ(e.conversion.answer, 0) << dpi << " dpi, seed " << seed;
      for (const std::string& arc : ArcsBesideLinesOnTheStaff(e.conversion.entities, dpi))
        ADD_FAILURE() << dpi << " dpi, seed " << seed << ": " << arc;
    }
  }
}

}  // namespace

}  // namespace r2vtool_arcs_on_staff_lines_test
