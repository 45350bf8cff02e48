#include "raster/r2vtool/filled_shapes.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <unordered_map>
#include <utility>

#include "raster/picture/geometry/geo_up_angle.h"
#include "raster/r2vtool/drawing_scale.h"
#include "raster/r2vtool/ink_at.h"
#include "raster/r2vtool/large_filled_shapes.h"
#include "raster/r2vtool/line_ends.h"
#include "raster/r2vtool/pixel_set.h"
#include "raster/r2vtool/r2v_point.h"
#include "raster/r2vtool/r2v_runs.h"
#include "raster/r2vtool/round_heads.h"
#include "raster/r2vtool/short_bars.h"

namespace {

constexpr double kUnit = 1024;
// Beyond the pen's half width a line's pixels may stray this far (rounding, ragged edges):
// ink farther out is no part of the line's stroke.
constexpr double kStray = 1;
// What a line taken out of a shape keeps off it beyond its half pen: the pixel about every
// written stroke that the erasing takes with it, and the rim of the shape beyond the last point
// where it spreads wider than the pen.
constexpr double kClearance = 2.5;
// How far across a line its ink is followed, pixels.
constexpr int kReach = 48;
// Ink of another primitive met this many pixels running ends the look across a line there.
constexpr int kOtherRun = 3;
constexpr double kCell = 64;
// The fewest pixels by which a shape spreads beyond a line's stroke along a stretch.
constexpr int kSmallestSpread = 2;
// Taking a line out of a shape or writing a shape can bare another shape to a line; the pieces
// made are looked at again, this many times at most.
constexpr int kRounds = 4;
// The most pixels a shape may have: a larger area is no mark on a line. In pixels as the
// erasing's own limit on the shapes it keeps whole is: stated in inches alone, it made marks at
// 600 dpi of shapes the erasing then cut (the score scanned at 600 dpi lost 2,000 px more ink with
// no entity near).
constexpr std::size_t kLargestShape = 8192;
// How far a shape's pixel centre may lie off its filled polygon: the erasing takes a pixel
// about every written stroke.
constexpr double kOffPolygon = 1;
// How far a shape's pixel centre may fall outside its filled polygon when a corner goes: half a
// pixel, so that the polygon still reaches every pixel it stands for and draws the shape whole
// (the erasing's kOffPolygon would leave a pixel undrawn that it erases).
constexpr double kCornerCut = 0.5;
// The pixels of a shape, beside one in fifty, that may fall beyond kCornerCut of its polygon:
// so few the drawing hardly shows them, and one filled triangle may serve for a head.
constexpr std::size_t kUndrawn = 2;
// The most corners of a filled polygon written for a shape (a note head or a round marker up
// to 21 px across on a ragged scan).
constexpr std::size_t kMostCorners = 12;
// How many pens across a shape at a line's end is a head the line runs on through to its tip.
constexpr double kHeadWidth = 3;
// A line no longer than this many pens is a stroke a thick filled shape was traced into.
constexpr double kStubby = 2.5;
// The fewest pixels off the stroke that make a shape, and the least share of its hull that a
// filled shape fills (a diode's triangle and bar fill two thirds of theirs).
constexpr std::size_t kFewestOff = 6;
constexpr double kFilled = 0.55;
// A small shape (an arrowhead hardly wider than its shaft's stroke): the fewest pixels off the
// stroke it has, the fewest samples in a row where it spreads beyond the stroke on one side,
// how far from the line's end it lies (in stroke reaches), and how many times longer than wide
// it may be (a longer one is a stroke).
constexpr std::size_t kFewestSmall = 3;
constexpr int kLeaning = 2;
constexpr double kEndReach = 4;
constexpr double kSlender = 4;
// The share of white pixels inside a filled polygon, a pixel in from its rim, above which (and
// at least kFewestHoles of them) it covers a gap between strokes, not a filled shape.
constexpr double kHoles = 0.2;
constexpr int kFewestHoles = 4;
// Two strokes this many pixels apart or nearer are close parallel strokes whose ragged edges
// may bridge the gap between them.
constexpr int kCloseGap = 5;
// Two sides of a wave's crest leave it within this angle of each other.
constexpr double kCrestAngle = std::numbers::pi / 6;
// A scan's ragged edge reaches this many pixels beyond a stroke's pen.
constexpr double kCrestRagged = 1;
// A plain line of a pen this wide or wider, inches of the drawing (4 px at 300 dpi), is a thick
// stroke whose ends are brought onto its ink's round ends, and too thick for a wave's crest;
// within how many pens beyond its end that ink must end.
constexpr double kRoundEndPenInches = 4.0 / 300;
constexpr double kCapReach = 2;
// The most corners of a shape's hull that its filled polygon is sought among.
constexpr std::size_t kHullCorners = 96;

// Primitives' words are 32-bit 1/1024 px, so squares stay far from overflow and the plain root
// serves (the pass measures many distances).
double Length(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

double DistanceToSegment(R2vPoint q, R2vPoint a, R2vPoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  const double t = l2 == 0 ? 0 : std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / l2, 0.0, 1.0);
  return Length(q.x - (a.x + t * dx), q.y - (a.y + t * dy));
}

double Cross(R2vPoint o, R2vPoint a, R2vPoint b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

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

// The convex hull of the points, its corners in order, without repeated corners.
std::vector<R2vPoint> Hull(std::vector<R2vPoint> points) {
  if (std::vector<R2vPoint> ends = ColumnEnds(points); !ends.empty()) {
    points = std::move(ends);
  } else {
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

// Whether q lies in the triangle or on its rim.
bool InTriangle(R2vPoint q, const R2vPoint t[3]) {
  const double s1 = Cross(t[0], t[1], q), s2 = Cross(t[1], t[2], q), s3 = Cross(t[2], t[0], q);
  return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
}

// Whether q lies in the convex polygon or within `reach` of it.
bool InsidePolygon(const std::vector<R2vPoint>& polygon, R2vPoint q, double reach = kOffPolygon) {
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
  double left = polygon[0].x, right = left, top = polygon[0].y, bottom = top;
  for (const R2vPoint& p : polygon) {
    left = std::min(left, p.x), right = std::max(right, p.x);
    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  }
  int covered = 0, white = 0;
  for (double y = std::ceil(top); y <= bottom; ++y) {
    for (double x = std::ceil(left); x <= right; ++x) {
      if (!InsidePolygon(polygon, {x, y}, 0)) continue;
      ++covered;
      white += !r2vInkAt(picture, x, y);
    }
  }
  return white >= kFewestHoles && double(white) > kHoles * covered;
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

// The convex polygon of at most kMostCorners corners, on the shape's pixel centres, that the
// shape (`pixels` pixels within `hull`) fills: each pixel off the line's stroke within
// kOffPolygon of it, and the shape's pixels about as many as the polygon's own. Where more than
// a few of them (kUndrawn) fall beyond kCornerCut, the polygon that keeps them all within
// kCornerCut serves instead (more corners, more filled triangles) if there is one. The line's
// stroke takes the rest (a tip narrower than the pen). Empty when the shape is no such polygon
// (a ring, a hook, a wedge of strokes).
std::vector<R2vPoint> FitPolygon(const std::vector<R2vPoint>& hull, std::size_t pixels,
                              const std::vector<R2vPoint>& off) {
  if (hull.size() < 3 || hull.size() > kHullCorners) return {};
  std::vector<R2vPoint> loose;
  for (const double reach : {kOffPolygon, kCornerCut}) {
    std::vector<R2vPoint> polygon = DropCorners(hull, off, reach);
    if (polygon.size() > kMostCorners) continue;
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

std::vector<R2vPrimitive>* collecting = nullptr;

int Collect(int kind, void* data) {
  R2vPrimitive p{kind, {}};
  static constexpr int kWords[] = {0, 5, 8, 4, 6};
  const int basic = kind & 15;
  if (basic >= 1 && basic <= 4 && data != nullptr)
    std::copy_n(static_cast<const std::int32_t*>(data), kWords[basic], p.data);
  collecting->push_back(p);
  return 1;
}

// A primitive's pen in pixels, at least one.
double Width(const R2vPrimitive& p, int word) { return std::max(p.data[word] / kUnit, 1.0); }

R2vPoint Corner(const R2vPrimitive& p, int i) { return {p.data[2 * i] / kUnit, p.data[2 * i + 1] / kUnit}; }

// Whether the pixel at q lies within what the primitive's stroke or area takes.
bool Accounts(const R2vPrimitive& p, R2vPoint q) {
  const std::int32_t* d = p.data;
  switch (p.kind & 15) {
    case 1:
      return DistanceToSegment(q, {d[0] / kUnit, d[1] / kUnit}, {d[2] / kUnit, d[3] / kUnit}) <=
             Width(p, 4) / 2 + kStray;
    case 2: {
      const double cx = d[0] / kUnit, cy = d[1] / kUnit, r = d[2] / kUnit;
      const double reach = Width(p, 7) / 2 + kStray;
      if (std::fabs(Length(q.x - cx, q.y - cy) - r) > reach) return false;
      const double a0 = geoUpAngleFromZero({cx, cy}, {d[3] / kUnit, d[4] / kUnit});
      const double sweep = std::fmod(
          geoUpAngleFromZero({cx, cy}, {d[5] / kUnit, d[6] / kUnit}) - a0 + 4 * std::numbers::pi,
          2 * std::numbers::pi);
      const double at = std::fmod(
          geoUpAngleFromZero({cx, cy}, {q.x, q.y}) - a0 + 4 * std::numbers::pi,
          2 * std::numbers::pi);
      return at <= sweep || Length(q.x - d[3] / kUnit, q.y - d[4] / kUnit) <= reach ||
             Length(q.x - d[5] / kUnit, q.y - d[6] / kUnit) <= reach;
    }
    case 3:
      return std::fabs(Length(q.x - d[0] / kUnit, q.y - d[1] / kUnit) - d[2] / kUnit) <=
             Width(p, 3) / 2 + kStray;
    case 4: {
      const R2vPoint a = Corner(p, 0), b = Corner(p, 1), c = Corner(p, 2);
      auto side = [&](R2vPoint u, R2vPoint v) { return (v.x - u.x) * (q.y - u.y) - (v.y - u.y) * (q.x - u.x); };
      const double s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
      if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) return true;
      return std::min({DistanceToSegment(q, a, b), DistanceToSegment(q, b, c),
                       DistanceToSegment(q, c, a)}) <= kStray;
    }
    default:
      return false;
  }
}

// Pixel centres stand on whole coordinates.
bool BlackAt(TPicture* picture, R2vPoint q) { return r2vInkAt(picture, q.x, q.y); }

// The primitives' places: every primitive in the cells its box covers, and that box grown by a
// pixel, so that a pixel outside it is surely none the primitive takes (rounding included).
struct Places {
  struct Box {
    double left, top, right, bottom;
  };
  std::vector<Box> boxes;

  // The cells over the picture itself, and a map for the few primitives reaching beyond it:
  // every pixel the walks look at asks for its cell.
  void Cover(std::uint32_t pictureColumns, std::uint32_t pictureRows) {
    columns = std::floor(pictureColumns / kCell) + 1;
    rows = std::floor(pictureRows / kCell) + 1;
    grid.assign(std::size_t(columns) * std::size_t(rows), {});
  }

  // The primitives in the cell holding (x, y).
  const std::vector<int>& At(double x, double y) const {
    const double cx = std::floor(x / kCell), cy = std::floor(y / kCell);
    if (cx >= 0 && cy >= 0 && cx < columns && cy < rows)
      return grid[std::size_t(cy) * std::size_t(columns) + std::size_t(cx)];
    static const std::vector<int> kNone;
    const auto cell = outside.find(r2vCellKey(x, y, kCell, 0, 0));
    return cell == outside.end() ? kNone : cell->second;
  }

  // Whether q may lie within what the primitive takes: the cheap test before Accounts.
  bool Near(int index, R2vPoint q) const {
    const Box& b = boxes[std::size_t(index)];
    return q.x >= b.left && q.x <= b.right && q.y >= b.top && q.y <= b.bottom;
  }

  // `again` when the primitive was added before and has moved: it keeps the cells it had.
  void Add(const std::vector<R2vPrimitive>& primitives, int index, bool again = false) {
    const R2vPrimitive& p = primitives[std::size_t(index)];
    const std::int32_t* d = p.data;
    double left = 0, top = 0, right = 0, bottom = 0;
    switch (p.kind & 15) {
      case 1: {
        const double r = Width(p, 4) / 2 + kStray;
        left = std::min(d[0], d[2]) / kUnit - r, right = std::max(d[0], d[2]) / kUnit + r;
        top = std::min(d[1], d[3]) / kUnit - r, bottom = std::max(d[1], d[3]) / kUnit + r;
        break;
      }
      case 2:
      case 3: {
        const double r = d[2] / kUnit + Width(p, (p.kind & 15) == 2 ? 7 : 3) / 2 + kStray;
        left = d[0] / kUnit - r, right = d[0] / kUnit + r;
        top = d[1] / kUnit - r, bottom = d[1] / kUnit + r;
        break;
      }
      case 4:
        left = std::min({d[0], d[2], d[4]}) / kUnit - kStray;
        right = std::max({d[0], d[2], d[4]}) / kUnit + kStray;
        top = std::min({d[1], d[3], d[5]}) / kUnit - kStray;
        bottom = std::max({d[1], d[3], d[5]}) / kUnit + kStray;
        break;
      default:
        return;
    }
    // A primitive beyond any picture of ours accounts for none of its pixels.
    if (!(right - left < 1e6 && bottom - top < 1e6)) return;
    if (boxes.size() <= std::size_t(index)) boxes.resize(std::size_t(index) + 1);
    boxes[std::size_t(index)] = {left - 1, top - 1, right + 1, bottom + 1};
    for (double y = std::floor(top / kCell); y <= std::floor(bottom / kCell); ++y) {
      for (double x = std::floor(left / kCell); x <= std::floor(right / kCell); ++x) {
        std::vector<int>& cell =
            x >= 0 && y >= 0 && x < columns && y < rows
                ? grid[std::size_t(y) * std::size_t(columns) + std::size_t(x)]
                : outside[r2vCellKey(x * kCell, y * kCell, kCell, 0, 0)];
        if (!again || std::find(cell.begin(), cell.end(), index) == cell.end())
          cell.push_back(index);
      }
    }
  }

 private:
  double columns = 0, rows = 0;
  std::vector<std::vector<int>> grid;
  std::unordered_map<std::int64_t, std::vector<int>> outside;
};

// Stretches along a line, from and to in pixels along it.
using Ranges = std::vector<std::pair<double, double>>;
struct Stretches {
  Ranges firm;   // filled shapes: written whole or left whole
  Ranges small;  // small shapes at the line's end: written whole when they fit a polygon
};

struct Walk {
  std::vector<R2vPrimitive>& primitives;
  TPicture* picture;
  TPicture* scanned;  // the picture before its edges were smoothed, or null
  Places places;
  std::vector<int> dropped;  // triangles over a shape, left whole or written anew
  std::vector<char> fitted;  // 1 for the filled triangles written here, 0 for all else
  // 1 for the lines lying wholly inside filled shapes and for stubby lines (no longer than
  // kStubby pens, the strokes a thick filled shape is traced into): they take no pixels from a
  // shape, and give way to it.
  std::vector<char> swallowed;
  // Pixels of kRoundEndPenInches at the picture's resolution.
  double roundEndPen = 0;

  bool Black(R2vPoint q) const { return BlackAt(picture, q); }

  // The primitive other than `self` that takes the pixel at q, or -1. Filled triangles that
  // recognition made take none: they are fitted again where a line runs through their shape.
  int Other(R2vPoint q, int self) const {
    const R2vPoint centre{r2vRoundHalfAway(q.x), r2vRoundHalfAway(q.y)};
    for (const int i : places.At(centre.x, centre.y)) {
      // Most primitives of a cell lie clear of the pixel: their boxes, kept together, tell first.
      if (!places.Near(i, centre)) continue;
      const R2vPrimitive& p = primitives[std::size_t(i)];
      const bool made = std::size_t(i) >= fitted.size() || fitted[std::size_t(i)] == 0;
      if (std::size_t(i) < swallowed.size() && swallowed[std::size_t(i)] != 0) continue;
      if (i != self && p.kind != 0 && !((p.kind & 15) == 4 && made) && Accounts(p, centre))
        return i;
    }
    return -1;
  }

  // Across the line at c on one side: the black pixels beyond half its pen (`wider`), and beyond
  // its stroke (farther than half its pen and a stray pixel) those that no other primitive takes
  // (`beyond`, noted in `found`) and those that one does (`others`, triangles among them noted
  // in `triangles`).
  struct Side {
    int beyond = 0, wider = 0, others = 0;
  };
  Side Unaccounted(R2vPoint c, R2vPoint n, double half, int self, std::vector<int>& triangles,
                   std::vector<R2vPoint>& found, bool decide) const {
    Side side;
    int others = 0;
    // The pen's own pixels are taken as inked; its edge is looked at when deciding, and only
    // the ink beyond the stroke when finding the stretches (`wider` is then left to Wider).
    const int first = decide ? std::max(1, int(half)) : int(std::floor(half + kStray)) + 1;
    for (int s = first; s <= kReach; ++s) {
      if (s <= half) continue;
      const R2vPoint q{c.x + n.x * s, c.y + n.y * s};
      // A white pixel within the stroke's reach is the stroke's ragged edge or the rim of a
      // shape beyond the line's end; the ink beyond it is looked at as when finding.
      if (!Black(q)) {
        if (s <= half + kStray) continue;
        break;
      }
      ++side.wider;
      if (s <= half + kStray) continue;
      // Finding the stretches needs only to know that ink spreads beyond the stroke.
      if (!decide && side.beyond + side.others >= kSmallestSpread) break;
      const int other = Other(q, self);
      if (other < 0) {
        ++side.beyond;
        found.push_back({r2vRoundHalfAway(q.x), r2vRoundHalfAway(q.y)});
        others = 0;
        continue;
      }
      ++side.others;
      if ((primitives[std::size_t(other)].kind & 15) == 4) triangles.push_back(other);
      if (++others >= kOtherRun) break;
    }
    return side;
  }

  // Lines lying wholly inside the shape (the strokes a thick filled shape was traced into) give
  // way to it.
  void DropSwallowed(const std::vector<R2vPoint>& outline) {
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (const R2vPoint& p : outline) {
      left = std::min(left, p.x), right = std::max(right, p.x);
      top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    for (double y = std::floor(top / kCell); y <= std::floor(bottom / kCell); ++y) {
      for (double x = std::floor(left / kCell); x <= std::floor(right / kCell); ++x) {
        for (const int k : places.At(x * kCell, y * kCell)) {
          const R2vPrimitive& line = primitives[std::size_t(k)];
          if (std::size_t(k) >= swallowed.size() || swallowed[std::size_t(k)] == 0 ||
              line.kind == 0)
            continue;
          const R2vPoint ends[2] = {{line.data[0] / kUnit, line.data[1] / kUnit},
                                 {line.data[2] / kUnit, line.data[3] / kUnit}};
          if (InsidePolygon(outline, ends[0]) && InsidePolygon(outline, ends[1]))
            dropped.push_back(k);
        }
      }
    }
  }

  // Filled triangles fanned out from the polygon's first corner, taking their pixels at once.
  void WriteFan(const std::vector<R2vPoint>& corners) {
    for (std::size_t k = 1; k + 1 < corners.size(); ++k) {
      R2vPrimitive solid{4, {}};
      const R2vPoint fan[3] = {corners[0], corners[k], corners[k + 1]};
      for (int c = 0; c < 3; ++c) {
        solid.data[2 * c] = std::int32_t(std::lround(fan[c].x * kUnit));
        solid.data[2 * c + 1] = std::int32_t(std::lround(fan[c].y * kUnit));
      }
      primitives.push_back(solid);
      fitted.resize(primitives.size(), 0);
      fitted.back() = 1;
      places.Add(primitives, int(primitives.size()) - 1);
    }
  }

  using Seen = R2vPixelSet;
  static std::int64_t Key(R2vPoint q) { return (std::int64_t(q.y) << 32) + std::int64_t(q.x); }

  // The black pixels connected to the seeds that no other primitive takes (stubby lines and
  // recognition's triangles take none), each marked in `seen`; empty when they grow beyond
  // kLargestShape.
  std::vector<R2vPoint> LoneInk(const std::vector<R2vPoint>& seeds, Seen& seen) const {
    std::vector<R2vPoint> stack, pixels;
    for (const R2vPoint& q : seeds) {
      if (seen.Contains(Key(q)) || !Black(q) || Other(q, -1) >= 0) continue;
      seen.Insert(Key(q));
      stack.push_back(q);
    }
    bool large = false;
    while (!stack.empty()) {
      const R2vPoint q = stack.back();
      stack.pop_back();
      pixels.push_back(q);
      large = large || pixels.size() > kLargestShape;
      for (const R2vPoint step : {R2vPoint{1, 0}, R2vPoint{-1, 0}, R2vPoint{0, 1}, R2vPoint{0, -1}}) {
        const R2vPoint r{q.x + step.x, q.y + step.y};
        if (seen.Contains(Key(r)) || !Black(r)) continue;
        seen.Insert(Key(r));
        if (Other(r, -1) < 0) stack.push_back(r);
      }
    }
    return large ? std::vector<R2vPoint>{} : pixels;
  }

  // The polygon that the ink fills, or empty.
  static std::vector<R2vPoint> PolygonOf(const std::vector<R2vPoint>& pixels) {
    if (pixels.empty()) return {};
    const std::vector<R2vPoint> hull = Hull(pixels);
    if (!Filled(hull, pixels.size())) return {};
    return FitPolygon(hull, pixels.size(), pixels);
  }

  // Writes the ink as filled triangles fanned over the polygon it fills (`corners`), in place of
  // recognition's triangles and the stubby lines within.
  void WriteFitted(const std::vector<R2vPoint>& pixels, const std::vector<R2vPoint>& corners) {
    dropped.clear();
    DropMadeTriangles(pixels);
    DropSwallowed(corners);
    for (const int k : dropped) primitives[std::size_t(k)].kind = 0;
    WriteFan(corners);
  }

  // The filled triangles of recognition left standing are fitted anew to the ink they stand for
  // (the black pixels about them that no other primitive takes): recognition's corners may lie
  // off the ink, and drawn in to it they would leave the shape's rim in the picture. Where that
  // ink fits no filled polygon they stay as they are.
  void RefitMadeTriangles(Seen& seen) {
    const std::size_t count = primitives.size();
    for (std::size_t i = 0; i < count; ++i) {
      const R2vPrimitive& p = primitives[i];
      if ((p.kind & 15) != 4 || (i < fitted.size() && fitted[i] != 0)) continue;
      const R2vPoint c[3] = {Corner(p, 0), Corner(p, 1), Corner(p, 2)};
      const double left = std::min({c[0].x, c[1].x, c[2].x});
      const double right = std::max({c[0].x, c[1].x, c[2].x});
      const double top = std::min({c[0].y, c[1].y, c[2].y});
      const double bottom = std::max({c[0].y, c[1].y, c[2].y});
      if (!(right - left < kReach && bottom - top < kReach)) continue;
      std::vector<R2vPoint> seeds;
      for (double y = std::ceil(top); y <= bottom; ++y) {
        for (double x = std::ceil(left); x <= right; ++x) {
          if (InTriangle({x, y}, c)) seeds.push_back({x, y});
        }
      }
      const std::vector<R2vPoint> pixels = LoneInk(seeds, seen);
      const std::vector<R2vPoint> corners = PolygonOf(pixels);
      if (!corners.empty()) WriteFitted(pixels, corners);
    }
  }

  // The stubby line (`kind` 1) or the filled triangle of recognition (4) that takes the pixel
  // at q, or -1.
  int TakenBy(int kind, R2vPoint q) const {
    for (const int i : places.At(q.x, q.y)) {
      const R2vPrimitive& p = primitives[std::size_t(i)];
      if ((p.kind & 15) != kind || !places.Near(i, q) || !Accounts(p, q)) continue;
      if (kind == 1 && std::size_t(i) < swallowed.size() && swallowed[std::size_t(i)] != 0)
        return i;
      if (kind == 4 && (std::size_t(i) >= fitted.size() || fitted[std::size_t(i)] == 0))
        return i;
    }
    return -1;
  }

  // Whether the primitive is a plain line no longer than kStubby pens, or one inside a shape.
  bool StubbyLine(std::size_t i) const {
    return i < swallowed.size() && swallowed[i] != 0 && (primitives[i].kind & 15) == 1 &&
           (primitives[i].kind & 16) == 0;
  }

  // Whether another stubby line ends within a pen of one of the stubby line's ends.
  bool MeetsAnotherStubbyLine(std::size_t self) const {
    const std::int32_t* d = primitives[self].data;
    const double reach = Width(primitives[self], 4);
    for (int e = 0; e < 2; ++e) {
      const R2vPoint p{d[2 * e] / kUnit, d[2 * e + 1] / kUnit};
      for (const int k : places.At(p.x, p.y)) {
        if (std::size_t(k) == self || !StubbyLine(std::size_t(k))) continue;
        for (int f = 0; f < 2; ++f) {
          const R2vPoint q = Corner(primitives[std::size_t(k)], f);
          if (std::hypot(q.x - p.x, q.y - p.y) <= reach) return true;
        }
      }
    }
    return false;
  }

  // Whether some primitive takes the pixel at q, filled triangles of recognition included.
  bool TakenByAny(R2vPoint q) const {
    for (const int i : places.At(q.x, q.y)) {
      const R2vPrimitive& p = primitives[std::size_t(i)];
      if (p.kind != 0 && places.Near(i, q) && Accounts(p, q)) return true;
    }
    return false;
  }

  // A filled shape that filled triangles stand for in part may keep a piece no primitive takes
  // that holds ink kFilledDepth from white paper (the half of a note head beyond the ledger line
  // its triangles were fitted along): erasing can neither leave that piece without cutting the
  // shape nor take it without losing ink that nothing written stands for. Such a piece of the
  // shape beside a filled triangle is written as filled triangles of its own, where it fills a
  // polygon, long and narrow or not: a strip of a block between two groups of its triangles is
  // as much the shape's as a head's half is.
  void FitDeepPiecesBesideTriangles() {
    Seen seen;
    std::vector<R2vPoint> stack, pixels;
    const std::size_t count = primitives.size();
    for (std::size_t i = 0; i < count; ++i) {
      if ((primitives[i].kind & 15) != 4) continue;
      const R2vPoint c[3] = {Corner(primitives[i], 0), Corner(primitives[i], 1), Corner(primitives[i], 2)};
      const double reach = kStray + 1;
      const double left = std::floor(std::min({c[0].x, c[1].x, c[2].x}) - reach);
      const double right = std::ceil(std::max({c[0].x, c[1].x, c[2].x}) + reach);
      const double top = std::floor(std::min({c[0].y, c[1].y, c[2].y}) - reach);
      const double bottom = std::ceil(std::max({c[0].y, c[1].y, c[2].y}) + reach);
      if (!(right - left < kReach && bottom - top < kReach)) continue;
      for (double y = top; y <= bottom; ++y) {
        for (double x = left; x <= right; ++x) {
          const R2vPoint q{x, y};
          if (seen.Contains(Key(q)) || !Black(q) || TakenByAny(q) ||
              !r2vInFilledShape(picture, int(q.x), int(q.y)) ||
              std::min({DistanceToSegment(q, c[0], c[1]), DistanceToSegment(q, c[1], c[2]),
                        DistanceToSegment(q, c[2], c[0])}) > reach)
            continue;
          seen.Insert(Key(q));
          stack.assign(1, q);
          pixels.clear();
          bool deep = false;
          while (!stack.empty() && pixels.size() <= kLargestShape) {
            const R2vPoint r = stack.back();
            stack.pop_back();
            pixels.push_back(r);
            deep = deep || r2vInFilledCore(picture, int(r.x), int(r.y));
            for (const R2vPoint step : {R2vPoint{1, 0}, R2vPoint{-1, 0}, R2vPoint{0, 1}, R2vPoint{0, -1}}) {
              const R2vPoint n{r.x + step.x, r.y + step.y};
              if (seen.Contains(Key(n)) || !Black(n) || TakenByAny(n) ||
                  !r2vInFilledShape(picture, int(n.x), int(n.y)))
                continue;
              seen.Insert(Key(n));
              stack.push_back(n);
            }
          }
          // A piece grown past kLargestShape (its walk cut short) is no part of a mark.
          if (!deep || !stack.empty()) continue;
          const std::vector<R2vPoint> corners = PolygonOf(pixels);
          if (corners.empty() || ThinStrokesOverGaps(picture, pixels, corners))
            continue;
          WriteFan(corners);
        }
      }
    }
  }

  // A small filled shape on its own that recognition traced into several stubby lines alone (a
  // marker triangle into two thick strokes along its sides, no filled triangle among them)
  // keeps the ink their strokes miss (its corners) when they are written: it is written whole
  // instead, where it fills a polygon.
  void FitShapesOfStubbyLines(Seen& seen) {
    const std::size_t count = std::min(primitives.size(), swallowed.size());
    for (std::size_t i = 0; i < count; ++i) {
      const R2vPrimitive& line = primitives[i];
      if (!StubbyLine(i) || !MeetsAnotherStubbyLine(i)) continue;
      const R2vPoint a{line.data[0] / kUnit, line.data[1] / kUnit};
      const R2vPoint b{line.data[2] / kUnit, line.data[3] / kUnit};
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      if (!(length < kReach)) continue;
      std::vector<R2vPoint> seeds;
      for (double t = 0; t <= length; ++t) {
        const double f = length > 0 ? t / length : 0;
        seeds.push_back(
            {r2vRoundHalfAway(a.x + (b.x - a.x) * f), r2vRoundHalfAway(a.y + (b.y - a.y) * f)});
      }
      const std::vector<R2vPoint> pixels = LoneInk(seeds, seen);
      if (pixels.empty() || TouchesOther(pixels, -1)) continue;
      std::vector<int> lines;
      std::size_t missed = 0;
      bool triangle = false;
      for (const R2vPoint& q : pixels) {
        const int taker = TakenBy(1, q);
        if (taker < 0) ++missed;
        if (taker >= 0 && std::find(lines.begin(), lines.end(), taker) == lines.end())
          lines.push_back(taker);
        triangle = triangle || TakenBy(4, q) >= 0;
      }
      // One stubby line is a short thick stroke (a dash, a dot) that a line stands for.
      if (triangle || lines.size() < 2 || missed < kFewestSmall) continue;
      // A strip is a stroke (two touching strokes) that recognition left in pieces at its ends.
      const std::vector<R2vPoint> corners = PolygonOf(pixels);
      if (!corners.empty() && !Slender(corners)) WriteFitted(pixels, corners);
    }
  }

  // The plain lines beside those that went (their boxes overlap) are walked again: the ink the
  // gone ones took may now be a shape at such a line's end (an arrowhead that recognition traced
  // into stubby strokes beside the shaft, left whole by one of them while the shaft runs on into
  // it and would cut it).
  void WakeLinesBeside(const std::vector<int>& gone, std::vector<char>& walking) const {
    for (const int k : gone) {
      if (std::size_t(k) >= places.boxes.size()) continue;
      const Places::Box& box = places.boxes[std::size_t(k)];
      for (double y = std::floor(box.top / kCell); y <= std::floor(box.bottom / kCell); ++y) {
        for (double x = std::floor(box.left / kCell); x <= std::floor(box.right / kCell); ++x) {
          for (const int i : places.At(x * kCell, y * kCell)) {
            const R2vPrimitive& p = primitives[std::size_t(i)];
            if ((p.kind & 15) != 1 || (p.kind & 16) != 0 || std::size_t(i) >= walking.size())
              continue;
            const Places::Box& other = places.boxes[std::size_t(i)];
            if (other.left <= box.right && box.left <= other.right && other.top <= box.bottom &&
                box.top <= other.bottom)
              walking[std::size_t(i)] = 1;
          }
        }
      }
    }
  }

  // The filled triangles of recognition over the shape's pixels give way to what is done here.
  void DropMadeTriangles(const std::vector<R2vPoint>& pixels) {
    for (const R2vPoint& q : pixels) {
      for (const int i : places.At(q.x, q.y)) {
        const R2vPrimitive& p = primitives[std::size_t(i)];
        const bool made = std::size_t(i) >= fitted.size() || fitted[std::size_t(i)] == 0;
        if ((p.kind & 15) == 4 && made && places.Near(i, q) && Accounts(p, q)) dropped.push_back(i);
      }
    }
  }

  // Whether a black pixel beside the shape's pixels is another primitive's. Inside the shape a
  // pixel lies beside up to four of its pixels: it is asked about once (what takes it hangs on
  // its centre alone).
  bool TouchesOther(const std::vector<R2vPoint>& pixels, int self) const {
    R2vPixelSet asked;
    for (const R2vPoint& q : pixels) {
      for (const R2vPoint step : {R2vPoint{1, 0}, R2vPoint{-1, 0}, R2vPoint{0, 1}, R2vPoint{0, -1}}) {
        const R2vPoint r{q.x + step.x, q.y + step.y};
        if (!Black(r) || !asked.Insert(Key({r2vRoundHalfAway(r.x), r2vRoundHalfAway(r.y)})))
          continue;
        if (Other(r, self) >= 0) return true;
      }
    }
    return false;
  }

  // A line as the walk along it sees it: from a to b along u, with n across it to the left, one
  // sample a pixel along it.
  struct LineAlong {
    int self;
    bool decide;
    R2vPoint a, b, u, n;
    double length, half;
    int samples;

    R2vPoint At(int i) const {
      const double t = std::min(double(i), length);
      return {a.x + u.x * t, a.y + u.y * t};
    }
    // Whether samples from to to come within kEndReach stroke reaches of either end.
    bool AtEnd(int from, int to) const {
      const double reach = kEndReach * (half + kStray);
      return from <= reach || to >= samples - 1 - reach;
    }
    // Whether sample i lies within one of the ranges, or as far again beside it and four stroke
    // reaches more.
    bool Close(const Ranges& ranges, int i) const {
      for (const auto& [from, to] : ranges) {
        const double margin = to - from + 4 * (half + kStray);
        if (i >= from - margin && i <= to + margin) return true;
      }
      return false;
    }
  };

  // By sample, where a small shape spreads beyond the stroke on one side only: near the line's
  // end (an arrowhead) or away from the ends (a dot on a wire).
  static constexpr char kAtEnd = 1, kMidLine = 2;

  // What the walk finds across the line at one sample along it.
  struct Sample {
    Side left, right;
    std::vector<int> met;      // recognition's filled triangles met across the line
    std::vector<R2vPoint> wider;  // ink beyond the stroke that no other primitive takes: seeds
    signed char widerAt = -1;  // finding: whether Wider holds here, -1 until asked
    char wide = 0;             // deciding: whether the ink spreads beyond the pen on a side
    char leaning = 0;          // kAtEnd, kMidLine or 0
    char oneSide = 0;          // 1 within a run of ink beyond the stroke on one side only
    const Side& On(double side) const { return side > 0 ? left : right; }
  };

  // A stretch of samples about a shape on the line.
  struct Stretch {
    int from, to;
    bool firm;
    bool dot;       // a small shape away from the line's ends
    bool lopsided;  // a filled shape on one side of the line only
  };

  // Whether the pixel at q, which the plain line `other` takes, lies inside a shape that line
  // runs through: the ink there reaches beyond its stroke on both sides. A line crossing the
  // shape cuts its pixels in two, and each part alone fits no polygon the whole does.
  bool SpreadsAcross(int other, R2vPoint q) const {
    const R2vPrimitive& line = primitives[std::size_t(other)];
    if ((line.kind & 15) != 1 || (line.kind & 16) != 0) return false;
    const R2vPoint a = Corner(line, 0), b = Corner(line, 1);
    const double length = Length(b.x - a.x, b.y - a.y);
    if (!(length >= 1)) return false;
    const R2vPoint u{(b.x - a.x) / length, (b.y - a.y) / length};
    const double along = (q.x - a.x) * u.x + (q.y - a.y) * u.y;
    if (along < 0 || along > length) return false;
    const R2vPoint c{a.x + u.x * along, a.y + u.y * along};
    const double beyond = std::floor(Width(line, 4) / 2 + kStray) + 1;
    return Black({c.x - u.y * beyond, c.y + u.x * beyond}) &&
           Black({c.x + u.y * beyond, c.y - u.x * beyond});
  }

  // The shape's pixels: black pixels that no other primitive but a filled triangle or a plain
  // line running through the shape (see SpreadsAcross) takes, connected to the seed; of the
  // line's own stroke (which stops at its ends: a head beyond a shaft's end is all shape) only
  // those where its ink spreads wider than the pen (`wide`, by sample) between samples from and
  // to, all of it when the line lies wholly inside shapes. Empty when the shape grows beyond
  // kLargestShape pixels. `seen` keeps the pixels met over the shapes along one stretch.
  std::vector<R2vPoint> Region(int self, R2vPoint a, R2vPoint u, double half, int from, int to, R2vPoint seed,
                            const std::vector<Sample>& samples, Seen& seen) const {
    std::vector<R2vPoint> pixels;
    std::vector<R2vPoint> stack{seed};
    seen.Insert(Key(seed));
    const R2vPrimitive& line = primitives[std::size_t(self)];
    const R2vPoint b{line.data[2] / kUnit, line.data[3] / kUnit};
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    while (!stack.empty()) {
      const R2vPoint q = stack.back();
      stack.pop_back();
      pixels.push_back(q);
      if (pixels.size() > kLargestShape) return {};
      for (const R2vPoint step : {R2vPoint{1, 0}, R2vPoint{-1, 0}, R2vPoint{0, 1}, R2vPoint{0, -1}}) {
        const R2vPoint r{q.x + step.x, q.y + step.y};
        if (seen.Contains(Key(r)) || !Black(r)) continue;
        seen.Insert(Key(r));
        const int other = Other(r, self);
        if (other >= 0 && !SpreadsAcross(other, r)) continue;
        // The line's own stroke is left out unless the line gives way or its ink spreads there;
        // the distance to it is measured only when that decides.
        if (swallowed[std::size_t(self)] == 0) {
          const double along = (r.x - a.x) * u.x + (r.y - a.y) * u.y;
          const long sample = std::lround(along);
          const bool spreads =
              sample >= from && sample <= to && samples[std::size_t(sample)].wide != 0;
          if (!spreads && along >= 0 && along <= length &&
              DistanceToSegment(r, a, b) <= half + kStray)
            continue;
        }
        stack.push_back(r);
      }
    }
    return pixels;
  }

  // A line ending in a round head (a leader's dot) ends at its centre, the point it marks,
  // wherever recognition ended it inside the dot; true when the head was round.
  bool EndAtRoundHead(int self, const std::vector<R2vPoint>& corners, R2vPoint a, R2vPoint u,
                      double length) {
    const std::optional<R2vPoint> centre = r2vRoundHeadCentre(corners);
    if (!centre) return false;
    const double along = (centre->x - a.x) * u.x + (centre->y - a.y) * u.y;
    std::int32_t* d = primitives[std::size_t(self)].data;
    const int end = along > length / 2 ? 2 : 0;
    d[end] = std::int32_t(std::lround((a.x + u.x * along) * kUnit));
    d[end + 1] = std::int32_t(std::lround((a.y + u.y * along) * kUnit));
    return true;
  }

  // A line ending in a head written whole (a shape at least kHeadWidth pens across) runs on to
  // the head's corner that lies farthest along it on its axis, its tip, when that lies more than
  // kHeadWidth pens beyond the line's end: the stroke ends there on the page, and a leader that
  // stopped at its head's back fell short of what it points at by the head's length.
  void RunOnToTip(int self, const std::vector<R2vPoint>& corners, R2vPoint a, R2vPoint u, double length,
                  double half) {
    if (EndAtRoundHead(self, corners, a, u, length)) return;
    double first = 0, last = length, least = 0, most = 0;
    for (const R2vPoint& c : corners) {
      const double along = (c.x - a.x) * u.x + (c.y - a.y) * u.y;
      const double across = (c.y - a.y) * u.x - (c.x - a.x) * u.y;
      least = std::min(least, across), most = std::max(most, across);
      if (std::fabs(across) > half + kStray) continue;
      first = std::min(first, along), last = std::max(last, along);
    }
    if (most - least < kHeadWidth * 2 * half) return;
    // A tip hardly beyond the line's end is the lump where strokes meet, or the end is there.
    const double farther = kHeadWidth * 2 * half;
    std::int32_t* d = primitives[std::size_t(self)].data;
    if (last > length + farther) {
      d[2] = std::int32_t(std::lround((a.x + u.x * last) * kUnit));
      d[3] = std::int32_t(std::lround((a.y + u.y * last) * kUnit));
    }
    if (first < -farther) {
      d[0] = std::int32_t(std::lround((a.x + u.x * first) * kUnit));
      d[1] = std::int32_t(std::lround((a.y + u.y * first) * kUnit));
    }
  }

  // How far beyond the end at e, outwards along u, the ink of a thick line's round end reaches
  // (pixels from e), counting only ink that no other primitive takes; a wire crossing there, a
  // plain line no wider than half the pen, takes its band, and the end goes on beyond it. -1
  // when the ink there is no round end of the line's stroke: it spreads wider than the stroke on
  // two samples in a row (a wire's ragged edge beside its band spreads on one), or runs on
  // beyond kCapReach pens.
  double CapReach(int self, R2vPoint e, R2vPoint u, double half) const {
    const R2vPoint n{-u.y, u.x};
    const double inner = half - kStray, outer = std::floor(half + kStray) + 1;
    auto lone = [&](R2vPoint q) { return Black(q) && Other(q, self) < 0; };
    double reach = 0;
    bool spread = false;
    for (int t = 1; t <= kCapReach * 2 * half; ++t) {
      const R2vPoint c{e.x + u.x * t, e.y + u.y * t};
      bool ink = false, mine = false, thin = true;
      for (double s = -std::floor(inner); s <= inner && !mine; ++s) {
        const R2vPoint q{c.x + n.x * s, c.y + n.y * s};
        if (!Black(q)) continue;
        ink = true;
        const int other = Other(q, self);
        mine = other < 0;
        if (mine) break;
        const R2vPrimitive& p = primitives[std::size_t(other)];
        thin = thin && (p.kind & 15) == 1 && Width(p, 4) <= half;
      }
      if (!ink) return reach;
      if (!mine) {
        if (!thin) return reach;
        continue;
      }
      const bool spreads = lone({c.x + n.x * outer, c.y + n.y * outer}) ||
                           lone({c.x - n.x * outer, c.y - n.y * outer});
      if (spreads && spread) return -1;
      spread = spreads;
      reach = t;
    }
    return -1;
  }

  // Recognition may end a thick stroke short of its ink, or set it aside along its length (a
  // capacitor's plate, a bar with round ends): the erasing then takes the plate but for a round
  // end, which stays in the picture. Each end of a plain line roundEndPen wide or wider runs on to
  // where the round end of its ink reaches, when that lies more than a stray pixel beyond its
  // own.
  void RunThickEndsOnToInk() {
    for (int i = 0; i < int(primitives.size()); ++i) {
      R2vPrimitive& line = primitives[std::size_t(i)];
      if ((line.kind & 15) != 1 || (line.kind & 16) != 0 || Width(line, 4) < roundEndPen) continue;
      const R2vPoint a = Corner(line, 0), b = Corner(line, 1);
      const double length = Length(b.x - a.x, b.y - a.y), half = Width(line, 4) / 2;
      if (!(length >= 1 && length < 1e6)) continue;
      const R2vPoint u{(b.x - a.x) / length, (b.y - a.y) / length};
      const double before = CapReach(i, a, {-u.x, -u.y}, half), after = CapReach(i, b, u, half);
      bool moved = false;
      if (before > half + kStray) {
        line.data[0] = std::int32_t(std::lround((a.x - u.x * (before - half)) * kUnit));
        line.data[1] = std::int32_t(std::lround((a.y - u.y * (before - half)) * kUnit));
        moved = true;
      }
      if (after > half + kStray) {
        line.data[2] = std::int32_t(std::lround((b.x + u.x * (after - half)) * kUnit));
        line.data[3] = std::int32_t(std::lround((b.y + u.y * (after - half)) * kUnit));
        moved = true;
      }
      if (moved) places.Add(primitives, i, true);
    }
  }

  // Whether the ink at c reaches beyond half the pen on either side.
  bool Wider(R2vPoint c, R2vPoint n, double half) const {
    for (const double side : {-1.0, 1.0}) {
      for (int s = std::max(1, int(half)); s <= half + kStray; ++s) {
        if (!Black({c.x + side * n.x * s, c.y + side * n.y * s})) break;
        if (s > half) return true;
      }
    }
    return false;
  }

  // Whether, between samples from and to of the line from a along u, another stroke runs beside
  // the line's own on one side: on at least half the samples the scanned picture shows white
  // paper beyond the line's ink, then ink again within kCloseGap pixels, that ink starting about
  // equally far out (a pixel either way), and along at least as far as the stroke reaches across
  // (a speck or a corner seen on a sample or two is no stroke). The ragged edges of two close
  // strokes bridge the gap in places, so that the ink seems to spread beyond the pen on both
  // sides; a filled shape is ink right across, and one met across white paper (an arrowhead
  // whose tip touches the line) starts farther out the farther along it is.
  bool BesideAnotherStroke(R2vPoint a, R2vPoint u, double half, int from, int to) const {
    TPicture* shown = scanned != nullptr ? scanned : picture;
    const R2vPoint n{-u.y, u.x};
    const int farthest = int(std::ceil(half + kStray)) + kCloseGap;
    // By side, how many samples find the other stroke's ink starting at each distance.
    std::vector<int> starts[2] = {std::vector<int>(std::size_t(farthest + kCloseGap + 2)),
                                  std::vector<int>(std::size_t(farthest + kCloseGap + 2))};
    for (int i = from; i <= to; ++i) {
      const R2vPoint c{a.x + u.x * i, a.y + u.y * i};
      for (int k = 0; k < 2; ++k) {
        const double side = k == 0 ? 1 : -1;
        int white = 0;
        for (int s = 1; s <= farthest + kCloseGap && white <= kCloseGap; ++s) {
          const bool black = BlackAt(shown, {c.x + side * n.x * s, c.y + side * n.y * s});
          if (!black && s >= half && s <= farthest) ++white;
          if (black && white > 0) {
            ++starts[k][std::size_t(s)];
            break;
          }
        }
      }
    }
    int most = 0;
    for (const std::vector<int>& at : starts) {
      for (std::size_t s = 1; s + 1 < at.size(); ++s)
        most = std::max(most, at[s - 1] + at[s] + at[s + 1]);
    }
    return 2 * most >= to - from + 1 && most >= 2 * (half + kStray);
  }

  // Looks across the line at every sample (deciding, only about the stretches `near`).
  std::vector<Sample> LookAcross(const LineAlong& line, const Stretches& near) const {
    std::vector<Sample> samples(static_cast<std::size_t>(line.samples));
    const R2vPoint n = line.n;
    for (int i = 0; i < line.samples; ++i) {
      if (line.decide && !line.Close(near.firm, i) && !line.Close(near.small, i)) continue;
      const R2vPoint c = line.At(i);
      // Finding the stretches, a side without ink just beyond the stroke ends the look at once.
      if (!line.decide) {
        const double beyond = std::floor(line.half + kStray) + 1;
        if (!Black({c.x + n.x * beyond, c.y + n.y * beyond}) &&
            !Black({c.x - n.x * beyond, c.y - n.y * beyond}))
          continue;
      }
      if (!Black(c)) continue;
      Sample& at = samples[std::size_t(i)];
      at.left = Unaccounted(c, n, line.half, line.self, at.met, at.wider, line.decide);
      at.right =
          Unaccounted(c, {-n.x, -n.y}, line.half, line.self, at.met, at.wider, line.decide);
    }
    return samples;
  }

  // Ink beyond the stroke on both sides, and some of it that no other primitive takes (the
  // other side may be a line that meets the shape).
  static bool Both(const Sample& at) {
    const Side& l = at.left;
    const Side& r = at.right;
    return (l.beyond > 0 && r.beyond + r.others > 0) || (r.beyond > 0 && l.others > 0);
  }

  // Whether the ink at sample i spreads beyond the pen on either side (finding, Wider is asked
  // once a sample).
  bool Either(const LineAlong& line, Sample& at, int i) const {
    if (at.left.wider > 0 || at.right.wider > 0) return true;
    if (line.decide) return false;
    if (at.widerAt < 0) {
      const R2vPoint c = line.At(i);
      at.widerAt = Black(c) && Wider(c, line.n, line.half) ? 1 : 0;
    }
    return at.widerAt > 0;
  }

  // Whether the ink at sample i spreads beyond the half pen on the given side.
  bool WiderOn(const LineAlong& line, const Sample& at, int i, double side) const {
    if (line.decide) return at.On(side).wider > 0;
    const R2vPoint c = line.At(i), n = line.n;
    for (int s = std::max(1, int(line.half)); s <= line.half + kStray; ++s) {
      if (s > line.half && Black({c.x + side * n.x * s, c.y + side * n.y * s})) return true;
    }
    return false;
  }

  // A small shape (an arrowhead hardly wider than the stroke's reach) spreads beyond the
  // stroke on one side only, and beyond the half pen on the other: such samples count when
  // kLeaning of them follow each other, which a speck beside a line seldom makes.
  void MarkLeaning(const LineAlong& line, std::vector<Sample>& samples) const {
    const int count = line.samples;
    for (const double side : {1.0, -1.0}) {
      auto beyond = [&](int i) { return samples[std::size_t(i)].On(side).beyond > 0; };
      for (int i = 0; i < count;) {
        int end = i;
        while (end < count && beyond(end)) ++end;
        // Shorter runs mark nothing, whatever lies about them: most samples start none.
        if (end - i < kLeaning) {
          i = std::max(end, i + 1);
          continue;
        }
        bool other = false;
        const int first = std::max(0, i - 1), last = std::min(end, count - 1);
        const bool nearEnd = line.AtEnd(i, end - 1);
        // Away from the line's ends only a dot that meets no other stroke is looked at.
        bool touches = false;
        for (int j = first; !nearEnd && j <= last && !touches; ++j) {
          const Sample& at = samples[std::size_t(j)];
          touches = at.left.others + at.right.others > 0;
        }
        if (!touches) {
          for (int j = first; j <= last && !other; ++j)
            other = WiderOn(line, samples[std::size_t(j)], j, -side);
        }
        for (int j = i; other && j < end; ++j) {
          char& leaning = samples[std::size_t(j)].leaning;
          leaning = leaning == kAtEnd || nearEnd ? kAtEnd : kMidLine;
        }
        i = std::max(end, i + 1);
      }
    }
  }

  // A filled shape on one side of the line only (a note head touching a staff line, a head
  // through whose rim a stem ends): its ink lies beyond the stroke along a run as long as the
  // stroke's reach across and more, on the same side.
  static void MarkOneSide(const LineAlong& line, std::vector<Sample>& samples) {
    const int count = line.samples;
    const int run = int(std::ceil(2 * (line.half + kStray))) + 1;
    for (const double side : {1.0, -1.0}) {
      auto beyond = [&](int i) {
        const Sample& at = samples[std::size_t(i)];
        return at.On(side).beyond > 0 && !Both(at);
      };
      for (int i = 0; i < count;) {
        int end = i;
        while (end < count && beyond(end)) ++end;
        for (int j = i; end - i >= run && j < end; ++j) samples[std::size_t(j)].oneSide = 1;
        i = std::max(end, i + 1);
      }
    }
  }

  // Adds the stretches of samples where `shaped` holds (a single sample without it bridged),
  // each going on along the line while its ink spreads beyond the pen on one side (a
  // triangle's tip, a dot's rim), as far again or four times the stroke's reach. Stretches
  // nearer than the room a line keeps off a shape are one shape (a diode's triangle and bar).
  template <typename Shaped>
  void Gather(const LineAlong& line, std::vector<Sample>& samples,
              std::vector<Stretch>& stretches, Shaped shaped, bool firm, bool dot,
              bool lopsided = false) const {
    const int count = line.samples;
    const double half = line.half;
    for (int i = 0; i < count;) {
      if (!shaped(i)) {
        ++i;
        continue;
      }
      int last = i, spread = 0;
      for (int j = i; j < count && (shaped(j) || (j + 1 < count && shaped(j + 1))); ++j) {
        last = j;
        spread += samples[std::size_t(j)].left.beyond + samples[std::size_t(j)].right.beyond;
      }
      const int shape = last - i + 1;
      if (spread >= kSmallestSpread) {
        const double further = std::max(double(shape), 4 * (half + kStray));
        int from = i, to = last;
        while (from > 0 && i - from < further &&
               Either(line, samples[std::size_t(from - 1)], from - 1))
          --from;
        while (to + 1 < count && to - last < further &&
               Either(line, samples[std::size_t(to + 1)], to + 1))
          ++to;
        const bool joins = !stretches.empty() && stretches.back().firm == firm &&
                           stretches.back().dot == dot && from >= stretches.back().from &&
                           from - stretches.back().to <= 2 * (half + kClearance);
        if (joins) {
          stretches.back().to = std::max(stretches.back().to, to);
          stretches.back().lopsided = stretches.back().lopsided && lopsided;
        } else {
          stretches.push_back({from, to, firm, dot, lopsided});
        }
      }
      i = last + 1;
    }
  }

  // The stretches of filled shapes (ink spreading on both sides, then on one side only, away
  // from those), in order along the line, then those of small shapes, gathered apart where no
  // filled shape is. Deciding, filled shapes are sought only about those found firm before.
  std::vector<Stretch> FindStretches(const LineAlong& line, const Stretches& near,
                                     std::vector<Sample>& samples) const {
    std::vector<Stretch> stretches;
    auto looked = [&](int i) { return !line.decide || line.Close(near.firm, i); };
    Gather(line, samples, stretches,
           [&](int i) { return Both(samples[std::size_t(i)]) && looked(i); }, true, false);
    auto firmNear = [&](int i, std::size_t count) {
      for (std::size_t k = 0; k < count; ++k) {
        if (i >= stretches[k].from - 2 * (line.half + kClearance) &&
            i <= stretches[k].to + 2 * (line.half + kClearance))
          return true;
      }
      return false;
    };
    // A filled shape on one side only is held to the same rule, so that the line's stroke
    // never takes its rim; too few pixels off the stroke are no such shape.
    const std::size_t bothCount = stretches.size();
    Gather(line, samples, stretches, [&](int i) {
      return samples[std::size_t(i)].oneSide != 0 && !firmNear(i, bothCount) && looked(i);
    }, true, false, true);
    std::sort(stretches.begin(), stretches.end(),
              [](const Stretch& p, const Stretch& q) { return p.from < q.from; });
    const std::size_t firmCount = stretches.size();
    for (const char where : {kAtEnd, kMidLine}) {
      Gather(line, samples, stretches, [&](int i) {
        return samples[std::size_t(i)].leaning == where && !firmNear(i, firmCount);
      }, false, where == kMidLine);
    }
    return stretches;
  }

  // The shapes' seeds met across samples from to to, each once, in row order.
  static std::vector<R2vPoint> Seeds(const std::vector<Sample>& samples, int from, int to) {
    std::vector<R2vPoint> all;
    for (int j = from; j <= to; ++j) {
      const std::vector<R2vPoint>& wider = samples[std::size_t(j)].wider;
      all.insert(all.end(), wider.begin(), wider.end());
    }
    std::sort(all.begin(), all.end(),
              [](R2vPoint p, R2vPoint q) { return p.y < q.y || (p.y == q.y && p.x < q.x); });
    all.erase(std::unique(all.begin(), all.end(),
                          [](R2vPoint p, R2vPoint q) { return p.x == q.x && p.y == q.y; }),
              all.end());
    return all;
  }

  // Takes the line out of the shapes seeded about one stretch: each is written whole, left
  // whole (its stretch noted in out.firm), or left to the other passes. Recognition's triangles
  // met across a firm stretch, or one where a shape was written, go.
  void TakeOut(const LineAlong& line, const Stretch& stretch, const std::vector<Sample>& samples,
               Stretches& out) {
    const auto& [from, to, firm, dot, lopsided] = stretch;
    const int self = line.self;
    const R2vPoint a = line.a, b = line.b, u = line.u;
    const double half = line.half;
    // Two close strokes whose ragged edges bridge their gap are no filled shape: decided before
    // anything is written over them or the line is cut there, so both keep their ink.
    if (firm && BesideAnotherStroke(a, u, half, from, to)) return;
    Seen seen;
    bool leave = false, wrote = false;
    for (const R2vPoint& seed : Seeds(samples, from, to)) {
      if (seen.Contains(Key(seed))) continue;
      const std::vector<R2vPoint> pixels = Region(self, a, u, half, from, to, seed, samples, seen);
      const bool givesWay = swallowed[std::size_t(self)] != 0;
      std::vector<R2vPoint> off;
      for (const R2vPoint& q : pixels) {
        if (DistanceToSegment(q, a, b) > half + kStray) off.push_back(q);
      }
      // Too few pixels off the stroke to be any shape, or too sparse for a filled one
      // (letters touching the line): nothing to keep whole. A small shape (few pixels off the
      // stroke, or found by its spreading on one side) is written when it fits a polygon at
      // the line's end (an arrowhead) or, away from the ends, when it touches no other stroke
      // (a dot on a wire, not the lump where a stroke crosses the line), and else left to the
      // other passes.
      const bool smallShape = !firm || off.size() < kFewestOff;
      if (off.size() < (lopsided ? kFewestOff : kFewestSmall)) continue;
      const bool midLine = smallShape && (firm ? !line.AtEnd(from, to) : dot);
      // Asked at most once a shape: nothing it looks at changes between the two askings.
      std::optional<bool> touches;
      auto touchesOther = [&] {
        if (!touches) touches = TouchesOther(pixels, self);
        return *touches;
      };
      if (midLine && touchesOther()) continue;
      const std::vector<R2vPoint> hull = Hull(pixels);
      if (!Filled(hull, pixels.size())) continue;
      // A beam, clef or brace the line runs along or through is left whole, the line taken
      // out of it: written in part, the erasing would cut it.
      auto leaveLarge = [&] {
        if (!r2vHoldsLargeFilledShape(picture, off)) return;
        wrote = leave = true;
        DropSwallowed(hull);
        DropMadeTriangles(pixels);
      };
      // Beside the line on one side, a strip along it is a stroke the conversion missed or
      // the ragged bridge to one (two close strokes), never a shape, unless it is a large one.
      if (lopsided && StripAlong(hull, u)) {
        leaveLarge();
        continue;
      }
      if (!touchesOther() && WriteBar(off, a, u, line.length, half)) {
        wrote = true;
        DropSwallowed(hull);
        DropMadeTriangles(pixels);
        continue;
      }
      const std::vector<R2vPoint> corners = FitPolygon(hull, pixels.size(), off);
      if (smallShape && !SmallShapeOnLine(corners, a, u, line.length, half, givesWay)) continue;
      // A strip along the line is the stroke beside it, where two strokes touch at their
      // pixels' corners; a filled shape on a line is no longer along it than across (a plate
      // across the line is far longer across).
      if (!smallShape && StripAlong(corners, u)) {
        leaveLarge();
        continue;
      }
      // The ends of two close strokes look like a small head at a line's end where the
      // smoothing bridged the gap between them; the scanned picture still shows the gap.
      if (!corners.empty() && smallShape && scanned != nullptr &&
          HolesInside(scanned, corners))
        continue;
      // Thin strokes whose ragged edges bridge the white between them fill their hull as a
      // filled shape does; the white still runs through the polygon.
      if (!corners.empty() &&
          ThinStrokesOverGaps(scanned != nullptr ? scanned : picture, pixels, corners))
        continue;
      if (!corners.empty() && line.AtEnd(from, to) && RunSidesOnToCrest(line, from, corners))
        continue;
      wrote = true;
      if (!corners.empty()) {
        // Written whole: filled triangles fanned out from its first corner take the shape,
        // and the line runs on through it. They take their pixels at once, so that no other
        // line through the shape writes it again.
        WriteFan(corners);
        DropSwallowed(corners);
        if (line.AtEnd(from, to)) RunOnToTip(self, corners, a, u, line.length, half);
      } else {
        leave = true;
        DropSwallowed(hull);
      }
      DropMadeTriangles(pixels);
    }
    if (leave) out.firm.emplace_back(from - half - kClearance, to + half + kClearance);
    for (int j = from; (firm || wrote) && j <= to; ++j) {
      for (const int k : samples[std::size_t(j)].met) dropped.push_back(k);
    }
  }

  // Where the shape at the line's end is the crest of a thin wave, its two sides run on into it,
  // and answers true. The crest is two thin strokes closing in on their tip, their ragged edges
  // filling the white between them there: the line and another plain line, both thinner than
  // roundEndPen, leave it within kCrestAngle of each other, the other ending in the shape or short
  // of it on its own axis. Both run on, over ink all the way and never back, to the shape's tip
  // (its corner farthest out between their two directions) where every corner of the shape lies
  // within the pen and kCrestRagged pixels of one of the two so run on; else, where a crest
  // rounds off wider than two pens, each runs on along its own axis as far as the shape reaches
  // within that of it, when every corner lies so near one of the two. Run on, the two lines take
  // the crest's ink, and no filled shape is written there.
  bool RunSidesOnToCrest(const LineAlong& line, int from, const std::vector<R2vPoint>& corners) {
    if (!(2 * line.half < roundEndPen)) return false;
    const bool atStart = from <= kEndReach * (line.half + kStray);
    const CrestSide side{atStart ? line.a : line.b,
                         atStart ? line.b : line.a,
                         {atStart ? line.u.x : -line.u.x, atStart ? line.u.y : -line.u.y},
                         line.half + kStray + kCrestRagged};
    for (const int k : places.At(side.end.x, side.end.y)) {
      const R2vPrimitive& other = primitives[std::size_t(k)];
      if (k == line.self || (other.kind & 15) != 1 || (other.kind & 16) != 0) continue;
      const R2vPoint p = Corner(other, 0), q = Corner(other, 1);
      const double length = std::hypot(q.x - p.x, q.y - p.y);
      if (!(length > 0 && Width(other, 4) < roundEndPen)) continue;
      const double reach = Width(other, 4) / 2 + kStray;
      for (const int end : {0, 1}) {
        const CrestSide second{end == 0 ? p : q,
                               end == 0 ? q : p,
                               {(q.x - p.x) / length * (end == 0 ? 1 : -1),
                                (q.y - p.y) / length * (end == 0 ? 1 : -1)},
                               reach + kCrestRagged};
        if (!(second.away.x * side.away.x + second.away.y * side.away.y > std::cos(kCrestAngle)))
          continue;
        // The other side may end a few pixels short of the crest: its axis runs on into it.
        bool meets = false;
        for (double t = 0; t <= kEndReach * reach && !meets; ++t) {
          meets = InsidePolygon(
              corners, {second.end.x - second.away.x * t, second.end.y - second.away.y * t}, reach);
        }
        if (!meets) continue;
        const R2vPoint out{-(side.away.x + second.away.x), -(side.away.y + second.away.y)};
        R2vPoint tip = corners[0];
        for (const R2vPoint& c : corners) {
          if (c.x * out.x + c.y * out.y > tip.x * out.x + tip.y * out.y) tip = c;
        }
        std::pair<R2vPoint, R2vPoint> tips{tip, tip};
        if (!(side.RunsOnTo(tip) && second.RunsOnTo(tip) && Covered(corners, side, second, tips)))
          tips = {side.RunOn(corners), second.RunOn(corners)};
        if (!Covered(corners, side, second, tips)) continue;
        MoveEnd(line.self, atStart ? 0 : 1, tips.first);
        MoveEnd(k, end, tips.second);
        return true;
      }
    }
    return false;
  }

  // A side of a crest: its end at the crest, its far end, the unit direction from the crest along
  // it and how far off its axis the crest's corners may lie (its pen and a ragged edge).
  struct CrestSide {
    R2vPoint end, far, away;
    double reach;
    // Whether the point lies beyond the end, outwards.
    bool RunsOnTo(R2vPoint p) const { return (end.x - p.x) * away.x + (end.y - p.y) * away.y > 0; }
    // The end run on along the axis to the corner farthest out within reach of it (the end
    // itself where none lies beyond).
    R2vPoint RunOn(const std::vector<R2vPoint>& corners) const {
      double most = 0;
      for (const R2vPoint& c : corners) {
        const double along = (end.x - c.x) * away.x + (end.y - c.y) * away.y;
        const double across = (c.x - end.x) * away.y - (c.y - end.y) * away.x;
        if (std::fabs(across) <= reach) most = std::max(most, along);
      }
      return {end.x - away.x * most, end.y - away.y * most};
    }
  };

  // Whether the two sides run on to `tips` over ink, and every corner lies within reach of one
  // of them so run on.
  bool Covered(const std::vector<R2vPoint>& corners, const CrestSide& a, const CrestSide& b,
               const std::pair<R2vPoint, R2vPoint>& tips) const {
    return OnInk(tips.first, a.end) && OnInk(tips.second, b.end) &&
           std::all_of(corners.begin(), corners.end(), [&](R2vPoint c) {
             return DistanceToSegment(c, tips.first, a.far) <= a.reach ||
                    DistanceToSegment(c, tips.second, b.far) <= b.reach;
           });
  }

  // Whether ink lies within a pixel of every point on the way from a to b.
  bool OnInk(R2vPoint a, R2vPoint b) const {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    for (double t = 0; t <= length; t += 0.5) {
      const double f = length > 0 ? t / length : 0;
      const R2vPoint c{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
      bool ink = false;
      for (int dy = -1; dy <= 1 && !ink; ++dy) {
        for (int dx = -1; dx <= 1 && !ink; ++dx) ink = Black({c.x + dx, c.y + dy});
      }
      if (!ink) return false;
    }
    return true;
  }

  void MoveEnd(int k, int end, R2vPoint to) {
    std::int32_t* d = primitives[std::size_t(k)].data;
    d[2 * end] = std::int32_t(std::lround(to.x * kUnit));
    d[2 * end + 1] = std::int32_t(std::lround(to.y * kUnit));
    places.Add(primitives, k, true);
  }

  // A short thick bar leaving the line on one side (a stem meeting it at a slant) is a stroke,
  // not a filled shape: it is written as a line from the line's axis, which runs on past it.
  // Ink touching another stroke too (a wedge between converging strokes) is left to the rules
  // for shapes.
  bool WriteBar(const std::vector<R2vPoint>& off, R2vPoint a, R2vPoint u, double length,
                double half) {
    const std::optional<R2vBar> bar = r2vBarOffLine(picture, off, a, u, length, half);
    if (!bar) return false;
    R2vPrimitive line{1, {}};
    line.data[0] = std::int32_t(std::lround(bar->from.x * kUnit));
    line.data[1] = std::int32_t(std::lround(bar->from.y * kUnit));
    line.data[2] = std::int32_t(std::lround(bar->to.x * kUnit));
    line.data[3] = std::int32_t(std::lround(bar->to.y * kUnit));
    line.data[4] = std::int32_t(std::lround(bar->width * kUnit));
    primitives.push_back(line);
    fitted.resize(primitives.size(), 0);
    places.Add(primitives, int(primitives.size()) - 1);
    return true;
  }

  // The stretches of the line (from, to in pixels along it) to take out of filled shapes
  // (`firm`). With `decide` false only the stretches are found (as if the line were taken out of
  // every shape), small shapes' apart, and nothing is written or dropped; with it, the line is
  // looked at only about the stretches found before (`near`), and only those found firm may
  // take the line out of a shape.
  Stretches ShapesAlong(int self, bool decide, const Stretches& near = {}) {
    const R2vPrimitive& primitive = primitives[std::size_t(self)];
    const R2vPoint a{primitive.data[0] / kUnit, primitive.data[1] / kUnit};
    const R2vPoint b{primitive.data[2] / kUnit, primitive.data[3] / kUnit};
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    Stretches out;
    if (!(length >= 1 && length < 1e6)) return out;
    const R2vPoint u{(b.x - a.x) / length, (b.y - a.y) / length};
    const LineAlong line{self,   decide, a, b, u, {-u.y, u.x}, length, Width(primitive, 4) / 2,
                         int(std::floor(length)) + 1};
    std::vector<Sample> samples = LookAcross(line, near);
    for (int i = 0; decide && i < line.samples; ++i)
      samples[std::size_t(i)].wide = Either(line, samples[std::size_t(i)], i);
    MarkLeaning(line, samples);
    MarkOneSide(line, samples);
    for (const Stretch& stretch : FindStretches(line, near, samples)) {
      if (decide) {
        TakeOut(line, stretch, samples, out);
        continue;
      }
      Ranges& found = stretch.firm ? out.firm : out.small;
      found.emplace_back(stretch.from - line.half - kClearance,
                         stretch.to + line.half + kClearance);
    }
    return out;
  }
};

// The line's pieces outside the stretches (pixels along it). A piece no longer than the room a
// line keeps off a shape at both its ends is a stub of the shape (a tip beyond the shape's
// widest part) and goes with it.
std::vector<R2vPrimitive> Pieces(const R2vPrimitive& line,
                                 std::vector<std::pair<double, double>> out) {
  const R2vPoint a{line.data[0] / kUnit, line.data[1] / kUnit};
  const R2vPoint b{line.data[2] / kUnit, line.data[3] / kUnit};
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  const double shortest = std::max(Width(line, 4), 2.0) + 2 * kClearance;
  std::sort(out.begin(), out.end());
  std::vector<R2vPrimitive> pieces;
  double from = 0;
  auto keep = [&](double to) {
    if (to - from < shortest) return;
    R2vPrimitive p = line;
    p.data[0] = std::int32_t(std::lround((a.x + (b.x - a.x) * from / length) * kUnit));
    p.data[1] = std::int32_t(std::lround((a.y + (b.y - a.y) * from / length) * kUnit));
    p.data[2] = std::int32_t(std::lround((a.x + (b.x - a.x) * to / length) * kUnit));
    p.data[3] = std::int32_t(std::lround((a.y + (b.y - a.y) * to / length) * kUnit));
    pieces.push_back(p);
  };
  for (const auto& [start, end] : out) {
    if (start > from) keep(start);
    from = std::max(from, end);
  }
  if (from < length) keep(length);
  return pieces;
}

// The triangle's corners moved towards its middle onto the nearest black pixel; false when no
// black pixel lies on the way.
bool CornersOnInk(R2vPrimitive& triangle, TPicture* picture) {
  const R2vPoint c[3] = {Corner(triangle, 0), Corner(triangle, 1), Corner(triangle, 2)};
  const R2vPoint g{(c[0].x + c[1].x + c[2].x) / 3, (c[0].y + c[1].y + c[2].y) / 3};
  for (int i = 0; i < 3; ++i) {
    const double span = std::hypot(g.x - c[i].x, g.y - c[i].y);
    if (!(span < 1e6)) return false;
    bool found = false;
    for (double t = 0; t <= span && !found; t += 0.25) {
      const R2vPoint q{c[i].x + (g.x - c[i].x) * t / std::max(span, 1e-9),
                    c[i].y + (g.y - c[i].y) * t / std::max(span, 1e-9)};
      if (!BlackAt(picture, q)) continue;
      triangle.data[2 * i] = std::int32_t(std::lround(q.x * kUnit));
      triangle.data[2 * i + 1] = std::int32_t(std::lround(q.y * kUnit));
      found = true;
    }
    if (!found) return false;
  }
  return true;
}

// Each primitive up to `count` that came since the last one tracked stands for itself.
void Track(std::vector<int>& origin, std::size_t count) {
  for (std::size_t n = origin.size(); n < count; ++n) origin.push_back(int(n));
}

// Whether q lies in one of the filled triangles.
bool InSolid(const std::vector<R2vPrimitive>& primitives, R2vPoint q) {
  for (const R2vPrimitive& p : primitives) {
    if ((p.kind & 15) != 4) continue;
    const R2vPoint t[3] = {Corner(p, 0), Corner(p, 1), Corner(p, 2)};
    if (InTriangle(q, t)) return true;
  }
  return false;
}

// A line taken out of a shape that the pass then wrote whole after all (another line through
// it fitted the shape with that line's stroke taken out first) runs on through it again, as it
// does through any shape written whole: its pieces on either side join where the filled
// triangles cover its axis across the gap between them, up to the room it kept off the shape
// at either end. `origin` names, for each primitive, the line a piece was cut from.
void JoinThroughWrittenShapes(std::vector<R2vPrimitive>& primitives,
                              const std::vector<int>& origin) {
  std::vector<std::vector<int>> pieces(primitives.size());
  for (std::size_t i = 0; i < origin.size(); ++i) {
    if ((primitives[i].kind & 15) == 1 && origin[i] != int(i)) {
      pieces[std::size_t(origin[i])].push_back(int(i));
    }
  }
  for (std::size_t line = 0; line < pieces.size(); ++line) {
    if (pieces[line].empty() || (primitives[line].kind & 15) != 1) continue;
    std::vector<int> all{int(line)};
    all.insert(all.end(), pieces[line].begin(), pieces[line].end());
    const R2vPrimitive& first = primitives[line];
    const R2vPoint a = Corner(first, 0), b = Corner(first, 1);
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (!(length > 0 && length < 1e6)) continue;
    const R2vPoint u{(b.x - a.x) / length, (b.y - a.y) / length};
    auto along = [&](R2vPoint q) { return (q.x - a.x) * u.x + (q.y - a.y) * u.y; };
    std::sort(all.begin(), all.end(), [&](int p, int q) {
      return along(Corner(primitives[std::size_t(p)], 0)) <
             along(Corner(primitives[std::size_t(q)], 0));
    });
    const double room = Width(first, 4) / 2 + kClearance + kStray;
    int kept = all.front();
    for (std::size_t k = 1; k < all.size(); ++k) {
      R2vPrimitive& p = primitives[std::size_t(kept)];
      const R2vPrimitive& q = primitives[std::size_t(all[k])];
      const double from = along(Corner(p, 1)), to = along(Corner(q, 0));
      // The stretch of the gap the triangles cover, sampled every half pixel from its middle.
      const double middle = (from + to) / 2;
      auto at = [&](double t) { return R2vPoint{a.x + u.x * t, a.y + u.y * t}; };
      double low = middle, high = middle;
      if (InSolid(primitives, at(middle))) {
        while (low - 0.5 > from && InSolid(primitives, at(low - 0.5))) low -= 0.5;
        while (high + 0.5 < to && InSolid(primitives, at(high + 0.5))) high += 0.5;
      }
      if (low == middle || low - from > room || to - high > room) {
        kept = all[k];
        continue;
      }
      p.data[2] = q.data[2];
      p.data[3] = q.data[3];
      primitives[std::size_t(all[k])].kind = 0;
    }
  }
}

}  // namespace

std::vector<R2vPrimitive> r2vCollectCadPrimitives(VrDatabaseHandle* handle) {
  std::vector<R2vPrimitive> primitives;
  collecting = &primitives;
  R2vCadOutputScan(handle, Collect);
  collecting = nullptr;
  return primitives;
}

void r2vKeepFilledShapesWhole(std::vector<R2vPrimitive>& primitives, TPicture* traced,
                              TPicture* scanned) {
  if (traced == nullptr) return;
  Walk walk{primitives, traced, scanned, {}, {}, {}, {}};
  walk.roundEndPen = r2vPixelsOfInches(traced, kRoundEndPenInches);
  // Lines with a line style run over their gaps by design and stay as they are.
  auto plain = [&](std::size_t i) {
    return (primitives[i].kind & 15) == 1 && (primitives[i].kind & 16) == 0;
  };
  // The lines to walk: all at first, then those that met shapes and the pieces made.
  std::vector<char> walking(primitives.size(), 1);
  // The places are laid out once: what a round writes takes its place as it is made, a piece
  // that keeps a line's index lies within the line's cells, and dropped primitives take none.
  // Thick lines run on to their round ends first, so that the walks see the ink they take.
  walk.places.Cover(traced->columns, traced->rows);
  for (int i = 0; i < int(primitives.size()); ++i) walk.places.Add(primitives, i);
  walk.RunThickEndsOnToInk();
  // The line each primitive is a piece of (itself for all but the pieces made here).
  std::vector<int> origin;
  Track(origin, primitives.size());
  for (int round = 0; round < kRounds; ++round) {
    walk.dropped.clear();
    const int count = int(primitives.size());
    walking.resize(primitives.size(), 0);
    walk.swallowed.assign(primitives.size(), 0);
    std::vector<int> meeting;
    std::vector<Stretches> stretches;
    // The lines that went in this round, wholly: the ink they took is free for the next.
    std::vector<int> gone;
    for (int i = 0; i < count; ++i) {
      if (walking[std::size_t(i)] == 0 || !plain(std::size_t(i))) continue;
      Stretches found = walk.ShapesAlong(i, false);
      if (found.firm.empty() && found.small.empty()) continue;
      meeting.push_back(i);
      // A line gives way only to shapes it may be taken out of, never to small ones alone.
      walk.swallowed[std::size_t(i)] =
          !found.firm.empty() && Pieces(primitives[std::size_t(i)], found.firm).empty();
      stretches.push_back(std::move(found));
    }
    for (int i = 0; i < count; ++i) {
      const R2vPrimitive& line = primitives[std::size_t(i)];
      if (!plain(std::size_t(i))) continue;
      const double length = std::hypot(line.data[2] - line.data[0], line.data[3] - line.data[1]);
      if (length <= kStubby * std::max(line.data[4], 1024)) walk.swallowed[std::size_t(i)] = 1;
    }
    // Later rounds look only at the pieces made in this one.
    std::fill(walking.begin(), walking.end(), 0);
    for (std::size_t m = 0; m < meeting.size(); ++m) {
      const int i = meeting[m];
      const R2vPrimitive line = primitives[std::size_t(i)];
      if (!plain(std::size_t(i))) continue;
      // A line that gave way to a shape met before writes nothing of it: the shape is left
      // whole, and a polygon written for the ink off its stroke would leave the stroke cut.
      if (std::find(walk.dropped.begin(), walk.dropped.end(), i) != walk.dropped.end()) continue;
      const Ranges out = walk.ShapesAlong(i, true, stretches[m]).firm;
      if (out.empty()) continue;
      std::vector<R2vPrimitive> pieces = Pieces(line, out);
      // The first piece keeps the line's place in the order of the output.
      primitives[std::size_t(i)].kind = 0;
      if (!pieces.empty()) primitives[std::size_t(i)] = pieces.front();
      walking[std::size_t(i)] = !pieces.empty();
      if (pieces.empty()) gone.push_back(i);
      // The pieces take their pixels at once, so that a line met later in this round does not
      // take the ink of this one's far pieces for its shape.
      for (std::size_t k = 1; k < pieces.size(); ++k) {
        primitives.push_back(pieces[k]);
        Track(origin, primitives.size() - 1);
        origin.push_back(origin[std::size_t(i)]);
        walk.places.Add(primitives, int(primitives.size()) - 1);
      }
    }
    for (const int i : walk.dropped) primitives[std::size_t(i)].kind = 0;
    walking.resize(primitives.size(), 1);
    gone.insert(gone.end(), walk.dropped.begin(), walk.dropped.end());
    walk.WakeLinesBeside(gone, walking);
    if (meeting.empty()) break;
  }
  // Shapes on their own, traced into stubby lines or filled triangles alone, are fitted to their
  // ink whole.
  {
    Walk::Seen seen;
    walk.FitShapesOfStubbyLines(seen);
    walk.RefitMadeTriangles(seen);
  }
  walk.FitDeepPiecesBesideTriangles();
  Track(origin, primitives.size());
  JoinThroughWrittenShapes(primitives, origin);
  // Corners on the ink of both pictures: the scanned one is what the triangles stand for.
  for (R2vPrimitive& p : primitives) {
    if ((p.kind & 15) != 4) continue;
    if (!CornersOnInk(p, traced) || (scanned != nullptr && !CornersOnInk(p, scanned))) p.kind = 0;
  }
}

int r2vHandOutPrimitives(std::vector<R2vPrimitive>& primitives, R2vEntityCallback callback) {
  int handedOut = 0;
  for (R2vPrimitive& p : primitives) {
    if (p.kind == 0) continue;
    if (callback != nullptr) callback(p.kind, p.data);
    ++handedOut;
  }
  return handedOut;
}
