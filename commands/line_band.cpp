/*
 * Widens a line into a rectangle by moving both ends half the width sideways.
 */
#include "commands/line_band.h"

#include <cmath>

#include "raster/picture/geometry/geo_lines.h"

void LineBandPolygon(const geoLine& line, geoPoint corners[4], double width) {
  const geoPoint first{line.x1, line.y1};
  const geoPoint second{line.x2, line.y2};
  const double direction = geoDirectionAngle(&first, &second);
  const double half = width * 0.5;
  // A line along +x with width 4 gives n = (0, 2).
  const double nx = -std::sin(direction) * half;
  const double ny = std::cos(direction) * half;
  corners[0] = {first.x + nx, first.y + ny};
  corners[1] = {first.x - nx, first.y - ny};
  // The minus side comes first here, otherwise the outline would cross itself.
  corners[2] = {second.x - nx, second.y - ny};
  corners[3] = {second.x + nx, second.y + ny};
}
