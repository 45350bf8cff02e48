// A sheet of raster figures for the offset and change commands, shown at one drawing unit per
// pixel with one pixel per drawing unit for typed distances: a horizontal and a vertical line, a
// circle and the upper half of another, all three pixels wide. Strokes that the commands draw are
// measured against ideal figures computed here.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "tests/commands/image_commands_fixture.h"

struct GridPoint {
  double x, y;  // pixel corners: x to the right, y down from the image's top edge
};

// An ideal figure: its distance function and points along it.
struct Figure {
  std::function<double(GridPoint)> distance;
  std::vector<GridPoint> samples;
};

inline Figure SegmentFigure(GridPoint a, GridPoint b) {
  Figure figure;
  figure.distance = [a, b](GridPoint p) {
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    const double t = length2 == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
  };
  const int steps = int(std::hypot(b.x - a.x, b.y - a.y) * 2) + 1;
  for (int i = 0; i <= steps; ++i) figure.samples.push_back({a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps});
  return figure;
}

// The arc centred at c from angle a0 counter-clockwise to a1 as the drawing shows it (y upwards).
inline Figure ArcFigure(GridPoint c, double r, double a0, double a1) {
  while (a1 <= a0) a1 += 2 * std::numbers::pi;
  const auto at = [c, r](double a) { return GridPoint{c.x + r * std::cos(a), c.y - r * std::sin(a)}; };
  Figure figure;
  figure.distance = [=](GridPoint p) {
    double a = std::atan2(c.y - p.y, p.x - c.x);
    while (a < a0) a += 2 * std::numbers::pi;
    if (a <= a1) return std::fabs(std::hypot(p.x - c.x, p.y - c.y) - r);
    const GridPoint s = at(a0), e = at(a1);
    return std::min(std::hypot(p.x - s.x, p.y - s.y), std::hypot(p.x - e.x, p.y - e.y));
  };
  const int steps = int(r * (a1 - a0) * 2) + 1;
  for (int i = 0; i <= steps; ++i) figure.samples.push_back(at(a0 + (a1 - a0) * i / steps));
  return figure;
}

inline Figure CircleFigure(GridPoint c, double r) { return ArcFigure(c, r, 0, 2 * std::numbers::pi); }

inline Figure UnionFigure(const Figure& a, const Figure& b) {
  Figure figure;
  figure.distance = [a, b](GridPoint p) { return std::min(a.distance(p), b.distance(p)); };
  figure.samples = a.samples;
  figure.samples.insert(figure.samples.end(), b.samples.begin(), b.samples.end());
  return figure;
}

class FigureSheetTest : public ImageCommandTest {
 protected:
  static constexpr int kWidth = 260;
  static constexpr int kHeight = 200;
  static constexpr double kPen = 3;
  // The width the engine finds for a 3-pixel stroke, one above its most frequent run width: what
  // the commands draw with.
  static constexpr double kFoundPen = 4;
  // The horizontal line: rows 59..61, columns 30..169; its middle is y = 60.5.
  static constexpr GridPoint kLineLeft{30, 60.5}, kLineRight{170, 60.5};
  // The vertical line: columns 239..241, rows 10..89.
  static constexpr GridPoint kColumnTop{240.5, 10}, kColumnBottom{240.5, 90};
  static constexpr GridPoint kCircleCentre{190, 140};
  static constexpr double kCircleRadius = 20;
  // The upper half (as the drawing shows it) of a circle.
  static constexpr GridPoint kArcCentre{80, 150};
  static constexpr double kArcRadius = 25;

  void SetUp() override {
    ImageCommandTest::SetUp();
    if (IsSkipped()) return;
    sheet = BitPicture(kHeight, kWidth);
    const Figure figures[] = {SegmentFigure({30, 60.5}, {170, 60.5}), SegmentFigure({240.5, 10}, {240.5, 90}),
                              CircleFigure(kCircleCentre, kCircleRadius),
                              ArcFigure(kArcCentre, kArcRadius, 0, std::numbers::pi)};
    for (int r = 0; r < kHeight; ++r)
      for (int c = 0; c < kWidth; ++c) {
        const GridPoint p{c + 0.5, r + 0.5};
        for (const Figure& figure : figures)
          if (figure.distance(p) <= kPen / 2) sheet.set(c, r, 1);
      }
    // The line ends square.
    for (int r = 59; r <= 61; ++r) {
      for (int c = 28; c < 30; ++c) sheet.set(c, r, 0);
      for (int c = 170; c < 172; ++c) sheet.set(c, r, 0);
    }
    Activate(sheet, 100);
    // Typed distances are pixels.
    CurrentImageRecord->resolution = 1;
    CurrentImageRecord->unitsPerInch = 1;
  }

  std::wstring At(GridPoint p) const { return ImageCommandTest::At(p.x, p.y); }

  // The pixels black now that were white on the sheet lie within the pen of the figure, and every
  // point of the figure has a black pixel within one pixel.
  ::testing::AssertionResult Covers(const Figure& figure, double pen = kFoundPen) {
    const BitPicture now = EnginePixels();
    int stray = 0, missed = 0;
    for (int r = 0; r < kHeight; ++r)
      for (int c = 0; c < kWidth; ++c)
        if (now.at(c, r) && !sheet.at(c, r) && figure.distance({c + 0.5, r + 0.5}) > pen / 2 * std::numbers::sqrt2 + 1)
          ++stray;
    for (const GridPoint& p : figure.samples) {
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int c = int(std::floor(p.x)) + dx, r = int(std::floor(p.y)) + dy;
          near = c >= 0 && r >= 0 && c < kWidth && r < kHeight && now.at(c, r);
        }
      missed += !near;
    }
    if (stray == 0 && missed == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << stray << " new pixels beyond the pen, " << missed
                                         << " figure points without a pixel";
  }

  // No black pixel in the box of columns x0..x1 and rows y0..y1.
  static bool WhiteBox(const BitPicture& picture, int x0, int y0, int x1, int y1) {
    for (int r = y0; r <= y1; ++r)
      for (int c = x0; c <= x1; ++c)
        if (picture.at(c, r)) return false;
    return true;
  }
  static int Count(const BitPicture& picture, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int r = y0; r <= y1; ++r)
      for (int c = x0; c <= x1; ++c) n += picture.at(c, r);
    return n;
  }

  BitPicture sheet;
};
