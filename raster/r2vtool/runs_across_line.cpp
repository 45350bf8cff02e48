#include "raster/r2vtool/runs_across_line.h"

#include <cmath>
#include <cstdint>

#include "raster/r2vtool/ink_at.h"

namespace {

// The farthest a run is read across a level or upright line, pixels, with its readings across
// laid out beforehand: a wider record (a filled shape traced as a line) is read the plain way.
constexpr double kMostLaidOut = 256;

// Whether the whole coordinates (x, y) lie in the picture and the pixel there is ink.
bool BlackAt(const TPicture* picture, double x, double y) {
  return x >= 0 && y >= 0 && x < double(picture->columns) && y < double(picture->rows) &&
         r2vInkAtPixel(picture, std::uint32_t(x), std::uint32_t(y));
}

// The run through the pixel `black(0)` says is ink, `black(s)` saying it of step s across.
template <typename Black>
R2vRunAcross RunThrough(double most, Black black) {
  int low = 0, high = 0;
  while (low > -most && black(low - 1)) --low;
  while (high < most && black(high + 1)) ++high;
  return {low, high};
}

}  // namespace

void r2vRunsAcrossSlantedLine(const TPicture* picture, R2vPoint a, R2vPoint u, double length,
                              double most, std::vector<R2vRunAcross>& runs) {
  const R2vPoint n{-u.y, u.x};
  runs.clear();
  for (double t = 0; t <= length; ++t) {
    const R2vPoint c = a + u * t;
    auto black = [&](double s) {
      const R2vPoint q = c + n * s;
      return BlackAt(picture, r2vRoundHalfAway(q.x), r2vRoundHalfAway(q.y));
    };
    if (black(0)) runs.push_back(RunThrough(most, black));
  }
}

// A level or upright line (one of u's coordinates a zero) holds one coordinate of a + u t fixed
// along it, and n s adds a zero to the other: the pixel nearest a + u t + n s lies on the whole
// coordinate across nearest a + n s, for every t, and on the one along nearest a + u t, for
// every s. Both are rounded once, not once a pixel.
void r2vRunsAcrossLine(const TPicture* picture, R2vPoint a, R2vPoint u, double length,
                       double most, std::vector<R2vRunAcross>& runs) {
  const bool upright = u.x == 0, level = u.y == 0;
  if (!(upright || level) || !(most < kMostLaidOut)) {
    r2vRunsAcrossSlantedLine(picture, a, u, length, most, runs);
    return;
  }
  const R2vPoint n{-u.y, u.x};
  // Steps across from -reach to reach cover every one RunThrough asks for.
  const int reach = int(std::ceil(most)) + 1;
  std::vector<double> across(std::size_t(2 * reach + 1));
  for (int s = -reach; s <= reach; ++s) {
    const R2vPoint q = a + n * double(s);
    across[std::size_t(s + reach)] = r2vRoundHalfAway(upright ? q.x : q.y);
  }
  runs.clear();
  for (double t = 0; t <= length; ++t) {
    const R2vPoint c = a + u * t;
    const double along = r2vRoundHalfAway(upright ? c.y : c.x);
    auto black = [&](int s) {
      const double over = across[std::size_t(s + reach)];
      return upright ? BlackAt(picture, over, along) : BlackAt(picture, along, over);
    };
    if (black(0)) runs.push_back(RunThrough(most, black));
  }
}
