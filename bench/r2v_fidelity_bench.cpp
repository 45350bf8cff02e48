// How faithfully the CAD run turns outside drawings into vectors. Sheets are generated from exact
// geometry at 200, 300 and 400 dpi, one drawing in inches with pens in millimetres: isolated lines
// of pens 0.1 to 0.85 mm in 36 directions, arcs of 30 to 270 degrees, circles, L, T, X and Y
// junctions of equal and mixed widths at 20 to 90 degrees, rounded slots, dashed lines, filled
// discs, arrows, hatching, dimensions and T junctions whose stem is a short thick bar. Each sheet
// is converted clean and with ragged edges (every edge pixel flipped with probability 0.15,
// specks of 1 to 3 px), at one drawing unit per pixel with the settings the conversion command
// passes for "all" (no snapping, junction clean-up, line styles, alignments, its default gap jump).
//
// Scoring is primitive by primitive: a true line, arc or circle is found when one entity of its
// kind, given to no other truth, lies within 2 px of it (centre-line across, ends within 2 px plus
// half the pen along, for arcs and circles centre and radius within 2 px); pieces per true stroke
// count the entities lying along it; a false alarm is an entity with less than half its length
// within 2 px of any inked figure; a junction is whole when all its members were found; an entity
// lies over white paper when part of its centre-line is farther than half its pen and a pixel from
// every black pixel (those that lie on the ink of the page as drawn, before its edges were made
// ragged, run over a cut the scan made in a stroke, and are counted apart). The same drawing is
// scored apart at 600 dpi with fine pens (lines of 1.4 to 12 px), and close parallel
// lines are scored with the erasing footprint of the entities (see ScorePairs); small fillets and
// fillets at 600 dpi with pens up to 12 px are scored by bench/fidelity_fillets.h. Every measure is printed beside its goal. The shared E-size
// page is converted with the same settings and timed (goal under 2 s): first before anything
// else, as the first conversion of a session finds no memory of an earlier one to reuse, and last
// three times more.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "bench/erased_strokes.h"
#include "bench/fidelity_filled_shapes.h"
#include "bench/fidelity_fillets.h"
#include "bench/shared_pages.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace {

using namespace fidelity;
constexpr double kPi = std::numbers::pi;
constexpr double kTolerance = 2;
// The least sagitta, pixels, at which an arc's pixels stand apart from its chord's.
constexpr double kLeastTellingSagitta = 1;
// The sheet with fine pens, 0.06 to 0.5 mm: at 600 dpi lines of 1.4 to 12 px, the short thick
// stems as long and wide in pixels as they are at 300 dpi with the sheet's own pens.
constexpr double kFinePens = 0.6;

enum Kind { kLine, kArc, kCircle, kDashed, kDisc, kArrowhead };
constexpr const char* kKindNames[] = {"lines", "arcs", "circles", "dashed lines", "filled discs",
                                      "arrowheads"};

// The sheet's sections, each scored apart too: a figure can lose ground in one while the
// sheet's whole share holds.
enum Group { kIsolated, kArcs, kCircles, kJunctions, kStems, kSlots, kDashedAndDiscs, kLeaders,
             kHatching, kDimensions, kGroups };
constexpr const char* kGroupNames[] = {"isolated lines", "arcs", "circles", "junctions",
                                       "short thick stems",
                                       "rounded slots", "dashed lines and discs",
                                       "leaders with arrowheads", "hatching", "dimensions"};

// One true primitive. Lines, arcs and circles are strokes; dashed lines are one line of the
// dash pattern's extent.
struct Truth {
  Kind kind = kLine;
  Stroke line{};
  ArcStroke arc{};
  Ring ring{};
  Disc disc{};
  Polygon triangle;
  double width = 0;
  Group group = kIsolated;
  int matched = -1;  // the entity found one-to-one
  int pieces = 0;
};

enum JunctionType { kL, kT, kX, kY, kStemT, kJunctionTypes };
constexpr const char* kJunctionNames[] = {"L", "T", "X", "Y", "short-stem T"};
struct Junction {
  JunctionType type;
  bool equalWidths;
  std::vector<int> members;
};

constexpr double kMillimetresPerInch = 25.4;
constexpr double kThinnestPenPixels = 1;  // a printed pen covers at least the pixel it crosses
constexpr double kSheetBorderInches = 0.067;
// Figures stand this far apart, beyond the command's gap jump (a count of pixels) at 150 dpi, so
// no joining pass bridges two of them.
constexpr double kFigureSpacingInches = 0.2;
// The turns the junctions take for their five pairs of pens (the first pen's old pixel widths at
// 300 dpi, kept so each junction lies as it did).
constexpr double kJunctionPenTurns[] = {1, 3, 6, 2, 6};

struct Sheet {
  double dpi, scale;
  double pen = 1;  // every pen's width is multiplied by this
  int columns = 0, rows = 0;
  Figure figure;
  std::vector<Truth> truths;
  std::vector<Junction> junctions;
  // Layout: figures placed left to right in cells, rows of cells top to bottom.
  double border = 20;  // the page's margin and the space between sections, pixels
  double cursorX = 20, cursorY = 20, rowHeight = 0, pageWidth = 0;
  std::size_t grouped = 0;  // truths before this one have their group

  // The truths made since the last call belong to the group.
  void EndGroup(Group g) {
    for (; grouped < truths.size(); ++grouped) truths[grouped].group = g;
  }

  std::pair<double, double> Place(double width, double height) {
    if (cursorX + width > pageWidth - border) {
      cursorX = border;
      cursorY += rowHeight;
      rowHeight = 0;
    }
    const std::pair<double, double> at{cursorX, cursorY};
    cursorX += width;
    rowHeight = std::max(rowHeight, height);
    return at;
  }
  void NewSection() {
    cursorX = pageWidth;  // forces a new row
    Place(0, 0);
    cursorY += border;
  }
  int Line(double x0, double y0, double x1, double y1, double width) {
    width *= pen;
    const Stroke s{x0, y0, x1, y1, width};
    figure.strokes.push_back(s);
    Truth t;
    t.kind = kLine;
    t.line = s, t.width = width;
    truths.push_back(t);
    return int(truths.size()) - 1;
  }
  // Counter-clockwise (y up) from a0 through sweep, degrees.
  int Arc(double cx, double cy, double radius, double a0, double sweep, double width) {
    width *= pen;
    const ArcStroke a{cx, cy, radius, a0 * kPi / 180, (a0 + sweep) * kPi / 180, width};
    figure.arcs.push_back(a);
    Truth t;
    t.kind = kArc;
    t.arc = a, t.width = width;
    truths.push_back(t);
    return int(truths.size()) - 1;
  }
  void Circle(double cx, double cy, double radius, double width) {
    width *= pen;
    figure.rings.push_back({cx, cy, radius, width});
    Truth t;
    t.kind = kCircle;
    t.ring = {cx, cy, radius, width}, t.width = width;
    truths.push_back(t);
  }
  void FilledDisc(double cx, double cy, double radius) {
    figure.discs.push_back({cx, cy, radius});
    Truth t;
    t.kind = kDisc;
    t.disc = {cx, cy, radius};
    truths.push_back(t);
  }
  // A shaft from (x0, y0) to the tip (x1, y1) with a filled head of the given length; a barbed
  // head's back is notched in by `notch` of its length.
  void Arrow(double x0, double y0, double x1, double y1, double width, double head,
             double notch = 0) {
    Line(x0, y0, x1, y1, width);
    const double l = std::hypot(x1 - x0, y1 - y0), ux = (x1 - x0) / l, uy = (y1 - y0) / l;
    const double bx = x1 - ux * head, by = y1 - uy * head, half = head / 3;
    Polygon p{{x1, y1}, {bx - uy * half, by + ux * half}, {bx + uy * half, by - ux * half}};
    if (notch > 0) p.insert(p.begin() + 2, {bx + ux * notch * head, by + uy * notch * head});
    figure.polygons.push_back(p);
    Truth t;
    t.kind = kArrowhead;
    t.triangle = p;
    truths.push_back(t);
  }
  void Dashed(double x0, double y0, double angle, int n, double dash, double gap, double width) {
    width *= pen;
    const double ux = std::cos(angle * kPi / 180), uy = -std::sin(angle * kPi / 180);
    for (int i = 0; i < n; ++i) {
      const double from = i * (dash + gap), to = from + dash;
      figure.strokes.push_back(
          {x0 + ux * from, y0 + uy * from, x0 + ux * to, y0 + uy * to, width});
    }
    const double total = n * dash + (n - 1) * gap;
    Truth t;
    t.kind = kDashed;
    t.line = {x0, y0, x0 + ux * total, y0 + uy * total, width}, t.width = width;
    truths.push_back(t);
  }
};

// One drawing at every resolution: sizes in inches, pens in millimetres, both read at the
// sheet's dpi; a pen never prints thinner than one pixel. `pen` widens every pen (the sheet with
// heavier pens).
Sheet MakeSheet(double dpi, double pen = 1) {
  Sheet s;
  s.dpi = dpi;
  s.pen = pen;
  const auto in = [dpi](double inches) { return inches * dpi; };
  const auto mm = [dpi](double millimetres) {
    return std::max(kThinnestPenPixels, millimetres / kMillimetresPerInch * dpi);
  };
  const double margin = in(kFigureSpacingInches), gutter = margin;
  s.pageWidth = std::round(in(12));
  s.border = s.cursorX = s.cursorY = in(kSheetBorderInches);

  // Isolated lines: ten pens, 0.1 to 0.85 mm, in 36 directions, 5 degrees apart.
  const double length = in(0.23);
  for (const double width : {0.1, 0.18, 0.25, 0.35, 0.45, 0.5, 0.6, 0.7, 0.8, 0.85}) {
    for (int d = 0; d < 36; ++d) {
      const double cell = length + margin;
      const auto [x, y] = s.Place(cell, cell);
      const double a = d * 5 * kPi / 180, cx = x + cell / 2, cy = y + cell / 2;
      const double dx = std::cos(a) * length / 2, dy = -std::sin(a) * length / 2;
      s.Line(cx - dx, cy - dy, cx + dx, cy + dy, mm(width));
    }
  }
  s.EndGroup(kIsolated);
  s.NewSection();

  // Arcs: radii 1/30 to 0.4 in, sweeps 30 to 270 degrees, pens no wider than a third of the
  // radius.
  int turn = 0;
  for (const double radiusInches : {0.033, 0.05, 0.083, 0.133, 0.2, 0.4}) {
    const double radius = in(radiusInches);
    for (const double sweep : {30.0, 45.0, 90.0, 180.0, 270.0}) {
      for (const double penMm : {0.1, 0.18, 0.35, 0.6}) {
        if (penMm / kMillimetresPerInch > radiusInches / 3) continue;
        const double width = mm(penMm), cell = 2 * radius + 2 * width + margin;
        const auto [x, y] = s.Place(cell, cell);
        s.Arc(x + cell / 2, y + cell / 2, radius, (turn++ * 37) % 360, sweep, width);
      }
    }
  }
  s.EndGroup(kArcs);
  s.NewSection();

  // Circles.
  for (const double radiusInches : {0.013, 0.027, 0.05, 0.1, 0.2, 0.4}) {
    const double radius = in(radiusInches);
    for (const double penMm : {0.1, 0.18, 0.35, 0.6}) {
      if (penMm / kMillimetresPerInch > radiusInches / 2) continue;
      const double width = mm(penMm), cell = 2 * radius + 2 * width + margin;
      const auto [x, y] = s.Place(cell, cell);
      s.Circle(x + cell / 2, y + cell / 2, radius, width);
    }
  }
  s.EndGroup(kCircles);
  s.NewSection();

  // Junctions: arms of 1/6 in; the second pen is the stem's or second line's.
  const double arm = in(1.0 / 6);
  const std::pair<double, double> widths[] = {
      {mm(0.1), mm(0.1)}, {mm(0.25), mm(0.25)}, {mm(0.5), mm(0.5)}, {mm(0.18), mm(0.5)},
      {mm(0.5), mm(0.18)}};
  int pens = 0;
  for (int type = 0; type <= kY; ++type) {
    for (const double angle : {20.0, 30.0, 45.0, 60.0, 90.0}) {
      for (const auto& [w1, w2] : widths) {
        const double cell = 2 * arm + gutter;
        const auto [x, y] = s.Place(cell, cell);
        const double cx = x + cell / 2, cy = y + cell / 2;
        // Not only axis-parallel bars: the turn follows the angle, the pens and the type.
        const double spin = (angle * 7 + kJunctionPenTurns[pens++ % 5] * 11 + type * 29);
        const double a = spin * kPi / 180, b = (spin + angle) * kPi / 180;
        const double ux = std::cos(a), uy = -std::sin(a), vx = std::cos(b), vy = -std::sin(b);
        Junction j{JunctionType(type), w1 == w2, {}};
        switch (type) {
          case kL:
            j.members = {s.Line(cx, cy, cx + ux * arm, cy + uy * arm, w1),
                         s.Line(cx, cy, cx + vx * arm, cy + vy * arm, w2)};
            break;
          case kT:
            j.members = {s.Line(cx - ux * arm, cy - uy * arm, cx + ux * arm, cy + uy * arm, w1),
                         s.Line(cx, cy, cx + vx * arm, cy + vy * arm, w2)};
            break;
          case kX:
            j.members = {s.Line(cx - ux * arm, cy - uy * arm, cx + ux * arm, cy + uy * arm, w1),
                         s.Line(cx - vx * arm, cy - vy * arm, cx + vx * arm, cy + vy * arm, w2)};
            break;
          case kY: {
            // A stem and two arms spread by the angle on its far side.
            const double c = (spin + 180 - angle / 2) * kPi / 180;
            const double d = (spin + 180 + angle / 2) * kPi / 180;
            j.members = {s.Line(cx, cy, cx + ux * arm, cy + uy * arm, w2),
                         s.Line(cx, cy, cx + std::cos(c) * arm, cy - std::sin(c) * arm, w1),
                         s.Line(cx, cy, cx + std::cos(d) * arm, cy - std::sin(d) * arm, w1)};
            break;
          }
          default:
            break;
        }
        s.junctions.push_back(j);
      }
    }
  }
  s.EndGroup(kJunctions);
  s.NewSection();

  // Rounded slots: two lines joined by half circles tangent to them.
  for (const double radius : {in(0.027), in(0.05), in(0.083)}) {
    for (const double width : {mm(0.1), mm(0.25)}) {
      const double straight = in(0.2);
      const double cellW = straight + 2 * radius + gutter, cellH = 2 * radius + gutter;
      const auto [x, y] = s.Place(cellW, cellH);
      const double left = x + gutter / 2 + radius, right = left + straight, cy = y + cellH / 2;
      s.Line(left, cy - radius, right, cy - radius, width);
      s.Line(left, cy + radius, right, cy + radius, width);
      s.Arc(right, cy, radius, -90, 180, width);
      s.Arc(left, cy, radius, 90, 180, width);
    }
  }
  s.EndGroup(kSlots);
  s.NewSection();

  // Dashed lines (hidden and centre), filled discs and arrows.
  for (const double width : {mm(0.1), mm(0.18), mm(0.25)}) {
    for (const double angle : {0.0, 30.0, 90.0, 135.0}) {
      const double cell = in(0.67);
      const auto [x, y] = s.Place(cell + gutter, cell + gutter);
      const double dash = in(0.04), gap = in(0.017);
      const int n = int((cell - in(0.07)) / (dash + gap));
      const double ux = std::cos(angle * kPi / 180), uy = -std::sin(angle * kPi / 180);
      const double total = n * dash + (n - 1) * gap;
      s.Dashed(x + gutter / 2 + cell / 2 - ux * total / 2,
               y + gutter / 2 + cell / 2 - uy * total / 2, angle, n, dash, gap, width);
    }
  }
  for (const double radius : {in(0.01), in(0.017), in(0.027), in(0.04)}) {
    const double cell = 2 * radius + gutter;
    const auto [x, y] = s.Place(cell, cell);
    s.FilledDisc(x + cell / 2, y + cell / 2, radius);
  }
  s.EndGroup(kDashedAndDiscs);
  for (const double angle : {0.0, 45.0, 100.0, 200.0}) {
    for (const double width : {mm(0.1), mm(0.18)}) {
      const double l = in(0.4), head = in(0.06);
      const auto [x, y] = s.Place(l + gutter, l + gutter);
      const double cx = x + gutter / 2 + l / 2, cy = y + gutter / 2 + l / 2;
      const double ux = std::cos(angle * kPi / 180), uy = -std::sin(angle * kPi / 180);
      s.Arrow(cx - ux * l / 2, cy - uy * l / 2, cx + ux * l / 2, cy + uy * l / 2, width, head);
    }
  }
  s.EndGroup(kLeaders);
  s.NewSection();

  // Hatching: a boxed area with 45 degree lines ending on the box's centre-lines; the box's pen
  // is a step heavier than the hatch's.
  for (const auto& [width, outline] :
       {std::pair{mm(0.1), mm(0.18)}, std::pair{mm(0.18), mm(0.25)},
        std::pair{mm(0.25), mm(0.35)}}) {
    const double side = in(0.53), spacing = in(0.053);
    const auto [x, y] = s.Place(side + gutter, side + gutter);
    const double l = x + gutter / 2, t = y + gutter / 2, r = l + side, b = t + side;
    s.Line(l, t, r, t, outline);
    s.Line(r, t, r, b, outline);
    s.Line(r, b, l, b, outline);
    s.Line(l, b, l, t, outline);
    for (double c = spacing; c < 2 * side; c += spacing) {
      // The line x - y = c - side through the box, from its lower-left edge to its upper-right.
      const double x0 = std::max(0.0, c - side), y0 = std::min(side, c);
      const double x1 = std::min(side, c), y1 = std::max(0.0, c - side);
      if (std::hypot(x1 - x0, y1 - y0) < 3 * spacing / 2) continue;
      s.Line(l + x0, t + y0, l + x1, t + y1, width);
    }
  }
  s.EndGroup(kHatching);
  // Dimensions: two extension lines, a dimension line with arrows whose tips touch them.
  for (const double span : {in(0.4), in(0.67), in(1.0)}) {
    const double w = span, h = in(0.27), head = in(0.047);
    const auto [x, y] = s.Place(w + gutter, h + gutter);
    const double l = x + gutter / 2, r = l + w, top = y + gutter / 2, bottom = top + h;
    s.Line(l, top, l, bottom, mm(0.1));
    s.Line(r, top, r, bottom, mm(0.1));
    const double mid = top + h / 2, half = head / 3;
    s.Line(l, mid, r, mid, mm(0.1));
    for (const int side : {0, 1}) {
      const double tip = side ? r : l, dir = side ? -1 : 1;
      Polygon p{{tip, mid}, {tip + dir * head, mid - half}, {tip + dir * head, mid + half}};
      s.figure.polygons.push_back(p);
      Truth t;
      t.kind = kArrowhead;
      t.triangle = p;
      s.truths.push_back(t);
    }
  }
  s.EndGroup(kDimensions);
  s.NewSection();

  // T junctions whose stem is a short thick bar, 0.35 or 0.45 mm wide and 1/30 to 1/20 in
  // long, meeting a 0.18 mm line at a slant: a stroke, though its ink on one side of the line
  // looks like a shape. Last on the sheet, so that the ragged edges of the sections above stay
  // as they were.
  for (const double angle : {30.0, 150.0}) {
    for (const auto& [stemPen, stemTurn] : {std::pair{0.35, 44.0}, std::pair{0.45, 55.0}}) {
      for (const auto& [reach, reachTurn] :
           {std::pair{0.033, 70.0}, std::pair{0.04, 84.0}, std::pair{0.047, 98.0}}) {
        const double cell = 2 * arm + gutter;
        const auto [x, y] = s.Place(cell, cell);
        const double cx = x + cell / 2, cy = y + cell / 2;
        const double spin = angle * 3 + stemTurn + reachTurn;
        const double a = spin * kPi / 180, b = (spin + angle) * kPi / 180;
        const double ux = std::cos(a), uy = -std::sin(a), l = in(reach) * pen;
        Junction j{kStemT, false, {}};
        j.members = {
            s.Line(cx - ux * arm, cy - uy * arm, cx + ux * arm, cy + uy * arm, mm(0.18)),
            s.Line(cx, cy, cx + std::cos(b) * l, cy - std::sin(b) * l, mm(stemPen))};
        s.junctions.push_back(j);
      }
    }
  }
  s.EndGroup(kStems);
  s.columns = int(s.pageWidth);
  s.rows = int(s.cursorY + s.rowHeight + s.border);
  return s;
}

// Drawings as they come: hatching at several angles whose lines end on the boundary's
// centre-line, leaders whose filled arrowheads (half of them barbed) touch the line or circle
// they point at and leaders ending in a round dot, arcs
// alone and tangent to the lines they join, and a table of ruled lines crossing and meeting.
Sheet MakeDrawingSheet(double dpi) {
  Sheet s;
  s.dpi = dpi;
  s.scale = dpi / 300;
  const double k = s.scale;
  s.pageWidth = std::round(3000 * k);
  // Hatching: boxes with a 2 px boundary, 1 px hatch lines 14 px apart ending on it.
  for (const double angle : {30.0, 45.0, 60.0, 120.0, 135.0, 150.0}) {
    const double side = std::round(180 * k), spacing = std::round(14 * k);
    const auto [x, y] = s.Place(side + 40, side + 40);
    const double l = x + 20, t = y + 20, r = l + side, b = t + side;
    s.Line(l, t, r, t, 2), s.Line(r, t, r, b, 2), s.Line(r, b, l, b, 2), s.Line(l, b, l, t, 2);
    const double ux = std::cos(angle * kPi / 180), uy = -std::sin(angle * kPi / 180);
    const double cx = (l + r) / 2, cy = (t + b) / 2;
    // Lines u-ward through points spaced along the normal, clipped to the box.
    for (double off = -side; off <= side; off += spacing) {
      const double px = cx - uy * off, py = cy + ux * off;
      double lo = -1e9, hi = 1e9;
      for (const auto& [p, d, from, to] : {std::tuple{px, ux, l, r}, std::tuple{py, uy, t, b}}) {
        if (std::fabs(d) < 1e-9) {
          if (p < from || p > to) lo = 1, hi = 0;
          continue;
        }
        const double t0 = (from - p) / d, t1 = (to - p) / d;
        lo = std::max(lo, std::min(t0, t1)), hi = std::min(hi, std::max(t0, t1));
      }
      if (hi - lo < 2 * spacing) continue;
      s.Line(px + ux * lo, py + uy * lo, px + ux * hi, py + uy * hi, 1);
    }
  }
  s.EndGroup(kHatching);
  s.NewSection();
  // Leaders: a 1 px shaft whose filled head's tip touches a 2 px line or a circle.
  for (const double angle : {30.0, 60.0, 120.0, 150.0, 210.0, 240.0, 300.0, 330.0}) {
    for (const bool circle : {false, true}) {
      const double notch = int(angle / 30) % 2 ? 0.25 : 0;
      const double cell = std::round(220 * k), head = std::round(15 * k), l = std::round(120 * k);
      const auto [x, y] = s.Place(cell, cell);
      const double cx = x + cell / 2, cy = y + cell / 2;
      const double ux = std::cos(angle * kPi / 180), uy = -std::sin(angle * kPi / 180);
      double tx = cx, ty = cy;
      if (circle) {
        const double radius = std::round(30 * k);
        s.Circle(cx, cy, radius, 2);
        tx = cx + ux * (radius + 1), ty = cy + uy * (radius + 1);
      } else {
        const double half = std::round(80 * k);
        s.Line(cx - half, cy + 30 * k, cx + half, cy + 30 * k, 2);
        if (uy < 0) continue;  // the tip comes down on the line from above
        tx = cx, ty = cy + 30 * k - 1;
      }
      s.Arrow(tx + ux * l, ty + uy * l, tx, ty, 1, head, notch);
    }
  }
  // Leaders ending in a round dot on the point they mark: the line ends at the dot's centre.
  for (const double angle : {30.0, 75.0, 120.0, 165.0, 210.0, 255.0, 300.0, 345.0}) {
    for (const double width : {1.0, 2.0}) {
      const double cell = std::round(160 * k), l = std::round(110 * k);
      const double radius = std::round((4 + width) * k);
      const auto [x, y] = s.Place(cell, cell);
      const double cx = x + cell / 2, cy = y + cell / 2;
      const double ux = std::cos(angle * kPi / 180), uy = -std::sin(angle * kPi / 180);
      s.FilledDisc(cx, cy, radius);
      s.Line(cx, cy, cx + ux * l / 2, cy + uy * l / 2, width);
    }
  }
  s.EndGroup(kLeaders);
  s.NewSection();
  // Arcs of 20 to 150 px, alone, and fillets joining two lines along their tangents.
  int turn = 0;
  for (const double radius : {20.0, 35.0, 60.0, 100.0, 150.0}) {
    for (const double sweep : {60.0, 90.0, 135.0, 180.0}) {
      for (const double width : {1.0, 2.0, 3.0}) {
        const double cell = 2 * radius + 60;
        const auto [x, y] = s.Place(cell, cell);
        const double a0 = (turn++ * 53) % 360;
        s.Arc(x + cell / 2, y + cell / 2, radius, a0, sweep, width);
      }
    }
  }
  for (const double radius : {20.0, 40.0}) {
    for (const double width : {1.0, 2.0}) {
      const double side = std::round(120 * k), cell = side + 60;
      const auto [x, y] = s.Place(cell, cell);
      const double l = x + 30, t = y + 30;
      s.Line(l + radius, t, l + side, t, width);
      s.Line(l, t + radius, l, t + side, width);
      s.Arc(l + radius, t + radius, radius, 90, 90, width);
    }
  }
  s.EndGroup(kArcs);
  s.NewSection();
  // A table: ruled lines of 1 and 2 px crossing and meeting its 3 px frame.
  {
    const double w = std::round(1200 * k), h = std::round(500 * k);
    const auto [x, y] = s.Place(w + 40, h + 40);
    const double l = x + 20, t = y + 20, r = l + w, b = t + h;
    s.Line(l, t, r, t, 3), s.Line(r, t, r, b, 3), s.Line(r, b, l, b, 3), s.Line(l, b, l, t, 3);
    for (int i = 1; i < 10; ++i) s.Line(l, t + i * h / 10, r, t + i * h / 10, i % 3 ? 1 : 2);
    for (int i = 1; i < 12; ++i) {
      const double cx = l + i * w / 12;
      // Every third column stops at the middle rule: T junctions there.
      s.Line(cx, t, cx, i % 3 ? b : t + h / 2, i % 2 ? 1 : 2);
    }
  }
  s.EndGroup(kJunctions);
  s.columns = int(s.pageWidth);
  s.rows = int(s.cursorY + s.rowHeight + 20);
  return s;
}

// Points every pixel or closer along an entity.
std::vector<std::pair<double, double>> Samples(const Entity& e) {
  std::vector<std::pair<double, double>> points;
  const std::vector<double>& v = e.v;
  if (e.kind == 1) {
    const int n = std::max(1, int(std::ceil(std::hypot(v[2] - v[0], v[3] - v[1]))));
    for (int i = 0; i <= n; ++i)
      points.emplace_back(v[0] + (v[2] - v[0]) * i / n, v[1] + (v[3] - v[1]) * i / n);
  } else if (e.kind == 2 || e.kind == 3) {
    double a0 = 0, sweep = 2 * kPi;
    if (e.kind == 2) {
      a0 = UpAngle(v[0], v[1], v[3], v[4]);
      sweep = std::fmod(UpAngle(v[0], v[1], v[5], v[6]) - a0 + 4 * kPi, 2 * kPi);
    }
    const int n = std::max(4, int(std::ceil(v[2] * sweep)));
    for (int i = 0; i <= n; ++i) {
      const double a = a0 + sweep * i / n;
      points.emplace_back(v[0] + v[2] * std::cos(a), v[1] - v[2] * std::sin(a));
    }
  } else if (e.kind == 4) {
    for (int i = 0; i < 3; ++i) points.emplace_back(v[2 * i], v[2 * i + 1]);
  }
  return points;
}

double Distance(const Truth& t, double x, double y) {
  switch (t.kind) {
    case kLine:
    case kDashed:
      return DistanceToSegment(x, y, t.line.x0, t.line.y0, t.line.x1, t.line.y1);
    case kArc: {
      const ArcStroke& a = t.arc;
      double from = std::fmod(UpAngle(a.cx, a.cy, x, y) - a.a0, 2 * kPi);
      if (from < 0) from += 2 * kPi;
      if (from <= a.sweep()) return std::fabs(std::hypot(x - a.cx, y - a.cy) - a.radius);
      return std::min(std::hypot(x - a.endX(false), y - a.endY(false)),
                      std::hypot(x - a.endX(true), y - a.endY(true)));
    }
    case kCircle:
      return std::fabs(std::hypot(x - t.ring.cx, y - t.ring.cy) - t.ring.radius);
    case kDisc:
      return std::max(0.0, std::hypot(x - t.disc.cx, y - t.disc.cy) - t.disc.radius);
    case kArrowhead:
      if (InsidePolygon(t.triangle, x, y)) return 0;
      {
        double d = 1e9;
        for (std::size_t i = 0; i < 3; ++i) {
          const auto& p = t.triangle[i];
          const auto& q = t.triangle[(i + 1) % 3];
          d = std::min(d, DistanceToSegment(x, y, p.first, p.second, q.first, q.second));
        }
        return d;
      }
  }
  return 1e9;
}

// How far an end of an entity may be from a true end along the stroke: the tolerance plus half
// the pen, since a round cap leaves where the centre-line stops open to that much.
double EndSlack(const Truth& t) { return kTolerance + t.width / 2; }

// The worst error of the entity against the truth when the two are the same primitive, or a
// negative number when they are not within the tolerance.
double MatchError(const Truth& t, const Entity& e) {
  const std::vector<double>& v = e.v;
  auto endsError = [&](double ax, double ay, double bx, double by, double tx0, double ty0,
                       double tx1, double ty1) {
    const double direct = std::max(std::hypot(ax - tx0, ay - ty0), std::hypot(bx - tx1, by - ty1));
    const double swapped =
        std::max(std::hypot(ax - tx1, ay - ty1), std::hypot(bx - tx0, by - ty0));
    return std::min(direct, swapped);
  };
  switch (t.kind) {
    case kLine:
    case kDashed: {
      if (e.kind != 1) return -1;
      // Across: from the true line itself, since an end may lie in the round cap beyond it.
      const double lx = t.line.x1 - t.line.x0, ly = t.line.y1 - t.line.y0;
      const double l = std::max(std::hypot(lx, ly), 1e-9);
      auto off = [&](double x, double y) {
        return std::fabs((x - t.line.x0) * ly - (y - t.line.y0) * lx) / l;
      };
      const double across = std::max(off(v[0], v[1]), off(v[2], v[3]));
      const double ends = endsError(v[0], v[1], v[2], v[3], t.line.x0, t.line.y0, t.line.x1,
                                    t.line.y1);
      if (across > kTolerance || ends > EndSlack(t)) return -1;
      return std::max(across, ends - t.width / 2);
    }
    case kArc: {
      if (e.kind != 2) return -1;
      const double centre = std::hypot(v[0] - t.arc.cx, v[1] - t.arc.cy);
      const double radius = std::fabs(v[2] - t.arc.radius);
      const double ends = endsError(v[3], v[4], v[5], v[6], t.arc.endX(false), t.arc.endY(false),
                                    t.arc.endX(true), t.arc.endY(true));
      if (centre > kTolerance || radius > kTolerance || ends > EndSlack(t)) return -1;
      return std::max({centre, radius, ends - t.width / 2});
    }
    case kCircle: {
      if (e.kind != 3) return -1;
      const double centre = std::hypot(v[0] - t.ring.cx, v[1] - t.ring.cy);
      const double radius = std::fabs(v[2] - t.ring.radius);
      if (centre > kTolerance || radius > kTolerance) return -1;
      return std::max(centre, radius);
    }
    case kDisc: {
      if (e.kind != 3) return -1;
      const double centre = std::hypot(v[0] - t.disc.cx, v[1] - t.disc.cy);
      const double outer = std::fabs(v[2] + v[3] / 2 - t.disc.radius);
      if (centre > kTolerance || outer > kTolerance) return -1;
      return std::max(centre, outer);
    }
    case kArrowhead: {
      if (e.kind != 4) return -1;
      double worst = 0;
      for (const auto& [tx, ty] : t.triangle) {
        double nearest = 1e9;
        for (int i = 0; i < 3; ++i) nearest = std::min(nearest, std::hypot(v[2 * i] - tx, v[2 * i + 1] - ty));
        worst = std::max(worst, nearest);
      }
      return worst <= kTolerance ? worst : -1;
    }
  }
  return -1;
}

struct Score {
  int truths[6] = {}, found[6] = {};
  int strokes = 0, strokesWithPieces = 0, pieces = 0;
  int entities = 0, falseAlarms = 0, duplicates = 0, overWhite = 0;
  int overDrawnStroke = 0;  // of overWhite: on the drawing's ink, over a scan's cut in it
  int junctions[kJunctionTypes][2] = {}, whole[kJunctionTypes][2] = {};
  int groupTruths[kGroups] = {}, groupFound[kGroups] = {};  // lines, arcs and circles
  void Add(const Score& o) {
    for (int g = 0; g < kGroups; ++g)
      groupTruths[g] += o.groupTruths[g], groupFound[g] += o.groupFound[g];
    for (int k = 0; k < 6; ++k) truths[k] += o.truths[k], found[k] += o.found[k];
    strokes += o.strokes, strokesWithPieces += o.strokesWithPieces, pieces += o.pieces;
    entities += o.entities, falseAlarms += o.falseAlarms, duplicates += o.duplicates;
    overWhite += o.overWhite, overDrawnStroke += o.overDrawnStroke;
    for (int j = 0; j < kJunctionTypes; ++j) {
      for (int e = 0; e < 2; ++e) junctions[j][e] += o.junctions[j][e], whole[j][e] += o.whole[j][e];
    }
  }
  double StrokesFound() const {
    const int t = truths[kLine] + truths[kArc] + truths[kCircle];
    return t ? 100.0 * (found[kLine] + found[kArc] + found[kCircle]) / t : 0;
  }
  double PiecesPerStroke() const { return strokesWithPieces ? double(pieces) / strokesWithPieces : 0; }
  double FalseAlarmPercent() const { return entities ? 100.0 * falseAlarms / entities : 0; }
};

// With JOV_FIDELITY_MISSES set, every stroke not found one-to-one is listed with the entities
// lying along it, for looking into a shortfall; so is every junction not whole.
void ListMiss(const Truth& t, const std::vector<Entity>& entities) {
  if (t.kind == kArc) {
    std::printf("missed arc c %.1f %.1f r %.1f from %.0f sweep %.0f w %.0f:", t.arc.cx, t.arc.cy,
                t.arc.radius, t.arc.a0 * 180 / kPi, t.arc.sweep() * 180 / kPi, t.width);
  } else if (t.kind == kLine) {
    std::printf("missed line %.1f %.1f %.1f %.1f w %.0f:", t.line.x0, t.line.y0, t.line.x1,
                t.line.y1, t.width);
  } else {
    std::printf("missed circle %.1f %.1f r %.1f w %.0f:", t.ring.cx, t.ring.cy, t.ring.radius,
                t.width);
  }
  for (const Entity& e : entities) {
    const auto points = Samples(e);
    const auto [mx, my] = points[points.size() / 2];
    if (Distance(t, mx, my) > t.width / 2 + 4) continue;
    std::printf(" [%d", e.kind);
    for (const double v : e.v) std::printf(" %.1f", v);
    std::printf("]");
  }
  std::printf("\n");
}

void ListMisses(const std::vector<Truth>& truths, const std::vector<Entity>& entities) {
  for (const Truth& t : truths) {
    if (t.matched >= 0 || (t.kind != kLine && t.kind != kArc && t.kind != kCircle)) continue;
    ListMiss(t, entities);
  }
}

void ListBrokenJunction(const Junction& j, const std::vector<Truth>& truths,
                        const std::vector<Entity>& entities) {
  std::printf("junction %s %s widths not whole:\n", kJunctionNames[j.type],
              j.equalWidths ? "equal" : "mixed");
  for (const int m : j.members) {
    std::printf("  ");
    if (truths[m].matched < 0) {
      ListMiss(truths[m], entities);
    } else {
      const Stroke& l = truths[m].line;
      std::printf("found line %.1f %.1f %.1f %.1f w %.0f\n", l.x0, l.y0, l.x1, l.y1,
                  truths[m].width);
    }
  }
}

// drawn: the page before its edges were made ragged.
Score ScoreSheet(Sheet& sheet, const std::vector<Entity>& entities, const BitPicture& page,
                 const BitPicture& drawn) {
  Score score;
  for (const Entity& e : entities) {
    const double white = LongestOverWhite(e, page);
    if (white <= 1) continue;
    ++score.overWhite;
    score.overDrawnStroke += LongestOverWhite(e, drawn) <= 1;
    if (std::getenv("JOV_FIDELITY_MISSES") == nullptr) continue;
    std::printf("over white paper for %.1f px: [%d", white, e.kind);
    for (const double v : e.v) std::printf(" %.1f", v);
    std::printf("]\n");
  }
  std::vector<Truth>& truths = sheet.truths;
  // One-to-one: every (truth, entity) pair within the tolerance, best first.
  struct Pair {
    double error;
    int truth, entity;
  };
  std::vector<Pair> pairs;
  for (int t = 0; t < int(truths.size()); ++t) {
    const Truth& truth = truths[t];
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    auto extend = [&](double x, double y, double r) {
      left = std::min(left, x - r), right = std::max(right, x + r);
      top = std::min(top, y - r), bottom = std::max(bottom, y + r);
    };
    switch (truth.kind) {
      case kLine:
      case kDashed:
        extend(truth.line.x0, truth.line.y0, 12), extend(truth.line.x1, truth.line.y1, 12);
        break;
      case kArc:
        extend(truth.arc.cx, truth.arc.cy, truth.arc.radius + 12);
        break;
      case kCircle:
        extend(truth.ring.cx, truth.ring.cy, truth.ring.radius + 12);
        break;
      case kDisc:
        extend(truth.disc.cx, truth.disc.cy, truth.disc.radius + 12);
        break;
      case kArrowhead:
        for (const auto& [x, y] : truth.triangle) extend(x, y, 12);
        break;
    }
    for (int e = 0; e < int(entities.size()); ++e) {
      const std::vector<double>& v = entities[e].v;
      if (v[0] < left || v[0] > right || v[1] < top || v[1] > bottom) continue;
      const double error = MatchError(truth, entities[e]);
      if (error >= 0) pairs.push_back({error, t, e});
    }
  }
  std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
    return a.error < b.error || (a.error == b.error && a.truth < b.truth);
  });
  std::vector<int> taken(entities.size(), 0);
  for (Truth& t : truths) t.matched = -1, t.pieces = 0;
  for (const Pair& p : pairs) {
    if (truths[p.truth].matched >= 0 || taken[p.entity]) continue;
    truths[p.truth].matched = p.entity;
    taken[p.entity] = 1;
  }
  // Pieces along strokes, and false alarms: an entity belongs to the stroke that holds all its
  // points within half the pen and 2 px; it is a false alarm when less than half its points lie
  // within 2 px of any inked figure.
  for (const Entity& e : entities) {
    const auto points = Samples(e);
    if (points.empty()) continue;
    ++score.entities;
    const auto [mx, my] = points[points.size() / 2];
    int owner = -1;
    std::vector<int> near(points.size(), 0);
    for (int t = 0; t < int(truths.size()); ++t) {
      const Truth& truth = truths[t];
      const double inked = truth.kind == kDisc || truth.kind == kArrowhead ? 0 : truth.width / 2;
      if (Distance(truth, mx, my) > inked + 40 && Distance(truth, points[0].first,
                                                         points[0].second) > inked + 40)
        continue;
      bool along = truth.kind == kLine || truth.kind == kArc || truth.kind == kCircle;
      for (std::size_t i = 0; i < points.size(); ++i) {
        const double d = Distance(truth, points[i].first, points[i].second);
        if (d <= inked + kTolerance) near[i] = 1;
        if (d > inked + kTolerance) along = false;
      }
      if (along && owner < 0) owner = t;
    }
    if (owner >= 0) ++truths[owner].pieces;
    long onInk = 0;
    for (const int n : near) onInk += n;
    if (2 * onInk < long(points.size())) ++score.falseAlarms;
  }
  for (const Truth& t : truths) {
    ++score.truths[t.kind];
    if (t.matched >= 0) ++score.found[t.kind];
    if (t.kind == kLine || t.kind == kArc || t.kind == kCircle) {
      ++score.groupTruths[t.group];
      score.groupFound[t.group] += t.matched >= 0;
      ++score.strokes;
      if (t.pieces > 0) ++score.strokesWithPieces, score.pieces += t.pieces;
    }
  }
  score.duplicates = DuplicateLines(entities);
  if (std::getenv("JOV_FIDELITY_MISSES") != nullptr) ListMisses(truths, entities);
  for (const Junction& j : sheet.junctions) {
    ++score.junctions[j.type][j.equalWidths];
    bool whole = true;
    for (const int m : j.members) whole = whole && truths[m].matched >= 0;
    if (whole) ++score.whole[j.type][j.equalWidths];
    if (!whole && std::getenv("JOV_FIDELITY_MISSES") != nullptr)
      ListBrokenJunction(j, truths, entities);
  }
  return score;
}

void PrintScore(const char* title, const Score& s, bool ragged) {
  const double goal = ragged ? 85 : 95;
  std::printf("\n%s\n", title);
  for (int k = 0; k < 6; ++k) {
    std::printf("  %-14s found one-to-one %5d of %5d  %5.1f %%\n", kKindNames[k], s.found[k],
                s.truths[k], s.truths[k] ? 100.0 * s.found[k] / s.truths[k] : 0);
  }
  std::printf("  lines, arcs and circles found one-to-one  %5.1f %%   goal >= %.0f %%  %s\n",
              s.StrokesFound(), goal, s.StrokesFound() >= goal ? "met" : "NOT MET");
  for (int g = 0; g < kGroups; ++g) {
    if (s.groupTruths[g] == 0) continue;
    const double share = 100.0 * s.groupFound[g] / s.groupTruths[g];
    std::printf("    of %-24s found one-to-one %5d of %5d  %5.1f %%%s\n", kGroupNames[g],
                s.groupFound[g], s.groupTruths[g], share,
                ragged ? "" : share >= goal ? "   goal >= 95 %  met" : "   goal >= 95 %  NOT MET");
  }
  std::printf("  entities per true stroke                   %5.2f     goal <= 1.2   %s\n",
              s.PiecesPerStroke(), s.PiecesPerStroke() <= 1.2 ? "met" : "NOT MET");
  std::printf("  false alarms                               %5.2f %%   goal < 2 %%    %s  (%d of %d)\n",
              s.FalseAlarmPercent(), s.FalseAlarmPercent() < 2 ? "met" : "NOT MET", s.falseAlarms,
              s.entities);
  std::printf("  lines lying over another line              %5d\n", s.duplicates);
  std::printf("  entities with a part over white paper      %5d     goal 0        %s",
              s.overWhite, s.overWhite == 0 ? "met" : "NOT MET");
  if (s.overWhite > 0)
    std::printf("  (%d of them on the drawing's ink, over a cut the scan made in it)",
                s.overDrawnStroke);
  std::printf("\n");
  for (int j = 0; j < kJunctionTypes; ++j) {
    for (const int equal : {1, 0}) {
      if (j == kStemT && s.junctions[j][equal] == 0) continue;
      const bool goalHere = equal && (j == kT || j == kX);
      std::printf("  %s junctions, %-5s widths, all members found  %3d of %3d%s\n",
                  kJunctionNames[j], equal ? "equal" : "mixed", s.whole[j][equal],
                  s.junctions[j][equal],
                  goalHere ? (s.whole[j][equal] == s.junctions[j][equal] ? "   goal all  met"
                                                                           : "   goal all  NOT MET")
                           : "");
    }
  }
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Close parallel lines: pairs of widths 1 to 4 px, 1 to 5 px apart, in six directions, on one page
// or a page each. A pair is found when each of its lines has a line of its own lying along it over
// most of its length; a line is erased without its entity when the erasing footprint of the
// entities takes more than 2 of its pixels and none of them runs along it. Pairs 1 px apart at a
// slant touch at their pixels' corners and are one stroke on the pixels: counted apart.
struct PairScore {
  int pairs = 0, found = 0, touching = 0, touchingFound = 0;
  int lines = 0, erasedWithout = 0, touchingLines = 0, touchingErased = 0;
};

// How one conversion did on its pairs.
void ScoreConvertedPairs(const Erasure& e, const std::vector<std::pair<Stroke, Stroke>>& pairs,
                         double length, PairScore& score) {
  for (const auto& [a, b] : pairs) {
    const double gap = std::hypot(b.x0 - a.x0, b.y0 - a.y0) - a.width;
    const bool axis = std::fabs(a.x0 - a.x1) < 1e-6 || std::fabs(a.y0 - a.y1) < 1e-6;
    const bool touching = gap < 1.5 && !axis;
    bool both = true;
    for (const Stroke* s : {&a, &b}) {
      double longest = 0;
      for (const Entity& en : e.conversion.entities) {
        if (!RunsAlong(en, *s)) continue;
        longest = std::max(longest, std::hypot(en.v[2] - en.v[0], en.v[3] - en.v[1]));
      }
      both = both && longest >= 0.8 * length;
      const bool erased = ErasedWithoutEntity(e, {*s}) > 2;
      (touching ? score.touchingLines : score.lines) += 1;
      (touching ? score.touchingErased : score.erasedWithout) += erased;
    }
    (touching ? score.touching : score.pairs) += 1;
    (touching ? score.touchingFound : score.found) += both;
  }
}

// alone: each pair on a page of its own, as on a drawing of double rules only (among other
// figures the gaps are too few for the edges to count as ragged).
PairScore ScorePairs(double dpi, bool rough, bool alone) {
  constexpr double kCell = 180, kLength = 140;
  Figure figure;
  std::vector<std::pair<Stroke, Stroke>> pairs;
  int cell = 0;
  for (const double width : {1.0, 2.0, 3.0, 4.0}) {
    for (const double gap : {1.0, 2.0, 3.0, 4.0, 5.0}) {
      for (const int degrees : {0, 17, 45, 80, 90, 135}) {
        const double cx = alone ? kCell / 2 + 0.25 : (cell % 12 + 0.5) * kCell + 0.25;
        const double cy = alone ? kCell / 2 + 0.25 : (cell / 12 + 0.5) * kCell + 0.25;
        ++cell;
        const Figure pair = ParallelPair(width, gap, degrees, cx, cy, kLength);
        figure.strokes.push_back(pair.strokes[1]);
        figure.strokes.push_back(pair.strokes[0]);
        pairs.emplace_back(pair.strokes[1], pair.strokes[0]);
      }
    }
  }
  PairScore score;
  auto convert = [&](const Figure& f, int columns, int rows,
                     const std::vector<std::pair<Stroke, Stroke>>& scored, unsigned seed) {
    const BitPicture clean = Render(f, columns, rows);
    const Erasure e = ConvertAndErase(rough ? RaggedEdges(clean, seed) : clean, dpi);
    ScoreConvertedPairs(e, scored, kLength, score);
  };
  if (!alone) {
    convert(figure, int(12 * kCell), int((cell + 11) / 12 * kCell), pairs, unsigned(dpi) + 7);
    return score;
  }
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    Figure one;
    one.strokes = {pairs[i].first, pairs[i].second};
    convert(one, int(kCell), int(kCell), {pairs[i]}, unsigned(dpi + i));
  }
  return score;
}

void PrintPairs(const char* title, const PairScore& s) {
  std::printf("\n%s\n", title);
  std::printf("  pairs with both lines found         %4d of %4d  %5.1f %%\n", s.found, s.pairs,
              s.pairs ? 100.0 * s.found / s.pairs : 0);
  std::printf("  lines erased without their entity  %4d of %4d          goal 0  %s\n",
              s.erasedWithout, s.lines, s.erasedWithout == 0 ? "met" : "NOT MET");
  std::printf("  touching pairs (1 px at a slant)    %4d of %4d  %5.1f %%, lines erased without "
              "their entity %d of %d\n",
              s.touchingFound, s.touching, s.touching ? 100.0 * s.touchingFound / s.touching : 0,
              s.touchingErased, s.touchingLines);
}

int EntityCount = 0;
// A digest of the entities handed out, in order (kinds and words, FNV-1a), so that a change meant
// to leave the conversion as it was can show that it did.
std::uint64_t EntityDigest = 0;
int CountEntity(int kind, void* data) {
  ++EntityCount;
  const auto fold = [](std::uint32_t word) {
    for (int k = 0; k < 4; ++k)
      EntityDigest = (EntityDigest ^ (word >> (8 * k) & 0xFF)) * 0x100000001B3ull;
  };
  fold(std::uint32_t(kind));
  static constexpr int kWords[] = {0, 5, 8, 4, 6};
  const int basic = kind & 15;
  if (data != nullptr && basic >= 1 && basic <= 4) {
    const auto* w = static_cast<const std::int32_t*>(data);
    for (int i = 0; i < kWords[basic]; ++i) fold(std::uint32_t(w[i]));
  }
  return 1;
}

// One conversion of the E-size page: wall and processor seconds, entities, their digest and the
// answer.
struct EsizeRound {
  double seconds, cpuSeconds;
  int entities;
  std::uint64_t digest;
  int answer;
};

EsizeRound ConvertEsize(const RunOptions& options) {
  const shared_pages::Page& esize = shared_pages::Esize();
  EntityCount = 0;
  EntityDigest = 0xCBF29CE484222325ull;
  const std::clock_t cpuStart = std::clock();
  const auto start = std::chrono::steady_clock::now();
  geoPolyline none{};
  const int answer =
      rastCadR2v(esize.picture, 10.0, 0, 10.0, 0, 1, options.promoteAlignments, CountEntity, &none,
                 options.junctionCleanup, 0, options.lineStyles, options.gapLimit);
  return {SecondsSince(start), double(std::clock() - cpuStart) / CLOCKS_PER_SEC, EntityCount,
          EntityDigest, answer};
}

void PrintDrawingSheets(const RunOptions& options) {
  Score drawings;
  for (const double dpi : {200.0, 300.0, 400.0}) {
    Sheet sheet = MakeDrawingSheet(dpi);
    const BitPicture pixels = Render(sheet.figure, sheet.columns, sheet.rows);
    drawings.Add(ScoreSheet(sheet, Convert(pixels, dpi, options).entities, pixels, pixels));
  }
  PrintScore("Drawing sheets, clean (200, 300, 400 dpi): hatching at six angles, leaders touching "
             "what they point at or ending in a dot, arcs and fillets, a ruled table",
             drawings, false);
}

// The arcs whose middle stands less than a pixel off their chord at the sheet's resolution: the
// pixels draw them as straight as a line, so no rule can tell them from one. Printed under a
// resolution's sections once the sheet is scored: how many there are, how many were found, and
// the strokes found one-to-one among the rest.
void PrintFlatArcs(const Sheet& sheet) {
  int flat = 0, flatFound = 0, strokes = 0, found = 0;
  for (const Truth& t : sheet.truths) {
    if (t.kind != kLine && t.kind != kArc && t.kind != kCircle) continue;
    const bool isFlat =
        t.kind == kArc && t.arc.radius * (1 - std::cos(t.arc.sweep() / 2)) < kLeastTellingSagitta;
    if (isFlat) {
      ++flat;
      flatFound += t.matched >= 0;
    } else {
      ++strokes;
      found += t.matched >= 0;
    }
  }
  std::printf("    arcs under a pixel off their chord %3d, found %d; the other strokes found %5.1f %%\n",
              flat, flatFound, strokes ? 100.0 * found / strokes : 0);
}

}  // namespace

// JOV_FIDELITY_ONLY=drawings, =shapes, =pairs, =fine, =clean or =sweep scores the drawing sheets,
// the filled shapes, the ragged close parallel lines, the clean sheet at 600 dpi, the clean sheets
// at 200 to 400 dpi or the clean sheet at 150 to 600 dpi (one-to-one per resolution) alone; =esize times the E-size page alone, once (for profiling).
int main() {
  const RunOptions options = CommandSettings();
  if (const char* only = std::getenv("JOV_FIDELITY_ONLY")) {
    if (std::string(only) == "drawings") PrintDrawingSheets(options);
    if (std::string(only) == "shapes") fidelity_filled::PrintFilledShapes();
    if (std::string(only) == "fine") {
      Sheet fine = MakeSheet(600, kFinePens);
      const BitPicture pixels = Render(fine.figure, fine.columns, fine.rows);
      PrintScore("Clean sheet at 600 dpi, pens up to 12 px",
                 ScoreSheet(fine, Convert(pixels, 600, options).entities, pixels, pixels), false);
    }
    if (std::string(only) == "clean") {
      Score clean;
      for (const double dpi : {200.0, 300.0, 400.0}) {
        Sheet sheet = MakeSheet(dpi);
        const BitPicture pixels = Render(sheet.figure, sheet.columns, sheet.rows);
        clean.Add(ScoreSheet(sheet, Convert(pixels, dpi, options).entities, pixels, pixels));
      }
      PrintScore("Clean sheets (200, 300, 400 dpi)", clean, false);
    }
    if (std::string(only) == "sweep") {
      // The clean sheet at 0.5 to 2 times 300 dpi: one-to-one per resolution and per section
      // (with JOV_FIDELITY_MISSES, each resolution's misses listed under its dpi).
      std::printf("Clean sheet at 150 to 600 dpi: strokes found, pieces per stroke, false alarms\n");
      for (const double dpi : {150.0, 300.0, 450.0, 600.0}) {
        Sheet sheet = MakeSheet(dpi);
        const BitPicture pixels = Render(sheet.figure, sheet.columns, sheet.rows);
        if (std::getenv("JOV_FIDELITY_MISSES") != nullptr) std::printf("misses at %.0f dpi:\n", dpi);
        const Score s = ScoreSheet(sheet, Convert(pixels, dpi, options).entities, pixels, pixels);
        std::printf("  %3.0f dpi  found %5.1f %%  %.2f per stroke  false alarms %.2f %%\n", dpi,
                    s.StrokesFound(), s.PiecesPerStroke(), s.FalseAlarmPercent());
        for (int g = 0; g < kGroups; ++g) {
          if (s.groupTruths[g] == 0) continue;
          std::printf("    %-24s %5d of %5d\n", kGroupNames[g], s.groupFound[g], s.groupTruths[g]);
        }
        PrintFlatArcs(sheet);
      }
    }
    if (std::string(only) == "esize") {
      shared_pages::Esize();  // read before anything is timed
      const EsizeRound round = ConvertEsize(options);
      std::printf("E-size page converted: %.2f s (%.2f s of processor time), %d entities "
                  "(digest %016llx), answer %d\n",
                  round.seconds, round.cpuSeconds, round.entities,
                  static_cast<unsigned long long>(round.digest), round.answer);
    }
    if (std::string(only) == "pairs") {
      PrintPairs("Close parallel lines among others, ragged, 300 dpi", ScorePairs(300, true, false));
      PrintPairs("Close parallel lines, a pair a page, ragged, 300 dpi", ScorePairs(300, true, true));
    }
    return 0;
  }
  shared_pages::Esize();  // read before anything is timed
  const EsizeRound first = ConvertEsize(options);
  Score clean, ragged;
  for (const double dpi : {200.0, 300.0, 400.0}) {
    Sheet sheet = MakeSheet(dpi);
    const BitPicture pixels = Render(sheet.figure, sheet.columns, sheet.rows);
    for (const bool rough : {false, true}) {
      const BitPicture page = rough ? RaggedEdges(pixels, unsigned(dpi)) : pixels;
      const auto start = std::chrono::steady_clock::now();
      const Conversion c = Convert(page, dpi, options);
      const double seconds = SecondsSince(start);
      const Score s = ScoreSheet(sheet, c.entities, page, pixels);
      (rough ? ragged : clean).Add(s);
      std::printf("%s sheet at %.0f dpi (%d x %d px): %zu entities in %.2f s, answer %d, "
                  "found %.1f %%, %.2f per stroke, false alarms %.2f %%\n",
                  rough ? "ragged" : "clean ", dpi, sheet.columns, sheet.rows, c.entities.size(),
                  seconds, c.answer, s.StrokesFound(), s.PiecesPerStroke(), s.FalseAlarmPercent());
    }
  }
  PrintScore("Clean sheets (200, 300, 400 dpi)", clean, false);
  PrintScore("Ragged sheets (200, 300, 400 dpi)", ragged, true);
  PrintDrawingSheets(options);

  // The same drawing at 600 dpi with fine pens: lines of 1.4 to 12 px.
  Sheet fine = MakeSheet(600, kFinePens);
  const BitPicture finePixels = Render(fine.figure, fine.columns, fine.rows);
  for (const bool rough : {false, true}) {
    const BitPicture page = rough ? RaggedEdges(finePixels, 600) : finePixels;
    const Conversion c = Convert(page, 600, options);
    PrintScore(rough ? "Ragged sheet at 600 dpi, pens up to 12 px"
                     : "Clean sheet at 600 dpi, pens up to 12 px",
               ScoreSheet(fine, c.entities, page, finePixels), rough);
  }
  fidelity_fillets::PrintFilletGroups();
  PrintPairs("Close parallel lines among others, clean, 300 dpi", ScorePairs(300, false, false));
  PrintPairs("Close parallel lines among others, ragged, 300 dpi", ScorePairs(300, true, false));
  PrintPairs("Close parallel lines, a pair a page, clean, 300 dpi", ScorePairs(300, false, true));
  PrintPairs("Close parallel lines, a pair a page, ragged, 300 dpi", ScorePairs(300, true, true));
  erased_strokes::PrintFringes();
  fidelity_filled::PrintFilledShapes();

  double best = first.seconds, bestCpu = first.cpuSeconds;
  EsizeRound round{};
  for (int k = 0; k < 3; ++k) {
    round = ConvertEsize(options);
    best = std::min(best, round.seconds);
    bestCpu = std::min(bestCpu, round.cpuSeconds);
  }
  // On a machine shared with other work the processor time is the steadier figure.
  const bool met = first.seconds < 2 && best < 2;
  std::printf("\nE-size page converted with the same settings: first %.2f s (%.2f s of processor "
              "time), best of 4 %.2f s (%.2f s), %d entities, answer %d   goal < 2 s  %s\n",
              first.seconds, first.cpuSeconds, best, bestCpu, round.entities, round.answer,
              met ? "met" : "NOT MET");
  return 0;
}
