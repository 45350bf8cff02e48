// Entities a user can trust: none over white paper, none whose ink stays, none degenerate.
// Generated pages: ruled tables whose number columns stack leading "1"s one above the other
// (converted with alignment promotion on and off), bold small rings and bowls (heavy type,
// filled-in dots) whose hole is a pixel or two across, and bold lettering (capitals and figures
// of strokes, bowls and rings, a pen apart and touching). Then the scanned pages of the shared
// sample folder (JOV_REAL_PAGES_DIR, else ../shared/testdata/real), when present. Every page is
// converted as the conversion command converts everything (junction clean-up, line styles and
// alignments on, the default gap jump of 18 px: gap limit 26 px) with its raster erased.
//
// Per group: entities over white (lines, arcs and circles, with a line style or without, whose
// centre-line
// runs more than the gap limit in all over white paper, farther than half the pen and a pixel
// from every black pixel, leaving out white stretches no longer than a scan's cut of 4 px), that
// length over white, the longest such stretch; the share of the written
// length whose ink stays in the image (goal under 1 %); degenerate entities (a circle or an arc
// whose radius is under half its pen, a line under half a pixel; goal 0). With JOV_TRUST_LIST
// set, each entity over white and each degenerate one is listed. And the ink erased with no
// entity near (bench/conversion_faults.h; goal 0), with each page's largest patch of it under
// JOV_TRUST_LIST; and the entities written twice over one stroke (goal 0), each pair listed under
// JOV_TRUST_LIST.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "bench/fidelity_shapes_on_lines.h"
#include "bench/resolution_sweep.h"
#include "tests/r2vtool/bold_lettering.h"
#include "tests/r2vtool/table_figures.h"
#include "tests/support/pbm_bridge.h"

namespace {

using namespace fidelity;

constexpr double kGapLimit = (18 + 3.0) * 1.25;
constexpr double kScanCut = 4;

struct Figures {
  int entities = 0, overWhite = 0, degenerate = 0;
  double whiteLength = 0, longestWhite = 0;
  fidelity_on_lines::InkLeft ink;
  long inkErased = 0, erasedFar = 0;  // see conversion_faults::ErasedWithNoEntityNear
  int twice = 0;                      // see conversion_faults::WrittenTwice
};

// The longest stretch of the entity's centre-line over white paper, and their sum (pixels).
struct White {
  double longest = 0, total = 0;
};

White OverWhite(const Entity& e, const BitPicture& page) {
  White w;
  if (e.kind != 1 && e.kind != 2 && e.kind != 3) return w;
  double run = 0;
  WalkCentreLine(e, page, [&](bool inked, double step, bool last) {
    if (!inked) run += step;
    if ((inked || last) && run > kScanCut) {
      w.total += run;
      w.longest = std::max(w.longest, run);
    }
    if (inked) run = 0;
  });
  return w;
}

bool Degenerate(const Entity& e) {
  const std::vector<double>& v = e.v;
  if (e.kind == 1)
    return !(std::hypot(v[2] - v[0], v[3] - v[1]) >= conversion_faults::kShortestLine);
  if (e.kind == 2) return !(v[2] >= v[7] / 2);
  if (e.kind == 3) return !(v[2] >= v[3] / 2);
  return false;
}

void Describe(const char* what, const Entity& e, double white) {
  const std::vector<double>& v = e.v;
  if (e.kind == 1) {
    std::printf("    %s %sLINE (%.1f, %.1f)-(%.1f, %.1f) pen %.1f, %.0f px over white\n", what,
                (e.flags & 16) != 0 ? "styled " : "", v[0], v[1], v[2], v[3], v[4], white);
  } else if (e.kind == 2) {
    std::printf("    %s ARC centre (%.1f, %.1f) radius %.2f pen %.1f, %.0f px over white\n", what,
                v[0], v[1], v[2], v[7], white);
  } else if (e.kind == 3) {
    std::printf("    %s CIRCLE centre (%.1f, %.1f) radius %.2f pen %.1f, %.0f px over white\n",
                what, v[0], v[1], v[2], v[3], white);
  }
}

void Score(const BitPicture& page, double dpi, const RunOptions& options, Figures& f) {
  const Erasure e = ConvertAndErase(page, dpi, options);
  const bool list = std::getenv("JOV_TRUST_LIST") != nullptr;
  fidelity_on_lines::AddInkLeft(e, page, f.ink);
  const conversion_faults::Unreplaced u = conversion_faults::ErasedWithNoEntityNear(page, e);
  f.inkErased += u.erased, f.erasedFar += u.far;
  if (list && u.worst.pixels > 0)
    std::printf("    ink erased with no entity near: worst patch %d px at (%d, %d)-(%d, %d)\n",
                u.worst.pixels, u.worst.left, u.worst.top, u.worst.right, u.worst.bottom);
  const std::vector<conversion_faults::TwicePair> twice =
      conversion_faults::WrittenTwice(e.conversion.entities);
  f.twice += int(twice.size());
  if (list) {
    for (const conversion_faults::TwicePair& p : twice)
      conversion_faults::PrintTwice(e.conversion.entities, p);
  }
  for (const Entity& en : e.conversion.entities) {
    ++f.entities;
    const White w = OverWhite(en, page);
    if (w.total > kGapLimit) {
      ++f.overWhite;
      f.whiteLength += w.total;
      f.longestWhite = std::max(f.longestWhite, w.longest);
      if (list) Describe("over white:", en, w.total);
    }
    if (Degenerate(en)) {
      ++f.degenerate;
      if (list) Describe("degenerate:", en, 0);
    }
  }
}

void Print(const char* title, const Figures& f) {
  const double share = f.ink.length > 0 ? 100 * f.ink.left / f.ink.length : 0;
  std::printf("%s\n", title);
  std::printf("  entities %d; over white %d (%.0f px over white, longest %.0f px)  goal 0  %s\n",
              f.entities, f.overWhite, f.whiteLength, f.longestWhite,
              f.overWhite == 0 ? "met" : "NOT MET");
  std::printf("  entity length whose ink stays  %.0f of %.0f px  %.2f %%  goal < 1 %%  %s\n",
              f.ink.left, f.ink.length, share, share < 1 ? "met" : "NOT MET");
  std::printf("  entity length through filled shapes left whole (their ink)  %.0f px\n",
              f.ink.throughShapes);
  std::printf("  degenerate entities %d  goal 0  %s\n", f.degenerate,
              f.degenerate == 0 ? "met" : "NOT MET");
  std::printf("  ink erased with no entity near  %ld of %ld px  %.2f %%  goal 0  %s\n", f.erasedFar,
              f.inkErased, f.inkErased > 0 ? 100.0 * double(f.erasedFar) / double(f.inkErased) : 0,
              f.erasedFar == 0 ? "met" : "NOT MET");
  std::printf("  entities written twice over one stroke %d  goal 0  %s\n", f.twice,
              f.twice == 0 ? "met" : "NOT MET");
}

// A ruled table of stacked figures (tests/r2vtool/table_figures.h), scanned.
BitPicture StackedDigits(double dpi, bool ruleEveryRow, bool tight, unsigned seed,
                         table_figures::One one = table_figures::One::kFooted) {
  const table_figures::Table t =
      table_figures::StackedFigures(dpi, 24, 5, ruleEveryRow, tight, seed, one);
  return RaggedEdges(Render(t.figure, t.columns, t.rows), seed);
}

// Bold rings and bowls whose hole is a pixel or two across, whole and in part.
BitPicture BoldRings(double dpi, unsigned seed) {
  const double k = dpi / 200;
  Figure f;
  int n = 0;
  for (double pen = 4; pen <= 9; pen += 1) {
    for (double hole = 0.5; hole <= 3; hole += 0.5, ++n) {
      const double x = 30 * k + (n % 12) * 40 * k + 0.3 * n, y = 30 * k + (n / 12) * 40 * k;
      const double radius = (pen + hole) / 2 * k;
      if (n % 3 == 2) {
        f.arcs.push_back({x, y, radius, 0.4 * n, 0.4 * n + 4.2, pen * k});
      } else {
        f.rings.push_back({x, y, radius, pen * k});
      }
    }
  }
  const BitPicture clean = Render(f, int(520 * k), int((n / 12 + 1) * 40 * k + 30 * k));
  return RaggedEdges(clean, seed);
}

std::string RealPagesFolder() {
  if (const char* given = std::getenv("JOV_REAL_PAGES_DIR")) return given;
  return std::string(JOV_SHARED_DIR) + "/testdata/real";
}

// The page's resolution as its file records it (300 dpi where it records none).
double FileResolution(const std::string& path) {
  PIX* pix = pixRead(path.c_str());
  const double dpi = pix != nullptr && pixGetXRes(pix) > 0 ? pixGetXRes(pix) : 300;
  pixDestroy(&pix);
  return dpi;
}

// The generated groups at 0.5 to 2 times their resolution (bench/resolution_sweep.h).
void Sweep() {
  resolution_sweep::Sweep("Stacked digits in ruled table columns, alignment promotion on", 200,
                          [](double, double dpi) {
                            resolution_sweep::Row f;
                            for (const bool everyRow : {true, false}) {
                              for (const bool tight : {false, true})
                                f.add(resolution_sweep::Faults(
                                    StackedDigits(dpi, everyRow, tight, 7 + everyRow + 2 * tight), dpi));
                            }
                            return f;
                          });
  resolution_sweep::Sweep("Bold small rings and bowls", 200, [](double, double dpi) {
    return resolution_sweep::Faults(BoldRings(dpi, 11), dpi);
  });
  resolution_sweep::Sweep("Bold lettering, pens 0.5 to 1.15 mm (4 to 9 px at 200 dpi)", 200, [](double, double dpi) {
    return resolution_sweep::Faults(bold_lettering::BoldLettering(dpi, 13), dpi);
  });
}

}  // namespace

// "--sweep" runs the generated groups at 0.5, 1, 1.5 and 2 times their resolution instead (the
// real pages' sweep is r2v_ink_taken_bench's).
int main(int argc, char** argv) {
  if (resolution_sweep::Asked(argc, argv)) {
    Sweep();
    return 0;
  }
  RunOptions promoted = CommandSettings();
  RunOptions unpromoted = promoted;
  unpromoted.promoteAlignments = 0;
  unpromoted.gapLimit = 0;
  for (const bool promote : {true, false}) {
    Figures f;
    for (const double dpi : {200.0, 300.0}) {
      for (const bool everyRow : {true, false}) {
        for (const bool tight : {false, true})
          Score(StackedDigits(dpi, everyRow, tight, 5 + unsigned(dpi) + everyRow + 2 * tight), dpi,
                promote ? promoted : unpromoted, f);
      }
    }
    Print(promote ? "Stacked digits in ruled table columns, alignment promotion on (200, 300 dpi)"
                  : "Stacked digits in ruled table columns, alignment promotion off (200, 300 dpi)",
          f);
  }
  {
    Figures f;
    for (const double dpi : {200.0, 300.0}) {
      for (const bool everyRow : {true, false}) {
        for (const bool tight : {false, true})
          Score(StackedDigits(dpi, everyRow, tight, 5 + unsigned(dpi) + everyRow + 2 * tight,
                              table_figures::One::kSans),
                dpi, promoted, f);
      }
    }
    Print("Stacked sans-serif digits (a short flag, no foot) in ruled table columns, alignment "
          "promotion on (200, 300 dpi)",
          f);
  }
  {
    Figures f;
    for (const double dpi : {200.0, 300.0}) Score(BoldRings(dpi, 11), dpi, promoted, f);
    Print("Bold small rings and bowls (200, 300 dpi)", f);
  }
  {
    Figures f;
    for (const double dpi : {200.0, 300.0}) Score(bold_lettering::BoldLettering(dpi, 13), dpi, promoted, f);
    Print("Bold lettering, pens 0.5 to 1.15 mm (200, 300 dpi)", f);
  }
  const std::string folder = RealPagesFolder();
  for (const char* name :
       {"ccitt3", "lept-bois-3", "patent-USD0871727-D3", "unlv-8071_093", "ccitt2"}) {
    const std::string path = folder + "/" + name + ".tif";
    if (!std::filesystem::exists(path) || !ToolAvailable("tifftopnm")) {
      std::printf("%s: skipped (needs %s and netpbm's tifftopnm)\n", name, path.c_str());
      continue;
    }
    const auto page = PbmFromCommand("tifftopnm '" + path + "' 2>/dev/null");
    if (!page) {
      std::printf("%s: skipped (tifftopnm could not read it)\n", name);
      continue;
    }
    const double resolution = FileResolution(path);
    Figures f;
    Score(*page, resolution, promoted, f);
    Print((std::string(name) + ", as the conversion command converts everything").c_str(), f);
  }
  return 0;
}
