// The ink in a stroke's bend is no filled shape. Where two strokes of pen w meet at a corner, a
// T or a crossing, the ink there lies at most about w from white paper (in the sharpest bend);
// a filled shape on a line (an arrowhead, a marker) is deeper than the line's own pen, and a
// scanner's ragged bump beside a stroke holds fewer pixels than the pen's square. A sheet of
// thin even pens (a design drawing: outlines with sharp corners at many angles, T and X joins,
// shading hatch) drawn in inches, with two filled shapes on it, is converted at 150 to 600 dpi,
// clean, ragged, and printed at half the resolution it is scanned at (each ragged pixel of the
// print four of the page's, as a page resampled to twice its resolution shows): filled
// triangles stand where the filled shapes are. Rules counting the bend's or the bump's pixels
// wrote them at the bends, more the finer the resolution (358 astray at 600 dpi on the sheet
// printed at half of it, 31 at 150).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/half_printed_score.h"

namespace r2vtool_corner_ink_not_filled_test {

namespace {

using namespace fidelity;
using CornerInkNotFilled = Cr2vTest;
constexpr double kPi = std::numbers::pi;

// The thin even pens of a design drawing, inches (0.3, 0.4 and 0.5 mm).
constexpr double kPens[] = {0.3 / 25.4, 0.4 / 25.4, 0.5 / 25.4};
constexpr double kSheetWidth = 3.4, kSheetHeight = 2.6;
// A triangle lies over a filled shape when its middle lies within this of the shape, inches: a
// pen about the shape's rim.
constexpr double kOverShape = 0.02;
// The filled shapes are written as triangles at this resolution and finer: at 150 dpi the
// arrowhead (19 by 6 px on a pen under 2 px) is a stroke's end to recognition.
constexpr double kShapesFrom = 200;

struct Sheet {
  Figure strokes;
  std::vector<Polygon> shapes;
  // Where strokes meet: corners, T joins and crossings.
  int joins = 0;
};

void Line(Sheet& s, double x0, double y0, double x1, double y1, double pen) {
  s.strokes.strokes.push_back({x0, y0, x1, y1, pen});
}

// A zigzag of three legs `leg` long from (x, y), turning by `bend` degrees at each corner, left
// then right: each corner's outer ink bulges past both legs' ends.
void Zigzag(Sheet& s, double x, double y, double bend, double leg, double pen) {
  const double half = (180 - bend) / 2 * kPi / 180;
  for (int k = 0; k < 3; ++k) {
    const double dx = leg * std::sin(half), dy = leg * std::cos(half) * (k % 2 == 0 ? 1 : -1);
    Line(s, x, y, x + dx, y + dy, pen);
    x += dx, y += dy;
  }
  s.joins += 2;
}

// The filled arrowhead (0.125 in long, 1:3) with its tip at (x, y) pointing along (ux, uy).
Polygon Arrowhead(double x, double y, double ux, double uy) {
  const double length = 0.125, half = length / 6, nx = -uy, ny = ux;
  return {{x, y}, {x - length * ux + half * nx, y - length * uy + half * ny},
          {x - length * ux - half * nx, y - length * uy - half * ny}};
}

// A round marker 0.045 in across as a polygon of many corners.
Polygon Dot(double cx, double cy) {
  constexpr int kCorners = 32;
  constexpr double kRadius = 0.0225;
  Polygon p;
  for (int i = 0; i < kCorners; ++i) {
    const double a = 2 * kPi * i / kCorners;
    p.push_back({cx + kRadius * std::cos(a), cy + kRadius * std::sin(a)});
  }
  return p;
}

// Zigzags bending 20 to 150 degrees in each pen; an outline with inner rules meeting it in T
// joins and crossing each other, and shading hatch at 45 degrees ending on the outline; a leader
// with an arrowhead and a dot at its ends.
Sheet PatentSheet() {
  Sheet s;
  double y = 0.25;
  for (const double pen : kPens) {
    double x = 0.15;
    for (const double bend : {20.0, 35.0, 50.0, 70.0, 90.0, 120.0, 150.0}) {
      Zigzag(s, x, y, bend, 0.22, pen);
      x += 0.46;
    }
    y += 0.42;
  }
  const double pen = kPens[1], left = 0.2, top = 1.45, right = 2.2, bottom = 2.4, middle = 1.9;
  Line(s, left, top, right, top, pen);
  Line(s, right, top, right, bottom, pen);
  Line(s, right, bottom, left, bottom, pen);
  Line(s, left, bottom, left, top, pen);
  Line(s, 1.0, top, 1.0, bottom, pen);
  Line(s, left, middle, right, middle, pen);
  Line(s, 1.6, 1.6, 1.6, 2.3, kPens[0]);
  Line(s, 1.3, 2.15, 1.9, 2.15, kPens[0]);
  // Four corners, four T joins, two crossings.
  s.joins += 10;
  for (double c = 0.1; c < 0.75; c += 0.07) {
    const double x0 = left + c, x1 = std::max(left, left + c - (middle - top));
    Line(s, x0, top, x1, top + (x0 - x1), kPens[0]);
    s.joins += 2;
  }
  Line(s, 2.45, 1.5, 3.2, 2.3, kPens[0]);
  const double run = std::hypot(0.75, 0.8), ux = 0.75 / run, uy = 0.8 / run;
  s.shapes.push_back(Arrowhead(2.45, 1.5, -ux, -uy));
  s.shapes.push_back(Dot(3.2, 2.3));
  return s;
}

// Whether (x, y) lies in the polygon or within `reach` of its rim.
bool Near(const Polygon& p, double x, double y, double reach) {
  bool inside = false;
  for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    const auto [xi, yi] = p[i];
    const auto [xj, yj] = p[j];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    const double dx = xj - xi, dy = yj - yi, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((x - xi) * dx + (y - yi) * dy) / l2, 0.0, 1.0) : 0;
    if (std::hypot(x - (xi + t * dx), y - (yi + t * dy)) <= reach) return true;
  }
  return inside;
}

// The SOLIDs written away from every filled shape (their middles, inches), and how many lie
// over each shape.
struct Solids {
  std::vector<std::pair<double, double>> astray;
  std::vector<int> perShape;
  bool failed = false;
};

// The sheet at `dpi`, ragged by `seed` (0 for clean), printed at 1 / `print` of that resolution.
Solids SolidsOf(const Sheet& sheet, double dpi, unsigned seed, int print) {
  Figure f = sheet.strokes;
  for (const Polygon& p : sheet.shapes) f.polygons.push_back(p);
  const int columns = int(kSheetWidth * dpi / print), rows = int(kSheetHeight * dpi / print);
  const BitPicture clean = Render(ScaledFigure(f, dpi / print), columns, rows);
  BitPicture page = seed == 0 ? clean : RaggedEdges(clean, seed);
  if (print == 2) page = half_printed_score::Scanned(page);
  const Erasure e = ConvertAndErase(page, dpi);
  Solids out;
  out.perShape.assign(sheet.shapes.size(), 0);
  out.failed = e.conversion.answer != 0;
  for (const Entity& en : e.conversion.entities) {
    if (en.kind != 4) continue;
    const double x = (en.v[0] + en.v[2] + en.v[4]) / 3 / dpi;
    const double y = (en.v[1] + en.v[3] + en.v[5]) / 3 / dpi;
    bool over = false;
    for (std::size_t k = 0; k < sheet.shapes.size(); ++k) {
      if (!Near(sheet.shapes[k], x, y, kOverShape)) continue;
      ++out.perShape[k];
      over = true;
    }
    if (!over) out.astray.emplace_back(x, y);
  }
  return out;
}

// At 150 to 600 dpi: SOLIDs over the arrowhead and the dot, each written as filled triangles,
// and few at the sheet's bends and joins. Some stay: the sharpest bends of the widest pen hold ink
// as deep as a filled core (the erasing takes it whole, so it is written), ragged strokes that
// cross bulge on both sides of a line, and recognition itself traces some lumps as triangles:
// fewer than one in four of the bends and joins on a clean or ragged sheet, one in two on the
// sheet printed at half the resolution.
TEST_F(CornerInkNotFilled, SolidsOnlyWhereTheSheetHasFilledShapes) {
  const Sheet sheet = PatentSheet();
  for (const double dpi : {150.0, 200.0, 300.0, 400.0, 600.0}) {
    for (const auto& [seed, print] : {std::pair{0u, 1}, std::pair{1u, 1}, std::pair{1u, 2}}) {
      const Solids solids = SolidsOf(sheet, dpi, seed, print);
      const std::string at = std::to_string(int(dpi)) + " dpi, seed " + std::to_string(seed) +
                             ", printed at 1/" + std::to_string(print);
      ASSERT_FALSE(solids.failed) << at;
      std::string astray;
      for (const auto& [x, y] : solids.astray)
        astray += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      const int allowed = print == 1 ? sheet.joins / 4 : sheet.joins / 2;
      EXPECT_LE(int(solids.astray.size()), allowed) << at << ": SOLIDs astray, inches:" << astray;
      for (std::size_t k = 0; dpi >= kShapesFrom && print == 1 && k < solids.perShape.size(); ++k)
        EXPECT_GT(solids.perShape[k], 0) << at << ", filled shape " << k << " written as no SOLID";
    }
  }
}

}  // namespace

}  // namespace r2vtool_corner_ink_not_filled_test
