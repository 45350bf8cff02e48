/*
 * Searches a square of pixels round the centre for the nearest black one whose kinds meet the mode
 * mask, and reports its corner and one kind bit through the output pointers.
 */
#include "tests/snaps/scripted_raster_snap.h"

#include <cmath>
#include <cstdint>

#include "raster/picture/pixel_access.h"
#include "raster/rastedit/redit_backends.h"

namespace {

int Black(TPicture* picture, long x, long y) {
  // Pixels off the picture read as white, so neighbours can be counted at its edge.
  if (x < 0 || y < 0 || x >= long(picture->columns) || y >= long(picture->rows)) return 0;
  const double point[2] = {double(x), double(y)};
  return GetPixelAtTPicture(picture, point);
}

// The kinds a black pixel stands for: 1 line end, 2 junction, 4 and 8 always.
int KindsAt(TPicture* picture, long x, long y) {
  int neighbours = 0;
  for (long dy = -1; dy <= 1; ++dy)
    for (long dx = -1; dx <= 1; ++dx)
      if ((dx != 0 || dy != 0) && Black(picture, x + dx, y + dy)) ++neighbours;
  int kinds = 4 | 8;
  if (neighbours == 1) kinds |= 1;
  if (neighbours >= 3) kinds |= 2;
  return kinds;
}

}  // namespace

int ScriptedRasterSnap(TPicture* picture, const geoPoint* centre, double aperture, int mode,
                 geoPoint* point, std::int32_t* kind) {
  *kind = 0;
  const double reach2 = aperture * aperture;
  double best = reach2;
  const long reach = long(std::ceil(aperture));
  const long cx = long(std::floor(centre->x)), cy = long(std::floor(centre->y));
  for (long y = cy - reach; y <= cy + reach; ++y)
    for (long x = cx - reach; x <= cx + reach; ++x) {
      if (!Black(picture, x, y)) continue;
      // A line end has kinds 13; with mode 5 wanted is 5, and its lowest bit, 1, is reported.
      const int wanted = KindsAt(picture, x, y) & mode;
      if (wanted == 0) continue;
      const double d2 = (x - centre->x) * (x - centre->x) + (y - centre->y) * (y - centre->y);
      // Cuts the square to a disc, rim included. On a tie the first pixel scanned stays.
      if (d2 > reach2 || (*kind != 0 && d2 >= best)) continue;
      best = d2;
      *point = geoPoint{double(x), double(y)};
      *kind = wanted & -wanted;  // the most particular kind found there
    }
  // Also 1 when nothing was found: *kind is then 0 and *point untouched.
  return 1;
}

void InstallScriptedRasterSnap() { ReditBackends().objectSnap = ScriptedRasterSnap; }
