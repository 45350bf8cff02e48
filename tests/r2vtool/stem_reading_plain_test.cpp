// The quick ways the stem fitting reads a page answer as the plain ways do, on drawings in inches
// with real pens at 150 to 600 dpi, clean and ragged: the bar a stem's ink off a line is, chosen
// looking at the highest-standing directions first, as chosen counting every direction's pen.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

#include "raster/r2vtool/short_bars.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_stem_reading_plain_test {

namespace {

using namespace fidelity;

constexpr double kMillimetre = 1 / 25.4;
constexpr double kResolutions[] = {150, 200, 300, 450, 600};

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
