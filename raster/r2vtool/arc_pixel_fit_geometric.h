// The iterative least-squares circle of a set of pixels, as the arc fit takes it round by round.
#pragma once

#include <cmath>
#include <vector>

#include "raster/r2vtool/r2v_point.h"

struct PixelCircle {
  double x, y, radius;
};

// The sums a Gauss-Newton step of the circle fit takes over the pixels, about a centre (x, y):
// of d, u = -dx / d, v = -dy / d and their products, d being a pixel's distance from the centre;
// and whether a pixel lies on the centre.
struct DirectionSums {
  double sd = 0, su = 0, sv = 0, suu = 0, suv = 0, svv = 0, sud = 0, svd = 0;
  // A pixel on the centre has d = 0 and u, v infinite or undefined, so u * d is undefined and
  // leaves sud so: no pass need look for one. A sum undefined otherwise (a centre so far out
  // that d overflows) ends the fit as well.
  bool OnCentre() const { return std::isnan(sud); }
};

DirectionSums SumDirections(const std::vector<R2vPoint>& pixels, double x, double y);

// The circle whose radius is the pixels' mean distance from its centre and whose centre makes
// the squares of their distances from it least (Gauss-Newton from the given circle). A caller
// that fits the same pixels again from the circle a fit returned may keep that fit's sums about
// it (atEnd) and hand them back (atStart): the pass that takes them is then not made twice, and
// the circle is the same to the bit as without them.
bool FitGeometric(const std::vector<R2vPoint>& pixels, PixelCircle* c,
                  const DirectionSums* atStart = nullptr, DirectionSums* atEnd = nullptr);
