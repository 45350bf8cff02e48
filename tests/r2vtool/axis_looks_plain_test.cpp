// The looks across a level or upright line gathered by whole pixels (each pixel across read once
// a step) find the runs of ink the reader of the ink across finds looking point by point, on
// sheets of random strokes drawn in inches with real pens at 150 to 600 dpi, clean and ragged,
// along lines placed and directed as recognition's records are.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "raster/picture/ink_across.h"
#include "raster/r2vtool/axis_looks.h"
#include "raster/r2vtool/r2v_unit.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_axis_looks_plain_test {

namespace {

using namespace fidelity;

constexpr double kMm = 1 / 25.4;  // inches
constexpr double kWidth = 1.8, kHeight = 1.4;  // inches

// Strokes of 0.1 to 1 mm pens, mostly level or upright as on a drawing, some at any slant.
BitPicture StrokeSheet(std::mt19937& random, double dpi, bool ragged) {
  std::uniform_real_distribution<double> across(0, kWidth * dpi), down(0, kHeight * dpi);
  std::uniform_real_distribution<double> pen(0.1 * kMm * dpi, 1.0 * kMm * dpi);
  std::uniform_real_distribution<double> reach(0.05 * dpi, kWidth * dpi);
  std::uniform_real_distribution<double> slant(0, std::numbers::pi);
  Figure f;
  for (int k = 0; k < 36; ++k) {
    const double x = across(random), y = down(random), l = reach(random);
    const unsigned way = random() % 4;
    const double a = way == 0 ? 0 : way == 1 ? std::numbers::pi / 2 : slant(random);
    f.strokes.push_back({x, y, x + l * std::cos(a), y + l * std::sin(a), pen(random)});
  }
  const BitPicture page = Render(f, int(kWidth * dpi), int(kHeight * dpi));
  return ragged ? RaggedEdges(page, unsigned(random())) : page;
}

// A coordinate in recognition's units (1/1024 px), a little beyond the sheet at times, now and
// then on a half pixel.
double RecordCoordinate(std::mt19937& random, double extent) {
  const double v = std::uniform_real_distribution<double>(-0.04 * extent, 1.04 * extent)(random);
  return random() % 5 == 0 ? std::floor(v) + 0.5 : std::round(v * kR2vUnit) / kR2vUnit;
}

bool SameRuns(const std::vector<InkRun>& x, const std::vector<InkRun>& y) {
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i].first != y[i].first || x[i].last != y[i].last || x[i].before != y[i].before ||
        x[i].after != y[i].after)
      return false;
  }
  return true;
}

TEST(AxisLooksPlain, RunsAcrossLevelAndUprightLinesAsLookedPointByPoint) {
  long looks = 0, runs = 0, edges = 0;
  for (const double dpi : {150.0, 200.0, 300.0, 400.0, 600.0}) {
    for (const bool ragged : {false, true}) {
      for (const unsigned seed : {3u, 4u}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi " << (ragged ? "ragged" : "clean")
                                        << " seed " << seed);
        std::mt19937 random(seed * 104729 + unsigned(dpi) * 3 + (ragged ? 1 : 0));
        const BitPicture page = StrokeSheet(random, dpi, ragged);
        TPicture* picture = MakePicture(page);
        std::uniform_real_distribution<double> pen(0.1 * kMm * dpi, 1.2 * kMm * dpi);
        for (int line = 0; line < 150; ++line) {
          // Ends as a record holds them, the direction their difference over their distance.
          const R2vPoint a{RecordCoordinate(random, page.columns), RecordCoordinate(random, page.rows)};
          const bool upright = random() % 2 == 0;
          const R2vPoint b = upright ? R2vPoint{a.x, RecordCoordinate(random, page.rows)}
                                     : R2vPoint{RecordCoordinate(random, page.columns), a.y};
          const double length = std::hypot(b.x - a.x, b.y - a.y);
          if (!(length > 0)) continue;
          const R2vPoint u = (b - a) * (1 / length), n{-u.y, u.x};
          // The reaches the passes look within: the half pen and a pixel, or three.
          const double reach = std::round(pen(random) * kR2vUnit) / kR2vUnit / 2 +
                               (random() % 2 == 0 ? 1 : 3);
          const auto axis = r2vAxisLooksOf(picture, a, u, n, reach);
          // More looks than a word holds (a pen over 25 px) are read point by point.
          if (!axis) {
            ASSERT_GT(std::floor(2 * reach / kInkLookStep) + 1, 64);
            continue;
          }
          for (double t = 0; t <= length; t += random() % 2 + 1) {
            std::vector<InkRun> quick, plain;
            InkAcrossRunsOfLooks(r2vAxisLooksAt(picture, a, u, *axis, t), axis->inside,
                                 axis->count, axis->from,
                                 [&](const InkRun& r) { quick.push_back(r); });
            const R2vPoint p = a + u * t;
            InkAcrossRuns(picture, p.x, p.y, n.x, n.y, reach,
                          [&](const InkRun& r) { plain.push_back(r); });
            ASSERT_TRUE(SameRuns(quick, plain))
                << "line " << a.x << "," << a.y << " to " << b.x << "," << b.y << " at " << t;
            ASSERT_EQ(quick.empty(), !InkAcrossAny(picture, p.x, p.y, n.x, n.y, reach));
            ++looks;
            runs += long(plain.size());
            for (const InkRun& r : plain) edges += r.before == InkRunEnd::kPictureEdge ||
                                                   r.after == InkRunEnd::kPictureEdge;
          }
        }
        // A slanted line has no looks by whole pixels.
        EXPECT_FALSE(r2vAxisLooksOf(picture, {10, 10}, {0.6, 0.8}, {-0.8, 0.6}, 4).has_value());
        FreeTPicture(picture);
      }
    }
  }
  // The looks met a fair amount of ink, some of it where the picture ends.
  EXPECT_GT(runs, looks / 20);
  EXPECT_GT(edges, 0);
}

}  // namespace

}  // namespace r2vtool_axis_looks_plain_test
