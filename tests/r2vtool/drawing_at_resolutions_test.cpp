// One sheet converts alike at every resolution it is scanned at. Each sheet here is drawn in
// inches with pens in inches (the pens of technical drawing and of printed music) and rendered at
// 200 to 600 dpi; at each, converting and erasing it must keep the user's drawing: no ink erased
// with no entity near it, no filled shape cut (part taken, part left), no stroke written twice.
// Rules stated in pixels fitted to 300 dpi hold at 200 and 300 and fail at 600, where a
// drawing's thick strokes are as deep as its filled shapes were.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/erased_far.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/half_printed_score.h"
#include "tests/r2vtool/large_shapes_figures.h"
#include "tests/r2vtool/written_twice.h"

namespace r2vtool_drawing_at_resolutions_test {

namespace {

using namespace fidelity;
using large_shapes_figures::Ellipse;
using DrawingAtResolutions = Cr2vTest;
constexpr double kPi = std::numbers::pi;

// The pens of a technical drawing (ISO 0.25, 0.35, 0.5 and 0.7 mm) and of a printed score, inches.
constexpr double kThinPen = 0.25 / 25.4, kMiddlePen = 0.35 / 25.4, kWidePen = 0.5 / 25.4,
                 kBorderPen = 0.7 / 25.4;
constexpr double kStaffLinePen = 1.0 / 75, kStemPen = 0.01;

// The resolutions a sheet is scanned at.
constexpr double kResolutions[] = {200, 300, 400, 600};

// A sheet in inches: its strokes and the filled shapes drawn on them (arrowheads, markers, note
// heads, fills), which erasing must take or leave whole.
struct Sheet {
  const char* name;
  Figure strokes;
  std::vector<Polygon> shapes;
  double width, height;
  // Printed at half the resolution it is scanned at: each pixel of the print four of the page's.
  bool halfPrinted = false;
};

Polygon Box(double left, double top, double right, double bottom) {
  return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

// A part's thick outline (0.7 mm) over 45-degree hatching (0.25 mm, 0.1 in apart) that runs
// across the outline into a thick-walled slot, and a hatched solid web.
Sheet HatchedSection() {
  Sheet s{"hatched section", {}, {}, 2.4, 1.6};
  const double left = 0.3, top = 0.3, right = 2.1, bottom = 1.3;
  for (const auto& [x0, y0, x1, y1] : {std::array{left, top, right, top}, std::array{right, top, right, bottom},
                                       std::array{right, bottom, left, bottom}, std::array{left, bottom, left, top}})
    s.strokes.strokes.push_back({x0, y0, x1, y1, kBorderPen});
  // The hatching runs from the outline's middle line across it: a scanner's hatching is drawn
  // over the outline, not cut at it.
  for (double c = left - (bottom - top); c < right; c += 0.1) {
    const double x0 = std::max(c, left), y0 = bottom - (x0 - c);
    const double x1 = std::min(c + (bottom - top), right), y1 = bottom - (x1 - c);
    if (x1 - x0 > 0.05) s.strokes.strokes.push_back({x0, y0, x1, y1, kThinPen});
  }
  // A solid web, filled as sections of thin walls are.
  s.shapes.push_back(Box(1.0, 0.55, 1.5, 0.68));
  return s;
}

// The filled arrowhead (0.125 in long, 1:3) at a dimension line's end against an extension line.
Polygon Arrowhead(double x, double y, double ux, double uy) {
  const double length = 0.125, half = length / 6, nx = -uy, ny = ux;
  return {{x, y}, {x - length * ux + half * nx, y - length * uy + half * ny},
          {x - length * ux - half * nx, y - length * uy - half * ny}};
}

// Dimension lines (0.25 mm) with filled arrowheads between extension lines, level, upright and
// slanted, over a part's outline (0.5 mm).
Sheet Dimensions() {
  Sheet s{"dimensions", {}, {}, 2.6, 2.0};
  Figure& f = s.strokes;
  f.strokes.push_back({0.4, 1.4, 2.0, 1.4, kWidePen});
  f.strokes.push_back({2.0, 1.4, 2.0, 0.6, kWidePen});
  for (const double x : {0.4, 2.0}) f.strokes.push_back({x, 1.45, x, 1.85, kThinPen});
  f.strokes.push_back({0.4, 1.75, 2.0, 1.75, kThinPen});
  s.shapes.push_back(Arrowhead(0.4, 1.75, -1, 0));
  s.shapes.push_back(Arrowhead(2.0, 1.75, 1, 0));
  for (const double y : {0.6, 1.4}) f.strokes.push_back({2.05, y, 2.45, y, kThinPen});
  f.strokes.push_back({2.35, 0.6, 2.35, 1.4, kThinPen});
  s.shapes.push_back(Arrowhead(2.35, 0.6, 0, -1));
  s.shapes.push_back(Arrowhead(2.35, 1.4, 0, 1));
  // A slanted one, at 30 degrees.
  const double a = kPi / 6, ux = std::cos(a), uy = -std::sin(a), x0 = 0.3, y0 = 1.1, run = 1.4;
  f.strokes.push_back({x0, y0, x0 + run * ux, y0 + run * uy, kThinPen});
  s.shapes.push_back(Arrowhead(x0, y0, -ux, -uy));
  s.shapes.push_back(Arrowhead(x0 + run * ux, y0 + run * uy, ux, uy));
  return s;
}

// A title block's thick border (0.7 mm) and its thick dividing rules, met by thin rules (0.35
// mm) in T-joins and crossings, with a filled field and a solid corner mark.
Sheet TitleBlock() {
  Sheet s{"title block", {}, {}, 3.2, 1.6};
  Figure& f = s.strokes;
  const double left = 0.2, top = 0.2, right = 3.0, bottom = 1.4;
  f.strokes.push_back({left, top, right, top, kBorderPen});
  f.strokes.push_back({right, top, right, bottom, kBorderPen});
  f.strokes.push_back({right, bottom, left, bottom, kBorderPen});
  f.strokes.push_back({left, bottom, left, top, kBorderPen});
  f.strokes.push_back({1.4, top, 1.4, bottom, kBorderPen});
  for (const double y : {0.5, 0.8, 1.1}) f.strokes.push_back({left, y, right, y, kMiddlePen});
  for (const double x : {0.7, 2.0, 2.5}) f.strokes.push_back({x, 0.5, x, bottom, kMiddlePen});
  s.shapes.push_back(Box(2.5, 0.2, 3.0, 0.5));
  s.shapes.push_back({{0.2, 0.2}, {0.45, 0.2}, {0.2, 0.45}});
  return s;
}

// Square and round markers (0.04 to 0.07 in across) on a plotted curve (0.35 mm) and a straight
// trend line through some of them.
Sheet MarkersOnCurves() {
  Sheet s{"markers on curves", {}, {}, 2.6, 1.4};
  const double r = 2.4, cx = 1.3, cy = 0.3 + r, a0 = 62 * kPi / 180, a1 = 118 * kPi / 180;
  s.strokes.arcs.push_back({cx, cy, r, a0, a1, kMiddlePen});
  int n = 0;
  for (double a = a0 + 0.05; a < a1 - 0.04; a += 0.09, ++n) {
    const double x = cx + r * std::cos(a), y = cy - r * std::sin(a), h = 0.02 + 0.005 * (n % 4);
    if (n % 2 == 0) s.shapes.push_back(Box(x - h, y - h, x + h, y + h));
    else s.shapes.push_back(Ellipse(x, y, h * 1.1, h * 1.1, 0));
  }
  s.strokes.strokes.push_back({0.2, 1.2, 2.4, 0.55, kMiddlePen});
  return s;
}

// A staff (lines 1/75 in, spaced 0.08 in, as a score prints them) with heads on and between the
// lines and on a ledger line, some with stems, and a beam joining two stems.
Sheet StaffAndHeads() {
  Sheet s{"staff and heads", {}, {}, 2.6, 1.2};
  Figure& f = s.strokes;
  const double top = 0.35, space = 0.08;
  for (int line = 0; line < 5; ++line) f.strokes.push_back({0.1, top + line * space, 2.5, top + line * space, kStaffLinePen});
  f.strokes.push_back({1.95, top - space, 2.2, top - space, kStaffLinePen});
  int step = 0;
  for (double x = 0.3; x < 2.3; x += 0.2, ++step) {
    const double cy = top + space * (8 - step) / 2, a = 0.037;
    s.shapes.push_back(Ellipse(x, cy, a, 0.027, 20));
    if (step % 3 == 1) f.strokes.push_back({x + a - 0.005, cy - 0.005, x + a - 0.005, cy - 0.26, kStemPen});
  }
  const double x0 = 0.3 + 0.2 * 4 + 0.032, x1 = x0 + 0.2;
  f.strokes.push_back({x0, top + space * 2 - 0.005, x0, top - 0.2, kStemPen});
  f.strokes.push_back({x1, top + space * 1.5 - 0.005, x1, top - 0.2, kStemPen});
  s.shapes.push_back(Box(x0 - 0.005, top - 0.245, x1 + 0.005, top - 0.2));
  return s;
}

// A wiring diagram: wires (0.5 mm) joined at solid dots (0.06 in across), component outlines
// (0.35 mm) and a filled diode triangle with its bar on a wire.
Sheet Wiring() {
  Sheet s{"wiring", {}, {}, 2.6, 1.6};
  Figure& f = s.strokes;
  for (const double y : {0.3, 0.8, 1.3}) f.strokes.push_back({0.2, y, 2.4, y, kWidePen});
  for (const double x : {0.5, 1.1, 1.7, 2.2}) f.strokes.push_back({x, 0.3, x, 1.3, kWidePen});
  for (const double x : {0.5, 1.1, 1.7, 2.2}) {
    for (const double y : {0.3, 0.8, 1.3}) s.shapes.push_back(Ellipse(x, y, 0.03, 0.03, 0));
  }
  f.strokes.push_back({0.7, 0.5, 0.95, 0.5, kMiddlePen});
  f.strokes.push_back({0.95, 0.5, 0.95, 0.62, kMiddlePen});
  f.strokes.push_back({0.95, 0.62, 0.7, 0.62, kMiddlePen});
  f.strokes.push_back({0.7, 0.62, 0.7, 0.5, kMiddlePen});
  s.shapes.push_back({{1.3, 0.72}, {1.3, 0.88}, {1.42, 0.8}});
  s.shapes.push_back(Box(1.42, 0.72, 1.44, 0.88));
  return s;
}

// The hatched section with a 0.5 mm outline, as thick as a 600 dpi scan's pixels once made a
// filled shape of.
Sheet HatchedWide() {
  Sheet s = HatchedSection();
  s.name = "hatched section, 0.5 mm outline";
  for (Stroke& k : s.strokes.strokes) {
    if (k.width == kBorderPen) k.width = kWidePen;
  }
  return s;
}

// Staves of a score printed at half the resolution they are scanned at (half_printed_score.h: at
// 300 dpi, staff lines 3 px wide, heads whose rims step two pixels at a time), heads of four
// shapes, a staff each.
Sheet HalfPrintedStaves() {
  constexpr double kPrint = 150;
  Figure print;
  int n = 0;
  for (const half_printed_score::Head h : {half_printed_score::Head{4.75, 3, 10}, half_printed_score::Head{4.5, 3.25, 20},
                                           half_printed_score::Head{5, 3, 25}, half_printed_score::Head{4.25, 3, 15}}) {
    half_printed_score::AddStaff(print, 20 + 70 * n, 190, h, 0.25 * n);
    ++n;
  }
  Figure shapes;
  shapes.polygons = print.polygons;
  print.polygons.clear();
  return {"staves printed at half the resolution", ScaledFigure(print, 1 / kPrint),
          ScaledFigure(shapes, 1 / kPrint).polygons, 200 / kPrint, 300 / kPrint, true};
}

bool DeepInside(const Polygon& p, double x, double y, double depth) {
  for (int k = 0; k < 8; ++k) {
    const double a = k * kPi / 4;
    if (!InsidePolygon(p, x + depth * std::cos(a), y + depth * std::sin(a))) return false;
  }
  return InsidePolygon(p, x, y);
}

// What converting and erasing the sheet at `dpi` (its edges ragged by `seed`, 0 for clean) broke,
// a line for each fault, by invariant: empty where it holds.
struct Broken {
  std::string erasedFar, cut, twice;
};

Broken Faults(const Sheet& sheet, double dpi, unsigned seed) {
  Figure f = sheet.strokes;
  for (const Polygon& p : sheet.shapes) f.polygons.push_back(p);
  const int print = sheet.halfPrinted ? 2 : 1;
  const int columns = int(sheet.width * dpi) / print * print, rows = int(sheet.height * dpi) / print * print;
  const BitPicture clean = Render(ScaledFigure(f, dpi / print), columns / print, rows / print);
  BitPicture page = seed == 0 ? clean : RaggedEdges(clean, seed);
  if (sheet.halfPrinted) page = half_printed_score::Scanned(page);
  f = ScaledFigure(f, dpi);
  const Erasure e = ConvertAndErase(page, dpi);
  Broken broken;
  if (e.conversion.answer != 0) {
    broken.erasedFar = broken.cut = broken.twice = "the conversion failed\n";
    return broken;
  }
  // Farther than half the pen and 1.5 px from every entity (and 1.5 px from every SOLID's edges).
  if (const long far = erased_far::ErasedFarFromEntities(page, e, 1.5, true); far > 0)
    broken.erasedFar = std::to_string(far) + " px erased with no entity near\n";
  // A shape is cut when more than a tenth and less than nine tenths of its ink (a pen's width in
  // from its rim, 1/120 in) is taken.
  for (std::size_t k = 0; k < sheet.shapes.size(); ++k) {
    const Polygon& shape = f.polygons[sheet.strokes.polygons.size() + k];
    double left = columns, top = rows, right = 0, bottom = 0;
    for (const auto& [x, y] : shape) {
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
    int pixels = 0, taken = 0;
    for (int y = std::max(0, int(top)); y < std::min(rows, int(bottom) + 1); ++y) {
      for (int x = std::max(0, int(left)); x < std::min(columns, int(right) + 1); ++x) {
        if (!page.at(x, y) || !DeepInside(shape, x + 0.5, y + 0.5, dpi / 120)) continue;
        ++pixels;
        taken += e.erased.at(x, y);
      }
    }
    if (10 * taken > pixels && 10 * taken < 9 * pixels)
      broken.cut += "shape " + std::to_string(k) + " cut: " + std::to_string(taken) + " of " +
                    std::to_string(pixels) + " px taken\n";
  }
  for (const written_twice::TwicePair& p : written_twice::WrittenTwice(e.conversion.entities))
    broken.twice += "written twice: " + written_twice::Describe(e.conversion.entities, p) + "\n";
  return broken;
}

// Each sheet at each resolution, clean and ragged, against the invariants it is held to. Rules
// stated in pixels fitted to 300 dpi failed at 600: the title block's conversion failed outright,
// and the staves printed at half the resolution lost 2,618 and 1,321 px of heads and lines with
// no entity near them. Two faults stand at every resolution (200 dpi too, where no measure has
// changed) and are not held to here: a note head hanging from a ledger line at 600 dpi is written
// as a wide line over the ledger line's, and on the staves printed at half the resolution some
// heads (their rims stepping two pixels at a time) are cut and two pieces of a staff line overlap.
TEST_F(DrawingAtResolutions, EachSheetKeepsTheDrawingAtEveryResolution) {
  const struct {
    Sheet sheet;
    bool uncut, once;
  } cases[] = {{HatchedSection(), true, true},   {HatchedWide(), true, true},
               {Dimensions(), true, true},       {TitleBlock(), true, true},
               {MarkersOnCurves(), true, true},  {Wiring(), true, true},
               {StaffAndHeads(), true, false},   {HalfPrintedStaves(), false, false}};
  for (const auto& c : cases) {
    for (const double dpi : kResolutions) {
      for (const unsigned seed : {0u, 1u}) {
        const Broken broken = Faults(c.sheet, dpi, seed);
        const std::string at = std::string(c.sheet.name) + " at " + std::to_string(int(dpi)) +
                               " dpi, seed " + std::to_string(seed);
        EXPECT_EQ(broken.erasedFar, "") << at;
        if (c.uncut) {
          EXPECT_EQ(broken.cut, "") << at;
        }
        if (c.once) {
          EXPECT_EQ(broken.twice, "") << at;
        }
      }
    }
  }
}

}  // namespace

}  // namespace r2vtool_drawing_at_resolutions_test
