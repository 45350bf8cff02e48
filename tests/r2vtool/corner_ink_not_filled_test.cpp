// The ink in a stroke's bend or on its ragged edge is no filled shape. Where two strokes of pen w
// meet at a corner, a T or a crossing, the ink there lies at most about w from white paper (in
// the sharpest bend); a filled shape on a line (an arrowhead, a marker, a filled triangle) is
// deeper than the line's own pen, and a scanner's ragged bump beside a stroke holds fewer pixels
// than the pen's square. A sheet of thin even pens (a design drawing: polylines with mitred
// corners at many angles, T and X joins, shading hatch) drawn in inches, with real filled shapes
// on it, is converted at 150 to 600 dpi, clean, ragged, and printed at half the resolution it is
// scanned at (each ragged pixel of the print four of the page's, as a page resampled to twice its
// resolution shows): filled triangles stand where the filled shapes are, and none on the short
// dashes of stitch lines, which are strokes. Rules counting the
// bend's or the bump's pixels wrote them on the strokes, more the finer the resolution.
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
#include "tests/r2vtool/large_shapes_figures.h"

namespace r2vtool_corner_ink_not_filled_test {

namespace {

using namespace fidelity;
using CornerInkNotFilled = Cr2vTest;
constexpr double kPi = std::numbers::pi;
constexpr double kMillimetre = 1 / 25.4;

// The thin even pens of a design drawing, inches (0.3, 0.4 and 0.5 mm).
constexpr double kPens[] = {0.3 * kMillimetre, 0.4 * kMillimetre, 0.5 * kMillimetre};
constexpr double kSheetWidth = 3.8, kSheetHeight = 4.9;
// A triangle lies over a filled shape when its middle lies within this of the shape, inches: a
// pen about the shape's rim.
constexpr double kOverShape = 0.02;
// The filled shapes are written as triangles at this resolution and finer: at 150 dpi an
// arrowhead on the thinnest pen (19 by 6 px on a pen under 2 px) is a stroke's end to
// recognition.
constexpr double kShapesFrom = 200;
// From this resolution on a bump's or a bend's ink is judged in the line's pens.
constexpr double kPensJudgedFrom = 300;
// A plotter's mitre limit: a corner whose mitre reaches farther than this many pens from the
// strokes' meeting point is bevelled.
constexpr double kMitreLimit = 4;

struct Sheet {
  Figure strokes;
  std::vector<Polygon> shapes;
  // The dashes of stitch lines (drawn among the strokes too).
  std::vector<Stroke> stitches;
  // The slightly slanted long lines (drawn among the strokes too).
  std::vector<Stroke> slants;
  // Where strokes meet: corners, T joins and crossings.
  int joins = 0;
};

void Line(Sheet& s, double x0, double y0, double x1, double y1, double pen) {
  s.strokes.strokes.push_back({x0, y0, x1, y1, pen});
}

// A polyline through the points, its corners mitred (bevelled beyond the mitre limit) as a
// plotter draws them.
void Polyline(Sheet& s, const std::vector<std::pair<double, double>>& points, double pen) {
  for (std::size_t k = 0; k + 1 < points.size(); ++k)
    Line(s, points[k].first, points[k].second, points[k + 1].first, points[k + 1].second, pen);
  for (std::size_t k = 1; k + 1 < points.size(); ++k) {
    const auto [px, py] = points[k - 1];
    const auto [cx, cy] = points[k];
    const auto [nx, ny] = points[k + 1];
    const double l0 = std::hypot(cx - px, cy - py), l1 = std::hypot(nx - cx, ny - cy);
    const double ux = (cx - px) / l0, uy = (cy - py) / l0, vx = (nx - cx) / l1, vy = (ny - cy) / l1;
    // The outer side is where the polyline turns from; the two strokes' outer edges there.
    const double turn = ux * vy - uy * vx, side = turn > 0 ? -1 : 1, half = pen / 2;
    const std::pair<double, double> a{cx - uy * side * half, cy + ux * side * half};
    const std::pair<double, double> b{cx - vy * side * half, cy + vx * side * half};
    const double bisX = a.first + b.first - 2 * cx, bisY = a.second + b.second - 2 * cy;
    const double bis = std::hypot(bisX, bisY);
    const double cosHalf = std::sqrt(std::max(0.0, (1 + ux * vx + uy * vy) / 2));
    if (bis == 0 || cosHalf == 0) continue;
    // The mitre's tip lies on the bisector, half / cos(turn / 2) out.
    const double reach = std::min(half / cosHalf, kMitreLimit * half);
    const std::pair<double, double> tip{cx + bisX / bis * reach, cy + bisY / bis * reach};
    s.strokes.polygons.push_back({{cx, cy}, a, tip, b});
    ++s.joins;
  }
}

// The zigzags' legs and the room between two zigzags, inches.
constexpr double kLeg = 0.18, kGap = 0.12;

// A zigzag of three legs `leg` long from (x, y), turning by `bend` degrees at each corner.
void Zigzag(Sheet& s, double x, double y, double bend, double leg, double pen) {
  const double half = (180 - bend) / 2 * kPi / 180;
  std::vector<std::pair<double, double>> points{{x, y}};
  for (int k = 0; k < 3; ++k) {
    x += leg * std::sin(half), y += leg * std::cos(half) * (k % 2 == 0 ? 1 : -1);
    points.emplace_back(x, y);
  }
  Polyline(s, points, pen);
}

// A filled arrowhead `length` long, 1:3, with its tip at (x, y) pointing along (ux, uy).
Polygon Arrowhead(double x, double y, double ux, double uy, double length) {
  const double half = length / 6, nx = -uy, ny = ux;
  return {{x, y}, {x - length * ux + half * nx, y - length * uy + half * ny},
          {x - length * ux - half * nx, y - length * uy - half * ny}};
}

// A round marker `across` inches wide.
Polygon Dot(double cx, double cy, double across) {
  return large_shapes_figures::Ellipse(cx, cy, across / 2, across / 2, 0);
}

// A leader from (x0, y0) to (x1, y1) in `pen`, an arrowhead at its start.
void Leader(Sheet& s, double x0, double y0, double x1, double y1, double pen) {
  Line(s, x0, y0, x1, y1, pen);
  const double run = std::hypot(x1 - x0, y1 - y0);
  s.shapes.push_back(Arrowhead(x0, y0, (x0 - x1) / run, (y0 - y1) / run, 0.125));
}

// At most one dash in this many holds a SOLID (one in kStitchesAstrayPrinted on the sheet
// printed at half the resolution, where neighbouring dashes' ragged pixels join some).
constexpr std::size_t kStitchesAstray = 40, kStitchesAstrayPrinted = 4;

// The white between two dashes of a stitch line, inches.
constexpr double kStitchGap = 0.015;

// The short dashes of a stitch line along a seam, each `dash` long (its pen's round ends
// beyond), kStitchGap of white paper between them, from (x, y) along (ux, uy) for `run` inches.
void StitchLine(Sheet& s, double x, double y, double ux, double uy, double run, double dash,
                double pen) {
  for (double t = pen / 2; t + dash + pen / 2 <= run; t += dash + pen + kStitchGap) {
    const Stroke d{x + ux * t, y + uy * t, x + ux * (t + dash), y + uy * (t + dash), pen};
    s.strokes.strokes.push_back(d);
    s.stitches.push_back(d);
  }
}

// Stitch lines in each pen with dashes 0.02 to 0.04 in long: level ones, and steep ones at 60
// degrees.
void StitchLines(Sheet& s) {
  double y = 2.7, x = 2.45;
  for (const double pen : kPens) {
    for (const double dash : {0.02, 0.03, 0.04}) {
      StitchLine(s, 0.2, y, 1, 0, 2.0, dash, pen);
      StitchLine(s, x, 2.95, std::cos(kPi / 3), std::sin(kPi / 3), 0.45, dash, pen);
      y += 0.08, x += 0.13;
    }
  }
}

// The pens of long thin lines, inches (0.2 to 0.5 mm).
constexpr double kSlantPens[] = {0.2 * kMillimetre, kPens[0], kPens[1], kPens[2]};
// Slants of long lines, degrees off the level: a line drawn a little off the level or scanned a
// little askew steps a pixel of its scan every 1 / tan(slant) pixels along it.
constexpr double kSlants[] = {0.5, 1, 2, 3, 5};
// How long the slanted lines are, how far apart they start, and the room between two pens'
// lines (more than the steepest line's fall), inches.
constexpr double kSlantRun = 1.7, kSlantRoom = 0.1, kSlantPenRoom = 0.2;
// Where the slanted lines start and how tall their band is, inches.
constexpr double kSlantsTop = 3.55, kSlantsBand = 1.25;

// Long lines in each of kSlantPens slanting by each of kSlants below the other drawings, two
// pens to a column: falling to the right in the left column, rising in the right one (the left
// column mirrored), the steeper below the flatter so that none crosses another.
void SlantedLines(Sheet& s) {
  for (std::size_t p = 0; p < std::size(kSlantPens); ++p) {
    const bool right = p >= std::size(kSlantPens) / 2;
    const double x = right ? 2.0 : 0.15;
    double y = kSlantsTop + double(p % 2) * (std::size(kSlants) * kSlantRoom + kSlantPenRoom);
    for (const double slant : kSlants) {
      const double fall = kSlantRun * std::tan(slant * kPi / 180);
      const double y0 = right ? 2 * kSlantsTop + kSlantsBand - y : y;
      const Stroke line{x, y0, x + kSlantRun, right ? y0 - fall : y0 + fall, kSlantPens[p]};
      s.strokes.strokes.push_back(line);
      s.slants.push_back(line);
      y += kSlantRoom;
    }
  }
}

// How many steps the slanted lines' edges take at `dpi`: one each pixel row they cross.
std::size_t SlantSteps(const Sheet& s, double dpi) {
  double rows = 0;
  for (const Stroke& line : s.slants) rows += std::fabs(line.y1 - line.y0) * dpi;
  return std::size_t(rows);
}

// On a ragged print at most one step in this many holds a SOLID: where recognition breaks a
// ragged line into pieces, or traces its bumps as small arcs, the ink at a piece's end is judged
// as at a join.
constexpr std::size_t kStepsAstray = 8;

// Zigzags bending 20 to 150 degrees in each pen; an outline with inner rules meeting it in T
// joins and crossing each other, and shading hatch at 45 degrees ending on the outline; leaders
// in each pen with arrowheads, a dot on a line's end and one on a line's middle, and a filled
// triangle marker at a polyline's corner.
Sheet PatentSheet() {
  Sheet s;
  double y = 0.25;
  for (const double pen : kPens) {
    double x = 0.15;
    for (const double bend : {20.0, 35.0, 50.0, 70.0, 90.0, 120.0, 150.0}) {
      Zigzag(s, x, y, bend, kLeg, pen);
      x += 3 * kLeg * std::sin((180 - bend) / 2 * kPi / 180) + kGap;
    }
    y += 0.42;
  }
  const double pen = kPens[1], left = 0.2, top = 1.45, right = 2.2, bottom = 2.4, middle = 1.9;
  Polyline(s, {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}, {right, top}},
           pen);
  Line(s, 1.0, top, 1.0, bottom, pen);
  Line(s, left, middle, right, middle, pen);
  Line(s, 1.6, 1.6, 1.6, 2.3, kPens[0]);
  Line(s, 1.3, 2.15, 1.9, 2.15, kPens[0]);
  // Four T joins and two crossings beside the outline's corners.
  s.joins += 6;
  for (double c = 0.1; c < 0.75; c += 0.07) {
    const double x0 = left + c, x1 = std::max(left, left + c - (middle - top));
    Line(s, x0, top, x1, top + (x0 - x1), kPens[0]);
    s.joins += 2;
  }
  for (int k = 0; k < 3; ++k) {
    const double x = 2.45 + 0.35 * k;
    Leader(s, x, 1.5, x + 0.3, 2.0, kPens[std::size_t(k)]);
  }
  Line(s, 2.45, 2.3, 3.3, 2.3, kPens[2]);
  s.shapes.push_back(Dot(3.3, 2.3, 0.06));
  s.shapes.push_back(Dot(2.85, 2.3, 0.06));
  Polyline(s, {{2.45, 2.75}, {2.9, 2.55}, {3.35, 2.75}}, kPens[1]);
  s.shapes.push_back({{2.9, 2.5}, {2.85, 2.59}, {2.95, 2.59}});
  StitchLines(s);
  SlantedLines(s);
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
  // Those written over a stitch line's dashes, and over a slanted line.
  std::vector<std::pair<double, double>> onStitches, onSlants;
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
    if (over) continue;
    const auto on = [&](const std::vector<Stroke>& strokes) {
      return std::any_of(strokes.begin(), strokes.end(), [&](const Stroke& d) {
        return DistanceToSegment(x, y, d.x0, d.y0, d.x1, d.y1) <= d.width / 2 + kOverShape;
      });
    };
    (on(sheet.stitches) ? out.onStitches : on(sheet.slants) ? out.onSlants : out.astray)
        .emplace_back(x, y);
  }
  return out;
}

std::string Listed(const std::vector<std::pair<double, double>>& places) {
  std::string listed;
  for (const auto& [x, y] : places)
    listed += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return listed;
}

// At 150 to 600 dpi: SOLIDs over the arrowheads, the dots and the filled triangle, each written
// as filled triangles on the clean sheet, and hardly any on the strokes of the sheet scanned
// clean or ragged. On
// the sheet printed at half the resolution (each ragged pixel of the print a square of the
// page's) some stay at joins and on bumps: fewer than two a join at 300 dpi and finer, where
// counting the bumps' pixels wrote two and a half to six a join. Below 300 dpi a pen is three
// pixels or fewer and the bumps are judged by their pixels (1 x and 0.5 x scans as they were).
// A stitch line's dash is a short stroke of its pen, no filled shape: hardly any SOLID lies on
// one (on the ragged sheets the rules for shapes at a line's end wrote the dashes' ragged ends,
// or whole dashes traced into stubby strokes, as filled triangles: up to 253 SOLIDs on 367
// dashes at 600 dpi, 604 printed at half the resolution). The steps on the edges of long thin
// lines slanting 0.5 to 5 degrees are the lines' own ink, however far they run along the line:
// none holds a SOLID on a clean page or print, and hardly any on the ragged print (where the
// rules wrote a step or a run of ragged bumps as a filled shape whenever it held more than 1.5
// squares of the pen: 57, 91 and 93 SOLIDs on 205, 273 and 410 steps at 300, 400 and 600 dpi).
TEST_F(CornerInkNotFilled, SolidsOnlyWhereTheSheetHasFilledShapes) {
  const Sheet sheet = PatentSheet();
  for (const double dpi : {150.0, 200.0, 300.0, 400.0, 600.0}) {
    for (const auto& [seed, print] :
         {std::pair{0u, 1}, std::pair{1u, 1}, std::pair{0u, 2}, std::pair{1u, 2}}) {
      const Solids solids = SolidsOf(sheet, dpi, seed, print);
      const std::string at = std::to_string(int(dpi)) + " dpi, seed " + std::to_string(seed) +
                             ", printed at 1/" + std::to_string(print);
      ASSERT_FALSE(solids.failed) << at;
      const int allowed = print == 1 ? sheet.joins / 12 : 2 * sheet.joins;
      if (print == 1 || dpi >= kPensJudgedFrom) {
        EXPECT_LE(int(solids.astray.size()), allowed)
            << at << ": SOLIDs astray, inches:" << Listed(solids.astray);
      }
      const std::size_t dashes = sheet.stitches.size();
      EXPECT_LE(solids.onStitches.size(),
                dashes / (print == 1 ? kStitchesAstray : kStitchesAstrayPrinted))
          << at << " (" << dashes << " dashes): SOLIDs on stitch dashes, inches:"
          << Listed(solids.onStitches);
      if (print == 1 || dpi >= kPensJudgedFrom) {
        const std::size_t steps = SlantSteps(sheet, dpi / print);
        EXPECT_LE(solids.onSlants.size(), seed == 0 || print == 1 ? 0 : steps / kStepsAstray)
            << at << " (" << steps << " steps): SOLIDs on slanted lines, inches:"
            << Listed(solids.onSlants);
      }
      for (std::size_t k = 0; dpi >= kShapesFrom && seed == 0 && print == 1 &&
                              k < solids.perShape.size();
           ++k)
        EXPECT_GT(solids.perShape[k], 0) << at << ", filled shape " << k << " written as no SOLID";
    }
  }
}

}  // namespace

}  // namespace r2vtool_corner_ink_not_filled_test
