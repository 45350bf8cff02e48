// Thick wires, dense oscillations and dashed lines at 300 dpi, converted and erased as the
// conversion command does (junction clean-up, line styles and alignments on, gap jump 18 px,
// raster erased), clean and with scanned edges:
// - thick wires 8 to 20 px wide with junction dots half as wide again where thin wires end on
//   them or cross them, and thin 4 px wires with thick stretches, with and without dots: lines
//   written along the wire's main stroke, and the share of the wire's and the dots' ink that
//   stays in the image;
// - oscillations of a 1.5 px pen with periods of 4 to 10 px and amplitudes of 20 to 60 px: the
//   lines written, how many of them steep, the share of the ink that stays, and the share of
//   the written lines' length whose ink stays as well (the curve then stands twice);
// - dashed lines of dashes 12 to 30 px and gaps 4 to 10 px on the paper, pens 1.5 to 3.5 px,
//   level and at 30 degrees: the entities written for each line and how many carry a line style
//   (goal: one, with a line style).
#include <cmath>
#include <cstdio>
#include <numbers>

#include "tests/r2vtool/fidelity_figures.h"

namespace {

using namespace fidelity;

// Black pixels of the page that the figure covers, and those of them the erasing kept.
struct InkShare {
  long left = 0, all = 0;
  void Add(const InkShare& o) { left += o.left, all += o.all; }
  double percent() const { return all > 0 ? 100.0 * double(left) / double(all) : 0.0; }
};

InkShare InkLeftIn(const Figure& part, const BitPicture& page, const BitPicture& erased) {
  const BitPicture mask = Render(part, int(page.columns), int(page.rows));
  InkShare s;
  for (std::size_t i = 0; i < page.pixels.size(); ++i) {
    if (!mask.pixels[i] || !page.pixels[i]) continue;
    ++s.all;
    s.left += !erased.pixels[i];
  }
  return s;
}

Figure Joined(std::initializer_list<const Figure*> parts) {
  Figure all;
  for (const Figure* f : parts) {
    all.strokes.insert(all.strokes.end(), f->strokes.begin(), f->strokes.end());
    all.discs.insert(all.discs.end(), f->discs.begin(), f->discs.end());
  }
  return all;
}

enum class Wire { kDotsAtEnds, kDotsOnCrossings, kStretchesWithDots, kStretches };
constexpr const char* kWireNames[] = {
    "thick wire, dots where thin wires end on it",
    "thick wire, dots where thin wires cross it",
    "4 px wire, thick stretches with dots",
    "4 px wire, thick stretches",
};

struct WireScore {
  int wires = 0, lines = 0;
  InkShare wire, dots;
};

// A wire from (60, 150) to (640, 150), turning down at its right end (a thick one), three thin
// wires meeting it (at 180, 330, 480) and one crossing it without a dot (at 250).
void ScoreWire(Wire kind, double pen, bool ragged, WireScore& score) {
  Figure wire, thin, dots;
  const double y = 150;
  const Stroke main{60, y, 640, y, kind == Wire::kStretchesWithDots || kind == Wire::kStretches ? 4 : pen};
  wire.strokes.push_back(main);
  if (main.width == pen) {
    wire.strokes.push_back({640, y, 640, 330, pen});
  } else {
    for (const double x : {120.0, 300.0, 500.0}) wire.strokes.push_back({x, y, x + 60, y, pen});
  }
  for (const double x : {180.0, 330.0, 480.0}) {
    thin.strokes.push_back({x, kind == Wire::kDotsOnCrossings ? 40 : y, x, 300, 2.5});
    if (kind != Wire::kStretches) dots.discs.push_back({x, y, pen * 0.9});
  }
  thin.strokes.push_back({250, 40, 250, 280, 2.5});
  BitPicture page = Render(Joined({&wire, &thin, &dots}), 720, 380);
  if (ragged) page = RaggedEdges(page, 7);
  const Erasure e = ConvertAndErase(page, 300);
  ++score.wires;
  for (const Entity& en : e.conversion.entities) score.lines += RunsAlong(en, main);
  score.wire.Add(InkLeftIn(wire, page, e.erased));
  score.dots.Add(InkLeftIn(dots, page, e.erased));
}

void PrintWires() {
  std::printf("Thick wires at 300 dpi (pens 8, 12, 16, 20 px; clean and scanned edges)\n");
  std::printf("  %-42s %14s %14s %14s\n", "", "lines a wire", "wire ink left", "dot ink left");
  for (const Wire kind : {Wire::kDotsAtEnds, Wire::kDotsOnCrossings, Wire::kStretchesWithDots,
                          Wire::kStretches}) {
    WireScore s;
    for (const double pen : {8.0, 12.0, 16.0, 20.0}) {
      for (const bool ragged : {false, true}) ScoreWire(kind, pen, ragged, s);
    }
    std::printf("  %-42s %14.2f %12.1f %% %12.1f %%\n", kWireNames[int(kind)],
                double(s.lines) / s.wires, s.wire.percent(), s.dots.percent());
  }
}

void PrintOscillations() {
  std::printf("\nDense oscillations, 1.5 px pen, 400 px long, 300 dpi\n");
  std::printf("  %-22s %6s %6s %14s %26s\n", "period, amplitude", "lines", "steep", "ink left",
              "line length over ink left");
  for (const double period : {4.0, 6.0, 10.0}) {
    for (const double amplitude : {20.0, 40.0, 60.0}) {
      Figure f;
      const double x0 = 40, y0 = 120;
      double px = x0, py = y0;
      for (double t = 0.25; t <= 400; t += 0.25) {
        const double x = x0 + t, y = y0 + amplitude * std::sin(2 * std::numbers::pi * t / period);
        f.strokes.push_back({px, py, x, y, 1.5});
        px = x, py = y;
      }
      const BitPicture page = Render(f, 480, 240);
      const Erasure e = ConvertAndErase(page, 300);
      const InkShare ink = InkLeftIn(f, page, e.erased);
      int lines = 0, steep = 0;
      double length = 0, kept = 0;  // written lines' centre-line, and of it over ink kept
      for (const Entity& en : e.conversion.entities) {
        if (en.kind != 1) continue;
        const double dx = en.v[2] - en.v[0], dy = en.v[3] - en.v[1], l = std::hypot(dx, dy);
        ++lines;
        steep += std::fabs(dx) < 0.3 * std::fabs(dy);
        const int n = std::max(1, int(std::ceil(l)));
        int over = 0;
        for (int i = 0; i <= n; ++i) {
          const int x = int(std::floor(en.v[0] + dx * i / n)), y = int(std::floor(en.v[1] + dy * i / n));
          if (x < 0 || y < 0 || x >= int(page.columns) || y >= int(page.rows)) continue;
          over += page.at(x, y) && !e.erased.at(x, y);
        }
        length += l;
        kept += l * over / (n + 1);
      }
      char name[32];
      std::snprintf(name, sizeof name, "%2.0f px, %2.0f px", period, amplitude);
      std::printf("  %-22s %6d %6d %12.1f %% %24.1f %%\n", name, lines, steep, ink.percent(),
                  length > 0 ? 100 * kept / length : 0.0);
    }
  }
}

void PrintDashes() {
  std::printf("\nDashed lines 500 px long, 300 dpi: entities / with a line style, for level and "
              "30 degrees, clean and scanned\n");
  std::printf("  %-26s %10s %10s %10s %10s\n", "dash, gap, pen", "0 clean", "0 scanned",
              "30 clean", "30 scanned");
  int lines = 0, one = 0;
  for (const double pen : {1.5, 2.5, 3.5}) {
    for (const auto& [dash, gap] : {std::pair{12.0, 4.0}, std::pair{12.0, 6.0}, std::pair{16.0, 8.0},
                                    std::pair{20.0, 6.0}, std::pair{24.0, 8.0}, std::pair{30.0, 10.0}}) {
      char name[40];
      std::snprintf(name, sizeof name, "%2.0f, %2.0f, %.1f px", dash, gap, pen);
      std::printf("  %-26s", name);
      for (const int degrees : {0, 30}) {
        for (const bool ragged : {false, true}) {
          Figure f;
          const double a = degrees * std::numbers::pi / 180, ux = std::cos(a), uy = -std::sin(a);
          const double x0 = 40, y0 = degrees ? 290 : 40, h = pen / 2;
          for (double t = 0; t + dash <= 500; t += dash + gap) {
            f.strokes.push_back({x0 + (t + h) * ux, y0 + (t + h) * uy, x0 + (t + dash - h) * ux,
                                 y0 + (t + dash - h) * uy, pen});
          }
          BitPicture page = Render(f, 540, 320);
          if (ragged) page = RaggedEdges(page, 11);
          const Erasure e = ConvertAndErase(page, 300);
          int styled = 0;
          for (const Entity& en : e.conversion.entities) styled += (en.flags & 16) != 0;
          const int count = int(e.conversion.entities.size());
          ++lines;
          one += count == 1 && styled == 1;
          char cell[24];
          std::snprintf(cell, sizeof cell, "%d / %d", count, styled);
          std::printf(" %10s", cell);
        }
      }
      std::printf("\n");
    }
  }
  std::printf("  one line-style line for %d of %d dashed lines\n", one, lines);
}

}  // namespace

int main() {
  PrintWires();
  PrintOscillations();
  PrintDashes();
  return 0;
}
