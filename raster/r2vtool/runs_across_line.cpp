#include "raster/r2vtool/runs_across_line.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "raster/r2vtool/ink_at.h"

namespace {

// The farthest a run is read across a level or upright line, pixels, with its readings across
// laid out beforehand: a wider record (a filled shape traced as a line) is read the plain way.
constexpr double kMostLaidOut = 256;

// The run through the pixel `black(0)` says is ink, `black(s)` saying it of step s across.
template <typename Black>
R2vRunAcross RunThrough(double most, Black black) {
  int low = 0, high = 0;
  while (low > -most && black(low - 1)) --low;
  while (high < most && black(high + 1)) ++high;
  return {low, high};
}

// The whole coordinate nearest v (halves away from zero) where it lies in 0 .. count - 1, and -1
// where it lies outside, as r2vInkAt places a pixel.
std::int64_t WholeInside(double v, std::uint32_t count) {
  return v > -0.5 && v < double(count) - 0.5 ? std::int64_t(r2vNearestWhole(v)) : -1;
}

}  // namespace

void r2vRunsAcrossSlantedLine(const TPicture* picture, R2vPoint a, R2vPoint u, double length,
                              double most, std::vector<R2vRunAcross>& runs) {
  const R2vPoint n{-u.y, u.x};
  runs.clear();
  // The steps across, n s, are the same at every t: laid out once. A run inside the picture
  // holds no more steps than the picture is wide and high.
  const int reach =
      int(std::clamp(std::ceil(most), 0.0, double(picture->columns) + double(picture->rows))) + 1;
  std::vector<R2vPoint> steps(std::size_t(2 * reach + 1));
  for (int s = -reach; s <= reach; ++s) steps[std::size_t(s + reach)] = n * double(s);
  const R2vPoint* stepAt = steps.data() + reach;
  for (double t = 0; t <= length; ++t) {
    const R2vPoint c = a + u * t;
    auto black = [&](int s) {
      const R2vPoint q = c + stepAt[s];
      return r2vInkAt(picture, q.x, q.y);
    };
    if (black(0)) runs.push_back(RunThrough(most, black));
  }
}

// A level or upright line (one of u's coordinates a zero) holds one coordinate of a + u t fixed
// along it, and n s adds a zero to the other: the pixel nearest a + u t + n s lies on the whole
// coordinate across nearest a + n s, for every t, and on the one along nearest a + u t, for
// every s. Both are rounded once, not once a pixel, and a row's tiles are looked up once.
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
  const std::uint32_t acrossCount = upright ? picture->columns : picture->rows;
  const std::uint32_t alongCount = upright ? picture->rows : picture->columns;
  std::vector<std::int64_t> across(std::size_t(2 * reach + 1));
  for (int s = -reach; s <= reach; ++s) {
    const R2vPoint q = a + n * double(s);
    across[std::size_t(s + reach)] = WholeInside(upright ? q.x : q.y, acrossCount);
  }
  const std::int64_t* acrossAt = across.data() + reach;
  // Across a level line the rows are the same at every step: their tiles are looked up once.
  std::vector<const TileSlot*> rows(across.size(), nullptr);
  for (std::size_t i = 0; i < across.size(); ++i) {
    if (!upright && across[i] >= 0) rows[i] = picture->rowDirectory[std::size_t(across[i]) / kTileSide];
  }
  const TileSlot* const* rowsAt = rows.data() + reach;
  runs.clear();
  for (double t = 0; t <= length; ++t) {
    const R2vPoint c = a + u * t;
    const std::int64_t along = WholeInside(upright ? c.y : c.x, alongCount);
    if (along < 0) continue;
    const auto fixed = std::uint32_t(along);
    if (upright) {
      const TileSlot* slots = picture->rowDirectory[fixed / kTileSide];
      auto black = [&](int s) {
        const std::int64_t x = acrossAt[s];
        return x >= 0 && r2vInkInSlot(slots[std::uint32_t(x) / kTileSide], std::uint32_t(x), fixed);
      };
      if (black(0)) runs.push_back(RunThrough(most, black));
    } else {
      const std::uint32_t tileColumn = fixed / kTileSide;
      auto black = [&](int s) {
        const TileSlot* slots = rowsAt[s];
        return slots != nullptr &&
               r2vInkInSlot(slots[tileColumn], fixed, std::uint32_t(acrossAt[s]));
      };
      if (black(0)) runs.push_back(RunThrough(most, black));
    }
  }
}

void r2vInkBesideLine(const TPicture* picture, R2vPoint a, R2vPoint u, double length,
                      double offset, std::vector<char>& ink) {
  const R2vPoint n{-u.y, u.x};
  const bool upright = u.x == 0, level = u.y == 0;
  ink.clear();
  if (!(upright || level)) {
    for (double t = 0; t <= length; ++t) {
      const R2vPoint q = a + u * t + n * offset;
      ink.push_back(r2vInkAt(picture, q.x, q.y));
    }
    return;
  }
  // As across a level or upright line above: the coordinate across is the same at every step,
  // and so is a level line's row of tiles.
  const R2vPoint beside = a + n * offset;
  const std::int64_t across = upright ? WholeInside(beside.x, picture->columns)
                                      : WholeInside(beside.y, picture->rows);
  if (across < 0) {
    for (double t = 0; t <= length; ++t) ink.push_back(0);
    return;
  }
  const auto fixed = std::uint32_t(across);
  if (upright) {
    const std::uint32_t tileColumn = fixed / kTileSide;
    for (double t = 0; t <= length; ++t) {
      const std::int64_t along = WholeInside((a + u * t).y, picture->rows);
      ink.push_back(along >= 0 &&
                    r2vInkInSlot(picture->rowDirectory[std::size_t(along) / kTileSide][tileColumn],
                                 fixed, std::uint32_t(along)));
    }
    return;
  }
  const TileSlot* slots = picture->rowDirectory[fixed / kTileSide];
  for (double t = 0; t <= length; ++t) {
    const std::int64_t along = WholeInside((a + u * t).x, picture->columns);
    ink.push_back(along >= 0 &&
                  r2vInkInSlot(slots[std::size_t(along) / kTileSide], std::uint32_t(along), fixed));
  }
}
