// One drawing at several resolutions: a generated group drawn at 0.5, 1, 1.5 and 2 times its
// resolution, or a scanned page resampled so, each converted as the conversion command converts
// everything and erased, with the faults of bench/conversion_faults.h printed one row per
// resolution. A rule stated in pens and inches gives the same drawing at every resolution; one
// fitted to the pixels of one resolution shows here as a row that departs from the others. Each
// row also gives the processor seconds its conversions and erasing took, and each group the time
// at twice its resolution against the time at its resolution (four times the pixels).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

#include "bench/conversion_faults.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/support/pbm_bridge.h"

namespace resolution_sweep {

inline constexpr double kScales[] = {0.5, 1, 1.5, 2};
// The time at twice a group's resolution is to stay within this many times its time at its own.
inline constexpr double kDoubleResolutionTimeGoal = 4.5;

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
  double seconds = 0;  // processor time of the conversions and their erasing
  void add(const Row& o) {
    faults.add(o.faults);
    for (int k = 0; k < 4; ++k) kinds[k] += o.kinds[k];
    seconds += o.seconds;
  }
};

inline void PrintHeader(const char* title) {
  std::printf("\n%s\n  %5s %5s %8s %13s %12s %8s %5s %6s %6s %9s  %-22s %8s\n", title, "scale",
              "dpi", "entities", "erased far px", "ink stays %", "white %", "cut", "twice", "degen",
              "ends off", "LINE/ARC/CIRCLE/SOLID", "cpu s");
}

inline void PrintRow(double scale, double dpi, const Row& r) {
  const conversion_faults::Faults& f = r.faults;
  const double staying = f.length > 0 ? 100 * f.staying / f.length : 0;
  const double white = f.length > 0 ? 100 * f.white / f.length : 0;
  char kinds[64];
  std::snprintf(kinds, sizeof kinds, "%d/%d/%d/%d", r.kinds[0], r.kinds[1], r.kinds[2], r.kinds[3]);
  std::printf("  %5.1f %5.0f %8d %13ld %12.2f %8.2f %5d %6d %6d %4d/%-4d  %-22s %8.3f\n", scale,
              dpi, f.entities, f.erasedFar, staying, white, f.cut, f.twice, f.degenerate,
              f.endsOff, f.longLines, kinds, r.seconds);
}

// The faults of one page at `dpi`, converted and erased as the conversion command does; with
// JOV_SWEEP_LIST set, each fault is listed above its row (bench/conversion_faults.h).
inline Row Faults(const BitPicture& page, double dpi) {
  const std::clock_t start = std::clock();
  const fidelity::Erasure e = fidelity::ConvertAndErase(page, dpi, fidelity::CommandSettings());
  const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
  if (e.conversion.answer < 0) std::printf("  the conversion or its erasing failed\n");
  Row r;
  r.seconds = seconds;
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
  double single = 0, twice = 0;
  for (const double scale : kScales) {
    const Row row = pages(scale, dpi * scale);
    PrintRow(scale, dpi * scale, row);
    if (scale == 1) single = row.seconds;
    if (scale == 2) twice = row.seconds;
    std::fflush(stdout);
  }
  if (single > 0) {
    std::printf("  time at %.0f dpi %.2f x at %.0f dpi <= %.1f: %s\n", 2 * dpi, twice / single, dpi,
                kDoubleResolutionTimeGoal,
                twice <= kDoubleResolutionTimeGoal * single ? "met" : "NOT MET");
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
