/*
 * Fixes once which pixels the looks across a level or upright line fall on, then answers each step
 * along it by merging the look masks of the black ones. Both calls must be given the same a and u,
 * since the pixels across are worked out from them.
 */
#include "raster/r2vtool/axis_looks.h"

#include <cmath>

#include "raster/picture/ink_across.h"
#include "raster/r2vtool/ink_at.h"

std::optional<R2vAxisLooks> r2vAxisLooksOf(const TPicture* picture, R2vPoint a, R2vPoint u,
                                           R2vPoint n, double reach) {
  const bool level = u.y == 0, plumb = u.x == 0;
  const int count = static_cast<int>(std::floor(2 * reach / kInkLookStep)) + 1;
  // At half a pixel a look, a reach of 15.75 gives 64 looks, the most the masks hold; 16 gives 65
  // and no answer.
  if ((!level && !plumb) || count > 64) return std::nullopt;
  R2vAxisLooks axis{};
  axis.level = level, axis.from = -reach, axis.count = count;
  // At t = 0 the coordinate across is the one every t gets: u's other part is zero, so the
  // step along adds nothing to it, and the normal's part along is zero too.
  for (int k = 0; k < count; ++k) {
    const R2vPoint p = a + n * (axis.from + kInkLookStep * k);
    if (!r2vInsidePicture(picture, level ? 0 : p.x, level ? p.y : 0)) continue;
    axis.inside |= std::uint64_t{1} << k;
    const std::uint32_t pixel = r2vNearestWhole(level ? p.y : p.x);
    // The coordinate across moves one way with k, so looks sharing a pixel are neighbours and
    // comparing with the last entry is enough.
    if (axis.pixels == 0 || axis.across[axis.pixels - 1] != pixel) {
      axis.across[axis.pixels] = pixel;
      axis.looks[axis.pixels++] = 0;
    }
    axis.looks[axis.pixels - 1] |= std::uint64_t{1} << k;
  }
  return axis;
}

std::uint64_t r2vAxisLooksAt(const TPicture* picture, R2vPoint a, R2vPoint u,
                             const R2vAxisLooks& axis, double t) {
  const R2vPoint base = a + u * t;
  const double v = axis.level ? base.x : base.y;
  // Only the coordinate along is tested, as pixels across outside the picture were never stored.
  if (!r2vInsidePicture(picture, axis.level ? v : 0, axis.level ? 0 : v)) return 0;
  const std::uint32_t along = r2vNearestWhole(v);
  std::uint64_t looks = 0;
  for (int i = 0; i < axis.pixels; ++i) {
    const bool ink = axis.level ? r2vInkAtPixel(picture, along, axis.across[i])
                                : r2vInkAtPixel(picture, axis.across[i], along);
    if (ink) looks |= axis.looks[i];
  }
  return looks;
}
