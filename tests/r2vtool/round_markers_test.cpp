// Solid markers on a drawing's lines (a leader's dot, a dot on a wire, the markers of a plotted
// curve) convert at every resolution the sheet is scanned at: each is written as filled triangles
// and erasing takes it whole, never leaving it in the picture with the line cut round it, and
// never half of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/erased_far.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/large_shapes_figures.h"

namespace r2vtool_round_markers_test {

namespace {

using namespace fidelity;
using large_shapes_figures::Ellipse;
using RoundMarkers = Cr2vTest;
using std::numbers::pi;

// The pens of a technical drawing, inches: ISO 0.25, 0.35 and 0.5 mm.
constexpr double kMillimetre = 1 / 25.4;
constexpr double kThinPen = 0.25 * kMillimetre, kMiddlePen = 0.35 * kMillimetre,
                 kWidePen = 0.5 * kMillimetre;

// The resolutions a sheet is scanned at, and its edges: clean (0) and ragged by two seeds.
constexpr double kResolutions[] = {150, 200, 300, 400, 600};
constexpr unsigned kSeeds[] = {0, 1, 2};

// A sheet in inches: its strokes and the markers on them.
struct Sheet {
  Figure strokes;
  std::vector<Polygon> markers;
  double width, height;
};

// A sheet scanned at `dpi` (ragged by `seed`, 0 for clean), converted and erased.
struct Scan {
  BitPicture page;
  Figure drawn;  // the sheet in the page's pixels, its markers last
  Erasure erasure;
};

Scan ScanAndConvert(const Sheet& sheet, double dpi, unsigned seed) {
  Figure f = sheet.strokes;
  for (const Polygon& p : sheet.markers) f.polygons.push_back(p);
  f = ScaledFigure(f, dpi);
  const BitPicture clean = Render(f, int(sheet.width * dpi), int(sheet.height * dpi));
  Scan s{seed == 0 ? clean : RaggedEdges(clean, seed), f, {}};
  s.erasure = ConvertAndErase(s.page, dpi);
  return s;
}

// Of a marker's ink a pen's width (1/120 in) in from its rim, how much erasing took.
struct Taken {
  int taken = 0, pixels = 0;
  bool whole() const { return 10 * taken >= 9 * pixels; }
  bool left() const { return 10 * taken <= pixels; }
};

bool DeepInside(const Polygon& p, double x, double y, double depth) {
  for (int k = 0; k < 8; ++k) {
    const double a = k * pi / 4;
    if (!InsidePolygon(p, x + depth * std::cos(a), y + depth * std::sin(a))) return false;
  }
  return InsidePolygon(p, x, y);
}

Taken TakenOf(const Scan& s, const Polygon& marker) {
  double left = s.page.columns, top = s.page.rows, right = 0, bottom = 0;
  for (const auto& [x, y] : marker) {
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
  }
  const double depth = s.erasure.dpi / 120;
  Taken t;
  for (int y = std::max(0, int(top)); y <= std::min(int(s.page.rows) - 1, int(bottom)); ++y) {
    for (int x = std::max(0, int(left)); x <= std::min(int(s.page.columns) - 1, int(right)); ++x) {
      if (!s.page.at(x, y) || !DeepInside(marker, x + 0.5, y + 0.5, depth)) continue;
      ++t.pixels;
      t.taken += s.erasure.erased.at(x, y);
    }
  }
  return t;
}

std::string At(double dpi, unsigned seed) {
  return std::to_string(int(dpi)) + " dpi, seed " + std::to_string(seed);
}

// Round markers from 0.04 in to 1/8 in across on a thin line (0.25 mm) and on a wire (0.5 mm).
Sheet MarkersOnLines() {
  constexpr double kAcross[] = {0.04, 0.06, 0.08, 0.1, 0.11, 0.12, 0.125};
  Sheet s{{}, {}, 3.4, 0.9};
  s.strokes.strokes.push_back({0.1, 0.3, 3.3, 0.3, kThinPen});
  s.strokes.strokes.push_back({0.1, 0.6, 3.3, 0.6, kWidePen});
  for (const double y : {0.3, 0.6}) {
    for (std::size_t k = 0; k < std::size(kAcross); ++k) {
      const double r = kAcross[k] / 2;
      s.markers.push_back(Ellipse(0.35 + 0.45 * double(k), y, r, r, 0));
    }
  }
  return s;
}

// A filled polygon may have only as many corners as a small marker needs; a round marker up to
// 1/8 in across needs more once the resolution makes it wide in pixels. With too few it fitted
// no polygon, none was written, and the marker stayed in the picture with the line taken out
// round it: a 0.1 in dot at 600 dpi, a 0.12 in one at 300 (the corners kept on its hull's pixel
// centres one more than its rim alone asks).
TEST_F(RoundMarkers, RoundMarkersOnLinesAreTakenWholeAtEveryResolution) {
  const Sheet sheet = MarkersOnLines();
  for (const double dpi : kResolutions) {
    for (const unsigned seed : kSeeds) {
      const Scan s = ScanAndConvert(sheet, dpi, seed);
      ASSERT_EQ(s.erasure.conversion.answer, 0) << At(dpi, seed);
      EXPECT_EQ(erased_far::ErasedFarFromEntities(s.page, s.erasure, 1.5, true), 0) << At(dpi, seed);
      for (std::size_t k = 0; k < sheet.markers.size(); ++k) {
        const Taken t = TakenOf(s, s.drawn.polygons[sheet.strokes.polygons.size() + k]);
        EXPECT_TRUE(t.whole()) << "marker " << k << " at " << At(dpi, seed) << ": " << t.taken
                               << " of " << t.pixels << " px taken";
      }
    }
  }
}

// Plotted curves: polylines in the three pens with a solid marker (square, round, triangle,
// diamond; 0.04 to 0.07 in across) at each vertex, over a grid of thin lines (0.25 mm) that pass
// the markers a little off their centres. A grid line through a marker parts its ink: filled
// triangles are written for the part the curve's walk reaches, and the rest, beyond the grid
// line, is a deep piece no primitive takes.
Polygon Square(double cx, double cy, double half, double turn) {
  Polygon p;
  for (int k = 0; k < 4; ++k) {
    const double a = turn + pi / 4 + k * pi / 2;
    p.push_back({cx + half * std::sqrt(2.0) * std::cos(a), cy + half * std::sqrt(2.0) * std::sin(a)});
  }
  return p;
}

Polygon Triangle(double cx, double cy, double reach) {
  Polygon p;
  for (int k = 0; k < 3; ++k) {
    const double a = -pi / 2 + k * 2 * pi / 3;
    p.push_back({cx + reach * std::cos(a), cy + reach * std::sin(a)});
  }
  return p;
}

Sheet PlotOverAGrid(int variant) {
  Sheet s{{}, {}, 3.0, 2.4};
  const std::array<double, 3> pens = {kThinPen, kMiddlePen, kWidePen};
  for (int c = 0; c < 3; ++c) {
    const double pen = pens[std::size_t((c + variant) % 3)], base = 0.5 + 0.6 * c;
    double px = 0.2, py = base;
    for (int n = 0; n < 9; ++n) {
      const double x = px + 0.3, y = base + 0.18 * std::sin(1.3 * n + c + variant);
      s.strokes.strokes.push_back({px, py, x, y, pen});
      const double half = 0.02 + 0.006 * ((n + variant) % 4);
      switch ((n + c + variant) % 4) {
        case 0: s.markers.push_back(Square(x, y, half, 0)); break;
        case 1: s.markers.push_back(Ellipse(x, y, 1.1 * half, 1.1 * half, 0)); break;
        case 2: s.markers.push_back(Triangle(x, y, 1.3 * half)); break;
        default: s.markers.push_back(Square(x, y, half, pi / 4 + std::atan2(y - py, x - px)));
      }
      px = x, py = y;
    }
  }
  for (int g = 0; g < 9; ++g) {
    const double x = 0.5 + 0.3 * g + 0.008 * ((g + variant) % 4 - 1.5);
    s.strokes.strokes.push_back({x, 0.1, x, 2.3, kThinPen});
  }
  for (int c = 0; c < 3; ++c) {
    const double y = 0.5 + 0.6 * c + 0.01 * variant;
    s.strokes.strokes.push_back({0.1, y, 2.9, y, kThinPen});
  }
  return s;
}

// A marker that filled triangles stand for in part is not left in the picture: the deep piece
// beside the triangles is written as triangles of its own, else erasing could neither take the
// marker (the piece has no entity) nor leave it without cutting it, and left it whole with the
// triangles over it.
TEST_F(RoundMarkers, MarkersFilledTrianglesStandForInPartAreNotLeft) {
  for (int variant = 0; variant < 3; ++variant) {
    const Sheet sheet = PlotOverAGrid(variant);
    for (const double dpi : kResolutions) {
      for (const unsigned seed : kSeeds) {
        const std::string at = "plot " + std::to_string(variant) + " at " + At(dpi, seed);
        const Scan s = ScanAndConvert(sheet, dpi, seed);
        ASSERT_EQ(s.erasure.conversion.answer, 0) << at;
        EXPECT_EQ(erased_far::ErasedFarFromEntities(s.page, s.erasure, 1.5, true), 0) << at;
        for (std::size_t k = 0; k < sheet.markers.size(); ++k) {
          const Polygon& marker = s.drawn.polygons[sheet.strokes.polygons.size() + k];
          int solids = 0;
          for (const Entity& e : s.erasure.conversion.entities) {
            solids += e.kind == 4 && InsidePolygon(marker, (e.v[0] + e.v[2] + e.v[4]) / 3,
                                                   (e.v[1] + e.v[3] + e.v[5]) / 3);
          }
          const Taken t = TakenOf(s, marker);
          EXPECT_FALSE(solids > 0 && t.left()) << "marker " << k << " of " << at << ": " << solids
                                               << " filled triangles over it, " << t.taken
                                               << " of " << t.pixels << " px taken";
        }
      }
    }
  }
}

// The largest round marker, 1/8 in across, at the bends of polylines in the three pens (0.25,
// 0.35 and 0.5 mm), the polylines turning by up to 40 degrees there.
Sheet EighthInchMarkersOnBends() {
  constexpr double kAcross = 0.125;
  Sheet s{{}, {}, 3.4, 1.6};
  const std::array<double, 3> pens = {kThinPen, kMiddlePen, kWidePen};
  for (int c = 0; c < 3; ++c) {
    const double pen = pens[std::size_t(c)];
    double px = 0.2, py = 0.35 + 0.45 * c;
    for (int n = 0; n < 8; ++n) {
      const double x = 0.5 + 0.35 * n, y = 0.35 + 0.45 * c + 0.12 * std::sin(1.7 * n + c);
      s.strokes.strokes.push_back({px, py, x, y, pen});
      s.markers.push_back(Ellipse(x, y, kAcross / 2, kAcross / 2, 0));
      px = x, py = y;
    }
    s.strokes.strokes.push_back({px, py, 3.3, py, pen});
  }
  return s;
}

// A marker as wide as the largest one keeps, on a ragged scan, pixel centres a ragged pixel
// beyond its rim on each side (diagonally too): with the width test at a pixel each side it was
// allowed too few corners and fitted no polygon. And at a bend recognition may draw one line
// through the marker from one neighbouring bend to the next, or end both lines at a junction
// beside it, its stroke then lying a few pixels off the line's: the stroke joins the marker's
// ink into a hook no polygon fits. Either way the marker stayed in the picture with the line cut
// round it, or with no line at all.
TEST_F(RoundMarkers, MarkersOfTheLargestSizeAtBendsAreTakenWhole) {
  const Sheet sheet = EighthInchMarkersOnBends();
  for (const double dpi : {150.0, 300.0, 400.0, 450.0, 500.0, 600.0}) {
    for (const unsigned seed : {0u, 1u, 2u, 3u, 4u, 5u}) {
      const Scan s = ScanAndConvert(sheet, dpi, seed);
      ASSERT_EQ(s.erasure.conversion.answer, 0) << At(dpi, seed);
      EXPECT_EQ(erased_far::ErasedFarFromEntities(s.page, s.erasure, 1.5, true), 0)
          << At(dpi, seed);
      for (std::size_t k = 0; k < sheet.markers.size(); ++k) {
        const Taken t = TakenOf(s, s.drawn.polygons[sheet.strokes.polygons.size() + k]);
        EXPECT_TRUE(t.whole()) << "marker " << k << " at " << At(dpi, seed) << ": " << t.taken
                               << " of " << t.pixels << " px taken";
      }
    }
  }
}

}  // namespace

}  // namespace r2vtool_round_markers_test
