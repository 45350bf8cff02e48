// Edge conversion next to potrace: filled figures are reduced to their outline pixels and
// converted by the CAD run as the engine's edge conversion starts it, while potrace traces the
// same pixels into a DXF outline. Reported for both: the vertices of the result and how far it
// lies from the figure's true outline (mean and largest distance of points sampled along it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "raster/draw/edge_image.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/support/pbm_bridge.h"
#include "tests/support/temp_file.h"

namespace r2vtool_fidelity_edges_test {

namespace {

using namespace fidelity;

// Scores two vectorisers against geometry that is known exactly. Shapes() describes each figure
// twice, once as something Render can fill and once as edges and circles that OutlineDistance can
// measure from, and the two descriptions must agree. The test renders one bitmap per figure and
// resolution, then Ours and Potrace bring each converter's result into the same pixel coordinates,
// y down, and walk it piece by piece into an Outline. The accuracy figures are only printed; the
// assertions check that the conversions ran and that potrace's outline gave samples.
constexpr double kPi = std::numbers::pi;

// A filled figure and its true outline: polygon edges and circles.
struct Shape {
  const char* name;
  Figure figure;
  std::vector<Polygon> edges;
  std::vector<Disc> circles;
  // Unsigned distance to the nearest edge or circle, so a point inside the figure counts the same
  // as one equally far outside.
  double OutlineDistance(double x, double y) const {
    double d = 1e9;
    for (const Polygon& p : edges) {
      // j starts at the last corner, so the closing edge is measured too.
      for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        d = std::min(d, DistanceToSegment(x, y, p[j].first, p[j].second, p[i].first, p[i].second));
      }
    }
    for (const Disc& c : circles) d = std::min(d, std::fabs(std::hypot(x - c.cx, y - c.cy) - c.radius));
    return d;
  }
};

// Running totals for one converted result; the mean is sum / samples, and the caller must guard
// against zero samples.
struct Outline {
  int vertices = 0;
  int pieces = 0;
  double sum = 0, worst = 0;
  int samples = 0;
  void Sample(const Shape& s, double x, double y) {
    const double d = s.OutlineDistance(x, y);
    sum += d, worst = std::max(worst, d), ++samples;
  }
  // About two samples per pixel, both ends included: a 10 px segment gives n = 20 and 21 samples.
  // A joint between two pieces is therefore sampled once by each.
  void SampleSegment(const Shape& s, double x0, double y0, double x1, double y1) {
    const int n = std::max(1, int(std::hypot(x1 - x0, y1 - y0) * 2));
    for (int i = 0; i <= n; ++i) Sample(s, x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n);
  }
  // Counter-clockwise with y up from angle a0 through the sweep.
  void SampleArc(const Shape& s, double cx, double cy, double r, double a0, double sweep) {
    // The sweep may be negative (a clockwise arc), so its absolute value sets the step count.
    const int n = std::max(2, int(std::fabs(sweep) * r * 2));
    for (int i = 0; i <= n; ++i) {
      const double a = a0 + sweep * i / n;
      Sample(s, cx + r * std::cos(a), cy - r * std::sin(a));
    }
  }
};

Outline Ours(const Shape& s, const Conversion& c) {
  Outline o;
  std::set<std::pair<long, long>> ends;
  // The run's coordinates are multiples of 1/1024 px, so scaling by 1024 gives whole keys. Pieces
  // that meet exactly share one vertex; ends even one unit apart count as two.
  auto end = [&](double x, double y) { ends.insert({std::lround(x * 1024), std::lround(y * 1024)}); };
  for (const Entity& e : c.entities) {
    const std::vector<double>& v = e.v;
    ++o.pieces;
    if (e.kind == 1) {
      end(v[0], v[1]), end(v[2], v[3]);
      o.SampleSegment(s, v[0], v[1], v[2], v[3]);
    } else if (e.kind == 2) {
      end(v[3], v[4]), end(v[5], v[6]);
      const double a0 = UpAngle(v[0], v[1], v[3], v[4]);
      double sweep = UpAngle(v[0], v[1], v[5], v[6]) - a0;
      // Brings the sweep into (0, 2 pi]: from 350 to 10 degrees gives -340, which becomes 20.
      // Equal start and end angles mean a full turn.
      if (sweep <= 0) sweep += 2 * kPi;
      o.SampleArc(s, v[0], v[1], v[2], a0, sweep);
    } else if (e.kind == 3) {
      // A circle has no ends to enter in the set, so it is counted as one vertex here.
      ++o.vertices;
      o.SampleArc(s, v[0], v[1], v[2], 0, 2 * kPi);
    }
  }
  o.vertices += int(ends.size());
  return o;
}

// potrace's DXF: closed POLYLINEs of VERTEXes (10, 20, bulge 42), y pointing up from the
// picture's last row.
Outline Potrace(const Shape& s, const std::string& dxf, int rows) {
  Outline o;
  std::ifstream in(dxf);
  struct Vertex {
    double x, y, bulge;
  };
  std::vector<std::vector<Vertex>> polylines;
  std::string code, value;
  bool inVertex = false;
  // DXF is a sequence of line pairs, a group code and then its value, so both are read together to
  // stay in step.
  while (std::getline(in, code) && std::getline(in, value)) {
    const int group = std::atoi(code.c_str());
    if (group == 0) {
      // Any other entity ends the vertex, which keeps the POLYLINE header's own 10 and 20 groups
      // out of the points.
      inVertex = value == "VERTEX";
      if (value == "POLYLINE") polylines.emplace_back();
      if (inVertex && !polylines.empty()) polylines.back().push_back({0, 0, 0});
    } else if (inVertex) {
      const double number = std::atof(value.c_str());
      if (group == 10) polylines.back().back().x = number;
      if (group == 20) polylines.back().back().y = rows - number;
      if (group == 42) polylines.back().back().bulge = number;
    }
  }
  for (const std::vector<Vertex>& p : polylines) {
    o.vertices += int(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
      const Vertex& a = p[i];
      // The modulo joins the last vertex to the first, closing the outline.
      const Vertex& b = p[(i + 1) % p.size()];
      ++o.pieces;
      // A straight piece must leave here, since the centre formula below divides by the bulge.
      if (std::fabs(a.bulge) < 1e-9) {
        o.SampleSegment(s, a.x, a.y, b.x, b.y);
        continue;
      }
      // The bulge is the tangent of a quarter of the included angle, counter-clockwise with y
      // up; the centre lies left of the chord (y up) by d (1 - bulge^2) / (4 bulge).
      const double dx = b.x - a.x, dy = b.y - a.y, d = std::hypot(dx, dy);
      // With a chord of 10 and a bulge of 0.5 the offset is 10 * 0.75 / 2 = 3.75 and the radius
      // hypot(5, 3.75) = 6.25. A bulge of 1 is a half circle centred on the chord; a negative
      // bulge puts the centre on the other side.
      const double offset = d * (1 - a.bulge * a.bulge) / (4 * a.bulge);
      const double cx = (a.x + b.x) / 2 + dy / d * offset, cy = (a.y + b.y) / 2 - dx / d * offset;
      o.SampleArc(s, cx, cy, std::hypot(a.x - cx, a.y - cy), UpAngle(cx, cy, a.x, a.y),
                  4 * std::atan(a.bulge));
    }
  }
  return o;
}

std::vector<Shape> Shapes(double dpi) {
  // At 200 dpi r is 20 and c is 40.3, so the disc spans 20.3 to 60.3 and its centre lies off the
  // pixel grid.
  const double r = 0.1 * dpi, c = r + 20.3;
  std::vector<Shape> shapes;
  Shape disc{"disc", {}, {}, {{c, c, r}}};
  disc.figure.discs.push_back({c, c, r});
  shapes.push_back(disc);
  const Polygon triangle = {{20.4, 20.2 + 2 * r}, {20.4 + 2 * r, 20.2 + 2 * r}, {20.4 + 0.7 * r, 20.2}};
  Shape t{"triangle", {}, {triangle}, {}};
  t.figure.polygons.push_back(triangle);
  shapes.push_back(t);
  Polygon square;
  for (int k = 0; k < 4; ++k) {
    const double a = 0.35 + k * kPi / 2;
    square.push_back({c + r * std::cos(a), c - r * std::sin(a)});
  }
  Shape q{"turned square", {}, {square}, {}};
  q.figure.polygons.push_back(square);
  shapes.push_back(q);
  Shape ring{"thick ring", {}, {}, {{c, c, r}, {c, c, r / 2}}};
  // A ring is given by its centre-line and pen: radius 0.75 r and width r / 2 cover r / 2 to r,
  // matching the two circles above.
  ring.figure.rings.push_back({c, c, 0.75 * r, r / 2});
  shapes.push_back(ring);
  return shapes;
}

class FidelityEdges : public Cr2vTest {};

TEST_F(FidelityEdges, EdgeConversionNextToPotrace) {
  if (!ToolAvailable("potrace")) GTEST_SKIP() << "potrace is not installed";
  std::printf("\nedge conversion (outline pixels through the CAD run) next to potrace -b dxf\n");
  for (const double dpi : {200.0, 300.0, 400.0}) {
    for (const Shape& s : Shapes(dpi)) {
      // Leaves about 20 white pixels on every side: at 200 dpi the page is 81 wide and the disc
      // ends at 60.3.
      const int side = int(0.2 * dpi) + 41;
      const BitPicture pixels = Render(s.figure, side, side);
      TPicture* picture = MakePicture(pixels);
      TPicture* edge = AllocTPicture(side, side);
      TPicture* current = AllocTPicture(side, side);
      ASSERT_EQ(EdgeTPicture(current, picture, edge), 1);
      rastSetImageDPI(edge, dpi, dpi);
      const Conversion c = ConvertPicture(edge);
      // The conversion holds its own copy of the entities, so the pictures can go before Ours
      // reads them. The answer is checked only after these frees.
      FreeTPicture(current);
      FreeTPicture(edge);
      FreeTPicture(picture);
      ASSERT_EQ(c.answer, kR2vDone) << s.name;
      const Outline ours = Ours(s, c);

      TempFile pbm(".pbm"), dxf(".dxf");
      ASSERT_TRUE(WritePbmFile(pbm.path(), pixels));
      // potrace reads the filled bitmap, not the edge picture that the CAD run converted.
      const std::string command =
          "potrace -b dxf -o '" + dxf.path() + "' '" + pbm.path() + "' 2>/dev/null";
      ASSERT_EQ(std::system(command.c_str()), 0);
      const Outline theirs = Potrace(s, dxf.path(), side);
      // Also protects the division by theirs.samples in the report. An empty result of ours prints
      // 0.00 instead, so read that figure together with its vertex count.
      ASSERT_GT(theirs.samples, 0) << s.name;

      std::printf("  %3.0f dpi %-13s ours %3d vertices in %3d pieces, outline %.2f px (worst "
                  "%.2f); potrace %3d vertices, outline %.2f px (worst %.2f)\n",
                  dpi, s.name, ours.vertices, ours.pieces, ours.sum / std::max(1, ours.samples),
                  ours.worst, theirs.vertices, theirs.sum / theirs.samples, theirs.worst);
    }
  }
}

}  // namespace

}  // namespace r2vtool_fidelity_edges_test
