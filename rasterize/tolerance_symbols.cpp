// The 19 built-in geometric-tolerancing symbols: each a width and a list of lines, circles and
// arcs around the centre of its cell, in units that UnitScale and the text ratio size.
#include <array>
#include <numbers>
#include <string>
#include <vector>

#include "frame/ansi_text.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "rasterize/entity_geometry_curves.h"
#include "rasterize/tolerance_frames.h"

namespace {

// Draws a geometric-tolerancing symbol as strokes centred in a cell of a tolerance row. A
// character becomes a number by its position in a letter list read from the prompt texts, and that
// number indexes the shape table, so the two orders must agree. The table is built on first use
// and holds unscaled offsets from the cell centre. Drawing scales these and passes each stroke to
// the pattern drawers along with the chain, so everything here stays in the frame's own
// coordinates.
constexpr double kPi = std::numbers::pi;

struct SymbolStroke {
  enum Kind { kLine, kCircle, kArc } kind;
  // Coordinates and radii are scaled when drawn; the arc's angles are radians, counter-clockwise,
  // and must stay unscaled. Unused places hold 0.
  double v[5];  // line: x1 y1 x2 y2; circle: radius; arc: centre x, centre y, radius, start, end
};

struct SymbolShape {
  // The unscaled advance of the cell, set by hand rather than measured: strokes may reach slightly
  // past it, as the 0.136 circle does in a cell 0.27 wide.
  double width;
  std::vector<SymbolStroke> strokes;
};

SymbolStroke Line(double x1, double y1, double x2, double y2) { return {SymbolStroke::kLine, {x1, y1, x2, y2, 0}}; }
SymbolStroke Circle(double radius) { return {SymbolStroke::kCircle, {radius, 0, 0, 0, 0}}; }
SymbolStroke Arc(double x, double y, double radius, double start, double end) {
  return {SymbolStroke::kArc, {x, y, radius, start, end}};
}

// A run-out arrow from its foot a (shaft to a + shaft), shifted by dx.
void Arrow(std::vector<SymbolStroke>& strokes, double ax, double ay, double shaft, double dx) {
  ax += dx;
  const double tx = ax + shaft, ty = ay + shaft;
  const double h1x = tx + 0.0385, h1y = ty - 0.0381, h2x = tx - 0.0385, h2y = ty + 0.0381;
  // The head's point lies 0.27 from the foot on both axes whatever the shaft, so a foot at -0.135
  // puts it at 0.135. The shaft ends at the middle of the head's base.
  const double px = ax + 0.27, py = ay + 0.27;
  strokes.push_back(Line(ax, ay, tx, ty));
  strokes.push_back(Line(h1x, h1y, h2x, h2y));
  strokes.push_back(Line(px, py, h1x, h1y));
  strokes.push_back(Line(px, py, h2x, h2y));
}

// The letter S of the "regardless of feature size" symbol: a point-symmetric polyline about O.
std::vector<SymbolStroke> LetterS() {
  const double o[2] = {-0.0025, 0.0054};
  const double q[10][2] = {{0.0456, 0.0486},   {0.0317, 0.0625},   {0.0115, 0.0694},  {-0.0163, 0.0694},
                           {-0.0367, 0.0627},  {-0.0505, 0.0488},  {-0.0505, 0.0351}, {-0.0437, 0.0215},
                           {-0.0365, 0.0144},  {-0.0234, 0.0078}};
  std::vector<std::array<double, 2>> points;
  for (const auto& p : q) points.push_back({o[0] + p[0], o[1] + p[1]});
  // Runs backwards so that the mirrored half continues from the middle of the letter: q[9] is
  // followed by its own reflection, and the last point reflects q[0]. Counting upwards would draw
  // a stray line across the letter.
  for (int i = 9; i >= 0; --i) points.push_back({o[0] - q[i][0], o[1] - q[i][1]});
  std::vector<SymbolStroke> strokes = {Circle(0.13)};
  for (std::size_t i = 1; i < points.size(); ++i)
    strokes.push_back(Line(points[i - 1][0], points[i - 1][1], points[i][0], points[i][1]));
  return strokes;
}

const std::array<SymbolShape, 19>& Symbols() {
  static const std::array<SymbolShape, 19> symbols = [] {
    std::array<SymbolShape, 19> s;
    s[0] = {0.27, {Circle(0.09), Line(-0.13, 0, 0.13, 0), Line(0, -0.13, 0, 0.13)}};
    s[1] = {0.27, {Circle(0.09), Circle(0.136)}};
    s[2] = {0.27, {Line(-0.135, 0, 0.135, 0), Line(-0.05, -0.09, 0.05, -0.09), Line(-0.05, 0.09, 0.05, 0.09)}};
    s[3] = {0.27, {Line(-0.13, -0.13, 0.025, 0.14), Line(-0.03, -0.13, 0.125, 0.14)}};
    s[4] = {0.36, {Line(0, 0.135, 0, -0.135), Line(-0.18, -0.135, 0.18, -0.135)}};
    s[5] = {0.27, {Line(-0.135, -0.09, 0.135, -0.09), Line(-0.135, -0.09, 0.135, 0.06)}};
    s[6] = {0.36, {Circle(0.09), Line(-0.18, -0.135, -0.0256, 0.135), Line(0.026, -0.135, 0.1804, 0.135)}};
    {
      // A parallelogram leaning right by 0.1: its corners run from x = -0.186 to 0.184, which is
      // the 0.37 of the width.
      const double ax = -0.186, ay = -0.09, bx = ax + 0.27, by = ay, cx = ax + 0.1, cy = ay + 0.18;
      const double dx = bx + 0.1, dy = by + 0.18;
      s[7] = {0.37, {Line(ax, ay, bx, by), Line(cx, cy, dx, dy), Line(ax, ay, cx, cy), Line(bx, by, dx, dy)}};
    }
    s[8] = {0.27, {Circle(0.135)}};
    s[9] = {0.36, {Line(-0.18, 0, 0.18, 0)}};
    // The centre is lowered by half the radius, so the half circle spans -0.09 to 0.09 and sits
    // level in the cell.
    s[10] = {0.36, {Arc(0, -0.09, 0.18, 0, kPi), Line(-0.18, -0.09, 0.18, -0.09)}};
    s[11] = {0.36, {Arc(0, -0.09, 0.18, 0, kPi)}};
    s[12].width = 0.27;
    Arrow(s[12].strokes, -0.135, -0.135, 0.166, 0);
    s[13].width = 0.47;
    Arrow(s[13].strokes, -0.235, -0.135, 0.167, 0);
    // The second arrow's point comes to -0.235 + 0.197 + 0.27 = 0.232, just inside the half width
    // of 0.235.
    Arrow(s[13].strokes, -0.235, -0.135, 0.167, 0.197);
    s[13].strokes.push_back(Line(-0.235, -0.135, -0.235 + 0.197, -0.135));
    s[14] = {0.18, {Circle(0.09), Line(0.078, 0.134, -0.078, -0.134)}};
    s[15] = {0.27,
             {Circle(0.13), Line(0, -0.07, 0.057, 0.075), Line(0.057, 0.075, 0.057, -0.07), Line(0, -0.07, -0.057, 0.075),
              Line(-0.057, -0.07, -0.057, 0.075)}};
    s[16] = {0.27, {Circle(0.13), Line(-0.045, -0.07, 0.038, -0.07), Line(-0.045, -0.07, -0.045, 0.0745)}};
    s[17] = {0.27, LetterS()};
    // The arc runs counter-clockwise from 3 pi / 2 through 0 to pi / 2, so it bulges right and
    // joins the ends of the two horizontal lines at x = 0.0159. Swapping its angles would give the
    // left half.
    s[18] = {0.27,
             {Circle(0.13), Line(-0.0463, 0.0744, -0.0463, -0.0706), Line(-0.0463, -0.0011, 0.0159, -0.0011),
              Line(-0.0463, 0.0744, 0.0159, 0.0744), Arc(0.0159, 0.0366, 0.0377, 3 * kPi / 2, kPi / 2)}};
    return s;
  }();
  return symbols;
}

// The symbol's circle of the given radius around the cell centre.
int DrawSymbolCircle(const geoPoint& centre, double radius, const LinetypePattern* plain, double w,
                     const TransformChain* chain) {
  ArcRecord circle{centre.x, centre.y, radius, radius, 0, 2 * kPi, 0};
  return DrawPatternCircle(circle, plain, w, chain);
}

// The middle of a symbol's cell of the given width.
geoPoint SymbolCellCentre(const geoPoint& cellStart, double width, double rowHeight) {
  return geoPoint{cellStart.x + width / 2, cellStart.y + rowHeight / 2};
}

}  // namespace

int FindBuiltInSymbol(char symbol, int& number) {
  const std::string characters = WideToAnsi(PromptText(prompt::kToleranceSymbolLetters));
  const std::size_t at = characters.find(symbol);
  // Letters past the table's end are refused, which keeps the number a valid index; on 0 the
  // number is left untouched.
  if (symbol == '\0' || at == std::string::npos || at >= Symbols().size()) return 0;
  number = static_cast<int>(at);
  return 1;
}

int BuiltInSymbolHeight(char symbol, double& height) {
  int number = 0;
  if (FindBuiltInSymbol(symbol, number) == 0) return 0;
  // One nominal height serves all symbols, without the text ratio: 13.9 * 0.18 = 2.502 in metric
  // drawings.
  height = UnitScale(0.18);
  return 1;
}

int DrawBuiltInSymbol(char symbol, const geoPoint& cellStart, double rowHeight, double& width, double ratio,
                      const LinetypePattern* plain, double w, const TransformChain* chain) {
  int number = 0;
  if (FindBuiltInSymbol(symbol, number) == 0) return 0;
  const SymbolShape& shape = Symbols()[static_cast<std::size_t>(number)];
  // Set before any stroke, so the caller has the advance even when a stroke fails; an unknown
  // character leaves it unchanged. The centre depends on this scaled width.
  width = ScaledUnit(shape.width, ratio);
  const geoPoint c = SymbolCellCentre(cellStart, width, rowHeight);
  auto at = [&](double x, double y) { return geoPoint{c.x + ScaledUnit(x, ratio), c.y + ScaledUnit(y, ratio)}; };
  for (const SymbolStroke& stroke : shape.strokes) {
    const double* v = stroke.v;
    int answer = 0;
    switch (stroke.kind) {
      case SymbolStroke::kLine:
        answer = DrawDashedSegmentCopy(plain, at(v[0], v[1]), at(v[2], v[3]), w, chain);
        break;
      case SymbolStroke::kCircle:
        answer = DrawSymbolCircle(c, ScaledUnit(v[0], ratio), plain, w, chain);
        break;
      case SymbolStroke::kArc: {
        const geoPoint centre = at(v[0], v[1]);
        const double radius = ScaledUnit(v[2], ratio);
        ArcRecord arc{centre.x, centre.y, radius, radius, v[3], v[4], 0};
        answer = DrawPatternArc(arc, plain, w, chain);
        break;
      }
    }
    // The drawers answer 0 for success, the reverse of this function. The first failure ends the
    // symbol, and strokes already drawn stay.
    if (answer != 0) return 0;
  }
  return 1;
}
