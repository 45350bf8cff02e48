// A circuit drawn with a heavy pen (0.9 to 1.4 mm, a felt pen's wires as a fax scans them): its
// wires, a capacitor's plates and a resistor's zig-zag hold a filled core along their middles at
// every resolution, and the lumps where they meet (junction dots, the zig-zag's tips) are deeper
// still. Strokes of the wires' own pen are no filled shape to leave whole: converting and erasing
// the sheet writes an entity along every stroke and takes its ink, and erases no ink that no
// entity stands for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/erased_far.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_heavy_pen_circuit_test {

namespace {

using namespace fidelity;
using HeavyPenCircuit = Cr2vTest;

constexpr double kMillimetre = 1 / 25.4;
// A felt pen's width wanders along its strokes by up to this much, inches.
constexpr double kPenWander = 0.01;
// The sheet, inches.
constexpr double kWidth = 2.6, kHeight = 1.4;
// The share of the ink on the strokes' middle lines (a pen in from each end, where the strokes
// they meet take over) that is erased at the least. A single leg of the zig-zag may still stay
// with no entity on a ragged scan; the whole network or the zig-zag did before.
constexpr double kTakenShare = 0.9;

// An input network, inches: a terminal, a wire through a resistor's zig-zag, a capacitor across
// it on a loop joined at two dots, and the wire running on and down to the next stage.
Figure InputNetwork(double pen) {
  Figure f;
  const auto wire = [&](double x0, double y0, double x1, double y1) {
    f.strokes.push_back({x0, y0, x1, y1, pen});
  };
  wire(0.09, 0.525, 0.09, 0.86);
  wire(0.05, 0.68, 0.95, 0.68);
  const double zigZag[][2] = {{0.95, 0.68}, {1.03, 0.56}, {1.12, 0.8}, {1.21, 0.56}, {1.30, 0.8},
                              {1.39, 0.56}, {1.48, 0.8},  {1.56, 0.56}, {1.63, 0.68}};
  for (int i = 0; i + 1 < int(std::size(zigZag)); ++i)
    wire(zigZag[i][0], zigZag[i][1], zigZag[i + 1][0], zigZag[i + 1][1]);
  wire(1.63, 0.68, 2.32, 0.68);
  wire(2.32, 0.68, 2.32, 1.3);
  wire(0.59, 0.68, 0.59, 0.35);
  wire(0.59, 0.35, 1.225, 0.35);
  wire(1.225, 0.05, 1.225, 0.34);
  wire(1.385, 0.05, 1.385, 0.35);
  wire(1.385, 0.33, 1.9, 0.33);
  wire(1.9, 0.33, 1.9, 0.68);
  f.discs.push_back({0.59, 0.7, 0.045});
  f.discs.push_back({1.9, 0.7, 0.045});
  f.jitter = kPenWander;
  return f;
}

// What of the ink on the strokes' middle lines was erased: the pixels on ink and those taken, and
// a line for each stroke that kept more than a tenth of it.
struct MiddleLines {
  int ink = 0, taken = 0;
  std::string kept;
};

MiddleLines TakenOnMiddleLines(const Figure& figure, const BitPicture& page, const Erasure& e) {
  MiddleLines all;
  for (const Stroke& s : figure.strokes) {
    const double length = s.length();
    int ink = 0, taken = 0;
    for (double t = s.width; t <= length - s.width; t += 1) {
      const int x = int(s.x0 + (s.x1 - s.x0) * t / length), y = int(s.y0 + (s.y1 - s.y0) * t / length);
      if (!page.at(x, y)) continue;
      ++ink;
      taken += e.erased.at(x, y);
    }
    all.ink += ink, all.taken += taken;
    if (taken < kTakenShare * ink)
      all.kept += "stroke (" + std::to_string(int(s.x0)) + ", " + std::to_string(int(s.y0)) + ") (" +
                  std::to_string(int(s.x1)) + ", " + std::to_string(int(s.y1)) + "): " +
                  std::to_string(taken) + " of " + std::to_string(ink) + " taken\n";
  }
  return all;
}

// Before, at 200 dpi with a 1.4 mm pen the whole network stayed with no entity (the wire's core
// ran on beyond the largest shape and the zig-zag fitted no polygon, so recognition left both
// whole), and at 150 dpi ragged the zig-zag stayed.
TEST_F(HeavyPenCircuit, EveryStrokeIsWrittenAndTaken) {
  // 0.9, 1.14 and 1.4 mm.
  for (const double pen : {0.035, 0.045, 0.055}) {
    for (const double dpi : {150.0, 200.0, 300.0, 400.0}) {
      for (const unsigned seed : {0u, 1u, 2u}) {
        const Figure figure = ScaledFigure(InputNetwork(pen), dpi);
        const BitPicture clean = Render(figure, int(kWidth * dpi), int(kHeight * dpi));
        const BitPicture page = seed == 0 ? clean : RaggedEdges(clean, seed);
        const Erasure e = ConvertAndErase(page, dpi);
        const std::string at = "pen " + std::to_string(pen / kMillimetre) + " mm at " +
                               std::to_string(int(dpi)) + " dpi, seed " + std::to_string(seed);
        ASSERT_EQ(e.conversion.answer, 0) << at;
        const MiddleLines m = TakenOnMiddleLines(figure, page, e);
        EXPECT_GE(m.taken, kTakenShare * m.ink) << at << "\n" << m.kept;
        EXPECT_EQ(erased_far::ErasedFarFromEntities(page, e, 1.5, true), 0) << at;
      }
    }
  }
}

}  // namespace

}  // namespace r2vtool_heavy_pen_circuit_test
