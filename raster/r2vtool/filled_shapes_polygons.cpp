// Fitting a convex polygon of few corners on pixel centres to a shape's pixels, and the tests
// on that polygon (filled, a strip, a small shape on a line, thin strokes over gaps).
#include "raster/r2vtool/filled_shapes_walk.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

namespace filled_shapes {

namespace {

// How far a shape's pixel centre may fall outside its filled polygon when a corner goes: half a
// pixel, so that the polygon still reaches every pixel it stands for and draws the shape whole
// (the erasing's kOffPolygon would leave a pixel undrawn that it erases).
constexpr double kCornerCut = 0.5;

// The pixels of a shape, beside one in fifty, that may fall beyond kCornerCut of its polygon:
// so few the drawing hardly shows them, and one filled triangle may serve for a head.
constexpr std::size_t kUndrawn = 2;

// The most corners of a filled polygon written for a shape: enough for a note head, an
// arrowhead or a plate, and for a round marker up to about 21 px across on a ragged scan.
constexpr std::size_t kMostCorners = 12;

// How far the sides of a round marker's polygon are let stray inside its rim when the corners it
// may have are counted: a quarter pixel, not kCornerCut. The polygon's corners are its hull's
// pixel centres, not the best points on the rim, and dropped one at a time they keep up to a
// third more than the fewest (a dot 0.12 in across at 300 dpi keeps 15 where 14 would do).
constexpr double kMarkerStray = kCornerCut / 2;

// How far a marker's pixel centres may lie beyond its rim on a scan: a ragged pixel beside the
// rim, diagonally, and the stray pixel of the line's stroke where it leaves the marker.
constexpr double kMarkerRagged = std::numbers::sqrt2 + kStray;

// A marker's strokes left to it (see FitMarkerBody): the least depth of its deepest ink beyond
// the walking line's pen, pixels; the most ink beyond its reach, against the ink within; how far
// beyond its polygon its rim is read (past the pixel the erasing takes about it, and a ragged
// one); and the most share of that rim that ink may cover.
constexpr double kBodyDeeper = kStray;
constexpr double kMostLeftOut = 0.5;
constexpr double kOutsideRim = 2.5;
constexpr double kRimInk = 1.0 / 3;

// The share of white pixels inside a filled polygon, a pixel in from its rim, above which (and
// at least kFewestHoles of them) it covers a gap between strokes, not a filled shape.
constexpr double kHoles = 0.2;
constexpr int kFewestHoles = 4;

// The most corners of a shape's hull that its filled polygon is sought among.
constexpr std::size_t kHullCorners = 96;

// The top and bottom point of each column of whole-coordinate points, in order of x then y;
// empty when a point lies off whole coordinates or beyond 2^24, where the hull's cross products
// might round, or when fewer than three points would be left. The points between lie on the
// segment joining their column's two and are no corner of the hull (the hull drops points on its
// sides too), so the hull of these is the hull of all, and shapes of thousands of pixels need
// no sort.
std::vector<R2vPoint> ColumnEnds(const std::vector<R2vPoint>& points) {
  constexpr double kExact = 1 << 24;
  double left = kExact, right = -kExact;
  for (const R2vPoint& p : points) {
    if (!(std::fabs(p.x) < kExact && std::fabs(p.y) < kExact) || p.x != std::floor(p.x) ||
        p.y != std::floor(p.y))
      return {};
    left = std::min(left, p.x), right = std::max(right, p.x);
  }
  if (points.empty() || right - left > 4 * double(points.size())) return {};
  const std::size_t columns = std::size_t(right - left) + 1;
  std::vector<double> top(columns, kExact), bottom(columns, -kExact);
  for (const R2vPoint& p : points) {
    const std::size_t c = std::size_t(p.x - left);
    top[c] = std::min(top[c], p.y), bottom[c] = std::max(bottom[c], p.y);
  }
  std::vector<R2vPoint> ends;
  for (std::size_t c = 0; c < columns; ++c) {
    if (top[c] > bottom[c]) continue;
    ends.push_back({left + double(c), top[c]});
    if (bottom[c] > top[c]) ends.push_back({left + double(c), bottom[c]});
  }
  if (ends.size() < 3) return {};
  return ends;
}

// The hull with corners gone, the one cutting off the least first, while no pixel off the stroke
// falls farther than `reach` outside.
std::vector<R2vPoint> DropCorners(std::vector<R2vPoint> hull, const std::vector<R2vPoint>& off,
                               double reach) {
  while (hull.size() > 3) {
    double least = -1;
    std::size_t cut = 0;
    for (std::size_t i = 0; i < hull.size(); ++i) {
      const R2vPoint p = hull[(i + hull.size() - 1) % hull.size()], q = hull[i],
                  r = hull[(i + 1) % hull.size()];
      const double area = std::fabs(Cross(p, q, r)) / 2;
      if (least >= 0 && area >= least) continue;
      const R2vPoint cap[3] = {p, q, r};
      bool fits = true;
      for (const R2vPoint& x : off) {
        if (InTriangle(x, cap) && DistanceToSegment(x, p, r) > reach) {
          fits = false;
          break;
        }
      }
      if (fits) least = area, cut = i;
    }
    if (least < 0) break;
    hull.erase(hull.begin() + std::ptrdiff_t(cut));
  }
  return hull;
}

// The most corners of the filled polygon for the shape whose pixels off the line's stroke are
// `off`: kMostCorners, or for a shape no wider than the largest round marker (`largestMarker`
// pixels across, and kMarkerRagged each side) as many as that marker's rim needs. A side
// spanning an angle a of a circle of radius r strays r (1 - cos(a / 2)) inside it, so the rim
// needs pi / acos(1 - stray / r) corners: at 600 dpi a marker 0.1 in across is 60 px and needs
// about 20.
std::size_t MostCorners(const std::vector<R2vPoint>& off, double largestMarker) {
  const double radius = largestMarker / 2;
  if (!(radius > kMarkerStray)) return kMostCorners;
  const std::vector<R2vPoint> hull = Hull(off);
  for (std::size_t i = 0; i < hull.size(); ++i) {
    for (std::size_t j = i + 1; j < hull.size(); ++j) {
      if (std::hypot(hull[j].x - hull[i].x, hull[j].y - hull[i].y) >
          largestMarker + 2 * kMarkerRagged)
        return kMostCorners;
    }
  }
  const double corners = std::ceil(std::numbers::pi / std::acos(1 - kMarkerStray / radius));
  return std::max(kMostCorners, std::size_t(corners));
}

}  // namespace

// The convex hull of the points, its corners in order, without repeated corners.
std::vector<R2vPoint> Hull(const std::vector<R2vPoint>& given) {
  // A shape's pixels are copied only where their column ends do not stand for them.
  std::vector<R2vPoint> points = ColumnEnds(given);
  if (points.empty()) {
    points = given;
    std::sort(points.begin(), points.end(),
              [](R2vPoint a, R2vPoint b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  }
  if (points.size() < 3) return points;
  std::vector<R2vPoint> hull(2 * points.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  hull.resize(k - 1);
  return hull;
}

// Whether q lies in the convex polygon or within `reach` of it.
bool InsidePolygon(const std::vector<R2vPoint>& polygon, R2vPoint q, double reach) {
  double turn = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i)
    turn += Cross(polygon[0], polygon[i], polygon[(i + 1) % polygon.size()]);
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const R2vPoint p = polygon[i], r = polygon[(i + 1) % polygon.size()];
    if (Cross(p, r, q) * turn < 0 && DistanceToSegment(q, p, r) > reach) return false;
  }
  return true;
}

// The convex polygon's area and rim.
std::pair<double, double> AreaAndRim(const std::vector<R2vPoint>& polygon) {
  double area = 0, rim = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const R2vPoint p = polygon[i], q = polygon[(i + 1) % polygon.size()];
    area += p.x * q.y - q.x * p.y;
    rim += std::hypot(q.x - p.x, q.y - p.y);
  }
  return {std::fabs(area) / 2, rim};
}

// Whether `pixels` pixels fill at least kFilled of their hull: a filled shape, not strokes.
bool Filled(const std::vector<R2vPoint>& hull, std::size_t pixels) {
  const auto [area, rim] = AreaAndRim(hull);
  return double(pixels) >= kFilled * (area + rim / 2);
}

// Whether white paper lies inside the convex polygon, a pixel in from its rim, on more than
// kHoles of the pixels there. Two close strokes whose ragged edges bridge the gap between them
// fill their hull as a filled shape does, but the gap runs through the middle; a filled shape's
// ragged edge lies on its rim.
bool HolesInside(TPicture* picture, const std::vector<R2vPoint>& polygon) {
  double left = polygon[0].x, right = left, top = polygon[0].y, bottom = top, turn = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    left = std::min(left, polygon[i].x), right = std::max(right, polygon[i].x);
    top = std::min(top, polygon[i].y), bottom = std::max(bottom, polygon[i].y);
    turn += Cross(polygon[0], polygon[i], polygon[(i + 1) % polygon.size()]);
  }
  const double sense = turn < 0 ? -1 : 1;
  int inside = 0, white = 0;
  for (double y = std::ceil(top); y <= bottom; ++y) {
    for (double x = std::ceil(left); x <= right; ++x) {
      // A pixel inside lies at least a pixel from every side's line.
      bool deep = true;
      for (std::size_t i = 0; i < polygon.size() && deep; ++i) {
        const R2vPoint p = polygon[i], q = polygon[(i + 1) % polygon.size()];
        const double side = std::hypot(q.x - p.x, q.y - p.y);
        deep = side > 0 && sense * Cross(p, q, {x, y}) >= side;
      }
      if (!deep) continue;
      ++inside;
      white += !r2vInkAt(picture, x, y);
    }
  }
  return white >= kFewestHoles && double(white) > kHoles * inside;
}

// Whether the shape (`pixels`, written as the convex `polygon`) is thin strokes over the white
// between them, not a filled shape: none of its pixels has ink all round (every pixel lies
// beside white paper, as along strokes a pixel or two wide), and white paper lies on more than
// kHoles of the pixels the polygon covers, and on kFewestHoles of them at least. Where thin
// strokes lie a pixel or three apart (a dense wave, the crest where its two sides meet), their
// ragged edges bridge the white between them, so that their ink fills its hull as a filled shape
// does; the white between them still runs through the polygon. A filled shape has ink all round
// inside it, or else (a thin plate, a small head) white only where its ragged rim lies.
bool ThinStrokesOverGaps(TPicture* picture, const std::vector<R2vPoint>& pixels,
                         const std::vector<R2vPoint>& polygon) {
  for (const R2vPoint& q : pixels) {
    bool inked = true;
    for (int dy = -1; dy <= 1 && inked; ++dy) {
      for (int dx = -1; dx <= 1 && inked; ++dx) inked = r2vInkAt(picture, q.x + dx, q.y + dy);
    }
    if (inked) return false;
  }
  const Covered covered = CoveredBy(picture, polygon);
  const std::size_t white = covered.pixels - covered.ink;
  return white >= std::size_t(kFewestHoles) && double(white) > kHoles * double(covered.pixels);
}

// The pixel centres within the convex polygon, and how many of them are ink.
Covered CoveredBy(const TPicture* picture, const std::vector<R2vPoint>& polygon) {
  const auto [left, top, right, bottom] = BoxAbout(polygon);
  Covered covered;
  for (double y = std::ceil(top); y <= bottom; ++y) {
    for (double x = std::ceil(left); x <= right; ++x) {
      if (!InsidePolygon(polygon, {x, y}, 0)) continue;
      ++covered.pixels;
      covered.ink += r2vInkAt(picture, x, y);
    }
  }
  return covered;
}

// The convex polygon of at most MostCorners corners, on the shape's pixel centres, that the
// shape (`pixels` pixels within `hull`) fills: each pixel off the line's stroke within
// kOffPolygon of it, and the shape's pixels about as many as the polygon's own. Where more than
// a few of them (kUndrawn) fall beyond kCornerCut, the polygon that keeps them all within
// kCornerCut serves instead (more corners, more filled triangles) if there is one. The line's
// stroke takes the rest (a tip narrower than the pen). Empty when the shape is no such polygon
// (a ring, a hook, a wedge of strokes).
std::vector<R2vPoint> FitPolygon(const std::vector<R2vPoint>& hull, std::size_t pixels,
                              const std::vector<R2vPoint>& off, double largestMarker) {
  if (hull.size() < 3 || hull.size() > kHullCorners) return {};
  std::vector<R2vPoint> loose;
  std::size_t most = 0;  // MostCorners, read once a polygon has more than kMostCorners
  for (const double reach : {kOffPolygon, kCornerCut}) {
    std::vector<R2vPoint> polygon = DropCorners(hull, off, reach);
    if (polygon.size() > kMostCorners && most == 0) most = MostCorners(off, largestMarker);
    if (polygon.size() > std::max(most, kMostCorners)) continue;
    const auto [area, rim] = AreaAndRim(polygon);
    // A polygon with corners on pixel centres holds about its area and half its rim in pixels.
    if (area < 1 || double(pixels) < 0.8 * (area + rim / 2)) continue;
    const auto beyond = std::count_if(off.begin(), off.end(), [&](R2vPoint q) {
      return !InsidePolygon(polygon, q, kCornerCut);
    });
    if (std::size_t(beyond) <= kUndrawn + off.size() / 50) return polygon;
    if (loose.empty()) loose = std::move(polygon);
  }
  return loose;
}

// Whether every pixel centre within `radius` of the centre lies in the convex polygon.
bool HoldsDisc(const std::vector<R2vPoint>& polygon, R2vPoint centre, double radius) {
  for (double y = std::ceil(centre.y - radius); y <= centre.y + radius; ++y) {
    for (double x = std::ceil(centre.x - radius); x <= centre.x + radius; ++x) {
      if (std::hypot(x - centre.x, y - centre.y) <= radius && !InsidePolygon(polygon, {x, y}))
        return false;
    }
  }
  return true;
}

// Whether ink lies kOutsideRim beyond the convex polygon's rim on more than kRimInk of it: the
// rest of a marker that lines part, not the few strokes that leave a whole one.
bool InkAlongRim(const TPicture* picture, const std::vector<R2vPoint>& polygon) {
  double turn = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i)
    turn += Cross(polygon[0], polygon[i], polygon[(i + 1) % polygon.size()]);
  const double outwards = turn > 0 ? 1 : -1;
  int samples = 0, ink = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const R2vPoint p = polygon[i], q = polygon[(i + 1) % polygon.size()];
    const double side = std::hypot(q.x - p.x, q.y - p.y);
    if (side == 0) continue;
    const R2vPoint n{outwards * (q.y - p.y) / side, -outwards * (q.x - p.x) / side};
    for (double t = 0.5; t < side; ++t) {
      const double x = p.x + (q.x - p.x) * t / side + n.x * kOutsideRim;
      const double y = p.y + (q.y - p.y) * t / side + n.y * kOutsideRim;
      ++samples;
      ink += r2vInkAt(picture, r2vRoundHalfAway(x), r2vRoundHalfAway(y));
    }
  }
  return double(ink) > kRimInk * samples;
}

// The depth of each pixel of the box to white paper (the box's edge counting as white), by two
// passes of steps of 1 and sqrt 2, row by row.
std::vector<double> DepthsToWhite(const TPicture* picture, double left, double top,
                                  std::size_t columns, std::size_t rows) {
  std::vector<double> depth(columns * rows, 0);
  for (std::size_t y = 0; y < rows; ++y) {
    for (std::size_t x = 0; x < columns; ++x) {
      if (r2vInkAt(picture, left + double(x), top + double(y)))
        depth[y * columns + x] = std::numeric_limits<double>::infinity();
    }
  }
  auto at = [&](std::ptrdiff_t x, std::ptrdiff_t y) {
    return x < 0 || y < 0 || x >= std::ptrdiff_t(columns) || y >= std::ptrdiff_t(rows)
               ? 0.0
               : depth[std::size_t(y) * columns + std::size_t(x)];
  };
  constexpr double kDiagonal = std::numbers::sqrt2;
  const auto width = std::ptrdiff_t(columns), height = std::ptrdiff_t(rows);
  for (std::ptrdiff_t y = 0; y < height; ++y) {
    for (std::ptrdiff_t x = 0; x < width; ++x) {
      double& d = depth[std::size_t(y) * columns + std::size_t(x)];
      d = std::min({d, at(x - 1, y) + 1, at(x, y - 1) + 1, at(x - 1, y - 1) + kDiagonal,
                    at(x + 1, y - 1) + kDiagonal});
    }
  }
  for (std::ptrdiff_t y = height - 1; y >= 0; --y) {
    for (std::ptrdiff_t x = width - 1; x >= 0; --x) {
      double& d = depth[std::size_t(y) * columns + std::size_t(x)];
      d = std::min({d, at(x + 1, y) + 1, at(x, y + 1) + 1, at(x + 1, y + 1) + kDiagonal,
                    at(x - 1, y + 1) + kDiagonal});
    }
  }
  return depth;
}

// The polygon of a marker whose shape holds strokes running out of it (a line fitted a little
// off its ink, its end drawn to a junction or run straight through a bend, leaves its stroke to
// the shape), which make a hook no polygon fits: the shape's pixels within a reach of its deepest
// pixel are fitted alone. The reach is k times that pixel's depth to white paper and
// kMarkerRagged, for k of 2 (a triangle's corner lies twice its inner circle's radius out),
// sqrt 2 (a square's) and 1 (a round marker's rim), the first that fits. Only a marker: no wider
// than the largest one, deeper than the line's `pen` (a junction of strokes is shallower), its
// ink beyond the reach less than kMostLeftOut of that within, and its polygon holding its
// deepest ink whole with white paper about most of its rim (a piece of a marker that lines part
// has the rest beside it). Empty when none fits; the strokes beyond the reach are left to their
// lines.
std::vector<R2vPoint> FitMarkerBody(const TPicture* picture, const std::vector<R2vPoint>& pixels,
                                    const std::vector<R2vPoint>& off, double largestMarker,
                                    double pen) {
  if (pixels.empty()) return {};
  auto [left, top, right, bottom] = BoxAbout(pixels);
  const std::size_t columns = std::size_t(right - left) + 3, rows = std::size_t(bottom - top) + 3;
  --left, --top;
  const std::vector<double> depth = DepthsToWhite(picture, left, top, columns, rows);
  R2vPoint centre = pixels[0];
  double deepest = 0;
  for (const R2vPoint& p : pixels) {
    const double d = depth[std::size_t(p.y - top) * columns + std::size_t(p.x - left)];
    if (d > deepest) deepest = d, centre = p;
  }
  if (2 * deepest > largestMarker + 2 * kMarkerRagged || deepest < pen + kBodyDeeper) return {};
  auto within = [&](const std::vector<R2vPoint>& points, double reach) {
    std::vector<R2vPoint> near;
    for (const R2vPoint& p : points) {
      if (std::hypot(p.x - centre.x, p.y - centre.y) <= reach) near.push_back(p);
    }
    return near;
  };
  for (const double k : {2.0, std::numbers::sqrt2, 1.0}) {
    const double reach = k * deepest + kMarkerRagged;
    const std::vector<R2vPoint> body = within(pixels, reach), bodyOff = within(off, reach);
    if (body.size() == pixels.size() || bodyOff.size() < 3 ||
        double(pixels.size() - body.size()) > kMostLeftOut * double(body.size()))
      continue;
    const std::vector<R2vPoint> hull = Hull(body);
    if (!Filled(hull, body.size())) continue;
    std::vector<R2vPoint> corners = FitPolygon(hull, body.size(), bodyOff, largestMarker);
    if (!corners.empty() && HoldsDisc(corners, centre, deepest - kStray) &&
        !InkAlongRim(picture, corners))
      return corners;
  }
  return {};
}

// Whether the convex polygon is many times longer than it is wide: a stroke, not a head or a
// dot.
bool Slender(const std::vector<R2vPoint>& polygon) {
  double width = 1e9, longest = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const R2vPoint p = polygon[i], q = polygon[(i + 1) % polygon.size()];
    const double edge = std::hypot(q.x - p.x, q.y - p.y);
    if (edge == 0) continue;
    double farthest = 0;
    for (const R2vPoint& r : polygon) {
      farthest = std::max(farthest, std::fabs(Cross(p, q, r)) / edge);
      longest = std::max(longest, std::hypot(r.x - p.x, r.y - p.y));
    }
    width = std::min(width, farthest);
  }
  return longest > kSlender * width;
}

// Whether the convex polygon is a strip along the direction u: more than kSlender times longer
// along it than across.
bool StripAlong(const std::vector<R2vPoint>& polygon, R2vPoint u) {
  if (polygon.empty()) return false;
  double first = 1e9, last = -1e9, least = 1e9, most = -1e9;
  for (const R2vPoint& p : polygon) {
    const double along = p.x * u.x + p.y * u.y, across = p.y * u.x - p.x * u.y;
    first = std::min(first, along), last = std::max(last, along);
    least = std::min(least, across), most = std::max(most, across);
  }
  return last - first > kSlender * (most - least);
}

// Whether the polygon is a small shape on the line from a along u, `length` long: it reaches
// across the line farther than the stroke's reach on both sides together (not the stroke's own
// ragged band), lies along the line's length (not the end of another line beside it) unless the
// line gives way to it, and is no stroke itself.
bool SmallShapeOnLine(const std::vector<R2vPoint>& polygon, R2vPoint a, R2vPoint u, double length,
                      double half, bool givesWay) {
  if (polygon.empty() || Slender(polygon)) return false;
  double least = 1e9, most = -1e9;
  for (const R2vPoint& p : polygon) {
    const double along = (p.x - a.x) * u.x + (p.y - a.y) * u.y;
    if (!givesWay && (along < -kStray || along > length + kStray)) return false;
    const double across = (p.y - a.y) * u.x - (p.x - a.x) * u.y;
    least = std::min(least, across), most = std::max(most, across);
  }
  return most - least >= 2 * (half + kStray);
}

}  // namespace filled_shapes
