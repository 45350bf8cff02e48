// Lines through junctions, converted by the CAD run with the settings the conversion command
// passes for everything (junction clean-up, line styles, alignments, its default gap jump): the
// bar of a T and both lines of a crossing come out as one LINE each, whole, for equal and mixed
// pens and angles of 20 to 90 degrees; the shaft of an arrow reaches the tip of its filled head;
// a line and the arc it runs into along its tangent meet at the tangent point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_junction_lines_test {

namespace {

using namespace fidelity;

// Each true stroke is one LINE covering it, with its ends within half the pen and 2 px.
void ExpectWholeLines(const Figure& f, const std::vector<Entity>& entities, const char* what) {
  for (const Stroke& s : f.strokes) {
    const StrokeMatch m = MatchStroke(s, entities);
    EXPECT_EQ(m.pieces, 1) << what << " stroke " << s.x0 << "," << s.y0 << " " << s.x1 << ","
                           << s.y1;
    EXPECT_TRUE(m.found()) << what;
    EXPECT_LE(m.endError, s.width / 2 + 2) << what;
  }
}

using JunctionLinesTest = Cr2vTest;

TEST_F(JunctionLinesTest, BarsOfTJunctionsAndLinesThroughCrossingsComeOutWhole) {
  const double pens[][2] = {{2, 2}, {3, 3}, {6, 6}, {2, 6}, {6, 2}};
  for (const bool crossing : {false, true}) {
    for (double angle = 20; angle <= 90; angle += 5) {
      for (const auto& pen : pens) {
        const double a = (angle + 17) * std::numbers::pi / 180;  // the bar itself turned too
        const double b = a + angle * std::numbers::pi / 180;
        const double cx = 120, cy = 120, arm = 70;
        Figure f;
        f.strokes.push_back({cx - arm * std::cos(a), cy + arm * std::sin(a),
                             cx + arm * std::cos(a), cy - arm * std::sin(a), pen[0]});
        const double from = crossing ? -arm : 0;
        f.strokes.push_back({cx + from * std::cos(b), cy - from * std::sin(b),
                             cx + arm * std::cos(b), cy - arm * std::sin(b), pen[1]});
        const Conversion c = Convert(Render(f, 240, 240), 300, CommandSettings());
        const std::string what = std::string(crossing ? "X " : "T ") + std::to_string(angle) +
                                 " pens " + std::to_string(pen[0]) + "/" + std::to_string(pen[1]);
        ExpectWholeLines(f, c.entities, what.c_str());
      }
    }
  }
}

// The head's pixels leave a short piece of the shaft at the tip, a few pixels long and wider
// than the shaft: joined to the shaft, the line ends at the tip, not where the head begins.
TEST_F(JunctionLinesTest, ArrowShaftsReachTheTipOfTheirHead) {
  for (const double angle : {0.0, 45.0, 90.0, 100.0, 180.0}) {
    for (const double pen : {1.0, 2.0}) {
      const double a = angle * std::numbers::pi / 180, ux = std::cos(a), uy = -std::sin(a);
      const double c = 120, half = 60, head = 18;
      Figure f;
      const Stroke shaft{c - ux * half, c - uy * half, c + ux * half, c + uy * half, pen};
      f.strokes.push_back(shaft);
      const double bx = shaft.x1 - ux * head, by = shaft.y1 - uy * head, barb = head / 3;
      f.polygons.push_back({{shaft.x1, shaft.y1},
                            {bx - uy * barb, by + ux * barb},
                            {bx + uy * barb, by - ux * barb}});
      const Conversion conversion = Convert(Render(f, 240, 240), 300, CommandSettings());
      const std::string what = "arrow at " + std::to_string(angle) + " pen " + std::to_string(pen);
      ExpectWholeLines(f, conversion.entities, what.c_str());
    }
  }
}

// Rounded slots: two lines joined at both ends by half circles tangent to them. Their crossing
// is ill-defined where a line meets a circle at a glancing angle, so the joint slid along the
// line by several pixels and dragged the arc's centre with it.
TEST_F(JunctionLinesTest, LinesMeetTangentArcsAtTheTangentPoint) {
  for (const double radius : {8.0, 12.0, 15.0, 20.0}) {
    for (const double pen : {1.0, 3.0}) {
      const double left = 60, right = 120, cy = 100, pi = std::numbers::pi;
      Figure f;
      f.strokes.push_back({left, cy - radius, right, cy - radius, pen});
      f.strokes.push_back({left, cy + radius, right, cy + radius, pen});
      f.arcs.push_back({right, cy, radius, -pi / 2, pi / 2, pen});
      f.arcs.push_back({left, cy, radius, pi / 2, 3 * pi / 2, pen});
      const Conversion c = Convert(Render(f, 200, 160), 300, CommandSettings());
      const std::string what = "slot of radius " + std::to_string(radius) + " pen " +
                               std::to_string(pen);
      ExpectWholeLines(f, c.entities, what.c_str());
      for (const ArcStroke& a : f.arcs) {
        int found = 0;
        for (const Entity& e : c.entities) {
          if (e.kind == 2 && std::hypot(e.v[0] - a.cx, e.v[1] - a.cy) <= 2 &&
              std::fabs(e.v[2] - a.radius) <= 2)
            ++found;
        }
        EXPECT_EQ(found, 1) << what << " arc about " << a.cx << "," << a.cy;
      }
    }
  }
}

// A hatch line ending 3 px below a box's corner has a junction of its own there: each side ended
// at a different junction, the few pixels between became a tiny arc, and both sides stopped about
// 7 px short of the corner. A drawn fillet at a corner stays an arc.
TEST_F(JunctionLinesTest, SidesOfAHatchedBoxReachItsCorners) {
  for (const double pen : {1.0, 2.0, 3.0}) {
    const double l = 20, t = 20, side = 107, spacing = 11;
    Figure f;
    f.strokes.push_back({l, t, l + side, t, pen + 1});
    f.strokes.push_back({l + side, t, l + side, t + side, pen + 1});
    f.strokes.push_back({l + side, t + side, l, t + side, pen + 1});
    f.strokes.push_back({l, t + side, l, t, pen + 1});
    for (double c = spacing; c < 2 * side; c += spacing) {
      const double x0 = std::max(0.0, c - side), y0 = std::min(side, c);
      const double x1 = std::min(side, c), y1 = std::max(0.0, c - side);
      if (std::hypot(x1 - x0, y1 - y0) < 3 * spacing / 2) continue;
      f.strokes.push_back({l + x0, t + y0, l + x1, t + y1, pen});
    }
    const Conversion c = Convert(Render(f, 150, 150), 200, CommandSettings());
    Figure box;
    box.strokes.assign(f.strokes.begin(), f.strokes.begin() + 4);
    ExpectWholeLines(box, c.entities, ("hatched box, pen " + std::to_string(pen)).c_str());
  }
  for (const double radius : {14.0, 20.0}) {
    const double left = 30, top = 30, right = 120, bottom = 120, pen = 3;
    Figure f;
    f.strokes.push_back({left, top, right - radius, top, pen});
    f.strokes.push_back({right, top + radius, right, bottom, pen});
    f.arcs.push_back({right - radius, top + radius, radius, 0, std::numbers::pi / 2, pen});
    const Conversion c = Convert(Render(f, 150, 150), 200, CommandSettings());
    int arcs = 0;
    for (const Entity& e : c.entities) {
      if (e.kind == 2 && std::hypot(e.v[0] - (right - radius), e.v[1] - (top + radius)) <= 2 &&
          std::fabs(e.v[2] - radius) <= 2)
        ++arcs;
    }
    EXPECT_EQ(arcs, 1) << "fillet of radius " << radius;
  }
}

// Hatch lines at other angles end beside a box's corner too: the bend between the sides' two
// junctions reached past the end of one side, which ran on beside it (ends lying on a side, not
// beyond it), or spanned 10 to 16 px, the chord of a fillet, where the sides meet on solid ink.
TEST_F(JunctionLinesTest, SidesOfBoxesHatchedAtSixAnglesReachTheirCorners) {
  for (const double dpi : {200.0, 300.0}) {
    for (const double angle : {30.0, 45.0, 60.0, 120.0, 135.0, 150.0}) {
      const double k = dpi / 300, side = std::round(180 * k), spacing = std::round(14 * k);
      const double l = 20, t = 20, r = l + side, b = t + side;
      Figure f;
      f.strokes.push_back({l, t, r, t, 2});
      f.strokes.push_back({r, t, r, b, 2});
      f.strokes.push_back({r, b, l, b, 2});
      f.strokes.push_back({l, b, l, t, 2});
      const double ux = std::cos(angle * std::numbers::pi / 180);
      const double uy = -std::sin(angle * std::numbers::pi / 180);
      const double cx = (l + r) / 2, cy = (t + b) / 2;
      // Lines through points spaced along the normal, clipped to the box.
      for (double off = -side; off <= side; off += spacing) {
        const double px = cx - uy * off, py = cy + ux * off;
        double lo = -1e9, hi = 1e9;
        for (const auto& [p, d, from, to] : {std::tuple{px, ux, l, r}, std::tuple{py, uy, t, b}}) {
          if (std::fabs(d) < 1e-9) continue;
          const double t0 = (from - p) / d, t1 = (to - p) / d;
          lo = std::max(lo, std::min(t0, t1)), hi = std::min(hi, std::max(t0, t1));
        }
        if (hi - lo < 2 * spacing) continue;
        f.strokes.push_back({px + ux * lo, py + uy * lo, px + ux * hi, py + uy * hi, 1});
      }
      const int size = int(side + 40);
      const Conversion c = Convert(Render(f, size, size), dpi, CommandSettings());
      Figure box;
      box.strokes.assign(f.strokes.begin(), f.strokes.begin() + 4);
      const std::string what = "hatched at " + std::to_string(int(angle)) + " degrees, " +
                               std::to_string(int(dpi)) + " dpi";
      ExpectWholeLines(box, c.entities, what.c_str());
    }
  }
}

// A line 2 `arm` px long through the middle of a square 2 `arm` + 40 px wide, turned by `spin`
// degrees, and a stem from its middle at `angle` degrees to it: the figure and the stem.
std::pair<Figure, Stroke> StemOnALine(double angle, double spin, double bar, double stem,
                                      double length, double arm = 40) {
  const double a = spin * std::numbers::pi / 180;
  const double b = (spin + angle) * std::numbers::pi / 180;
  const double c = arm + 20;
  Figure f;
  f.strokes.push_back({c - arm * std::cos(a), c + arm * std::sin(a), c + arm * std::cos(a),
                       c - arm * std::sin(a), bar});
  const Stroke s{c, c, c + length * std::cos(b), c - length * std::sin(b), stem};
  f.strokes.push_back(s);
  return {f, s};
}

// A short thick stem (4 or 5 px wide, 10 to 14 px long) meeting a line at a slant left ink on
// one side of the line that recognition wrote no stroke for; as a filled shape it came out as
// two to four filled triangles. It is a stroke: a line from the bar's axis to the stem's end.
TEST_F(JunctionLinesTest, ShortThickStemsMeetingALineAreLines) {
  int cases = 0, solids = 0, stems = 0;
  std::string wrong;
  for (const double angle : {30.0, 150.0}) {
    for (const double bar : {1.0, 2.0, 3.0}) {
      for (const double stem : {4.0, 5.0}) {
        for (const double length : {10.0, 12.0, 14.0}) {
          for (const double spin : {0.0, 17.0}) {
            const auto [f, s] = StemOnALine(angle, spin, bar, stem, length);
            const Conversion conversion = Convert(Render(f, 120, 120), 300, CommandSettings());
            ++cases;
            int here = 0;
            for (const Entity& e : conversion.entities) here += e.kind == 4;
            solids += here;
            if (here > 0)
              wrong += " " + std::to_string(int(angle)) + " deg, bar " + std::to_string(int(bar)) +
                       ", stem " + std::to_string(int(stem)) + " x " +
                       std::to_string(int(length)) + ", spin " + std::to_string(int(spin)) + ";";
            for (const Entity& e : conversion.entities) {
              if (!FoundAsTheBenchFindsALine(e, s)) continue;
              ++stems;
              break;
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(solids, 0) << wrong;
  // 40 of these 72 stems were found before, 66 with the bar written as a line.
  EXPECT_GE(stems, 66) << "of " << cases;
}

// A stem wider than twice the line it meets (6 px on a 2-3 px line, as at 600 dpi): its round
// end pokes through the line's stroke deeper than the next row, and the stem was taken for a
// filled shape and written as filled triangles.
TEST_F(JunctionLinesTest, StemsWiderThanTheirLinePokeThroughItAndAreStillLines) {
  std::string wrong;
  int cases = 0, whole = 0;
  for (const double angle : {30.0, 150.0}) {
    for (const double bar : {2.4, 3.0}) {
      for (const double length : {12.0, 14.4, 16.8}) {
        for (const double spin : {0.0, 17.0, 35.0}) {
          const auto [f, s] = StemOnALine(angle, spin, bar, 6, length);
          const Conversion conversion = Convert(Render(f, 120, 120), 600, CommandSettings());
          int solids = 0;
          bool line = false;
          for (const Entity& e : conversion.entities) {
            solids += e.kind == 4;
            line = line || FoundAsTheBenchFindsALine(e, s);
          }
          ++cases;
          whole += solids == 0 && line;
          if (solids > 0 || !line)
            wrong += " " + std::to_string(int(angle)) + " deg, bar " + std::to_string(bar) +
                     ", length " + std::to_string(length) + ", spin " + std::to_string(int(spin)) +
                     ": " + std::to_string(solids) + " solids" + (line ? ";" : ", no line;");
        }
      }
    }
  }
  // 25 of these 36 stems were found whole before; those left are stems that recognition
  // writes skewed, from the bar's edge, or as a thin line along it.
  EXPECT_GE(whole, 29) << "of " << cases << ", missed:" << wrong;
}

// A short thick stem at 600 dpi (4.8 or 6 px wide, 12 to 17 px long, on a 2.4 px line at 30
// degrees): recognition traced the few pixels beyond the line's stroke with a centre-line
// leaning 10 to 20 degrees off the stem's, and its end, run on to the line's axis, landed 5 or 6
// px away along it. The stems are turned, and their lines as long, as on the fidelity bench's
// sheet.
TEST_F(JunctionLinesTest, ShortThickStemsLieAlongTheirOwnInk) {
  struct Stem {
    double angle, pen, length;
  };
  std::vector<Stem> stems;
  for (const double angle : {30.0, 150.0}) {
    for (const double pen : {4.8, 6.0}) {
      for (const double length : {12.0, 14.4, 16.8}) stems.push_back({angle, pen, length});
    }
  }
  std::string missed;
  int found = 0;
  for (const Stem& k : stems) {
    const double spin = k.angle * 3 + k.pen / 1.2 * 11 + k.length / 1.2 * 7;
    const auto [f, s] = StemOnALine(k.angle, spin, 2.4, k.pen, k.length, 100);
    const std::vector<Entity> entities =
        Convert(Render(f, 240, 240), 600, CommandSettings()).entities;
    const bool line = std::any_of(entities.begin(), entities.end(), [&, s = s](const Entity& e) {
      return FoundAsTheBenchFindsALine(e, s);
    });
    found += line;
    if (!line)
      missed += " " + std::to_string(int(k.angle)) + " deg, stem " + std::to_string(k.pen) +
                " x " + std::to_string(k.length) + ";";
  }
  // 8 of these 12 stems were found before the stems were refitted to their ink, 11 before the
  // bar fit read a round end's rim to the half pixel it may fall short.
  EXPECT_GE(found, 12) << "of " << stems.size() << ", missed:" << missed;
}

// At a crossing of 20 degrees a line often came out as two pieces whose ends stand a few pixels
// apart inside the merged stretch, in one direction: such pieces of one pen, with black between
// their ends, are one line.
TEST_F(JunctionLinesTest, PiecesOfALineThroughANarrowCrossingAreJoined) {
  int whole = 0, lines = 0;
  const double pens[][2] = {{2, 6}, {6, 2}, {3, 6}, {6, 3}};
  for (const auto& pen : pens) {
    for (int spin = 0; spin < 180; spin += 9) {
      const double a = spin * std::numbers::pi / 180;
      const double b = (spin + 20) * std::numbers::pi / 180;
      Figure f;
      f.strokes.push_back({80 - 50 * std::cos(a), 80 + 50 * std::sin(a), 80 + 50 * std::cos(a),
                           80 - 50 * std::sin(a), pen[0]});
      f.strokes.push_back({80 - 50 * std::cos(b), 80 + 50 * std::sin(b), 80 + 50 * std::cos(b),
                           80 - 50 * std::sin(b), pen[1]});
      const Conversion c = Convert(Render(f, 160, 160), 200, CommandSettings());
      for (const Stroke& s : f.strokes) {
        const StrokeMatch m = MatchStroke(s, c.entities);
        ++lines;
        whole += m.pieces == 1 && m.found() && m.endError <= s.width / 2 + 2;
      }
    }
  }
  // 146 of these 160 lines whole before such pieces were joined, 155 after, all 160 once a piece
  // beyond the merged stretch is taken over.
  EXPECT_GE(whole, 160) << lines << " lines";
}

}  // namespace

}  // namespace r2vtool_junction_lines_test
