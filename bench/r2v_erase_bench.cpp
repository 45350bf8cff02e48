// What erasing a conversion leaves of long strokes, and which entities a drawing would refuse.
// Pages are generated as scans of real sheets show them: long lines of 1,000 to 2,500 px with
// white notches cut into their sides, holes inside them and dropouts across them; an arc about
// 860 px long with notches; a graph's grid of 1,400 px lines; a ruled table of 255 px rules, and
// rules drawn in two strokes with a gap or a step between them, converted with alignment
// promotion off and on. Each page is converted with the settings the conversion command passes
// for "all" and the raster erased through the entities' footprint.
//
// Per group: the arcs handed out that a drawing refuses or that lie off their stroke (radius 0 or
// under half the pen, an end more than a pixel off the arc's circle; goal 0), and the share of
// the length of the written lines and arcs whose own ink stays in the image (goal under 1 %): a
// stretch of an entity keeps its ink when more than half of the page's black pixels within its
// pen across its centre-line there are still black after erasing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "bench/conversion_faults.h"
#include "bench/shared_pages.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace {

using namespace fidelity;
using conversion_faults::Degenerate;
constexpr double kPi = std::numbers::pi;

struct Group {
  const char* title;
  Figure figure;
  int columns, rows;
  bool promote = true;
};

// Notches (a white bite of up to half the pen out of one side), holes (white inside the pen with
// ink either side) and dropouts (white right across) every 40 to 160 px along a stroke `length`
// long of pen `width`; at(t) gives the point t px along and the unit direction there.
template <typename At>
void Damage(BitPicture& page, double length, double width, At at, std::mt19937& random) {
  std::uniform_real_distribution<double> gap(40, 160), unit(0, 1);
  const double half = width / 2;
  for (double t = gap(random); t < length - 20; t += gap(random)) {
    const double kind = unit(random);
    double span = 2 + 3 * unit(random);     // pixels along
    double from = -half - 1, to = half + 1;  // across, to the right of the direction
    if (kind < 0.5) {
      const double depth = std::max(1.0, half * (0.5 + 0.5 * unit(random)));
      if (unit(random) < 0.5) to = -half + depth; else from = half - depth;
    } else if (kind < 0.8) {
      if (width < 3) continue;
      from = -half / 2, to = half / 2;
    } else {
      span *= 0.5;
    }
    for (double a = 0; a <= span; a += 0.25) {
      const auto [x0, y0, ux, uy] = at(t + a);
      for (double d = from; d <= to; d += 0.25) {
        const double x = x0 - uy * d, y = y0 + ux * d;
        if (x >= 0 && y >= 0 && x < page.columns && y < page.rows) page.set(int(x), int(y), 0);
      }
    }
  }
}

struct Along {
  double x, y, ux, uy;
};

BitPicture PageOf(const Group& g, unsigned seed) {
  BitPicture page = RaggedEdges(Render(g.figure, g.columns, g.rows), seed);
  std::mt19937 random(seed);
  for (const Stroke& s : g.figure.strokes) {
    const double length = s.length(), ux = (s.x1 - s.x0) / length, uy = (s.y1 - s.y0) / length;
    Damage(page, length, s.width, [&](double t) { return Along{s.x0 + ux * t, s.y0 + uy * t, ux, uy}; },
           random);
  }
  for (const ArcStroke& a : g.figure.arcs) {
    Damage(page, a.radius * a.sweep(), a.width, [&](double t) {
      const double angle = a.a0 + t / a.radius;
      return Along{a.cx + a.radius * std::cos(angle), a.cy - a.radius * std::sin(angle),
                   -std::sin(angle), -std::cos(angle)};
    }, random);
  }
  return page;
}

std::vector<Group> Groups() {
  std::vector<Group> groups;
  {
    Group g{"Long lines, 1,000-2,500 px, pens 2-5 px, notches, holes and dropouts", {}, 2800,
            2800};
    const double angles[] = {0, 90, 0.4, 89.3, 30, 45, 120, 178.8};
    const double lengths[] = {1000, 2500, 1800, 2200, 1400, 2000, 1200, 2400};
    const double pens[] = {2, 3, 4, 5, 3, 2, 4, 5};
    for (int i = 0; i < 8; ++i) {
      const double a = angles[i] * kPi / 180, h = lengths[i] / 2;
      const double cx = 1400 + 90 * (i - 4) * std::sin(a), cy = 1400 + 90 * (i - 4) * std::cos(a);
      g.figure.strokes.push_back({cx - h * std::cos(a), cy + h * std::sin(a),
                                  cx + h * std::cos(a), cy - h * std::sin(a), pens[i]});
    }
    groups.push_back(g);
  }
  {
    Group g{"An arc of ~860 px (radius 330, 150 degrees, pen 3) with notches", {}, 900, 600};
    g.figure.arcs.push_back({450, 420, 330, 15 * kPi / 180, 165 * kPi / 180, 3});
    groups.push_back(g);
  }
  {
    Group g{"Graph grid: 1,400 px lines every 70 px, pen 2, notches", {}, 1500, 1500};
    for (int k = 0; k <= 20; ++k) {
      const double at = 50 + 70 * k;
      g.figure.strokes.push_back({50, at, 1450, at, 2});
      g.figure.strokes.push_back({at, 50, at, 1450, 2});
    }
    groups.push_back(g);
  }
  for (const bool promote : {false, true}) {
    Group g{promote ? "Ruled table of 255 px rules, alignment promotion on"
                    : "Ruled table of 255 px rules, alignment promotion off",
            {}, 1200, 900, promote};
    for (int row = 0; row <= 12; ++row) {
      for (int column = 0; column < 4; ++column) {
        const double x = 40 + 280 * column, y = 40 + 60 * row + (column % 2) * 0.6;
        g.figure.strokes.push_back({x, y, x + 255, y + 0.8, 3});
        const double top = 40 + 60.0 * row;
        g.figure.strokes.push_back({x + 1 + row * 0.05, top, x + 1, top + 55, 2});
      }
    }
    groups.push_back(g);
  }
  // Rules drawn in two strokes that meet end to end with a small gap or step between them (a
  // table ruled in pieces, a line redrawn over a break): recognition joins them, or promotion
  // aligns them, into one line running over the step.
  for (const bool promote : {false, true}) {
    Group g{promote ? "Rules of two strokes with a gap or step, alignment promotion on"
                    : "Rules of two strokes with a gap or step, alignment promotion off",
            {}, 1200, 560, promote};
    int n = 0;
    for (const double gap : {0.0, 1.0, 2.0, 4.0, 6.0}) {
      for (const double step : {0.0, 0.5, 1.0, 1.5, 2.0, 3.0}) {
        for (const double pen : {2.0, 3.0}) {
          const double x = 40 + 560 * (n % 2), y = 40 + 16 * (n / 2);
          const double first = 120 + 80 * ((n + 1) % 3);
          ++n;
          g.figure.strokes.push_back({x, y, x + first, y, pen});
          g.figure.strokes.push_back({x + first + gap + pen, y + step, x + 500, y + step, pen});
        }
      }
    }
    groups.push_back(g);
  }
  return groups;
}

struct Outcome {
  int entities = 0, degenerate = 0;
  double length = 0, staying = 0;
};

Outcome Run(const Group& g, unsigned seed, bool list) {
  const BitPicture page = PageOf(g, seed);
  RunOptions options = CommandSettings();
  options.promoteAlignments = g.promote ? 1 : 0;
  const Erasure e = ConvertAndErase(page, 300, options);
  Outcome o;
  o.entities = int(e.conversion.entities.size());
  for (const Entity& en : e.conversion.entities) {
    if (en.kind == 2 && Degenerate(en)) {
      ++o.degenerate;
      if (list)
        std::printf("    arc centre (%.1f, %.1f) radius %.2f ends (%.1f, %.1f) (%.1f, %.1f) pen "
                    "%.1f\n",
                    en.v[0], en.v[1], en.v[2], en.v[3], en.v[4], en.v[5], en.v[6], en.v[7]);
    }
    const auto [length, staying, white] = conversion_faults::StretchesOf(en, page, e.erased);
    o.length += length;
    o.staying += staying;
    if (list && staying > 20)
      std::printf("    kind %d (%.1f, %.1f) (%.1f, %.1f): %.0f of %.0f px keep their ink\n",
                  en.kind, en.v[0], en.v[1], en.kind == 1 ? en.v[2] : en.v[3],
                  en.kind == 1 ? en.v[3] : en.v[4], staying, length);
  }
  return o;
}

// The shared pages converted without erasing: the arcs a drawing would refuse among their
// entities.
void SharedPages(bool list) {
  for (const shared_pages::Page* page : {&shared_pages::Esize(), &shared_pages::Letter()}) {
    const Conversion c = ConvertPicture(page->picture, CommandSettings());
    int degenerate = 0;
    for (const Entity& e : c.entities) {
      if (e.kind != 2 || !Degenerate(e)) continue;
      ++degenerate;
      if (list)
        std::printf("    arc centre (%.1f, %.1f) radius %.2f ends (%.1f, %.1f) (%.1f, %.1f) pen "
                    "%.1f\n",
                    e.v[0], e.v[1], e.v[2], e.v[3], e.v[4], e.v[5], e.v[6], e.v[7]);
    }
    std::printf("\nShared page %s: %zu entities, arcs refused or off their stroke %d   goal 0  %s\n",
                page->name, c.entities.size(), degenerate, degenerate == 0 ? "met" : "NOT MET");
  }
}

}  // namespace

// Arguments: words that a group's title must hold to run it (all groups when none); "-v" lists
// the degenerate arcs and the entities whose ink stays.
int main(int argc, char** argv) {
  const conversion_faults::GroupChoice chosen(argc, argv);
  const bool list = chosen.list;
  for (const Group& g : Groups()) {
    if (!chosen(g.title)) continue;
    Outcome total;
    for (const unsigned seed : {1u, 2u, 3u}) {
      const Outcome o = Run(g, seed, list);
      total.entities += o.entities;
      total.degenerate += o.degenerate;
      total.length += o.length;
      total.staying += o.staying;
    }
    const double share = total.length > 0 ? 100 * total.staying / total.length : 0;
    std::printf("\n%s (3 pages, 300 dpi)\n", g.title);
    std::printf("  entities written                          %6d\n", total.entities);
    std::printf("  arcs refused or off their stroke          %6d           goal 0      %s\n",
                total.degenerate, total.degenerate == 0 ? "met" : "NOT MET");
    std::printf("  entity length whose ink stays   %6.0f px of %6.0f  %5.2f %%   goal < 1 %%  %s\n",
                total.staying, total.length, share, share < 1 ? "met" : "NOT MET");
  }
  if (chosen.words.empty() ||
      std::find(chosen.words.begin(), chosen.words.end(), "Shared") != chosen.words.end())
    SharedPages(list);
  return 0;
}
