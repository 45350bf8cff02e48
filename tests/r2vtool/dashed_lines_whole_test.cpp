// Dashed and centre lines on clean generated sheets, converted with line styles and alignments on
// as the conversion command converts everything: each comes out whole, one styled line from its
// first dash to its last, and two centre lines crossing at a hole's centre both stay whole. A
// dashed line is ink with regular gaps, each dash standing alone, which the rule keeping the
// stems of stacked figures apart must not take apart. Sheets at 200 to 600 dpi, dash lengths,
// gaps and pens stated in inches.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_dashed_lines_whole_test {

namespace {

using namespace fidelity;
using DashedLinesWholeTest = Cr2vTest;

// A pattern of dashes and gaps along a line, inches: a hidden line's even dashes, or a centre
// line's long dash and short dash.
struct Pattern {
  const char* name;
  std::vector<double> dashes;  // dash, gap, dash, gap, ...
};
const Pattern kHidden{"hidden", {0.12, 0.03}};
const Pattern kCentre{"centre", {0.4, 0.03, 0.06, 0.03}};

struct Truth {
  double x0, y0, x1, y1, pen;
  std::string name;
};

// Lays the pattern from (x0, y0) towards `angle` degrees, starting and ending on a long dash,
// over about `length` pixels; returns the true line from the first dash's start to the last's end.
Truth Lay(Figure& f, const Pattern& p, double dpi, double x0, double y0, double angle,
          double length, double pen) {
  const double ux = std::cos(angle * std::numbers::pi / 180);
  const double uy = -std::sin(angle * std::numbers::pi / 180);
  double t = 0, end = 0;
  std::vector<Stroke> laid;
  for (std::size_t k = 0;; k = (k + 2) % p.dashes.size()) {
    const double dash = p.dashes[k] * dpi, gap = p.dashes[k + 1] * dpi;
    if (t + dash > length) break;
    if (k == 0) end = t + dash;
    laid.push_back({x0 + ux * t, y0 + uy * t, x0 + ux * (t + dash), y0 + uy * (t + dash), pen});
    t += dash + gap;
  }
  // The line ends on a long dash as drawn: short dashes beyond the last long one are dropped.
  for (const Stroke& d : laid) {
    if (std::hypot(d.x1 - x0, d.y1 - y0) <= end + 0.01) f.strokes.push_back(d);
  }
  return {x0, y0, x0 + ux * end, y0 + uy * end, pen, p.name};
}

struct Sheet {
  Figure figure;
  std::vector<Truth> truths;
  int columns = 0, rows = 0;
};

// Hidden and centre lines of pens 1 to 3 (at 300 dpi, scaled with the dpi) at four angles, each in
// a cell of its own, and centre marks: two centre lines crossing at right angles, their long
// dashes crossing.
Sheet MakeSheet(double dpi) {
  Sheet s;
  const double k = dpi / 300, cell = std::round(1.8 * dpi), length = std::round(cell - 20 * k);
  int column = 0, row = 0;
  auto place = [&](double& x, double& y) {
    x = 10 + column * cell;
    y = 10 + row * cell;
    if (++column == 6) column = 0, ++row;
  };
  for (const Pattern* p : {&kHidden, &kCentre}) {
    for (const double pen : {1.0, 2.0, 3.0}) {
      for (const double angle : {0.0, 30.0, 90.0, 135.0}) {
        double x, y;
        place(x, y);
        const double ux = std::cos(angle * std::numbers::pi / 180);
        const double uy = -std::sin(angle * std::numbers::pi / 180);
        const double cx = x + cell / 2, cy = y + cell / 2;
        s.truths.push_back(Lay(s.figure, *p, dpi, cx - ux * length / 2, cy - uy * length / 2,
                               angle, length, std::round(pen * k)));
      }
    }
  }
  for (const double pen : {1.0, 2.0, 3.0}) {
    double x, y;
    place(x, y);
    const double cx = x + cell / 2, cy = y + cell / 2, half = length / 2;
    s.truths.push_back(
        Lay(s.figure, kCentre, dpi, cx - half, cy, 0, length, std::round(pen * k)));
    s.truths.push_back(
        Lay(s.figure, kCentre, dpi, cx, cy + half, 90, length, std::round(pen * k)));
  }
  s.columns = int(10 + 6 * cell + 10);
  s.rows = int(10 + (row + 1) * cell + 10);
  return s;
}

// Whether one line lies along the truth from end to end: each of its ends within 2 px plus the
// pen of one of the truth's.
bool FoundWhole(const Truth& t, const std::vector<Entity>& entities) {
  const double slack = 2 + t.pen;
  for (const Entity& e : entities) {
    if (e.kind != 1) continue;
    const auto near = [&](int end, double x, double y) {
      return std::hypot(e.v[2 * end] - x, e.v[2 * end + 1] - y) <= slack;
    };
    if ((near(0, t.x0, t.y0) && near(1, t.x1, t.y1)) ||
        (near(0, t.x1, t.y1) && near(1, t.x0, t.y0)))
      return true;
  }
  return false;
}

TEST_F(DashedLinesWholeTest, DashedAndCentreLinesComeOutWhole) {
  const RunOptions options = CommandSettings();
  for (const double dpi : {200.0, 300.0, 400.0, 600.0}) {
    const Sheet s = MakeSheet(dpi);
    const Conversion c = Convert(Render(s.figure, s.columns, s.rows), dpi, options);
    ASSERT_EQ(c.answer, 0);
    std::string missed;
    for (const Truth& t : s.truths) {
      if (!FoundWhole(t, c.entities))
        missed += " " + t.name + " pen " + std::to_string(int(t.pen)) + " (" +
                  std::to_string(int(t.x0)) + ", " + std::to_string(int(t.y0)) + ");";
    }
    EXPECT_EQ(missed, "") << dpi << " dpi, " << c.entities.size() << " entities";
  }
}

}  // namespace

}  // namespace r2vtool_dashed_lines_whole_test
