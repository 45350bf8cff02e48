/*
 * Turns a hatch's DXF groups into the line segments and dots of its pattern. HatchPatternSegments
 * reads the groups once from front to back with Reader: first the boundary paths, which become
 * polygons, then the pattern lines. For each pattern line it steps through the parallel copies
 * that can touch the boundary, lets Inside cut each copy to the polygons, and lays the dashes
 * along what remains. The reads must follow the order of the groups, since the cursor never moves
 * back.
 */
#include "platform/host/database/hatch_lines.h"

#include <algorithm>
#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;

struct Point {
  double x, y;
};
using Polygon = std::vector<Point>;

// One family of parallel lines: the first passes through base, and each further one is moved by
// offset. A positive dash is drawn, a negative one is a gap and zero is a dot.
struct PatternLine {
  double angle = 0;
  Point base{0, 0}, offset{0, 0};
  std::vector<double> dashes;
};

// Reads the groups in order: a cursor over the list.
class Reader {
 public:
  explicit Reader(const DxfGroupList& groups) : groups_(groups) {}
  // Skips groups with other codes for good. When the code does not occur again the cursor ends up
  // past the last group, so later reads fail too.
  const DxfGroup* next(int code) {
    while (at_ < groups_.size()) {
      const DxfGroup& g = groups_[at_++];
      if (g.code == code) return &g;
    }
    return nullptr;
  }
  // The next group when it has the code; nothing is consumed otherwise.
  const DxfGroup* take(int code) {
    if (at_ < groups_.size() && groups_[at_].code == code) return &groups_[at_++];
    return nullptr;
  }
  bool done() const { return at_ >= groups_.size(); }

 private:
  // Only a reference is held, and the pointers handed out point into this list, so it must outlive
  // the reader and stay unchanged.
  const DxfGroupList& groups_;
  std::size_t at_ = 0;
};

// Points along an arc from a0 to a1 (counter-clockwise when ccw), the start left out.
void AddArc(Polygon& polygon, Point c, double rx, double ry, double rotation, double a0, double a1, bool ccw) {
  // Whole turns are added or taken away until the end lies beyond the start in the wanted
  // direction: 350 to 10 degrees counter-clockwise becomes 350 to 370. Equal angles give a full
  // turn.
  if (ccw) {
    while (a1 <= a0) a1 += 2 * kPi;
  } else {
    while (a1 >= a0) a1 -= 2 * kPi;
  }
  // A full turn gets 72 steps of 5 degrees, and short arcs at least 4: a 12 degree arc would need
  // 3 and gets 4.
  const int steps = std::max(4, int(std::ceil(std::fabs(a1 - a0) / (2 * kPi) * 72)));
  const double cr = std::cos(rotation), sr = std::sin(rotation);
  for (int i = 1; i <= steps; ++i) {
    const double a = a0 + (a1 - a0) * i / steps;
    const double x = rx * std::cos(a), y = ry * std::sin(a);
    polygon.push_back({c.x + x * cr - y * sr, c.y + x * sr + y * cr});
  }
}

// The arc of a polyline segment with a bulge, the start left out.
void AddBulge(Polygon& polygon, Point p, Point q, double bulge) {
  const double dx = q.x - p.x, dy = q.y - p.y, chord = std::hypot(dx, dy);
  // A straight segment is handled apart because its sweep of about zero would make the radius
  // below a division by zero.
  if (std::fabs(bulge) < 1e-12 || chord == 0) {
    polygon.push_back(q);
    return;
  }
  // The bulge is the tangent of a quarter of the sweep, positive for counter-clockwise. From (0,0)
  // to (2,0) a bulge of 1 gives a sweep of pi, a radius of 1 and the centre (1,0), so the arc runs
  // through (1,-1).
  const double sweep = 4 * std::atan(bulge);
  const double radius = chord / (2 * std::sin(std::fabs(sweep) / 2));
  // The direction from p to the centre: the chord's direction turned by a right angle less half
  // the sweep. Beyond a half circle that turn changes sign, which puts the centre on the chord's
  // other side.
  const double middle = std::atan2(dy, dx) + (bulge > 0 ? 1 : -1) * (kPi / 2 - std::fabs(sweep) / 2);
  const Point c{p.x + radius * std::cos(middle), p.y + radius * std::sin(middle)};
  const double a0 = std::atan2(p.y - c.y, p.x - c.x);
  AddArc(polygon, c, radius, radius, 0, a0, a0 + sweep, bulge > 0);
}

bool ReadPolylinePath(Reader& in, Polygon& polygon) {
  const DxfGroup* hasBulge = in.next(72);
  in.take(73);
  const DxfGroup* count = in.next(93);
  if (!hasBulge || !count || count->integer < 2 || count->integer > 100000) return false;
  std::vector<Point> points;
  std::vector<double> bulges;
  for (std::int64_t i = 0; i < count->integer; ++i) {
    const DxfGroup* p = in.next(10);
    if (!p) return false;
    points.push_back({p->point[0], p->point[1]});
    // A vertex without its own group 42 counts as straight; take makes sure that the bulge of a
    // later vertex is not used for it.
    const DxfGroup* b = hasBulge->integer ? in.take(42) : nullptr;
    bulges.push_back(b ? b->real : 0);
  }
  // Each segment adds only its end, so the start is put in here. The last segment runs back to the
  // first point and closes the polygon.
  polygon.push_back(points.front());
  for (std::size_t i = 0; i < points.size(); ++i)
    AddBulge(polygon, points[i], points[(i + 1) % points.size()], bulges[i]);
  return true;
}

// Only the first edge adds its start point; each later edge is taken to begin where the one before
// it ended.
bool ReadEdgePath(Reader& in, Polygon& polygon) {
  const DxfGroup* count = in.next(93);
  if (!count || count->integer < 1 || count->integer > 100000) return false;
  for (std::int64_t i = 0; i < count->integer; ++i) {
    const DxfGroup* type = in.next(72);
    if (!type) return false;
    if (type->integer == 1) {
      const DxfGroup* a = in.next(10);
      const DxfGroup* b = in.next(11);
      if (!a || !b) return false;
      if (polygon.empty()) polygon.push_back({a->point[0], a->point[1]});
      polygon.push_back({b->point[0], b->point[1]});
    } else if (type->integer == 2 || type->integer == 3) {
      const DxfGroup* c = in.next(10);
      const DxfGroup* axis = type->integer == 3 ? in.next(11) : nullptr;
      const DxfGroup* r = in.next(40);
      const DxfGroup* a0 = in.next(50);
      const DxfGroup* a1 = in.next(51);
      const DxfGroup* ccw = in.next(73);
      if (!c || !r || !a0 || !a1 || !ccw || (type->integer == 3 && !axis)) return false;
      double rx = r->real, ry = r->real, rotation = 0;
      // For an ellipse, group 11 is the end of the major axis relative to the centre and group 40
      // the ratio of minor to major: (3,4) with 0.5 gives radii 5 and 2.5.
      if (axis) {
        rx = std::hypot(axis->point[0], axis->point[1]);
        ry = rx * r->real;
        rotation = std::atan2(axis->point[1], axis->point[0]);
      }
      // Clockwise edges give their angles as seen the other way round.
      const double start = ccw->integer ? a0->real : -a0->real, end = ccw->integer ? a1->real : -a1->real;
      const Point centre{c->point[0], c->point[1]};
      const double cr = std::cos(rotation), sr = std::sin(rotation);
      const Point first{centre.x + rx * std::cos(start) * cr - ry * std::sin(start) * sr,
                        centre.y + rx * std::cos(start) * sr + ry * std::sin(start) * cr};
      if (polygon.empty()) polygon.push_back(first);
      AddArc(polygon, centre, rx, ry, rotation, start, end, ccw->integer != 0);
    } else {
      return false;  // spline edges are not cut here
    }
  }
  return polygon.size() >= 3;
}

// The inside stretches of the line q + t d (t from - to + infinity) against every polygon.
std::vector<std::pair<double, double>> Inside(const std::vector<Polygon>& polygons, Point q, Point d) {
  std::vector<double> crossings;
  for (const Polygon& polygon : polygons) {
    for (std::size_t i = 0; i < polygon.size(); ++i) {
      const Point a = polygon[i], b = polygon[(i + 1) % polygon.size()];
      const double ex = b.x - a.x, ey = b.y - a.y;
      const double denominator = d.x * ey - d.y * ex;
      if (std::fabs(denominator) < 1e-15) continue;
      const double wx = a.x - q.x, wy = a.y - q.y;
      // t is the distance along the line, as the caller passes a unit direction, and u is the
      // position on the edge from 0 to 1.
      const double t = (wx * ey - wy * ex) / denominator;
      const double u = (wx * d.y - wy * d.x) / denominator;
      if (u >= 0 && u < 1) crossings.push_back(t);
    }
  }
  std::sort(crossings.begin(), crossings.end());
  std::vector<std::pair<double, double>> inside;
  // Sorted crossings are paired by the even-odd rule: 1, 4, 6 and 9 give the stretches 1 to 4 and
  // 6 to 9, leaving the hole between them empty.
  for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) inside.push_back({crossings[i], crossings[i + 1]});
  return inside;
}

}  // namespace

// The output is cleared at the start, but a pattern found too dense midway returns false with some
// segments already in it.
bool HatchPatternSegments(const DxfGroupList& groups, std::vector<HatchSegment>& segments,
                          std::string& reason, std::size_t maxSegments) {
  segments.clear();
  Reader in(groups);
  const DxfGroup* loops = in.next(91);
  if (!loops || loops->integer < 1 || loops->integer > 10000) {
    reason = "the hatch has no boundary";
    return false;
  }
  std::vector<Polygon> polygons;
  for (std::int64_t i = 0; i < loops->integer; ++i) {
    const DxfGroup* type = in.next(92);
    Polygon polygon;
    // Bit 2 of the path type marks a polyline; other paths are read edge by edge.
    if (!type || !((type->integer & 2) ? ReadPolylinePath(in, polygon) : ReadEdgePath(in, polygon))) {
      reason = "a boundary path of the hatch cannot be closed";
      return false;
    }
    polygons.push_back(std::move(polygon));
  }
  const DxfGroup* count = in.next(78);
  if (!count || count->integer < 1 || count->integer > 1000) {
    reason = "the hatch has no pattern lines";
    return false;
  }
  std::vector<PatternLine> lines(std::size_t(count->integer));
  for (PatternLine& line : lines) {
    const DxfGroup* angle = in.next(53);
    const DxfGroup* bx = in.next(43);
    const DxfGroup* by = in.next(44);
    const DxfGroup* ox = in.next(45);
    const DxfGroup* oy = in.next(46);
    const DxfGroup* dashes = in.next(79);
    if (!angle || !bx || !by || !ox || !oy || !dashes || dashes->integer < 0 || dashes->integer > 100) {
      reason = "a pattern line of the hatch is incomplete";
      return false;
    }
    line.angle = angle->real;
    line.base = {bx->real, by->real};
    line.offset = {ox->real, oy->real};
    for (std::int64_t k = 0; k < dashes->integer; ++k) {
      const DxfGroup* dash = in.take(49);
      if (!dash) break;
      line.dashes.push_back(dash->real);
    }
  }
  for (const PatternLine& line : lines) {
    const Point d{std::cos(line.angle), std::sin(line.angle)};
    const Point n{-d.y, d.x};
    // Only the part of the offset at right angles to the line separates the copies: at angle 0 an
    // offset of (1,2) gives a spacing of 2, and the 1 merely shifts the dashes.
    const double spacing = line.offset.x * n.x + line.offset.y * n.y;
    if (std::fabs(spacing) < 1e-12) {
      reason = "a pattern line of the hatch has no spacing";
      return false;
    }
    // The range of copy numbers that the boundary spans: heights 0 to 10 above the base with
    // spacing 2 give 0 to 5. Dividing before comparing keeps the order right for a negative
    // spacing.
    double low = 1e300, high = -1e300;
    for (const Polygon& polygon : polygons)
      for (const Point& p : polygon) {
        const double s = (p.x - line.base.x) * n.x + (p.y - line.base.y) * n.y;
        low = std::min(low, s / spacing);
        high = std::max(high, s / spacing);
      }
    // Written as a negation so that a NaN range is refused as well. The limit of 1e15 keeps the
    // casts to long long below in range.
    if (!(high - low <= double(maxSegments)) || std::fabs(low) > 1e15 || std::fabs(high) > 1e15) {
      reason = "the hatch pattern is too dense to explode";
      return false;
    }
    double period = 0;
    for (double dash : line.dashes) period += std::fabs(dash);
    for (long long k = (long long)std::floor(low); k <= (long long)std::ceil(high); ++k) {
      const Point q{line.base.x + k * line.offset.x, line.base.y + k * line.offset.y};
      for (const auto& [t0, t1] : Inside(polygons, q, d)) {
        auto add = [&](double a, double b) {
          segments.push_back({q.x + a * d.x, q.y + a * d.y, q.x + b * d.x, q.y + b * d.y});
        };
        // A pattern with dots alone has no length to repeat and would never advance the loop
        // below, so it is drawn as a solid line.
        if (line.dashes.empty() || period <= 0) {
          add(t0, t1);
        } else {
          // Estimates the dashes in this stretch before any is made, so a tiny period cannot run
          // the loop for ages.
          if ((t1 - t0) / period * double(line.dashes.size()) > double(maxSegments)) {
            reason = "the hatch pattern is too dense to explode";
            return false;
          }
          // The pattern starts at the line's own base point.
          for (double t = std::floor(t0 / period) * period; t < t1;) {
            for (double dash : line.dashes) {
              const double length = std::fabs(dash);
              if (dash >= 0) {
                // Dashes are clipped to the stretch: with t0 at 7 and a period of 3 the layout
                // starts at 6, and a first dash of length 2 is drawn from 7 to 8.
                const double a = std::max(t, t0), b = std::min(t + length, t1);
                if (dash == 0 ? (t >= t0 && t <= t1) : a < b) add(a, dash == 0 ? a : b);
              }
              t += length;
              if (t >= t1) break;
            }
          }
        }
        if (segments.size() > maxSegments) {
          reason = "the hatch pattern is too dense to explode";
          return false;
        }
      }
    }
  }
  return true;
}
