/*
 * Finds where two lines in space meet by solving for a parameter on each, then checks that both
 * parameters give the same point. The result is written only on success.
 */
#include "platform/host/database/intersections.h"

#include <cmath>

#include "platform/host/database/geometry_types.h"

int zcdbInters(const zds_point from1, const zds_point to1, const zds_point from2,
               const zds_point to2, int testOn, zds_point result) {
  ZcGePoint3d p(from1[0], from1[1], from1[2]), q(from2[0], from2[1], from2[2]);
  ZcGeVector3d r = ZcGePoint3d(to1[0], to1[1], to1[2]) - p;
  ZcGeVector3d s = ZcGePoint3d(to2[0], to2[1], to2[2]) - q;
  ZcGeVector3d normal = r.crossProduct(s);
  double area = normal.dotProduct(normal);
  // The squared sine of the angle is compared, so lines count as parallel below a sine of about
  // 1e-12. A line whose two points coincide ends here too.
  if (area <= 1e-24 * r.dotProduct(r) * s.dotProduct(s) || area == 0) return RTNONE;
  // Solve p + t r = q + u s in the plane both directions span.
  ZcGeVector3d qp = q - p;
  double t = qp.crossProduct(s).dotProduct(normal) / area;
  double u = qp.crossProduct(r).dotProduct(normal) / area;
  ZcGePoint3d onFirst = p + r * t, onSecond = q + s * u;
  double size = std::fmax(1.0, std::fmax(r.length(), s.length()));
  if (!onFirst.isEqualTo(onSecond, ZcGeTol{1e-9 * size, 1e-12})) return RTNONE;  // skew lines
  const double slack = 1e-12;
  if (testOn && (t < -slack || t > 1 + slack || u < -slack || u > 1 + slack)) return RTNONE;
  result[0] = onFirst.x;
  result[1] = onFirst.y;
  result[2] = onFirst.z;
  return RTNORM;
}
