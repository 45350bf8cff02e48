// What the CAD run's refining passes (hole filling, de-segmentation, the right-angle and junction
// clean-ups, alignment promotion with dash recognition, junction processing) add to what
// recognition alone gives. Sheets of known figures, pens 1 to 10 pixels wide, clean and with
// scanner noise and a wandering pen width, are converted twice: as the run stands and with the
// refining passes skipped. Per class of figure the table gives the primitives handed out per true
// primitive, the symmetric Hausdorff and mean distances between their centre lines and the truth,
// and how often the kind is right; the hatch lines' direction is given as a hatch direction, so
// the table also counts the hatch lines handed out as hatch members.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "raster/r2vtool/r2v_runs.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_fidelity_deseg_test {

namespace {

using namespace fidelity;

constexpr double kPi = std::numbers::pi;
constexpr double kDpi = 300;
constexpr double kCell = 300;  // one figure per cell, a 4 x 3 grid of cells per sheet
constexpr double kMargin = 20;
// What the conversion command bridges with its default gap jump of 18 pixels.
constexpr int kGapLimit = (18 + 3) * 5 / 4;

enum Class { kLines, kArcs, kCircles, kFillets, kArrowheads, kDashes, kHatching, kClasses };
constexpr std::array<const char*, kClasses> kClassNames = {
    "lines", "arcs", "circles", "fillets", "arrowheads", "dashed lines", "hatching"};

using Point = std::pair<double, double>;

// A centre line (or, for a triangle, an outline) to measure against.
struct Geometry {
  enum Shape { kSegment, kArc, kRing, kTriangle } shape = kSegment;
  Stroke segment{};
  ArcStroke arc{};
  Ring ring{};
  Polygon triangle;

  double Distance(double x, double y) const {
    switch (shape) {
      case kSegment:
        return DistanceToSegment(x, y, segment.x0, segment.y0, segment.x1, segment.y1);
      case kArc: {
        const ArcStroke& a = arc;
        double from = std::fmod(UpAngle(a.cx, a.cy, x, y) - a.a0, 2 * kPi);
        if (from < 0) from += 2 * kPi;
        if (from <= a.sweep()) return std::fabs(std::hypot(x - a.cx, y - a.cy) - a.radius);
        return std::min(std::hypot(x - a.endX(false), y - a.endY(false)),
                        std::hypot(x - a.endX(true), y - a.endY(true)));
      }
      case kRing:
        return std::fabs(std::hypot(x - ring.cx, y - ring.cy) - ring.radius);
      case kTriangle: {
        double d = 1e9;
        for (std::size_t i = 0; i < triangle.size(); ++i) {
          const Point& p = triangle[i];
          const Point& q = triangle[(i + 1) % triangle.size()];
          d = std::min(d, DistanceToSegment(x, y, p.first, p.second, q.first, q.second));
        }
        return d;
      }
    }
    return 1e9;
  }

  // Points along it every half pixel or closer.
  std::vector<Point> Samples() const {
    std::vector<Point> points;
    auto along = [&](double x0, double y0, double x1, double y1) {
      const int n = std::max(1, int(std::ceil(2 * std::hypot(x1 - x0, y1 - y0))));
      for (int i = 0; i <= n; ++i) {
        points.emplace_back(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n);
      }
    };
    auto round = [&](double cx, double cy, double r, double a0, double sweep) {
      const int n = std::max(4, int(std::ceil(2 * r * sweep)));
      for (int i = 0; i <= n; ++i) {
        const double a = a0 + sweep * i / n;
        points.emplace_back(cx + r * std::cos(a), cy - r * std::sin(a));
      }
    };
    switch (shape) {
      case kSegment:
        along(segment.x0, segment.y0, segment.x1, segment.y1);
        break;
      case kArc:
        round(arc.cx, arc.cy, arc.radius, arc.a0, arc.sweep());
        break;
      case kRing:
        round(ring.cx, ring.cy, ring.radius, 0, 2 * kPi);
        break;
      case kTriangle:
        for (std::size_t i = 0; i < triangle.size(); ++i) {
          const Point& p = triangle[i];
          const Point& q = triangle[(i + 1) % triangle.size()];
          along(p.first, p.second, q.first, q.second);
        }
        break;
    }
    return points;
  }
};

Geometry SegmentGeometry(const Stroke& s) {
  Geometry g;
  g.segment = s;
  return g;
}

Geometry GeometryOf(const Entity& e) {
  const Figure f = FigureOf({e});
  Geometry g;
  if (!f.strokes.empty()) {
    g.segment = f.strokes[0];
  } else if (!f.arcs.empty()) {
    g.shape = Geometry::kArc, g.arc = f.arcs[0];
  } else if (!f.rings.empty()) {
    g.shape = Geometry::kRing, g.ring = f.rings[0];
  } else {
    g.shape = Geometry::kTriangle, g.triangle = f.polygons.at(0);
  }
  return g;
}

// One true primitive: where output may lie (a dashed line's whole axis) and what was inked.
struct Truth {
  Class cls;
  double width;
  Geometry axis;
  std::vector<Geometry> inked;
};

struct Sheet {
  Figure figure;
  std::vector<Truth> truths;
  int columns = int(4 * kCell + 2 * kMargin), rows = int(3 * kCell + 2 * kMargin);
  double width = 0;
  bool rough = false;

  Point At(int cell, double x, double y) const {
    return {kMargin + (cell % 4) * kCell + x, kMargin + (cell / 4) * kCell + y};
  }
  void Line(Class cls, int cell, double x0, double y0, double x1, double y1) {
    const auto [ax, ay] = At(cell, x0, y0);
    const auto [bx, by] = At(cell, x1, y1);
    const Stroke s{ax, ay, bx, by, width};
    figure.strokes.push_back(s);
    truths.push_back({cls, width, SegmentGeometry(s), {SegmentGeometry(s)}});
  }
  // Counter-clockwise (y up) from a0 to a0 + sweep, degrees.
  void Arc(Class cls, int cell, double cx, double cy, double radius, double a0, double sweep) {
    const auto [x, y] = At(cell, cx, cy);
    Geometry g;
    g.shape = Geometry::kArc;
    g.arc = {x, y, radius, a0 * kPi / 180, (a0 + sweep) * kPi / 180, width};
    figure.arcs.push_back(g.arc);
    truths.push_back({cls, width, g, {g}});
  }
  void Circle(int cell, double cx, double cy, double radius) {
    const auto [x, y] = At(cell, cx, cy);
    Geometry g;
    g.shape = Geometry::kRing;
    g.ring = {x, y, radius, width};
    figure.rings.push_back(g.ring);
    truths.push_back({kCircles, width, g, {g}});
  }
  // A shaft with a filled head whose tip is the shaft's far end.
  void Arrow(int cell, double x0, double y0, double x1, double y1) {
    const double length = std::max(24.0, 4 * width), half = length / 3;
    const double l = std::hypot(x1 - x0, y1 - y0), ux = (x1 - x0) / l, uy = (y1 - y0) / l;
    const double bx = x1 - ux * length, by = y1 - uy * length;
    Line(kLines, cell, x0, y0, bx + ux * 2, by + uy * 2);
    Geometry g;
    g.shape = Geometry::kTriangle;
    for (const Point& p : {Point{x1, y1}, Point{bx - uy * half, by + ux * half},
                          Point{bx + uy * half, by - ux * half}}) {
      g.triangle.push_back(At(cell, p.first, p.second));
    }
    figure.polygons.push_back(g.triangle);
    truths.push_back({kArrowheads, width, g, {g}});
  }
  // Dashes of the given length and gap, n of them.
  void Dashed(int cell, double x0, double y0, double angle, int n, double dash, double gap) {
    const double ux = std::cos(angle * kPi / 180), uy = -std::sin(angle * kPi / 180);
    const double total = n * dash + (n - 1) * gap;
    const auto [ax, ay] = At(cell, x0, y0);
    Truth t{kDashes, width, SegmentGeometry({ax, ay, ax + ux * total, ay + uy * total, width}), {}};
    for (int i = 0; i < n; ++i) {
      const double from = i * (dash + gap), to = from + dash;
      const Stroke s{ax + ux * from, ay + uy * from, ax + ux * to, ay + uy * to, width};
      figure.strokes.push_back(s);
      t.inked.push_back(SegmentGeometry(s));
    }
    truths.push_back(t);
  }
};

// Every class on one sheet, drawn with one pen width.
Sheet MakeSheet(double width, bool rough, unsigned seed) {
  Sheet s;
  s.width = width;
  s.rough = rough;
  if (rough) {
    s.figure.jitter = width <= 4 ? 1 : 2;
    s.figure.seed = seed;
  }
  s.Line(kLines, 0, 30, 220, 270, 60);
  // L, T (turned 20 degrees) and X (turned 45 degrees) junctions.
  s.Line(kLines, 1, 40, 260, 260, 260);
  s.Line(kLines, 1, 40, 260, 40, 40);
  {
    const double c = 150, r = 120, a = 20 * kPi / 180;
    const double ux = std::cos(a), uy = -std::sin(a);
    s.Line(kLines, 2, c - r * ux, c - r * uy, c + r * ux, c + r * uy);
    s.Line(kLines, 2, c, c, c - r * uy, c + r * ux);
  }
  s.Line(kLines, 3, 40, 40, 260, 260);
  s.Line(kLines, 3, 40, 260, 260, 40);
  s.Arc(kArcs, 4, 150, 150, 110, 20, 200);
  s.Arc(kArcs, 5, 150, 170, 70, 200, 120);
  s.Circle(6, 150, 150, 110);
  s.Circle(7, 150, 150, 45);
  // Two perpendicular lines joined by a quarter circle of radius 50 tangent to both.
  {
    const double cx = 240, cy = 60, r = 50;
    s.Line(kLines, 8, 30, cy, cx - r, cy);
    s.Line(kLines, 8, cx, cy + r, cx, 270);
    s.Arc(kFillets, 8, cx - r, cy + r, r, 0, 90);
  }
  s.Arrow(9, 30, 80, 270, 80);
  s.Arrow(9, 40, 270, 260, 170);
  s.Dashed(10, 22, 70, 0, 6, 30, 18);
  s.Dashed(10, 30, 270, 30, 6, 30, 18);
  // A square filled with 45-degree hatch lines every 30 pixels.
  {
    const double x0 = 30, y0 = 30, side = 240;
    s.Line(kLines, 11, x0, y0, x0 + side, y0);
    s.Line(kLines, 11, x0 + side, y0, x0 + side, y0 + side);
    s.Line(kLines, 11, x0 + side, y0 + side, x0, y0 + side);
    s.Line(kLines, 11, x0, y0 + side, x0, y0);
    for (double d = 30; d < 2 * side; d += 30) {
      const double xa = std::max(x0, x0 + d - side), xb = std::min(x0 + side, x0 + d);
      s.Line(kHatching, 11, xa, y0 + d - (xa - x0), xb, y0 + d - (xb - x0));
    }
  }
  return s;
}

bool Detail() { return std::getenv("JOV_FIDELITY_DETAIL") != nullptr; }

// How one class came out of one run.
struct ClassScore {
  int truths = 0, found = 0, outputs = 0, rightKind = 0, marked = 0;
  double hausdorff = 0, worst = 0, mean = 0;
  double fragmentation() const { return double(outputs) / std::max(1, truths); }
  double meanHausdorff() const { return hausdorff / std::max(1, found); }
  double meanDistance() const { return mean / std::max(1, found); }
};

struct RunScore {
  std::array<ClassScore, kClasses> classes{};
  int entities = 0, unassigned = 0;

  void Add(const RunScore& other) {
    entities += other.entities, unassigned += other.unassigned;
    for (int k = 0; k < kClasses; ++k) {
      ClassScore& a = classes[k];
      const ClassScore& b = other.classes[k];
      a.truths += b.truths, a.found += b.found, a.outputs += b.outputs;
      a.rightKind += b.rightKind, a.marked += b.marked;
      a.hausdorff += b.hausdorff, a.mean += b.mean, a.worst = std::max(a.worst, b.worst);
    }
  }
};

double NearestSample(const std::vector<Point>& samples, double x, double y) {
  double best = 1e18;
  for (const auto& [sx, sy] : samples) {
    best = std::min(best, (sx - x) * (sx - x) + (sy - y) * (sy - y));
  }
  return std::sqrt(best);
}

bool KindRight(Class cls, const std::vector<const Entity*>& mine) {
  if (mine.empty()) return false;
  auto all = [&](auto test) { return std::all_of(mine.begin(), mine.end(), test); };
  switch (cls) {
    case kLines:
    case kHatching:
      return all([](const Entity* e) { return e->kind == 1; });
    case kArcs:
    case kFillets:
      return all([](const Entity* e) { return e->kind == 2; });
    case kCircles:
      return mine.size() == 1 && mine[0]->kind == 3;
    case kArrowheads:
      return mine.size() == 1 && mine[0]->kind == 4;
    case kDashes:
      return all([](const Entity* e) { return (e->flags & 16) != 0; });
    case kClasses:
      break;
  }
  return false;
}

// Each primitive handed out goes to the true primitive its centre line lies nearest on average,
// if that is within half the pen and three pixels (plus the jitter) of it.
void Score(const Sheet& sheet, const Conversion& c, const char* label, RunScore& score) {
  std::vector<std::vector<const Entity*>> assigned(sheet.truths.size());
  std::vector<std::vector<Point>> samples(sheet.truths.size());
  score.entities += int(c.entities.size());
  for (const Entity& e : c.entities) {
    const Geometry g = GeometryOf(e);
    const std::vector<Point> points = g.Samples();
    double best = 1e18;
    std::size_t nearest = 0;
    for (std::size_t t = 0; t < sheet.truths.size(); ++t) {
      double sum = 0;
      for (const auto& [x, y] : points) sum += sheet.truths[t].axis.Distance(x, y);
      if (sum / double(points.size()) < best) best = sum / double(points.size()), nearest = t;
    }
    if (best > sheet.truths[nearest].width / 2 + 3 + sheet.figure.jitter) {
      ++score.unassigned;
      continue;
    }
    assigned[nearest].push_back(&e);
    samples[nearest].insert(samples[nearest].end(), points.begin(), points.end());
  }
  for (std::size_t t = 0; t < sheet.truths.size(); ++t) {
    const Truth& truth = sheet.truths[t];
    ClassScore& s = score.classes[truth.cls];
    ++s.truths;
    s.outputs += int(assigned[t].size());
    if (assigned[t].empty()) continue;
    ++s.found;
    s.rightKind += KindRight(truth.cls, assigned[t]);
    s.marked += std::all_of(assigned[t].begin(), assigned[t].end(),
                            [](const Entity* e) { return (e->flags & 256) != 0; });
    double farthest = 0, sum = 0;
    long n = 0;
    for (const Geometry& piece : truth.inked) {
      for (const auto& [x, y] : piece.Samples()) {
        const double d = NearestSample(samples[t], x, y);
        farthest = std::max(farthest, d), sum += d, ++n;
      }
    }
    for (const auto& [x, y] : samples[t]) {
      const double d = truth.axis.Distance(x, y);
      farthest = std::max(farthest, d), sum += d, ++n;
    }
    if (Detail() && (farthest > 3 || !KindRight(truth.cls, assigned[t]))) {
      const Point p = truth.inked[0].Samples()[0];
      std::printf("    %s %-12s from (%.0f, %.0f): Hausdorff %.2f px;", label, kClassNames[truth.cls],
                  p.first, p.second, farthest);
      for (const Entity* e : assigned[t]) {
        std::printf(" kind %d%s", e->kind, e->flags & 16 ? " styled" : "");
        for (const double v : e->v) std::printf(" %.1f", v);
        std::printf(";");
      }
      std::printf("\n");
    }
    s.hausdorff += farthest;
    s.worst = std::max(s.worst, farthest);
    s.mean += sum / double(n);
  }
}


Conversion ConvertSheet(const Sheet& sheet, bool baseline, unsigned seed) {
  BitPicture pixels = Render(sheet.figure, sheet.columns, sheet.rows);
  if (sheet.rough) AddNoise(pixels, 300, 3000, seed);
  RunOptions o;
  o.junctionCleanup = 1;
  o.promoteAlignments = 1;
  o.lineStyles = 1;
  o.gapLimit = kGapLimit;
  // The hatching's direction, picked as a hatch direction whose spacing the run estimates.
  o.rectify = {{-1, 0}, {kPi / 4, 0}};
  o.hatchGroups = 1;
  o.passes = baseline ? R2vPasses::kNoRefinement : R2vPasses::kAll;
  return Convert(pixels, kDpi, o);
}

void PrintTable(const char* title, const RunScore& passes, const RunScore& baseline) {
  std::printf("\n%s: with the passes | baseline (%d | %d primitives, %d | %d far from any truth)\n",
              title, passes.entities, baseline.entities, passes.unassigned, baseline.unassigned);
  std::printf("  %-13s %5s  %-13s %-25s %-13s %-13s\n", "class", "truth", "per primitive",
              "Hausdorff px mean (worst)", "mean dist px", "right kind %");
  for (int k = 0; k < kClasses; ++k) {
    const ClassScore& a = passes.classes[k];
    const ClassScore& b = baseline.classes[k];
    std::printf("  %-13s %5d  %5.2f | %5.2f  %5.2f (%5.2f) | %5.2f (%5.2f)  %5.2f | %5.2f  "
                "%5.1f | %5.1f",
                kClassNames[k], a.truths, a.fragmentation(), b.fragmentation(),
                a.meanHausdorff(), a.worst, b.meanHausdorff(), b.worst, a.meanDistance(),
                b.meanDistance(), 100.0 * a.rightKind / std::max(1, a.truths),
                100.0 * b.rightKind / std::max(1, b.truths));
    if (a.found < a.truths || b.found < b.truths) {
      std::printf("  missed %d | %d", a.truths - a.found, b.truths - b.found);
    }
    if (k == kHatching) {
      std::printf("  hatch-marked %d | %d", a.marked, b.marked);
    }
    std::printf("\n");
  }
}

class FidelityDeseg : public Cr2vTest {};

TEST_F(FidelityDeseg, RefiningPassesAgainstRecognitionAlone) {
  RunScore total[2][2];  // [rough][baseline]
  int styledSmallPens = 0, dashedSmallPens = 0, styledBaseline = 0;
  for (const bool rough : {false, true}) {
    for (const double width : {1.0, 2.0, 4.0, 7.0, 10.0}) {
      const unsigned seed = unsigned(width) * 7 + (rough ? 3 : 0);
      const Sheet sheet = MakeSheet(width, rough, seed);
      RunScore byWidth[2];
      for (const bool baseline : {false, true}) {
        const Conversion c = ConvertSheet(sheet, baseline, seed);
        ASSERT_EQ(c.answer, kR2vDone);
        Score(sheet, c, baseline ? "baseline" : "passes  ", byWidth[baseline]);
        total[rough][baseline].Add(byWidth[baseline]);
      }
      if (!rough && width >= 2 && width <= 4) {
        styledSmallPens += byWidth[0].classes[kDashes].rightKind;
        dashedSmallPens += byWidth[0].classes[kDashes].truths;
      }
      styledBaseline += byWidth[1].classes[kDashes].rightKind;
      const std::string title = std::string(rough ? "noisy, jittered" : "clean") + " pen " +
                                std::to_string(int(width)) + " px";
      PrintTable(title.c_str(), byWidth[0], byWidth[1]);
    }
  }
  for (const bool rough : {false, true}) {
    const RunScore& passes = total[rough][0];
    const RunScore& baseline = total[rough][1];
    PrintTable(rough ? "ALL noisy, jittered sheets" : "ALL clean sheets", passes, baseline);
    const char* sheets = rough ? "noisy sheets" : "clean sheets";
    for (const Class k : {kLines, kArcs, kCircles}) {
      EXPECT_LE(passes.classes[k].fragmentation(), 1.2 + 1e-9) << sheets << ", " << kClassNames[k];
    }
    for (int k = 0; k < kClasses; ++k) {
      const ClassScore& a = passes.classes[k];
      const ClassScore& b = baseline.classes[k];
      // A baseline that finds fewer arrowheads hands out fewer primitives for them, and an
      // arrowhead written whole may take a fan of filled triangles over its outline.
      if (k != kArrowheads) {
        EXPECT_LE(a.fragmentation(), b.fragmentation()) << sheets << ", " << kClassNames[k];
      }
      if (k != kArrowheads && b.fragmentation() > 1) {
        EXPECT_LT(a.fragmentation(), b.fragmentation()) << sheets << ", " << kClassNames[k];
      }
      EXPECT_LE(a.meanHausdorff(), b.meanHausdorff() + 1) << sheets << ", " << kClassNames[k];
    }
    for (const Class k : {kArcs, kCircles, kFillets}) {
      EXPECT_GE(passes.classes[k].rightKind, baseline.classes[k].rightKind)
          << sheets << ", " << kClassNames[k];
    }
    EXPECT_GE(passes.classes[kHatching].marked, baseline.classes[kHatching].marked) << sheets;
  }
  // Clean drawings: every arc and fillet an arc, every ring one circle.
  for (const Class k : {kArcs, kCircles, kFillets}) {
    EXPECT_EQ(total[0][0].classes[k].rightKind, total[0][0].classes[k].truths) << kClassNames[k];
  }
  EXPECT_EQ(total[0][0].classes[kHatching].marked, total[0][0].classes[kHatching].truths);
  // Dashes of at least five pen widths become one line-style line; recognition alone never
  // marks one.
  EXPECT_EQ(styledSmallPens, dashedSmallPens);
  EXPECT_EQ(styledBaseline, 0);
}

}  // namespace

}  // namespace r2vtool_fidelity_deseg_test
