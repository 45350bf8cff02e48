/*
 * Builds small polygons around line ends, arc ends and points, and answers exact questions about
 * such polygons. The builders write into an array the caller owns and report how many points they
 * used; the sense in which they order those points matters, because the inside test sums signed
 * turns around the query point and needs the polygon's sense to read them. Clipping works apart
 * from this, cutting the outline by one rectangle side after another. Predicates use 64-bit
 * integers, while constructed arc and cut points are rounded from doubles.
 */
#include "raster/cr2vlib/search_polygons.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Octant of a vertex's position code (8 above, 4 below, 2 right, 1 left of the point), for each
// polygon sense; codes that cannot occur map to 0.
constexpr int kOctantPositive[11] = {0, 1, 5, 0, 3, 2, 4, 0, 7, 8, 6};
// With larger y as above, the positive table numbers the octants counterclockwise from the left
// and this one clockwise, so walking a polygon in its own sense adds up positively.
constexpr int kOctantNegative[11] = {0, 1, 5, 0, 7, 8, 6, 0, 3, 2, 4};

int PositionCode(std::int64_t vx, std::int64_t vy, std::int64_t x, std::int64_t y) {
  int code = vy > y ? 8 : (vy < y ? 4 : 0);
  code |= vx > x ? 2 : (vx < x ? 1 : 0);
  return code;
}

// A zero cross product only puts the point on the endless line through a and b; the range checks
// then limit it to the segment, both ends included.
bool OnSegment(std::int64_t x, std::int64_t y, const SearchPoint& a, const SearchPoint& b) {
  const std::int64_t cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
  if (cross != 0) return false;
  return x >= std::min<std::int64_t>(a.x, b.x) && x <= std::max<std::int64_t>(a.x, b.x) &&
         y >= std::min<std::int64_t>(a.y, b.y) && y <= std::max<std::int64_t>(a.y, b.y);
}

// Halves go away from zero, 2.5 to 3 and -2.5 to -3, so rounding is symmetric about the origin.
int Round(double v) {
  return static_cast<int>(v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5));
}

// One side of the rectangle as a half plane: keep points with sign * (coordinate - bound) <= 0.
struct HalfPlane {
  bool vertical;  // a bound on x
  std::int32_t bound;
  int sign;       // +1 keeps coordinates <= bound, -1 keeps coordinates >= bound
};

bool Inside(const SearchPoint& p, const HalfPlane& h) {
  const std::int64_t v = h.vertical ? p.x : p.y;
  return h.sign * (v - h.bound) <= 0;
}

// Requires a and b on different sides of the bound, which keeps the divisor nonzero. The bounded
// coordinate is copied, not computed, so the cut lies exactly on the side. From (0,0) to (10,5)
// with x bound 4, t is 0.4 and the cut (4,2).
SearchPoint Cut(const SearchPoint& a, const SearchPoint& b, const HalfPlane& h) {
  const double av = h.vertical ? a.x : a.y;
  const double bv = h.vertical ? b.x : b.y;
  const double t = (h.bound - av) / (bv - av);
  if (h.vertical) return {h.bound, Round(a.y + t * (static_cast<double>(b.y) - a.y))};
  return {Round(a.x + t * (static_cast<double>(b.x) - a.x)), h.bound};
}

// The cut is added before the current point to keep outline order. in and out must be different
// vectors, since out is cleared before in is read.
void ClipAgainst(const std::vector<SearchPoint>& in, const HalfPlane& h,
                 std::vector<SearchPoint>& out) {
  out.clear();
  const std::size_t n = in.size();
  for (std::size_t i = 0; i < n; ++i) {
    const SearchPoint& current = in[i];
    const SearchPoint& previous = in[(i + n - 1) % n];
    const bool currentIn = Inside(current, h);
    const bool previousIn = Inside(previous, h);
    if (currentIn != previousIn) out.push_back(Cut(previous, current, h));
    if (currentIn) out.push_back(current);
  }
}

}  // namespace

void Line_end_search_polygon(const VrRecord* link, int side, SearchPoint* points, int* count,
                             int length) {
  const VrLinkBody& body = link->link;
  const std::int64_t ex = side ? body.start_x : body.end_x;
  const std::int64_t ey = side ? body.start_y : body.end_y;
  const std::int64_t otherX = side ? body.end_x : body.start_x;
  const std::int64_t otherY = side ? body.end_y : body.start_y;
  std::int64_t dx = body.dir_x;
  std::int64_t dy = body.dir_y;
  // Each component is turned to point away from the link's other end, whichever way the stored
  // direction runs.
  if ((otherX - ex) * dx > 0) dx = -dx;
  if ((otherY - ey) * dy > 0) dy = -dy;
  const std::int64_t m = length;
  const std::int64_t h = 10 * dy / 32767;
  const std::int64_t l = 10 * dx / 32767;
  // 163835 is 5 * 32767, so r and t are a fifth of the length along the direction. For an end at
  // (0,0) heading along +x with length 100, the corners are (-10,-10), (-10,10), (80,20) and
  // (80,-20).
  const std::int64_t r = m * dx / 163835;
  const std::int64_t t = m * dy / 163835;
  const std::int64_t ox = ex + m * dx / 32767;
  const std::int64_t oy = ey + m * dy / 32767;
  auto point = [](std::int64_t x, std::int64_t y) {
    return SearchPoint{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
  };
  points[0] = point(ex + h - l, ey - l - h);
  points[1] = point(ex - l - h, ey + l - h);
  points[2] = point(ox - r - t, oy + r - t);
  points[3] = point(ox + t - r, oy - r - t);
  *count = 4;
}

void Arc_end_search_polygon(int center_x, int center_y, int radius, int end_x, int end_y,
                            int side, SearchPoint* points, int* count, int length) {
  const double r = radius;
  // The angle of a 10-pixel arc: the walk first steps back that far onto the arc, then turns the
  // other way for the band. Up to 0.42 radians the angle itself serves as its sine.
  const double a = 10.0 / r;
  const double sineA = a <= 0.42 ? a : std::sin(a);
  const double cosineA = std::sqrt(1.0 - sineA * sineA);
  // Rotation of (u, v) about the centre by the angle whose sine and cosine are given.
  auto rotate = [&](double u, double v, double sine, double cosine, double* x, double* y) {
    *x = center_x + u * cosine - v * sine;
    *y = center_y + u * sine + v * cosine;
  };
  double sx, sy;
  rotate(end_x - center_x, end_y - center_y, side ? -sineA : sineA, cosineA, &sx, &sy);

  const double h = (length - 10) / r;
  // The factor is 12/pi, one step per 15 degrees, rounded down. Radius 100 and length 110 give h =
  // 1, l = 3 and 8 points.
  int l = static_cast<int>(h * 3.819718634205488);
  l = std::clamp(l, 1, 12);
  const double b = h / l;
  const double sineB = h <= 0.42 ? b : std::sin(b);
  const double cosineB = std::sqrt(1.0 - sineB * sineB);

  // Half the band's width, growing from 10 to 30 pixels over the steps but capped at the radius,
  // so the inner edge never passes the centre.
  double w = std::min(r, 10.0);
  for (int i = 0; i <= l; ++i) {
    if (i > 0) {
      rotate(sx - center_x, sy - center_y, side ? sineB : -sineB, cosineB, &sx, &sy);
      w = std::min(r, w + 20.0 / l);
    }
    const double f = w / r;
    const SearchPoint inner{Round(sx - f * (sx - center_x)), Round(sy - f * (sy - center_y))};
    const SearchPoint outer{Round(sx + f * (sx - center_x)), Round(sy + f * (sy - center_y))};
    // One edge fills the array from the front and the other from the back, closing the outline.
    // Swapping the edges with side keeps the same sense although the walk turns the other way.
    points[i] = side ? inner : outer;
    points[2 * l + 1 - i] = side ? outer : inner;
  }
  *count = 2 * l + 2;
}

void Point_search_box(int x, int y, SearchPoint* points, int* count, int half) {
  points[0] = {x - half, y - half};
  points[1] = {x - half, y + half};
  points[2] = {x + half, y + half};
  points[3] = {x + half, y - half};
  *count = 4;
}

// The leftmost vertex is a convex corner, so the turn there gives the sense of the whole polygon;
// cross products compare the slopes of its two edges without dividing. Needs at least one point.
int Polygon_orientation(const SearchPoint* points, int count) {
  int first = 0;
  for (int i = 1; i < count; ++i)
    if (points[i].x < points[first].x) first = i;
  const std::int64_t x0 = points[first].x, y0 = points[first].y;
  const SearchPoint& before = points[(first + count - 1) % count];
  const SearchPoint& after = points[(first + 1) % count];
  const std::int64_t xp = before.x, yp = before.y, xn = after.x, yn = after.y;
  if (yp < y0) return (yn < y0 && (y0 - yn) * (xp - x0) > (y0 - yp) * (xn - x0)) ? 1 : -1;
  return (y0 < yn && (yn - y0) * (xp - x0) > (yp - y0) * (xn - x0)) ? -1 : 1;
}

int Point_in_polygon(int x, int y, const SearchPoint* points, int count, int orientation) {
  if (count <= 0) return 0;
  // Points on an edge count apart whatever the edge's direction, so the outline never depends
  // on how the octant walk treats an edge through the point.
  for (int i = 0; i < count; ++i)
    if (OnSegment(x, y, points[i], points[(i + 1) % count])) return -1;
  if (orientation == 0) orientation = Polygon_orientation(points, count);
  const int* octants = orientation == 1 ? kOctantPositive : kOctantNegative;
  int sum = 0;
  for (int i = 0; i < count; ++i) {
    const SearchPoint& a = points[i];
    const SearchPoint& b = points[(i + 1) % count];
    const int codeA = PositionCode(a.x, a.y, x, y);
    const int codeB = PositionCode(b.x, b.y, x, y);
    if (codeA == 0 || codeB == 0) return -1;
    // Wrapped to the shorter way round: octant 8 to octant 1 is -7 and becomes 1.
    int difference = octants[codeB] - octants[codeA];
    if (difference > 4) difference -= 8;
    if (difference < -4) difference += 8;
    // Opposite octants leave the direction of the half turn open. For diagonal ones, whose codes
    // combine to 15, the side on which the edge passes the point decides: from (-3,-1) to (1,3)
    // around (0,0), k is 8, so sense -1 counts +4.
    if (difference == 4 || difference == -4) {
      std::int64_t k = 1;
      if ((codeA | codeB) == 15) {
        k = (static_cast<std::int64_t>(b.y) - y) * (static_cast<std::int64_t>(b.x) - a.x) -
            (static_cast<std::int64_t>(b.y) - a.y) * (static_cast<std::int64_t>(b.x) - x);
      }
      if (k == 0) return -1;
      if (orientation == -1)
        difference = k < 0 ? -4 : 4;
      else
        difference = k > 0 ? -4 : 4;
    }
    sum += difference;
  }
  // One full turn in the polygon's sense sums to 8. The centre of a search box gets four steps of
  // 2, while an outside point's steps cancel to 0.
  return sum > 7 ? 1 : 0;
}

void Clip_polygon_to_rectangle(const SearchPoint* points, int count, const ClipRectangle& clip,
                               std::vector<SearchPoint>& out) {
  std::vector<SearchPoint> work(points, points + count);
  std::vector<SearchPoint> next;
  const HalfPlane sides[4] = {{true, clip.xmin, -1},
                              {true, clip.xmax, 1},
                              {false, clip.ymin, -1},
                              {false, clip.ymax, 1}};
  // Each side cuts what the previous one left, so corners of the rectangle appear where two cuts
  // meet.
  for (const HalfPlane& side : sides) {
    if (work.empty()) break;
    ClipAgainst(work, side, next);
    work.swap(next);
  }
  // Drop repeated points the cuts may leave, so every edge has a length.
  out.clear();
  for (const SearchPoint& p : work)
    if (out.empty() || p.x != out.back().x || p.y != out.back().y) out.push_back(p);
  // The outline is closed, so the last point is also compared with the first; a polygon shrunk to
  // one spot keeps a single point.
  while (out.size() > 1 && out.front().x == out.back().x && out.front().y == out.back().y)
    out.pop_back();
}
