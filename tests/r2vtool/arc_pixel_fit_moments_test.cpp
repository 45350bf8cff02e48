// A straight piece's moment sums gathered a row at a time are those of its pixels added one at a
// time: strokes of pens drawn in inches on sheets rendered at 150 to 600 dpi, clean and ragged,
// and rows out at the far edge of the grid the sums take, where their fields wrap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "raster/r2vtool/arc_pixel_fit_moments.h"

namespace r2vtool_arc_pixel_fit_moments_test {

namespace {

constexpr int kSeeds = 300;
constexpr double kLeastDpi = 150, kMostDpi = 600;
constexpr double kLeastPen = 0.004, kMostPen = 0.04;  // in
constexpr double kLongestStroke = 0.5;                 // in
constexpr double kRaggedEdge = 0.3;  // share of a ragged stroke's edge pixels left white

struct Pixel {
  std::uint16_t x, y;
};

// The pixels, row by row, of a straight stroke on the sheet; a ragged one loses pixels at its
// edges.
std::vector<Pixel> Stroke(std::mt19937& random, double sheetColumns, double sheetRows, double dpi,
                          bool ragged) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double pen = std::max(1.0, (kLeastPen + unit(random) * (kMostPen - kLeastPen)) * dpi);
  const double x0 = unit(random) * sheetColumns, y0 = unit(random) * sheetRows;
  const double angle = unit(random) * 2 * std::numbers::pi;
  const double length = unit(random) * kLongestStroke * dpi;
  const double x1 = std::clamp(x0 + length * std::cos(angle), 0.0, sheetColumns);
  const double y1 = std::clamp(y0 + length * std::sin(angle), 0.0, sheetRows);
  const double ux = x1 - x0, uy = y1 - y0, l2 = ux * ux + uy * uy;
  std::vector<Pixel> pixels;
  const double top = std::floor(std::min(y0, y1) - pen), bottom = std::ceil(std::max(y0, y1) + pen);
  const double left = std::floor(std::min(x0, x1) - pen), right = std::ceil(std::max(x0, x1) + pen);
  for (double y = top; y <= bottom; ++y) {
    for (double x = left; x <= right; ++x) {
      if (x < 0 || y < 0 || x > 65535 || y > 65535) continue;
      const double t = l2 > 0 ? std::clamp(((x - x0) * ux + (y - y0) * uy) / l2, 0.0, 1.0) : 0;
      const double off = std::hypot(x - x0 - t * ux, y - y0 - t * uy);
      if (off > pen / 2) continue;
      if (ragged && off > pen / 2 - 1 && unit(random) < kRaggedEdge) continue;
      pixels.push_back({std::uint16_t(x), std::uint16_t(y)});
    }
  }
  return pixels;
}

void ExpectSame(const RegresPoints& a, const RegresPoints& b) {
  const std::uint64_t left[] = {a.n, a.x, a.y, a.xx, a.yy, a.xy, a.xxx, a.yyy, a.xxy, a.xyy};
  const std::uint64_t right[] = {b.n, b.x, b.y, b.xx, b.yy, b.xy, b.xxx, b.yyy, b.xxy, b.xyy};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(left[k], right[k]) << "field " << k;
  EXPECT_TRUE(a.xxxx == b.xxxx);
  EXPECT_TRUE(a.yyyy == b.yyyy);
  EXPECT_TRUE(a.xxyy == b.xxyy);
}

// Row by row as the pixels come, into sums that already hold other strokes' pixels.
RegresPoints ByRows(const std::vector<Pixel>& pixels, RegresPoints sums) {
  for (std::size_t i = 0; i < pixels.size();) {
    ArcFitRowMoments row;
    const std::uint16_t y = pixels[i].y;
    for (; i < pixels.size() && pixels[i].y == y; ++i) row.Add(pixels[i].x);
    row.AddTo(&sums, y);
  }
  return sums;
}

RegresPoints OneAtATime(const std::vector<Pixel>& pixels, RegresPoints sums) {
  for (const Pixel& p : pixels) sums.Add(p.x, p.y);
  return sums;
}

TEST(ArcPixelFitMoments, RowsGiveTheSumsOfThePixelsOneAtATime) {
  for (int seed = 0; seed < kSeeds; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    const double dpi = kLeastDpi + unit(random) * (kMostDpi - kLeastDpi);
    // Sheets from A size to E size; every fourth one on a grid the sums' widths only just hold.
    const double width = seed % 4 == 3 ? 65536 / dpi : 11 + unit(random) * 33;
    const double height = seed % 4 == 3 ? 65536 / dpi : 8.5 + unit(random) * 25.5;
    const double columns = std::min(65535.0, width * dpi), rows = std::min(65535.0, height * dpi);
    RegresPoints plain, rowwise;
    for (int stroke = 0; stroke < 4; ++stroke) {
      const std::vector<Pixel> pixels = Stroke(random, columns, rows, dpi, seed % 2 == 1);
      plain = OneAtATime(pixels, plain);
      rowwise = ByRows(pixels, rowwise);
      ExpectSame(rowwise, plain);
    }
  }
}

// One long run on the grid's last row and column, many times over: the narrow fields wrap.
TEST(ArcPixelFitMoments, WrappingFieldsWrapAlike) {
  std::vector<Pixel> pixels;
  for (int pass = 0; pass < 64; ++pass) {
    for (std::uint32_t x = 0; x < 65536; x += 7) pixels.push_back({std::uint16_t(x), 65535});
    for (std::uint32_t y = 0; y < 65536; y += 5) pixels.push_back({65535, std::uint16_t(y)});
  }
  ExpectSame(ByRows(pixels, {}), OneAtATime(pixels, {}));
}

}  // namespace

}  // namespace r2vtool_arc_pixel_fit_moments_test
