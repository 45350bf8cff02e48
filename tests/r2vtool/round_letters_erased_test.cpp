// The bowls of bold round letters (an o, the bowl of a d or a b in a headline), which recognition
// writes as circles: erasing the conversion takes a circle's ink up to a pixel and a half past its
// pen, as it takes a line's or an arc's, and no ink farther out, which no entity stands for.
#include <gtest/gtest.h>

#include <string>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/erased_far.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/half_printed_score.h"

namespace r2vtool_round_letters_erased_test {

namespace {

using namespace fidelity;
using RoundLettersErased = Cr2vTest;

constexpr double kMillimetre = 1 / 25.4;
// A row of letters' bowls across the sheet, inches: each a little farther along than a whole
// step, so that the bowls' centres fall at every place within a pixel.
constexpr double kWidth = 2.2, kHeight = 0.4, kStep = 0.1037, kFirst = 0.1;
// An entity stands for the ink within its pen and this many pixels: the edge pixels a scan
// leaves ragged and the rounding of the run's positions and widths.
constexpr double kStandsFor = 1.5;

// Twenty bowls of one pen and radius along the middle of the sheet, inches.
Figure Bowls(double pen, double radius) {
  Figure f;
  for (int i = 0; i < 20; ++i) f.rings.push_back({kFirst + i * kStep, kHeight / 2, radius, pen});
  return f;
}

// The sheet drawn at `dpi`: clean, ragged (`seed` > 0), or printed at half the resolution and
// scanned at the whole (`printed`).
BitPicture Sheet(const Figure& inches, double dpi, unsigned seed, bool printed) {
  const double drawn = printed ? dpi / 2 : dpi;
  const BitPicture clean =
      Render(ScaledFigure(inches, drawn), int(kWidth * drawn), int(kHeight * drawn));
  const BitPicture page = seed == 0 ? clean : RaggedEdges(clean, seed);
  return printed ? half_printed_score::Scanned(page) : page;
}

TEST_F(RoundLettersErased, NoInkIsErasedBeyondWhatTheBowlsStandFor) {
  // Headline and bold text pens, 0.25 to 0.5 mm; bowls 0.02 to 0.05 in across the stroke's middle.
  for (const double penMm : {0.25, 0.32, 0.4, 0.5}) {
    for (const double radius : {0.02, 0.028, 0.04}) {
      for (const double dpi : {150.0, 200.0, 300.0, 400.0, 450.0, 600.0}) {
        for (const unsigned seed : {0u, 1u}) {
          for (const bool printed : {false, true}) {
            if (printed && dpi < 300) continue;
            const BitPicture page = Sheet(Bowls(penMm * kMillimetre, radius), dpi, seed, printed);
            const Erasure e = ConvertAndErase(page, dpi);
            EXPECT_EQ(erased_far::ErasedFarFromEntities(page, e, kStandsFor, true), 0)
                << penMm << " mm, radius " << radius << " in, " << dpi << " dpi, seed " << seed
                << (printed ? ", printed at half" : "");
          }
        }
      }
    }
  }
}

}  // namespace

}  // namespace r2vtool_round_letters_erased_test
