// What the CAD run makes of figures beyond isolated strokes and rings: L, T and X junctions,
// dashes, filled discs and triangles, hatching and open arcs, at 200, 300 and 400 dpi: how many
// true primitives are found, their end, centre, radius and width errors, the primitives handed
// out per true primitive, and the pixels of the drawing drawn back from the result that lie more
// than a pixel from the original (and the other way round). Printed for every figure; the strokes
// and arcs are held to limits a little above what the run achieves, a filled disc to staying
// whole as pixels and the filled triangles to how many come out as one triangle and how near.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_fidelity_composites_test {

namespace {

using namespace fidelity;

constexpr double kPi = std::numbers::pi;
// The largest mean distance (pixels) from a filled triangle's true corner to the nearest corner
// of the one triangle found for it.
constexpr double kMostTriangleCornerError = 2.5;

struct Tally {
  int truths = 0, found = 0, entities = 0, measured = 0;
  double endError = 0, widthError = 0, centreError = 0, radiusError = 0;
  long beyond = 0, black = 0;
  std::string kinds;  // what came out, when it is not what was drawn

  void Strokes(const Figure& truth, const Conversion& c) {
    for (const Stroke& s : truth.strokes) {
      const StrokeMatch m = MatchStroke(s, c.entities);
      if (!m.found()) continue;
      ++found, ++measured;
      endError += m.endError;
      widthError += m.widthError;
    }
  }
  // Drawn back with the same renderer, compared with the original pixels.
  void Redrawn(const BitPicture& original, const Conversion& c) {
    truthsEntities(c);
    BitPicture redrawn(original.rows, original.columns);
    Draw(FigureOf(c.entities), redrawn);
    beyond += PixelsBeyondOne(original, redrawn);
    black += long(original.blackCount());
  }
  void truthsEntities(const Conversion& c) { entities += int(c.entities.size()); }

  // The least share of true primitives found and the largest mean errors (pixels) and share of
  // drawn-back pixels beyond one pixel (per cent).
  struct Limits {
    double found, end, width, beyond, centre = 0, radius = 0;
  };
  void Check(const char* label, double dpi, const Limits& limits) const {
    SCOPED_TRACE(std::string(label) + " at " + std::to_string(int(dpi)) + " dpi");
    EXPECT_GE(found, limits.found * truths);
    ASSERT_GT(measured, 0);
    EXPECT_LE(endError / measured, limits.end);
    EXPECT_LE(widthError / measured, limits.width);
    if (limits.centre > 0) {
      EXPECT_LE(centreError / measured, limits.centre);
    }
    if (limits.radius > 0) {
      EXPECT_LE(radiusError / measured, limits.radius);
    }
    EXPECT_LE(100.0 * beyond / std::max(1L, black), limits.beyond);
  }

  void Print(const char* label, double dpi, const char* extra = "") const {
    std::printf("  %-16s %3.0f dpi: found %3d of %3d", label, dpi, found, truths);
    if (measured > 0) {
      if (endError > 0) std::printf(", end %.2f px", endError / measured);
      if (centreError > 0 || radiusError > 0) {
        std::printf(", centre %.2f px, radius %.2f px", centreError / measured,
                    radiusError / measured);
      }
      std::printf(", width %.2f px", widthError / measured);
    }
    std::printf(", %.2f per primitive, %ld px beyond one (%.2f%% of %ld)%s%s\n",
                double(entities) / std::max(1, truths), beyond, 100.0 * beyond / std::max(1L, black),
                black, extra, kinds.c_str());
  }
};

// The figure rendered on a page with a margin of 20 pixels, converted and tallied as strokes.
Conversion RunFigure(const Figure& f, double dpi, Tally& t, const RunOptions& o = {}) {
  double right = 0, bottom = 0;
  for (const Stroke& s : f.strokes) {
    right = std::max({right, s.x0, s.x1}), bottom = std::max({bottom, s.y0, s.y1});
  }
  for (const Disc& d : f.discs) right = std::max(right, d.cx + d.radius), bottom = std::max(bottom, d.cy + d.radius);
  for (const Polygon& p : f.polygons) {
    for (const auto& [x, y] : p) right = std::max(right, x), bottom = std::max(bottom, y);
  }
  for (const ArcStroke& a : f.arcs) {
    right = std::max(right, a.cx + a.radius), bottom = std::max(bottom, a.cy + a.radius);
  }
  const BitPicture pixels = Render(f, int(right) + 20, int(bottom) + 20);
  const Conversion c = Convert(pixels, dpi, o);
  t.truths += f.primitives();
  t.Redrawn(pixels, c);
  return c;
}

Stroke Arm(double cx, double cy, double angle, double from, double to, double width) {
  return {cx + from * std::cos(angle), cy - from * std::sin(angle), cx + to * std::cos(angle),
          cy - to * std::sin(angle), width};
}

class FidelityComposites : public Cr2vTest {};

TEST_F(FidelityComposites, JunctionsDashesFillsHatchingAndArcs) {
  std::printf("\nfigures beyond isolated strokes through the CAD run\n");
  Tally allTriangles;
  for (const double dpi : {200.0, 300.0, 400.0}) {
    const double arm = dpi / 2, c = arm + 20;
    // L, T and X junctions: half-inch arms, widths 2, 4 and 6, turned by 0, 20 and 45 degrees.
    for (const char* kind : {"L", "T", "X"}) {
      Tally t;
      for (const double width : {2.0, 4.0, 6.0}) {
        for (const double turn : {0.0, 20.0, 45.0}) {
          const double a = turn * kPi / 180;
          Figure f;
          const std::string k = kind;
          if (k == "L") {
            f.strokes = {Arm(c, c, a, 0, arm, width), Arm(c, c, a + kPi / 2, 0, arm, width)};
          } else if (k == "T") {
            f.strokes = {Arm(c, c, a, -arm, arm, width), Arm(c, c, a + kPi / 2, 0, arm, width)};
          } else {
            f.strokes = {Arm(c, c, a, -arm, arm, width),
                         Arm(c, c, a + kPi / 2, -arm, arm, width)};
          }
          t.Strokes(f, RunFigure(f, dpi, t));
        }
      }
      t.Print((std::string(kind) + " junctions").c_str(), dpi);
      t.Check((std::string(kind) + " junctions").c_str(), dpi, {1.0, 1.5, 0.5, 0.5});
    }
    // Dashed lines one inch long: dashes of 0.1 inch, gaps of 0.05 inch, widths 2 and 4.
    {
      Tally t;
      for (const double width : {2.0, 4.0}) {
        for (const double turn : {0.0, 22.5, 45.0, 90.0}) {
          Figure f;
          const double a = turn * kPi / 180;
          for (double at = 0; at + 0.1 * dpi <= dpi + 1e-9; at += 0.15 * dpi) {
            f.strokes.push_back(Arm(20, 20 + dpi * std::sin(a), a, at, at + 0.1 * dpi, width));
          }
          t.Strokes(f, RunFigure(f, dpi, t));
        }
      }
      t.Print("dashes", dpi);
      t.Check("dashes", dpi, {1.0, 1.25, 0.3, 1.0});
    }
    // Filled discs of radius 0.02, 0.05 and 0.1 inch. A disc found would be one circle on the
    // disc's centre, its radius and half its width reaching the disc's edge; but a filled shape
    // other than a convex polygon stays whole in the image: no circle, arc or triangle stands for
    // a disc, and at most one short stroke for one as small as a dot.
    {
      Tally t;
      int lines = 0, arcs = 0, circles = 0, triangles = 0;
      for (const double radius : {0.02 * dpi, 0.05 * dpi, 0.1 * dpi}) {
        Figure f;
        f.discs.push_back({radius + 20.3, radius + 20.7, radius});
        const Conversion out = RunFigure(f, dpi, t);
        lines += out.count(1), arcs += out.count(2), circles += out.count(3), triangles += out.count(4);
        if (out.entities.size() == 1 && out.entities[0].kind == 3) {
          const std::vector<double>& v = out.entities[0].v;
          const double ce = std::hypot(v[0] - f.discs[0].cx, v[1] - f.discs[0].cy);
          if (ce <= 1) {
            ++t.found, ++t.measured;
            t.centreError += ce;
            t.radiusError += std::fabs(v[2] + v[3] / 2 - radius);
          }
        }
      }
      t.kinds = " (" + std::to_string(lines) + " lines, " + std::to_string(arcs) + " arcs, " +
                std::to_string(circles) + " circles, " + std::to_string(triangles) + " triangles)";
      t.Print("filled discs", dpi);
      SCOPED_TRACE("filled discs at " + std::to_string(int(dpi)) + " dpi");
      EXPECT_EQ(t.found, 0);
      EXPECT_EQ(arcs + circles + triangles, 0);
      EXPECT_LE(lines, 1);
    }
    // Filled triangles with sides of 0.05, 0.1 and 0.2 inch, the junction clean-up on: found as
    // one triangle, its corner error the largest distance from a true corner to the nearest.
    {
      Tally t;
      int lines = 0, triangles = 0;
      for (const double side : {0.05 * dpi, 0.1 * dpi, 0.2 * dpi}) {
        Figure f;
        const Polygon p = {{20.2, 20.4 + side}, {20.2 + side, 20.4 + side}, {20.2 + side * 0.4, 20.4}};
        f.polygons.push_back(p);
        RunOptions o;
        o.junctionCleanup = 1;
        const Conversion out = RunFigure(f, dpi, t, o);
        lines += out.count(1), triangles += out.count(4);
        if (out.entities.size() == 1 && out.entities[0].kind == 4) {
          const std::vector<double>& v = out.entities[0].v;
          double worst = 0;
          for (const auto& [x, y] : p) {
            worst = std::max(worst, std::min({std::hypot(v[0] - x, v[1] - y),
                                              std::hypot(v[2] - x, v[3] - y),
                                              std::hypot(v[4] - x, v[5] - y)}));
          }
          ++t.found, ++t.measured;
          t.endError += worst;
        }
      }
      t.kinds = " (" + std::to_string(lines) + " lines, " + std::to_string(triangles) + " triangles)";
      t.Print("filled triangles", dpi);
      SCOPED_TRACE("filled triangles at " + std::to_string(int(dpi)) + " dpi");
      EXPECT_LE(t.entities, 2 * t.truths);
      if (t.measured > 0) {
        EXPECT_LE(t.endError / t.measured, kMostTriangleCornerError);
      }
      allTriangles.truths += t.truths, allTriangles.found += t.found;
    }
    // Hatching: a square of one inch drawn 4 pixels wide, filled with 45-degree hatch lines 2
    // pixels wide every 0.08 inch; once as it stands and once with alignments promoted and line
    // styles recognised (hatch members counted).
    for (const bool styles : {false, true}) {
      Tally t;
      Figure f;
      const double side = dpi, x0 = 20, y0 = 20;
      f.strokes = {{x0, y0, x0 + side, y0, 4}, {x0 + side, y0, x0 + side, y0 + side, 4},
                   {x0 + side, y0 + side, x0, y0 + side, 4}, {x0, y0 + side, x0, y0, 4}};
      for (double d = 0.08 * dpi; d < 2 * side; d += 0.08 * dpi) {
        // The line x + y = x0 + y0 + d clipped to the square's inside.
        const double xa = std::max(x0, x0 + d - side), xb = std::min(x0 + side, x0 + d);
        if (xb - xa < 2) continue;
        f.strokes.push_back({xa, y0 + d - (xa - x0), xb, y0 + d - (xb - x0), 2});
      }
      RunOptions o;
      o.promoteAlignments = styles ? 1 : 0;
      o.lineStyles = styles ? 1 : 0;
      const Conversion out = RunFigure(f, dpi, t, o);
      t.Strokes(f, out);
      int hatched = 0;
      for (const Entity& e : out.entities) hatched += (e.flags & 256) != 0;
      const std::string extra = styles ? ", " + std::to_string(hatched) + " marked as hatch" : "";
      t.Print(styles ? "hatching, styles" : "hatching", dpi, extra.c_str());
      t.Check("hatching", dpi, {0.85, 3.0, 1.0, 0.1});
    }
    // Open arcs of radius 10 to 500 pixels, sweeps of 30, 90, 180 and 330 degrees, widths 1, 3
    // and 5: found as one arc with centre and radius within a pixel.
    {
      Tally t;
      for (const double radius : {10.0, 20.0, 50.0, 100.0, 200.0, 500.0}) {
        for (const double sweep : {30.0, 90.0, 180.0, 330.0}) {
          for (const double width : {1.0, 3.0, 5.0}) {
            Figure f;
            const ArcStroke a{radius + 20.5, radius + 20.5, radius, 0.3, 0.3 + sweep * kPi / 180,
                              width};
            f.arcs.push_back(a);
            const Conversion out = RunFigure(f, dpi, t);
            if (out.entities.size() != 1 || out.entities[0].kind != 2) continue;
            const std::vector<double>& v = out.entities[0].v;
            const double ce = std::hypot(v[0] - a.cx, v[1] - a.cy), re = std::fabs(v[2] - radius);
            if (ce > 1 || re > 1) continue;
            ++t.found, ++t.measured;
            t.centreError += ce;
            t.radiusError += re;
            t.widthError += std::fabs(v[7] - width);
            // Ends paired the nearer way round.
            const double ax = a.endX(false), ay = a.endY(false), bx = a.endX(true), by = a.endY(true);
            t.endError += std::min(
                std::max(std::hypot(v[3] - ax, v[4] - ay), std::hypot(v[5] - bx, v[6] - by)),
                std::max(std::hypot(v[3] - bx, v[4] - by), std::hypot(v[5] - ax, v[6] - ay)));
          }
        }
      }
      t.Print("open arcs", dpi);
      t.Check("open arcs", dpi, {0.65, 1.0, 0.75, 0.1, 0.3, 0.3});
    }
  }
  // Over all resolutions, at least a fifth of the filled triangles come out as one triangle.
  EXPECT_GE(5 * allTriangles.found, allTriangles.truths) << "filled triangles found as one";
}

}  // namespace

}  // namespace r2vtool_fidelity_composites_test
