// The quick ways the stem fitting reads a page answer as the plain ways do, on sheets of random
// strokes drawn in inches with real pens at 150 to 600 dpi, clean and ragged: the black runs
// across a line and the ink beside it (a level or upright line's read with its coordinates
// across rounded once), as read pixel by pixel from each point rounded; and the bar a stem's ink off a line is, chosen looking at the
// highest-standing directions first, as chosen counting every direction's pen.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

#include "raster/r2vtool/ink_at.h"
#include "raster/r2vtool/r2v_unit.h"
#include "raster/r2vtool/runs_across_line.h"
#include "raster/r2vtool/short_bars.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_stem_reading_plain_test {

namespace {

using namespace fidelity;

constexpr double kMillimetre = 1 / 25.4;
constexpr double kSheet[2] = {2.0, 1.5};  // inches
constexpr double kResolutions[] = {150, 200, 300, 450, 600};

// A sheet of random strokes at dpi, most of them level or upright as on a drawing, pens of 0.1
// to 1 mm, with a few dots, into `f`; ragged as a scan where asked.
BitPicture RandomSheet(std::mt19937& random, double dpi, bool ragged, Figure& f) {
  std::uniform_real_distribution<double> x(0, kSheet[0] * dpi), y(0, kSheet[1] * dpi);
  std::uniform_real_distribution<double> pen(0.1 * kMillimetre, 1.0 * kMillimetre);
  std::uniform_real_distribution<double> span(0.05 * dpi, 1.2 * dpi);
  std::uniform_real_distribution<double> turn(0, 2 * std::numbers::pi);
  for (int k = 0; k < 40; ++k) {
    const double x0 = x(random), y0 = y(random), l = span(random);
    const int kind = int(random() % 3);
    const double a = kind == 0 ? 0 : kind == 1 ? std::numbers::pi / 2 : turn(random);
    f.strokes.push_back({x0, y0, x0 + l * std::cos(a), y0 + l * std::sin(a), pen(random) * dpi});
  }
  for (int k = 0; k < 6; ++k) f.discs.push_back({x(random), y(random), pen(random) * dpi});
  BitPicture page = Render(f, int(kSheet[0] * dpi), int(kSheet[1] * dpi));
  return ragged ? RaggedEdges(page, unsigned(random())) : page;
}

// A point in recognition's units (1/1024 px), sometimes on a half pixel, sometimes off the page.
R2vPoint RandomEnd(std::mt19937& random, double dpi) {
  std::uniform_real_distribution<double> x(-0.05 * kSheet[0] * dpi, 1.05 * kSheet[0] * dpi);
  std::uniform_real_distribution<double> y(-0.05 * kSheet[1] * dpi, 1.05 * kSheet[1] * dpi);
  R2vPoint p{std::round(x(random) * kR2vUnit) / kR2vUnit, std::round(y(random) * kR2vUnit) / kR2vUnit};
  if (random() % 4 == 0) p = {std::floor(p.x) + 0.5, std::floor(p.y) + 0.5};
  return p;
}

// The runs across the line read pixel by pixel, each point rounded to its whole coordinates and
// those looked up in the picture.
std::vector<R2vRunAcross> RunsReadPixelByPixel(const TPicture* picture, R2vPoint a, R2vPoint u,
                                               double length, double most) {
  const R2vPoint n{-u.y, u.x};
  auto black = [&](R2vPoint c, double s) {
    const R2vPoint q = c + n * s;
    const double x = r2vRoundHalfAway(q.x), y = r2vRoundHalfAway(q.y);
    return x >= 0 && y >= 0 && x < double(picture->columns) && y < double(picture->rows) &&
           r2vInkAtPixel(picture, std::uint32_t(x), std::uint32_t(y));
  };
  std::vector<R2vRunAcross> runs;
  for (double t = 0; t <= length; ++t) {
    const R2vPoint c = a + u * t;
    if (!black(c, 0)) continue;
    double low = 0, high = 0;
    while (low > -most && black(c, low - 1)) --low;
    while (high < most && black(c, high + 1)) ++high;
    runs.push_back({int(low), int(high)});
  }
  return runs;
}

TEST(StemReadingPlain, RunsAcrossLinesAsReadPixelByPixel) {
  long lines = 0, runs = 0, wide = 0, besideInk = 0;
  for (const double dpi : kResolutions) {
    for (const bool ragged : {false, true}) {
      for (const unsigned seed : {1u, 2u}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi, " << (ragged ? "ragged" : "clean")
                                        << ", seed " << seed);
        std::mt19937 random(seed * 7919 + unsigned(dpi) + (ragged ? 17 : 0));
        Figure f;
        const BitPicture page = RandomSheet(random, dpi, ragged, f);
        TPicture* picture = MakePicture(page);
        std::uniform_real_distribution<double> pen(0.1 * kMillimetre, 1.2 * kMillimetre);
        std::vector<R2vRunAcross> quick, slanted;
        std::vector<char> beside;
        for (int k = 0; k < 400; ++k) {
          // Half the lines start on a drawn stroke's axis (the figure's pixel centres lie half a
          // pixel on), as a record of it would.
          const Stroke& drawn = f.strokes[random() % f.strokes.size()];
          const R2vPoint a = random() % 2 == 0 ? RandomEnd(random, dpi)
                                               : R2vPoint{std::round((drawn.x0 - 0.5) * kR2vUnit) / kR2vUnit,
                                                          std::round((drawn.y0 - 0.5) * kR2vUnit) / kR2vUnit};
          // Level or upright either way, its direction made as a record's is: the difference of
          // its ends over their distance, which for some lengths leaves it a rounding short of 1.
          const double l = std::round(std::uniform_real_distribution<double>(1, 1.2 * dpi)(random) * kR2vUnit) / kR2vUnit;
          const double along = random() % 2 == 0 ? l : -l;
          // Level or upright but every fifth line, slanted by a hair or any amount.
          const int slant = int(random() % 5);
          const double tilt = random() % 2 == 0 ? 1.0 / 1024 : std::uniform_real_distribution<double>(-1, 1)(random) * along;
          const bool upright = random() % 2 == 0;
          const R2vPoint d = slant != 0 ? (upright ? R2vPoint{0, along} : R2vPoint{along, 0})
                                        : (upright ? R2vPoint{tilt, along} : R2vPoint{along, tilt});
          const double length = std::hypot(d.x, d.y);
          const R2vPoint u = d * (1 / length);
          const double most = pen(random) * dpi + 1;
          r2vRunsAcrossLine(picture, a, u, length, most, quick);
          const std::vector<R2vRunAcross> plain = RunsReadPixelByPixel(picture, a, u, length, most);
          r2vRunsAcrossSlantedLine(picture, a, u, length, most, slanted);
          ASSERT_EQ(slanted.size(), plain.size()) << "line from " << a.x << "," << a.y;
          for (std::size_t i = 0; i < plain.size(); ++i) {
            ASSERT_EQ(slanted[i].low, plain[i].low) << "line from " << a.x << "," << a.y << ", run " << i;
            ASSERT_EQ(slanted[i].high, plain[i].high) << "line from " << a.x << "," << a.y << ", run " << i;
          }
          // The ink a stray pixel and a half beyond the stroke's half pen either side, as the
          // lost stems look for it.
          for (const double offset : {most / 2 + 1.5, -most / 2 - 1.5}) {
            r2vInkBesideLine(picture, a, u, length, offset, beside);
            std::size_t step = 0;
            for (double t = 0; t <= length; ++t, ++step) {
              const R2vPoint q = a + u * t + R2vPoint{-u.y, u.x} * offset;
              const double x = r2vRoundHalfAway(q.x), y = r2vRoundHalfAway(q.y);
              const bool black = x >= 0 && y >= 0 && x < double(picture->columns) &&
                                 y < double(picture->rows) &&
                                 r2vInkAtPixel(picture, std::uint32_t(x), std::uint32_t(y));
              ASSERT_LT(step, beside.size());
              ASSERT_EQ(beside[step] != 0, black) << "line from " << a.x << "," << a.y << ", step " << step;
              besideInk += black;
            }
            ASSERT_EQ(step, beside.size());
          }
          ++lines;
          runs += long(plain.size());
          ASSERT_EQ(quick.size(), plain.size()) << "line from " << a.x << "," << a.y;
          for (std::size_t i = 0; i < plain.size(); ++i) {
            ASSERT_EQ(quick[i].low, plain[i].low) << "line from " << a.x << "," << a.y << ", run " << i;
            ASSERT_EQ(quick[i].high, plain[i].high) << "line from " << a.x << "," << a.y << ", run " << i;
            wide += plain[i].high - plain[i].low >= 3;
          }
        }
        FreeTPicture(picture);
      }
    }
  }
  // The lines crossed a fair amount of ink, much of it strokes several pixels wide.
  EXPECT_GT(runs, lines * 20);
  EXPECT_GT(wide, runs / 10);
  EXPECT_GT(besideInk, lines);
}

// A record whose pen is wider than the page (a filled shape traced as a line, a corrupt record)
// reads runs that end only at the page's edge: as read pixel by pixel, on pages of solid ink and
// of stripes, level, upright and slanted.
TEST(StemReadingPlain, RunsReachingPastThePageAsReadPixelByPixel) {
  struct Page {
    std::uint32_t columns, rows;
    int stripe;  // every stripe-th row white; 0 for solid ink
  };
  const Page pages[] = {{1, 1, 0}, {3, 7, 0}, {40, 2, 0}, {70, 70, 0}, {70, 45, 4}, {300, 9, 0}};
  const R2vPoint directions[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.6, 0.8}, {-0.28, 0.96}};
  long runs = 0;
  for (const Page& pg : pages) {
    BitPicture page{pg.rows, pg.columns};
    for (std::uint32_t y = 0; y < pg.rows; ++y) {
      for (std::uint32_t x = 0; x < pg.columns; ++x)
        page.set(x, y, pg.stripe == 0 || y % std::uint32_t(pg.stripe) != 0 ? 1 : 0);
    }
    TPicture* picture = MakePicture(page);
    for (const R2vPoint u : directions) {
      for (const double most : {255.5, 300.0, 1e3, 1e7}) {
        SCOPED_TRACE(testing::Message() << pg.columns << " x " << pg.rows << " page, direction "
                                        << u.x << "," << u.y << ", most " << most);
        const R2vPoint a{double(pg.columns) / 3, double(pg.rows) / 2};
        const double length = pg.columns + pg.rows;
        const std::vector<R2vRunAcross> plain = RunsReadPixelByPixel(picture, a, u, length, most);
        std::vector<R2vRunAcross> quick, slanted;
        r2vRunsAcrossLine(picture, a, u, length, most, quick);
        r2vRunsAcrossSlantedLine(picture, a, u, length, most, slanted);
        ASSERT_EQ(quick.size(), plain.size());
        ASSERT_EQ(slanted.size(), plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i) {
          EXPECT_EQ(quick[i].low, plain[i].low) << "run " << i;
          EXPECT_EQ(quick[i].high, plain[i].high) << "run " << i;
          EXPECT_EQ(slanted[i].low, plain[i].low) << "run " << i;
          EXPECT_EQ(slanted[i].high, plain[i].high) << "run " << i;
        }
        runs += long(plain.size());
      }
    }
    FreeTPicture(picture);
  }
  EXPECT_GT(runs, 1000);
}

// A stem `pen` wide leaving a line at `angle` degrees, reaching `reach` beyond its axis, drawn on
// the line in the middle of a small sheet; its ink off the line is handed to the fits.
struct StemCase {
  double dpi, linePen, stemPen, angle, reach, spin;
  bool ragged;
};

TEST(StemReadingPlain, BarsOffLinesAreChosenAsWhenEveryDirectionsPenIsCounted) {
  int cases = 0, bars = 0;
  for (const double dpi : kResolutions) {
    for (const bool ragged : {false, true}) {
      std::mt19937 random(unsigned(dpi) * 31 + (ragged ? 5 : 0));
      std::uniform_real_distribution<double> linePen(0.1 * kMillimetre, 0.35 * kMillimetre);
      std::uniform_real_distribution<double> stemPen(0.4 * kMillimetre, 1.2 * kMillimetre);
      std::uniform_real_distribution<double> angle(20, 160), reach(1.0 / 40, 1.0 / 8);
      std::uniform_real_distribution<double> spin(-180, 180);
      for (int k = 0; k < 40; ++k) {
        const StemCase s{dpi, linePen(random) * dpi, stemPen(random) * dpi, angle(random),
                         reach(random) * dpi, random() % 3 == 0 ? 0.0 : spin(random), ragged};
        SCOPED_TRACE(testing::Message() << dpi << " dpi, " << (ragged ? "ragged" : "clean")
                                        << ", case " << k);
        const double side = 0.5 * dpi, c = side / 2, arm = 0.18 * dpi;
        const double a = s.spin * std::numbers::pi / 180;
        const double b = (s.spin + s.angle) * std::numbers::pi / 180;
        Figure f;
        f.strokes.push_back({c - arm * std::cos(a), c - arm * std::sin(a), c + arm * std::cos(a),
                             c + arm * std::sin(a), s.linePen});
        f.strokes.push_back({c, c, c + s.reach * std::cos(b), c + s.reach * std::sin(b), s.stemPen});
        if (random() % 4 == 0) f.discs.push_back({c + s.reach * std::cos(b) + 2, c + s.reach * std::sin(b), s.stemPen});
        BitPicture page = Render(f, int(side), int(side));
        if (s.ragged) page = RaggedEdges(page, unsigned(random()));
        TPicture* picture = MakePicture(page);
        // The line's record in pixel centres (the figure's pixel centres lie half a pixel on).
        const R2vPoint from{f.strokes[0].x0 - 0.5, f.strokes[0].y0 - 0.5};
        const R2vPoint u{std::cos(a), std::sin(a)}, n{-u.y, u.x};
        const double length = 2 * arm, half = s.linePen / 2;
        std::vector<R2vPoint> off;
        for (std::uint32_t y = 0; y < page.rows; ++y) {
          for (std::uint32_t x = 0; x < page.columns; ++x) {
            const R2vPoint q{double(x), double(y)};
            if (page.at(x, y) == 0 || std::hypot(q.x - c, q.y - c) > s.reach + s.stemPen + 3) continue;
            const double across = Dot(q - from, n);
            if (std::fabs(across) > half + 1) off.push_back(q);
          }
        }
        const std::optional<R2vBar> quick = r2vBarOffLine(picture, off, from, u, length, half);
        const std::optional<R2vBar> plain =
            r2vBarOffLineCountingEvery(picture, off, from, u, length, half);
        FreeTPicture(picture);
        ++cases;
        ASSERT_EQ(quick.has_value(), plain.has_value());
        if (!plain) continue;
        ++bars;
        EXPECT_EQ(quick->from.x, plain->from.x);
        EXPECT_EQ(quick->from.y, plain->from.y);
        EXPECT_EQ(quick->to.x, plain->to.x);
        EXPECT_EQ(quick->to.y, plain->to.y);
        EXPECT_EQ(quick->width, plain->width);
      }
    }
  }
  // Stems long enough and clean enough to be bars came out as bars in a fair share of cases.
  EXPECT_GT(bars, cases / 5);
}

}  // namespace

}  // namespace r2vtool_stem_reading_plain_test
