// One drawing at several resolutions: a generated group drawn at 0.5, 1, 1.5 and 2 times its
// resolution, or a scanned page resampled so, each converted as the conversion command converts
// everything and erased, with the faults of bench/conversion_faults.h printed one row per
// resolution. A rule stated in pens and inches gives the same drawing at every resolution; one
// fitted to the pixels of one resolution shows here as a row that departs from the others.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "bench/conversion_faults.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/support/pbm_bridge.h"

namespace resolution_sweep {

inline constexpr double kScales[] = {0.5, 1, 1.5, 2};

// Whether the arguments ask for the sweep ("--sweep"); the word is taken out of the group choice.
inline bool Asked(int& argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--sweep") {
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      return true;
    }
  }
  return false;
}

// The faults of a resolution's pages, and their entities by kind (LINE, ARC, CIRCLE, SOLID).
struct Row {
  conversion_faults::Faults faults;
  int kinds[4] = {0, 0, 0, 0};
  void add(const Row& o) {
    faults.add(o.faults);
    for (int k = 0; k < 4; ++k) kinds[k] += o.kinds[k];
  }
};

inline void PrintHeader(const char* title) {
  std::printf("\n%s\n  %5s %5s %8s %13s %12s %8s %5s %6s %6s %9s  %s\n", title, "scale", "dpi",
              "entities", "erased far px", "ink stays %", "white %", "cut", "twice", "degen",
              "ends off", "LINE/ARC/CIRCLE/SOLID");
}

inline void PrintRow(double scale, double dpi, const Row& r) {
  const conversion_faults::Faults& f = r.faults;
  const double staying = f.length > 0 ? 100 * f.staying / f.length : 0;
  const double white = f.length > 0 ? 100 * f.white / f.length : 0;
  std::printf("  %5.1f %5.0f %8d %13ld %12.2f %8.2f %5d %6d %6d %4d/%-4d  %d/%d/%d/%d\n", scale,
              dpi, f.entities, f.erasedFar, staying, white, f.cut, f.twice, f.degenerate,
              f.endsOff, f.longLines, r.kinds[0], r.kinds[1], r.kinds[2], r.kinds[3]);
}

// The faults of one page at `dpi`, converted and erased as the conversion command does; with
// JOV_SWEEP_LIST set, each fault is listed above its row (bench/conversion_faults.h).
inline Row Faults(const BitPicture& page, double dpi) {
  const fidelity::Erasure e = fidelity::ConvertAndErase(page, dpi, fidelity::CommandSettings());
  if (e.conversion.answer < 0) std::printf("  the conversion or its erasing failed\n");
  Row r;
  r.faults = conversion_faults::Measure(page, e, std::getenv("JOV_SWEEP_LIST") != nullptr);
  for (const fidelity::Entity& en : e.conversion.entities) {
    if (en.kind >= 1 && en.kind <= 4) ++r.kinds[en.kind - 1];
  }
  return r;
}

// The group's pages drawn at each scale (`pages(scale, dpi)` adds up the rows of its pages), one
// row per scale at `dpi` times the scale.
inline void Sweep(const char* title, double dpi,
                  const std::function<Row(double scale, double dpi)>& pages) {
  PrintHeader(title);
  for (const double scale : kScales) {
    PrintRow(scale, dpi * scale, pages(scale, dpi * scale));
    std::fflush(stdout);
  }
}

// A scanned page resampled to `scale` times its resolution as a scanner at that resolution would
// give it: ImageMagick's resize, then a threshold at half grey. None when the tool fails.
inline std::optional<BitPicture> Resampled(const std::string& path, double scale) {
  char percent[32];
  std::snprintf(percent, sizeof percent, "%g%%", scale * 100);
  return PbmFromCommand("convert '" + path + "' -resize " + percent +
                        " -threshold 50% pbm:- 2>/dev/null");
}

}  // namespace resolution_sweep
