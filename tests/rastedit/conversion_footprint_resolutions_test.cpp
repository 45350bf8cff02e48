// What a line's footprint takes beside other strokes, the same drawing at 150 to 600 dpi, clean
// and ragged. Staff lines a little over a millimetre apart or more, scratched and ragged, under
// the lines recognition writes for them: a scratch leaves a line's centre-line over white with ink
// either side, as a line drifting across the gap between two close strokes does, but the next
// staff line lies across wider white than the scratch, and each line takes its staff line whole.
// A line drifting from one of two close strokes to the other still takes neither.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/picture/heap_checked_test.h"
#include "tests/rastedit/footprint_erasing.h"
#include "tests/support/picture_model.h"

namespace rastedit_conversion_footprint_resolutions_test {

namespace {

class ConversionFootprintResolutionsTest : public HeapCheckedTest {};

// A staff drawn at `dpi`: five lines `spacing` mm apart with a pen of `pen` mm, 1.5 in long and
// sloping a row in 75 columns as a scan leaves them (their pixels step from row to row).
struct Staff {
  double dpi, pen, spacing;
  double Px(double mm) const { return mm * dpi / 25.4; }
  double PenPx() const { return Px(pen); }
  int Columns() const { return int(1.7 * dpi); }
  int Rows() const { return int(Px(4 * spacing) + 0.4 * dpi); }
  double X0() const { return 0.1 * dpi; }
  double X1() const { return 1.6 * dpi; }
  static constexpr double kSlope = 1.0 / 75;
  // Line k's centre-line row at column x.
  double Y(int k, double x) const { return 0.2 * dpi + Px(k * spacing) + kSlope * (x - X0()); }
  // How far the pixel's centre lies from line k's centre-line.
  double Off(int k, int x, int y) const {
    return std::fabs(y - Y(k, x)) / std::sqrt(1 + kSlope * kSlope);
  }
  // Which line's pen, and the pixel about it, holds the pixel's centre between the lines' ends
  // (their caps are another rule's); -1 for none.
  int LineOf(int x, int y) const {
    for (int k = 0; k < 5; ++k) {
      if (x > X0() && x < X1() && Off(k, x, y) <= PenPx() / 2 + 1) return k;
    }
    return -1;
  }
};

// Pseudo-random draws from 0 to 1, the same for the same seed.
struct Draws {
  std::uint32_t state;
  double Next() {
    state = state * 1664525u + 1013904223u;
    return double(state >> 8) / double(1u << 24);
  }
};

// The scan of a clean page: every edge pixel flips with a chance of 0.15, the same for the same
// seed.
BitPicture Ragged(const BitPicture& clean, unsigned seed) {
  BitPicture page = clean;
  Draws draws{seed};
  for (int y = 1; y + 1 < int(clean.rows); ++y) {
    for (int x = 1; x + 1 < int(clean.columns); ++x) {
      const int c = clean.at(x, y);
      const bool edge = clean.at(x - 1, y) != c || clean.at(x + 1, y) != c ||
                        clean.at(x, y - 1) != c || clean.at(x, y + 1) != c;
      if (edge && draws.Next() < 0.15) page.set(x, y, !c);
    }
  }
  return page;
}

// The staff inked: each pixel whose centre lies within the pen of a line. `ragged`: a scan's
// edges (see Ragged), and every 0.05 in along each line the scan drops the pixels the
// centre-line runs over for 0.5 mm (a scratch), the stroke's edges left either side where its pen
// is wide enough.
BitPicture Inked(const Staff& s, bool ragged) {
  BitPicture page(s.Rows(), s.Columns());
  for (int y = 0; y < s.Rows(); ++y) {
    for (int x = 0; x < s.Columns(); ++x) {
      for (int k = 0; k < 5; ++k) {
        if (x >= s.X0() && x <= s.X1() && s.Off(k, x, y) <= s.PenPx() / 2) page.set(x, y, 1);
      }
    }
  }
  if (!ragged) return page;
  page = Ragged(page, 7);
  const int scratch = std::max(3, int(std::lround(s.Px(0.5))));
  for (int k = 0; k < 5; ++k) {
    for (double from = s.X0() + 0.1 * s.dpi; from + scratch < s.X1() - 0.1 * s.dpi;
         from += 0.05 * s.dpi) {
      for (int x = int(from); x < int(from) + scratch; ++x) {
        const double centre = s.Y(k, x);
        for (int y = int(std::floor(centre - 0.5)); y <= int(std::ceil(centre + 0.5)); ++y) {
          if (std::fabs(y - centre) <= 0.5) page.set(x, y, 0);
        }
      }
    }
  }
  return page;
}

}  // namespace

// Pens of 0.1 to 0.4 mm, 1.1 to 2 mm apart (a small staff of a printed score, its lines 3 to 5 px
// at 300 dpi, about 13 px apart). Before, at 150 and 200 dpi the next staff line lay within the
// reach at which a stroke counted as close beside the line (twice the half pen and 2 px from its
// centre-line), so a scratch counted as the line drifting between two strokes and the line took
// nothing: the whole staff line stayed in the image under its line. Now a stroke runs close
// beside only across white no wider than the gap the scratch lies over and a ragged pixel.
TEST_F(ConversionFootprintResolutionsTest, EachLineTakesItsScratchedStaffLineAtEveryResolution) {
  struct Case {
    double pen, spacing;  // mm
  };
  const Case cases[] = {{0.1, 1.5}, {0.2, 2.0}, {0.25, 1.1}, {0.35, 1.2}, {0.4, 1.15}};
  for (const Case c : cases) {
    for (const double dpi : {150.0, 200.0, 300.0, 400.0, 600.0}) {
      const Staff s{dpi, c.pen, c.spacing};
      for (const bool ragged : {false, true}) {
        const BitPicture page = Inked(s, ragged);
        std::vector<footprint_erasing::Drawn> lines;
        for (int k = 0; k < 5; ++k)
          lines.push_back({1, {s.X0(), s.Y(k, s.X0()), s.X1(), s.Y(k, s.X1()),
                               std::max(1.0, s.PenPx())}});
        const BitPicture taken = footprint_erasing::Taken(page, lines);
        // Of each line's ink, the pixels within its pen and those of the ragged fringe beyond.
        int ink[5] = {}, keptInPen[5] = {}, keptFringe[5] = {};
        for (int y = 0; y < s.Rows(); ++y) {
          for (int x = 0; x < s.Columns(); ++x) {
            const int k = s.LineOf(x, y);
            if (k < 0 || !page.at(x, y)) continue;
            ++ink[k];
            if (taken.at(x, y)) continue;
            ++(s.Off(k, x, y) <= s.PenPx() / 2 ? keptInPen[k] : keptFringe[k]);
          }
        }
        for (int k = 0; k < 5; ++k) {
          const std::string what = "pen " + std::to_string(c.pen) + " mm, " +
                                   std::to_string(c.spacing) + " mm apart, " +
                                   std::to_string(int(dpi)) + " dpi, " +
                                   (ragged ? "ragged" : "clean") + ", line " + std::to_string(k) +
                                   " of " + std::to_string(ink[k]) + " px";
          EXPECT_EQ(keptInPen[k], 0) << what;
          // A fringe pixel the scan cut off from its stroke may stay as a speck would.
          EXPECT_LE(keptFringe[k] * 1000, ink[k]) << what << ", " << keptFringe[k] << " kept";
        }
      }
    }
  }
}

// Two long strokes of a pen of 0.1 to 0.25 mm with one or two pens of white between (0.1 to
// 0.25 mm), and the line recognition joins from pieces of both: it drifts from the upper's
// centre-line at one end to the lower's at the other, its own pen wide. Its stretch over the gap
// has the stroke it drifts onto across that very gap: the line takes neither stroke, clean or
// ragged, at every resolution.
TEST_F(ConversionFootprintResolutionsTest, ALineDriftingBetweenTwoCloseStrokesTakesNeither) {
  struct Case {
    double pen, gap;  // mm
  };
  for (const Case c : {Case{0.1, 0.1}, Case{0.1, 0.2}, Case{0.2, 0.2}, Case{0.25, 0.25}}) {
    for (const double dpi : {150.0, 200.0, 300.0, 400.0, 600.0}) {
      const double mm = dpi / 25.4, pen = std::max(1.0, c.pen * mm);
      const double x0 = 0.1 * dpi, x1 = 1.1 * dpi, upper = 0.1 * dpi;
      const double lower = upper + pen + c.gap * mm;
      BitPicture clean(int(lower + 0.1 * dpi), int(1.2 * dpi));
      for (int y = 0; y < int(clean.rows); ++y) {
        for (int x = int(x0); x <= int(x1); ++x) {
          if (std::fabs(y - upper) <= pen / 2 || std::fabs(y - lower) <= pen / 2) clean.set(x, y, 1);
        }
      }
      for (const bool ragged : {false, true}) {
        const BitPicture page = ragged ? Ragged(clean, 3) : clean;
        const BitPicture taken =
            footprint_erasing::Taken(page, {{1, {x0, upper, x1, lower, pen}}});
        EXPECT_EQ(taken.blackCount(), 0u)
            << "pen " << c.pen << " mm, " << c.gap << " mm apart, " << dpi << " dpi, "
            << (ragged ? "ragged" : "clean");
      }
    }
  }
}

}  // namespace rastedit_conversion_footprint_resolutions_test
