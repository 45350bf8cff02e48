// Whether every written entity takes its own stroke's ink and filled shapes stay whole, on pages
// of the kinds where strokes lie close together: staves with note heads on and between the lines
// and on ledger lines (some heads with a pin-hole), staves printed at half the scan's resolution
// (blocky heads, close lines), long lines and arcs close beside other
// strokes, markers on curves, long lines with a slight bow or a scanner's wobble and long grid
// lines ending on rules (and how far their ends lie from their ink's centre), dense waves of a
// thin pen (and the filled triangles written over them, none being a filled shape), beams,
// clefs and braces more than 64 px across crossed by staff lines and stems, and dithered
// photographs beside a drawing (and what the conversion wrote over the photograph and erased of
// it: a photograph is no line art, and stays whole in the image); then the
// real scans of the shared test data (JOV_REAL_PAGES_DIR names another folder of them; skipped,
// saying so, when they are missing). Each page is
// converted as a user converts a whole page (all of it, no snapping, junction clean-up, line
// styles and alignment promotion on) and erased through the entities' footprint; per group the
// faults of bench/conversion_faults.h, with the ink erased that no entity stands for and the
// entities written twice over one stroke.
#include <leptonica/allheaders.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "bench/conversion_faults.h"
#include "bench/resolution_sweep.h"
#include "tests/r2vtool/dense_thin_waves.h"
#include "tests/r2vtool/dithered_photos.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/half_printed_score.h"
#include "tests/r2vtool/large_shapes_figures.h"

namespace {

using namespace fidelity;
constexpr double kPi = std::numbers::pi;

struct Group {
  const char* title;
  Figure figure;
  int columns, rows;
  std::vector<Disc> holes;  // white punched into the page after drawing
  bool clean = false;       // a clean page converted too
  bool halfPrinted = false;  // drawn at half the page's size and scanned at twice it
};

// A filled ellipse of half axes a and b turned `degrees` anticlockwise, with a round hole of
// `hole` radius at its centre (none at 0).
void Head(Group& g, double cx, double cy, double a, double b, double degrees, double hole) {
  const double t = degrees * kPi / 180, c = std::cos(t), s = -std::sin(t);
  Polygon p;
  for (int i = 0; i < 40; ++i) {
    const double w = 2 * kPi * i / 40, x = a * std::cos(w), y = b * std::sin(w);
    p.push_back({cx + x * c - y * s, cy + x * s + y * c});
  }
  g.figure.polygons.push_back(p);
  if (hole > 0) g.holes.push_back({cx, cy, hole});
}

// Staves of five lines as a printed score at 300 dpi sets them (24 px apart, pens 3 and 4), heads
// 16 px high on lines, between them and on ledger lines above and below the staff (short lines a
// head and a half wide), every other head with a pin-hole of a pixel or two, one in three with a
// stem 3 px wide ending in the head.
Group Staves() {
  Group g{"Staves: heads on and between lines, on ledger lines, with pin-holes", {}, 1400, 640, {}};
  double top = 90;
  for (const double pen : {3.0, 4.0}) {
    const double space = 24, left = 40, right = 1360;
    for (int line = 0; line < 5; ++line)
      g.figure.strokes.push_back({left, top + line * space, right, top + line * space, pen});
    int step = 0;
    for (double x = left + 40; x < right - 40; x += 42, ++step) {
      // Positions from two ledger lines above to two below, a half space apart.
      const int position = step % 17 - 4;
      const double cy = top + space * position / 2;
      const double b = 8, a = 10.5;
      for (int ledger = -1; ledger * 2 >= position; --ledger)
        g.figure.strokes.push_back({x - 1.6 * a, top + ledger * space, x + 1.6 * a, top + ledger * space, pen});
      for (int ledger = 5; ledger * 2 <= position; ++ledger)
        g.figure.strokes.push_back({x - 1.6 * a, top + ledger * space, x + 1.6 * a, top + ledger * space, pen});
      Head(g, x, cy, a, b, 20, step % 2 == 1 ? 0.6 + 0.2 * (step % 4) : 0);
      if (step % 3 == 0)
        g.figure.strokes.push_back({x - a + 1.5, cy + 2, x - a + 1.5, cy + 3.5 * space, 3});
    }
    top += 13 * space;
  }
  return g;
}

// Staves of a score printed at 150 dpi and scanned at 300 (half_printed_score.h), heads of four
// shapes, a staff each, shifted along by a quarter of the print's pixel from staff to staff.
Group HalfPrintedStaves() {
  Group g{"Staves printed at 150 dpi, scanned at 300", {}, 400, 600, {}, true, true};
  using half_printed_score::Head;
  int n = 0;
  for (const Head h : {Head{4.75, 3, 10}, Head{4.5, 3.25, 20}, Head{5, 3, 25}, Head{4.25, 3, 15}}) {
    half_printed_score::AddStaff(g.figure, 20 + 70 * n, 190, h, 0.25 * n);
    ++n;
  }
  return g;
}

// Long lines and arcs with another stroke 2 to 5 px beside them over part of their length: a
// close curve passing a line, two arcs of near radii, a line beside a bulging arc.
Group CloseBeside() {
  Group g{"Long lines and arcs close beside other strokes", {}, 1500, 1100, {}};
  int n = 0;
  for (const double gap : {2.0, 3.0, 5.0}) {
    for (const double pen : {2.0, 3.0}) {
      const double y = 60 + 60 * n;
      ++n;
      g.figure.strokes.push_back({40, y, 1460, y, pen});
      // A curve bowing towards the line from below until its ink is `gap` pixels away.
      const double r = 900, depth = pen + gap;
      g.figure.arcs.push_back({750, y + depth + r, r, 70 * kPi / 180, 110 * kPi / 180, pen});
    }
  }
  // Pairs of concentric arcs, radii a pen and a gap apart, and bulging arcs beside a chord.
  for (int k = 0; k < 3; ++k) {
    const double pen = 2 + k * 0.5, gap = 2 + k * 1.5, r = 300 + 40 * k;
    const double cx = 260 + 480 * k, cy = 1000;
    g.figure.arcs.push_back({cx, cy, r, 40 * kPi / 180, 140 * kPi / 180, pen});
    g.figure.arcs.push_back({cx, cy, r - pen - gap, 50 * kPi / 180, 130 * kPi / 180, pen});
  }
  return g;
}

// Curves (arcs) with square and round markers centred on them, 8 to 16 px across.
Group MarkersOnCurves() {
  Group g{"Markers on curves", {}, 1400, 900, {}};
  int n = 0;
  for (const double pen : {1.0, 2.0}) {
    for (int c = 0; c < 3; ++c) {
      const double r = 500 + 150 * c, cx = 700, cy = 100 + r + 220 * c + 80 * (pen - 1);
      const double a0 = 60 * kPi / 180, a1 = 120 * kPi / 180;
      g.figure.arcs.push_back({cx, cy, r, a0, a1, pen});
      for (double a = a0 + 0.05; a < a1 - 0.03; a += 0.09, ++n) {
        const double x = cx + r * std::cos(a), y = cy - r * std::sin(a);
        const double size = 8 + 4 * (n % 3), h = size / 2;
        if (n % 2 == 0)
          g.figure.polygons.push_back({{x - h, y - h}, {x + h, y - h}, {x + h, y + h}, {x - h, y + h}});
        else
          g.figure.discs.push_back({x, y, h});
      }
    }
  }
  return g;
}

// Round markers 0.1 to 0.12 in across (a dot on a wire, a point marked on a curve) on lines
// of 0.25 and 0.5 mm and on arcs, drawn at 300 dpi: the largest round markers a drawing uses.
Group LargeRoundMarkers() {
  constexpr double kDpi = 300, kMm = kDpi / 25.4;
  Group g{"Round markers 0.1 to 0.12 in on lines and arcs", {}, 1400, 900, {}};
  int n = 0;
  for (const double pen : {0.25 * kMm, 0.5 * kMm}) {
    const double y = pen < 4 ? 120 : 300, slant = pen < 4 ? 0.0 : 40.0;
    g.figure.strokes.push_back({80, y, 1320, y + slant, pen});
    const double r = 900, cx = 700, cy = (pen < 4 ? 500 : 700) + r;
    const double a0 = 60 * kPi / 180, a1 = 120 * kPi / 180;
    g.figure.arcs.push_back({cx, cy, r, a0, a1, pen});
    for (int k = 0; k < 9; ++k, ++n) {
      const double across = (0.10 + 0.01 * (n % 3)) * kDpi;
      const double x = 160 + 135 * k;
      g.figure.discs.push_back({x, y + slant * (x - 80) / 1240, across / 2});
      const double a = a0 + (a1 - a0) * (k + 0.5) / 9;
      g.figure.discs.push_back({cx + r * std::cos(a), cy - r * std::sin(a), across / 2});
    }
  }
  return g;
}

// Lines of 1,000 to 1,450 px with a slight bow (an arc whose sagitta is 1 to 3 px) or a
// scanner's wobble (a slow wave of a pixel or two along them, drawn as short pieces).
Group BowsAndWobbles() {
  Group g{"Long lines with a slight bow or a scanner wobble", {}, 1600, 1600, {}};
  int n = 0;
  for (const double sagitta : {1.0, 2.0, 3.0}) {
    for (const double pen : {2.0, 3.0}) {
      const double half = 700, r = (half * half + sagitta * sagitta) / (2 * sagitta);
      const double a = std::asin(half / r), x = 80 + 90 * n;
      ++n;
      // Vertical: the circle's centre far to the left.
      g.figure.arcs.push_back({x - r + sagitta, 800, r, -a, a, pen});
    }
  }
  for (const double amplitude : {1.0, 2.0}) {
    for (const double pen : {2.0, 3.0}) {
      const double y = 200 + 90 * n, period = 400;
      ++n;
      double px = 80, py = y;
      for (double x = 84; x <= 1520; x += 4) {
        const double ny = y + amplitude * std::sin(2 * kPi * (x - 80) / period);
        g.figure.strokes.push_back({px, py, x, ny, pen});
        px = x, py = ny;
      }
    }
  }
  return g;
}

// A ruled grid of long lines, as a graph's paper or a form's frame draws it: vertical lines of
// 1,447 px ending on the top and bottom rules, crossed by rules every 100 px, pens 2 to 4 px, some
// lines a pixel or two off the vertical over their length (a scan's slight skew).
Group LongGridLines() {
  Group g{"Long grid lines ending on rules", {}, 1200, 1600, {}};
  const double top = 60, bottom = top + 1447;
  for (double y = top; y <= bottom + 1; y += 1447.0 / 14)
    g.figure.strokes.push_back({40, y, 1160, y, y == top || y > bottom - 1 ? 4.0 : 2.0});
  int n = 0;
  for (double x = 80; x < 1150; x += 95, ++n) {
    const double pen = 2 + n % 3, lean = (n % 4) * 0.6;
    g.figure.strokes.push_back({x, top, x + lean, bottom, pen});
  }
  return g;
}

// The dense thin waves of a report's plot (tests/r2vtool/dense_thin_waves.h).
Group DenseThinWaves() {
  return {"Dense thin waves", dense_thin_waves::Waves(), dense_thin_waves::kColumns,
          dense_thin_waves::kRows, {}};
}

// Beams across staff lines and stems, clef-like blobs and a brace the staff lines run through.
Group BeamsClefsAndBraces() {
  const large_shapes_figures::ScorePage s = large_shapes_figures::BeamedStaves();
  Group g{"Beams, clefs and braces crossed by staff lines and stems", s.strokes, s.columns, s.rows,
          {}, true};
  for (const Polygon& p : s.shapes) g.figure.polygons.push_back(p);
  return g;
}

conversion_faults::Faults RunPage(const BitPicture& page, double dpi, bool list) {
  const Erasure e = ConvertAndErase(page, dpi, CommandSettings());
  if (e.conversion.answer < 0) std::printf("  the conversion or its erasing failed\n");
  return conversion_faults::Measure(page, e, list);
}

BitPicture FromPix(PIX* pix) {
  const int w = pixGetWidth(pix), h = pixGetHeight(pix);
  BitPicture p{std::uint32_t(h), std::uint32_t(w)};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      l_uint32 v = 0;
      pixGetPixel(pix, x, y, &v);
      p.set(std::uint32_t(x), std::uint32_t(y), int(v));
    }
  }
  return p;
}

// Photographs dithered both ways at 200 and 300 dpi beside a drawing and figures: the faults of
// the whole pages, the entities written over each photograph (goal 0: its streaks are no
// strokes) and beside it, and the photographs' ink erased.
void DitheredPhotographs(bool list) {
  using dithered_photos::Dither;
  conversion_faults::Faults total;
  int over = 0, beside = 0;
  long ink = 0, erased = 0;
  unsigned seed = 3;
  for (const double dpi : {200.0, 300.0}) {
    for (const Dither dither : {Dither::kOrdered, Dither::kErrorDiffusion}) {
      const dithered_photos::Page p = dithered_photos::PhotoBesideDrawing(dpi, dither, seed++);
      const Erasure e = ConvertAndErase(p.pixels, dpi, CommandSettings());
      if (e.conversion.answer < 0) std::printf("  the conversion or its erasing failed\n");
      total.add(conversion_faults::Measure(p.pixels, e, list));
      for (const Entity& en : e.conversion.entities) (p.OverPhoto(en) ? over : beside) += 1;
      ink += p.PhotoInk(p.pixels);
      erased += p.PhotoInk(e.erased);
    }
  }
  conversion_faults::Print(
      "Dithered photographs (ordered, error diffusion) beside a drawing and figures (4 ragged "
      "pages, 200 and 300 dpi)",
      total);
  std::printf("  entities written over the photographs          %6d           goal 0      %s\n",
              over, over == 0 ? "met" : "NOT MET");
  std::printf("  entities written beside them                   %6d\n", beside);
  std::printf("  photographs' ink erased             %8ld px of %8ld  %5.2f %%\n", erased, ink,
              ink > 0 ? 100.0 * double(erased) / double(ink) : 0);
}

template <typename Chosen>
void RealPages(bool list, Chosen chosen) {
  const char* given = std::getenv("JOV_REAL_PAGES_DIR");
  const std::string folder =
      given != nullptr ? std::string(given) + "/" : std::string(JOV_SHARED_DIR) + "/testdata/real/";
  for (const char* name : {"lept-bois-3.tif", "patent-USD0871727-D3.tif", "ccitt3.tif",
                           "unlv-8071_093.tif", "ccitt2.tif"}) {
    const std::string title = std::string("Real page ") + name;
    if (!chosen(title.c_str())) continue;
    const std::string path = folder + name;
    if (access(path.c_str(), R_OK) != 0) {
      std::printf("\n%s: skipped, the shared test data is missing (%s)\n", name, path.c_str());
      continue;
    }
    PIX* pix = pixRead(path.c_str());
    if (pix == nullptr || pixGetDepth(pix) != 1) {
      std::printf("\n%s: skipped, not a bilevel page\n", name);
      pixDestroy(&pix);
      continue;
    }
    const double dpi = pixGetXRes(pix) > 0 ? pixGetXRes(pix) : 300;
    const BitPicture page = FromPix(pix);
    pixDestroy(&pix);
    conversion_faults::Print(title.c_str(), RunPage(page, dpi, list));
  }
}

// The group's page for one seed (0 clean, else ragged) drawn `scale` times as large.
BitPicture PageOf(const Group& g, unsigned seed, double scale = 1) {
  const int half = g.halfPrinted ? 2 : 1;
  const BitPicture clean = Render(ScaledFigure(g.figure, scale), int(g.columns * scale) / half,
                                  int(g.rows * scale) / half);
  BitPicture page = seed == 0 ? clean : RaggedEdges(clean, seed);
  if (g.halfPrinted) page = half_printed_score::Scanned(page);
  for (const Disc& d : g.holes) {
    const Disc h{d.cx * scale, d.cy * scale, d.radius * scale};
    for (int y = int(h.cy - h.radius); y <= int(h.cy + h.radius); ++y) {
      for (int x = int(h.cx - h.radius); x <= int(h.cx + h.radius); ++x) {
        if (std::hypot(x + 0.5 - h.cx, y + 0.5 - h.cy) <= h.radius) page.set(x, y, 0);
      }
    }
  }
  return page;
}

// The groups and the real pages at 0.5 to 2 times their resolution (a ragged page of each group;
// the real pages resampled).
void Sweep(const std::vector<Group>& groups, const conversion_faults::GroupChoice& chosen) {
  for (const Group& g : groups) {
    if (!chosen(g.title)) continue;
    resolution_sweep::Sweep(g.title, 300, [&](double scale, double dpi) {
      return resolution_sweep::Faults(PageOf(g, 1, scale), dpi);
    });
  }
  const char* given = std::getenv("JOV_REAL_PAGES_DIR");
  const std::string folder =
      given != nullptr ? std::string(given) + "/" : std::string(JOV_SHARED_DIR) + "/testdata/real/";
  for (const char* name : {"lept-bois-3.tif", "patent-USD0871727-D3.tif", "ccitt3.tif",
                           "unlv-8071_093.tif", "ccitt2.tif"}) {
    const std::string title = std::string("Real page ") + name + ", resampled";
    if (!chosen(title.c_str())) continue;
    const std::string path = folder + name;
    PIX* pix = pixRead(path.c_str());
    if (pix == nullptr || !ToolAvailable("convert")) {
      std::printf("\n%s: skipped (needs %s and ImageMagick's convert)\n", name, path.c_str());
      pixDestroy(&pix);
      continue;
    }
    const double dpi = pixGetXRes(pix) > 0 ? pixGetXRes(pix) : 300;
    pixDestroy(&pix);
    resolution_sweep::Sweep(title.c_str(), dpi, [&](double scale, double at) {
      const std::optional<BitPicture> page = resolution_sweep::Resampled(path, scale);
      if (!page) return resolution_sweep::Row{};
      return resolution_sweep::Faults(*page, at);
    });
  }
}

}  // namespace

// Arguments: words that a group's title must hold to run it (all groups when none; "Real" the
// real pages); "-v" lists each entity whose ink stays, each degenerate entity, each cut shape and
// each page's largest patch of ink erased with no entity near; "--sweep" runs each group and real
// page at 0.5, 1, 1.5 and 2 times its resolution instead (bench/resolution_sweep.h).
int main(int argc, char** argv) {
  const bool sweep = resolution_sweep::Asked(argc, argv);
  const conversion_faults::GroupChoice chosen(argc, argv);
  const bool list = chosen.list;
  const std::vector<Group> groups{Staves(),        HalfPrintedStaves(), CloseBeside(),
                                  MarkersOnCurves(), LargeRoundMarkers(), BowsAndWobbles(),
                                  LongGridLines(), DenseThinWaves(), BeamsClefsAndBraces()};
  if (sweep) {
    Sweep(groups, chosen);
    return 0;
  }
  for (const Group& g : groups) {
    if (!chosen(g.title)) continue;
    conversion_faults::Faults total;
    for (const unsigned seed : {0u, 1u, 2u}) {
      if (seed == 0 && !g.clean) continue;
      total.add(RunPage(PageOf(g, seed), 300, list));
    }
    const char* pages = g.clean ? " (a clean and 2 ragged pages, 300 dpi)" : " (2 ragged pages, 300 dpi)";
    conversion_faults::Print((std::string(g.title) + pages).c_str(), total);
    if (std::strcmp(g.title, "Dense thin waves") == 0)
      std::printf("  SOLIDs written                            %6d           goal 0      %s\n",
                  total.solids, total.solids == 0 ? "met" : "NOT MET");
  }
  if (chosen("Dithered photographs")) DitheredPhotographs(list);
  RealPages(list, chosen);
  return 0;
}
