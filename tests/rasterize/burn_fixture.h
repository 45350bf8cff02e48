// Strokes burnt into the editing fixture image (one drawing unit per pixel, one pixel per inch),
// judged by an independent rasterizer of the ideal figure: every point of the figure has a black
// pixel within one pixel, and every newly black pixel lies within the pen's reach plus one pixel.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "tests/commands/edit_fixture.h"

// A point of the pixel grid: x to the right, y down from the image's top edge.
struct GridPoint {
  double x, y;
};

// The ideal figure as polylines on the grid (curves finely sampled).
struct StrokeFigure {
  std::vector<std::vector<GridPoint>> paths;

  StrokeFigure& Segment(GridPoint a, GridPoint b) {
    paths.push_back({a, b});
    return *this;
  }
  // The curve through f(t) for t from t0 to t1.
  template <typename Curve>
  StrokeFigure& Sampled(Curve f, double t0, double t1, int steps = 720) {
    std::vector<GridPoint> path;
    for (int i = 0; i <= steps; ++i) path.push_back(f(t0 + (t1 - t0) * i / steps));
    paths.push_back(std::move(path));
    return *this;
  }

  double Distance(GridPoint p) const {
    double best = 1e18;
    for (const auto& path : paths) {
      for (std::size_t i = 0; i < path.size(); ++i) {
        const GridPoint a = path[i], b = path[std::min(i + 1, path.size() - 1)];
        const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
        const double t = length2 == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
        best = std::min(best, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
      }
    }
    return best;
  }
};

class BurnTest : public EditCommandTest {
 protected:
  void SetUp() override {
    EditCommandTest::SetUp();
    if (IsSkipped()) return;
    CurrentImageRecord->resolution = 1;
    CurrentImageRecord->unitsPerInch = 1;
  }

  // The drawing point of a grid point.
  static geoPoint World(GridPoint p) { return geoPoint{p.x, kHeight - p.y}; }

  // Runs the drawing between the engine's rasterize bracket; answers what the drawing answered.
  template <typename Draw>
  int Burn(Draw draw) {
    reditRasterizeColor black{};
    black.COLOR = 1;
    EXPECT_EQ(RasterEdit(REDIT_BEGIN_RASTERIZE, &black), 0);
    const int answer = draw();
    EXPECT_EQ(RasterEdit(REDIT_END_RASTERIZE, nullptr), 0);
    return answer;
  }

  // The pixels black now and white in the fixture.
  BitPicture Burnt() const {
    const BitPicture now = EnginePixels();
    BitPicture burnt(kHeight, kWidth);
    for (int r = 0; r < kHeight; ++r)
      for (int c = 0; c < kWidth; ++c) burnt.set(c, r, now.at(c, r) && !original.at(c, r));
    return burnt;
  }

  static bool BlackNear(const BitPicture& picture, GridPoint p, int reach = 1) {
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx) {
        const int c = static_cast<int>(std::floor(p.x)) + dx, r = static_cast<int>(std::floor(p.y)) + dy;
        if (c >= 0 && r >= 0 && c < kWidth && r < kHeight && picture.at(c, r)) return true;
      }
    return false;
  }

  // The burnt pixels against the figure drawn with the pen (the engine's pen is square: its
  // corners reach half the width times the root of two). Curves drawn as chords may also lie
  // `chordDeparture` pixels inside the figure, which is what their chord count allows.
  ::testing::AssertionResult Covers(const StrokeFigure& figure, double pen, double chordDeparture = 0) const {
    const BitPicture burnt = Burnt();
    int stray = 0, missed = 0;
    const double reach = pen / 2 * std::numbers::sqrt2 + 1 + chordDeparture;
    for (int r = 0; r < kHeight; ++r)
      for (int c = 0; c < kWidth; ++c)
        if (burnt.at(c, r) && figure.Distance(GridPoint{c + 0.5, r + 0.5}) > reach) ++stray;
    for (const auto& path : figure.paths) {
      for (std::size_t i = 0; i < path.size(); ++i) {
        const GridPoint a = path[i], b = path[std::min(i + 1, path.size() - 1)];
        const int steps = static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) * 2) + 1;
        for (int k = 0; k <= steps; ++k) {
          const GridPoint p{a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps};
          const bool onImage = p.x >= 0 && p.y >= 0 && p.x < kWidth && p.y < kHeight;
          if (onImage && !BlackNear(burnt, p)) ++missed;
        }
      }
    }
    if (stray == 0 && missed == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << stray << " pixels beyond the pen, " << missed
                                         << " figure points without a pixel";
  }

  int BurntCount() const {
    const BitPicture burnt = Burnt();
    int count = 0;
    for (int r = 0; r < kHeight; ++r)
      for (int c = 0; c < kWidth; ++c) count += burnt.at(c, r) ? 1 : 0;
    return count;
  }
};
