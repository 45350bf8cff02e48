// A report's plot of a noisy signal: a thin pen swinging up and down a few hundredths of an inch
// apart, its sides bending as an S from crest to trough. Recognition writes straight lines from
// crest to crest that stray off that S into the white towards the next side, and ends them some
// pens short of a crest's tip; erasing takes such a line's stroke only where it is a side of a
// crest with the line beside it. The plot is drawn in inches and scanned at 150 to 600 dpi,
// clean and ragged: the lines written over it take their ink at every resolution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/written_twice.h"

namespace r2vtool_noisy_signal_plot_test {

namespace {

using namespace fidelity;

constexpr double kMillimetre = 1 / 25.4;  // inches
constexpr double kPlotWidth = 1.4;        // inches
constexpr double kMargin = 0.1;           // inches about the plot
constexpr double kLowest = 0.06;          // the swings' heights, inches
constexpr double kHighest = 0.2;

// The plot at `dpi`: a carrier whose crests lie `white` inches of paper apart beside a `pen`
// inches wide, its height drawn afresh for each swing (the noise), traced in steps of a
// thousandth of an inch.
Figure NoisyPlot(double pen, double white, double dpi, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> height(kLowest, kHighest);
  const double period = 2 * (pen + white), middle = kMargin + kHighest / 2;
  Figure f;
  double swing = height(random), px = kMargin, py = middle;
  int half = 0;
  for (double t = 0.001; t <= kPlotWidth; t += 0.001) {
    if (int(t / (period / 2)) != half) half = int(t / (period / 2)), swing = height(random);
    const double x = kMargin + t;
    const double y = middle + swing / 2 * std::sin(2 * std::numbers::pi * t / period);
    f.strokes.push_back({px * dpi, py * dpi, x * dpi, y * dpi, pen * dpi});
    px = x, py = y;
  }
  return f;
}

// The written lines', arcs' and circles' length and the length whose own ink stays after
// erasing: more than half the page's black pixels within the pen across the centre-line still
// black.
struct Staying {
  double length = 0, staying = 0;
  double share() const { return length > 0 ? staying / length : 0; }
};

Staying StayingOf(const BitPicture& page, const Erasure& e) {
  Staying s;
  for (const Entity& en : e.conversion.entities) {
    const written_twice::CentreLine c = written_twice::CentreLineOf(en);
    s.length += c.length;
    if (c.samples.empty()) continue;
    const double piece = c.length / double(c.samples.size()), reach = std::max(c.pen, 1.0) / 2;
    for (const written_twice::Along& a : c.samples) {
      int ink = 0, kept = 0, lastX = -1, lastY = -1;
      for (double d = -reach; d <= reach; d += 0.25) {
        const int x = int(std::floor(a.x - d * a.uy)), y = int(std::floor(a.y + d * a.ux));
        if ((x == lastX && y == lastY) || x < 0 || y < 0 || x >= int(page.columns) ||
            y >= int(page.rows) || !page.at(x, y))
          continue;
        lastX = x, lastY = y;
        ++ink;
        kept += e.erased.at(std::uint32_t(x), std::uint32_t(y)) == 0;
      }
      if (ink > 0 && 2 * kept > ink) s.staying += piece;
    }
  }
  return s;
}

}  // namespace

// Pens of 0.1 to 0.2 mm, the paper between the crests 0.01 to 0.02 in, swings 0.06 to 0.2 in
// high, a clean scan and two ragged ones at each resolution. The share of the written length
// whose ink stays, over the family, was 4.5 / 8.9 / 5.6 / 2.8 / 2.0 % at 150 / 200 / 300 / 450 /
// 600 dpi: a side ending short of its crest made no wedge with the side beside it (its tip was
// measured to that side's end rather than its line, and a pixel and a half off it at most
// whatever the pens), nor did the sides of the shallower swings. Now 3.8 / 5.9 / 2.4 / 1.3 /
// 1.2 %. Below 300 dpi a 0.1 mm pen spans less than a pixel and its scan breaks into dots that
// no line follows.
TEST(NoisySignalPlot, LinesOverADenseThinSignalTakeTheirInkAtEveryResolution) {
  struct Resolution {
    double dpi, most;  // the family's share of written length whose ink stays, at most
  };
  for (const Resolution r : {Resolution{150, 0.04}, Resolution{200, 0.065}, Resolution{300, 0.028},
                             Resolution{450, 0.015}, Resolution{600, 0.015}}) {
    Staying all;
    for (const double pen : {0.1 * kMillimetre, 0.15 * kMillimetre, 0.2 * kMillimetre}) {
      for (const double white : {0.01, 0.015, 0.02}) {
        for (const unsigned seed : {0u, 1u, 2u}) {
          const BitPicture clean = Render(NoisyPlot(pen, white, r.dpi, seed + 7),
                                          int((kPlotWidth + 2 * kMargin) * r.dpi),
                                          int((kHighest + 2 * kMargin) * r.dpi));
          const BitPicture page = seed == 0 ? clean : RaggedEdges(clean, seed);
          const Erasure e = ConvertAndErase(page, r.dpi);
          ASSERT_EQ(e.conversion.answer, 0);
          const Staying s = StayingOf(page, e);
          all.length += s.length, all.staying += s.staying;
        }
      }
    }
    EXPECT_LE(all.share(), r.most) << r.dpi << " dpi";
  }
}

}  // namespace r2vtool_noisy_signal_plot_test
