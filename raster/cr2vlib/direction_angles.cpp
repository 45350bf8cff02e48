#include "raster/cr2vlib/direction_angles.h"

#include <cmath>
#include <numbers>

float angle_between_directions(int apexX, int apexY, int x1, int y1, int x2, int y2) {
  if ((x1 == apexX && y1 == apexY) || (x2 == apexX && y2 == apexY)) return 0.0f;
  double a1 = std::atan2(double(y1) - apexY, double(x1) - apexX);
  double a2 = std::atan2(double(y2) - apexY, double(x2) - apexX);
  if (a2 < a1) return float(a1 - a2);
  return float(2.0 * std::numbers::pi - (a2 - a1));
}
