// Short thick stems drawn in inches, with pens in millimetres, on a thin line, the same drawing
// scanned at 150 to 600 dpi, clean and with ragged edges. A stem 0.35 or 0.45 mm wide and 1/30
// to 1/20 in long meeting a 0.18 mm line at a slant is a stroke at every resolution: at 150 and
// 200 dpi it is under 4 px wide and at 600 dpi over 8, and it comes out as the line it is, not
// as filled triangles and not lost.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_short_stems_in_inches_test {

namespace {

using namespace fidelity;
using ShortStemsInInches = Cr2vTest;

constexpr double kMillimetre = 1 / 25.4;
constexpr double kLinePen = 0.18 * kMillimetre;
constexpr double kStemPens[] = {0.35 * kMillimetre, 0.45 * kMillimetre};
constexpr double kStemLengths[] = {1.0 / 30, 1.0 / 25, 1.0 / 20};
// Half the line each side of the stem's foot, and white paper round it, inches.
constexpr double kArm = 1.0 / 6, kMargin = 0.1;

struct Case {
  double dpi, angle, spin, stemPen, stemLength;
  bool ragged;
  std::string Name() const {
    return std::to_string(int(dpi)) + " dpi " + (ragged ? "ragged" : "clean") + ", " +
           std::to_string(int(angle)) + " deg, spin " + std::to_string(int(spin)) + ", stem " +
           std::to_string(stemPen / kMillimetre).substr(0, 4) + " mm x " +
           std::to_string(stemLength).substr(0, 5) + " in";
  }
};

// How the case came out: the stem found as a line, the line it stands on too, and how many
// filled triangles were written.
struct Outcome {
  bool stem = false, line = false;
  int solids = 0;
};

// The thin line turned `spin` degrees, and the stem leaving its middle `angle` degrees further
// on; the page's side.
std::pair<Figure, int> StemOnLine(double dpi, double angle, double spin, double stemPen,
                                  double stemLength) {
  const double a = spin * std::numbers::pi / 180;
  const double b = (spin + angle) * std::numbers::pi / 180;
  const double arm = kArm * dpi, c = (kArm + kMargin) * dpi, length = stemLength * dpi;
  Figure f;
  f.strokes.push_back({c - arm * std::cos(a), c + arm * std::sin(a), c + arm * std::cos(a),
                       c - arm * std::sin(a), kLinePen * dpi});
  f.strokes.push_back({c, c, c + length * std::cos(b), c - length * std::sin(b), stemPen * dpi});
  return {f, int(std::ceil(2 * c))};
}

Outcome ConvertCase(const Case& k) {
  const auto [f, side] = StemOnLine(k.dpi, k.angle, k.spin, k.stemPen, k.stemLength);
  BitPicture page = Render(f, side, side);
  if (k.ragged) page = RaggedEdges(page, unsigned(k.dpi + k.spin * 7 + k.angle));
  const Conversion conversion = Convert(page, k.dpi, CommandSettings());
  Outcome o;
  for (const Entity& e : conversion.entities) {
    o.solids += e.kind == 4;
    o.line = o.line || FoundAsTheBenchFindsALine(e, f.strokes[0]);
    o.stem = o.stem || FoundAsTheBenchFindsALine(e, f.strokes[1]);
  }
  return o;
}

// The stems found as lines, on their line found whole, with no filled triangle written for
// them, of the 36 drawn at each resolution, clean and ragged. What is left: at 150 and 200 dpi a
// stem only a pen or two beyond the thin line whose ink there a ragged edge took apart, and the
// shortest 0.35 mm stems at 150 dpi; a few stems are fitted leaning off their axis.
struct Least {
  double dpi;
  int clean, ragged;
};
// Before the round end was read across the fitted axis and ragged rims allowed: clean 15, 27, 31,
// 34, 35, 30 and ragged 4, 9, 18, 20, 18, 25. Before a stem recognition kept no record of was
// written from its ink: clean 15, 27, 32, 36, 36, 34 and ragged 4, 10, 27, 32, 27, 30.
constexpr Least kLeastFound[] = {{150, 28, 16}, {200, 35, 23}, {300, 34, 28},
                                 {400, 36, 33}, {450, 36, 28}, {600, 34, 30}};

TEST_F(ShortStemsInInches, StemsAreLinesAtEveryResolution) {
  for (const Least& least : kLeastFound) {
    for (const bool ragged : {false, true}) {
      int whole = 0;
      std::string missed;
      for (const double angle : {30.0, 150.0}) {
        for (const double spin : {0.0, 23.0, 64.0}) {
          for (const double stemPen : kStemPens) {
            for (const double stemLength : kStemLengths) {
              const Case k{least.dpi, angle, spin, stemPen, stemLength, ragged};
              const Outcome o = ConvertCase(k);
              const bool found = o.stem && o.line && o.solids == 0;
              whole += found;
              if (!found)
                missed += "\n  " + k.Name() + ": " + (o.stem ? "" : "no stem, ") +
                          (o.line ? "" : "no line, ") + std::to_string(o.solids) + " solids";
            }
          }
        }
      }
      EXPECT_GE(whole, ragged ? least.ragged : least.clean)
          << least.dpi << " dpi " << (ragged ? "ragged" : "clean") << missed;
    }
  }
}

// Whether a line entity is written for the stem: it leaves the line within 30 degrees of the
// stem's direction and ends on the stem's far half, within its half pen and a stray pixel.
bool WrittenForTheStem(const Entity& e, const Stroke& stem) {
  constexpr double kStray = 1;
  const double kMostTurn = std::cos(30 * std::numbers::pi / 180);
  if (e.kind != 1) return false;
  const double midX = (stem.x0 + stem.x1) / 2, midY = (stem.y0 + stem.y1) / 2;
  const double reach = stem.width / 2 + kStray;
  const double sx = stem.x1 - stem.x0, sy = stem.y1 - stem.y0, sl = std::hypot(sx, sy);
  for (const int end : {0, 1}) {
    const double fx = e.v[2 * end], fy = e.v[2 * end + 1];
    const double nx = e.v[2 - 2 * end], ny = e.v[3 - 2 * end];
    const double ex = fx - nx, ey = fy - ny, el = std::hypot(ex, ey);
    if (el > 0 && (ex * sx + ey * sy) / (el * sl) >= kMostTurn &&
        DistanceToSegment(fx, fy, midX, midY, stem.x1, stem.y1) <= reach)
      return true;
  }
  return false;
}

// Recognition takes the stub of a stem whose centre-line beyond the line is no longer than the
// widths at its two ends for part of the junction: at 150 dpi a 0.3 to 0.5 mm stem 1/30 in long
// on a 0.18 mm line is 2 to 3 px wide and reaches 3 to 4 px beyond the line's stroke. The stems
// written as lines on their ink of the 54 drawn at each resolution clean and the 108 with ragged
// edges (two seeds). What is left: the thinnest, shortest stems at 150 dpi, whose ink beyond the
// line's stroke is a pixel or two wide, and at 150 and 200 dpi stems a ragged edge took apart;
// a few stems traced leaning or bent into an arc.
struct Written {
  double dpi;
  int clean, ragged;
};
// Before a stem recognition kept no record of was written from its ink: 28, 38, 54 clean and
// 16, 54, 84 ragged.
constexpr Written kLeastWritten[] = {{150, 46, 44}, {200, 50, 80}, {300, 54, 92}};

TEST_F(ShortStemsInInches, StemsRecognitionTakesIntoTheJunctionAreWritten) {
  constexpr double kPens[] = {0.3 * kMillimetre, 0.4 * kMillimetre, 0.5 * kMillimetre};
  constexpr unsigned kRaggedSeeds[] = {1, 2};
  for (const Written& least : kLeastWritten) {
    const double dpi = least.dpi;
    for (const bool ragged : {false, true}) {
      std::string missed;
      int written = 0;
      for (const unsigned seed : kRaggedSeeds) {
        if (!ragged && seed != kRaggedSeeds[0]) continue;
        for (const double angle : {30.0, 150.0}) {
          for (const double spin : {0.0, 23.0, 64.0}) {
            for (const double pen : kPens) {
              for (const double length : kStemLengths) {
                const auto [f, side] = StemOnLine(dpi, angle, spin, pen, length);
                BitPicture page = Render(f, side, side);
                if (ragged) page = RaggedEdges(page, unsigned(dpi * 13 + spin + angle) * seed);
                bool on = false;
                for (const Entity& e : Convert(page, dpi, CommandSettings()).entities)
                  on = on || WrittenForTheStem(e, f.strokes[1]);
                written += on;
                if (!on)
                  missed += "\n  seed " + std::to_string(ragged ? seed : 0) + ", " +
                            std::to_string(int(angle)) + " deg, spin " +
                            std::to_string(int(spin)) + ", " +
                            std::to_string(pen / kMillimetre).substr(0, 3) + " mm x " +
                            std::to_string(length).substr(0, 5) + " in";
              }
            }
          }
        }
      }
      EXPECT_GE(written, ragged ? least.ragged : least.clean)
          << dpi << " dpi " << (ragged ? "ragged" : "clean") << missed;
    }
  }
}

}  // namespace

}  // namespace r2vtool_short_stems_in_inches_test
