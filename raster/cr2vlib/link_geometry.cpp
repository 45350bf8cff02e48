#include "raster/cr2vlib/link_geometry.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/link_ends.h"

namespace {

VrLinkPoint CentreOf(const VrRecord* junction) {
  return {junction->junction.center_x, junction->junction.center_y};
}

double D2(VrLinkPoint a, VrLinkPoint b) { return dist2_points(a.x, a.y, b.x, b.y); }

double Cross(double ux, double uy, double vx, double vy) { return ux * vy - uy * vx; }

// The nearer of two points to a target; a tie chooses the second.
VrLinkPoint Nearer(VrLinkPoint target, VrLinkPoint p1, VrLinkPoint p2) {
  return D2(p1, target) < D2(p2, target) ? p1 : p2;
}

int Intersect(const VrRecord* a, const VrRecord* b, VrLinkPoint* p1, VrLinkPoint* p2) {
  const VrLinkBody& la = a->link;
  const VrLinkBody& lb = b->link;
  const bool straightA = VrIsStraightKind(a), straightB = VrIsStraightKind(b);
  if (straightA && straightB)
    return intersect_lines(la.mid_x, la.mid_y, la.dir_x, la.dir_y, lb.mid_x, lb.mid_y, lb.dir_x,
                           lb.dir_y, &p1->x, &p1->y);
  if (straightA && VrIsArcKind(b))
    return intersect_line_circle(la.mid_x, la.mid_y, la.dir_x, la.dir_y, lb.center_x,
                                 lb.center_y, lb.radius, &p1->x, &p1->y, &p2->x, &p2->y);
  if (VrIsArcKind(a) && straightB)
    return intersect_line_circle(lb.mid_x, lb.mid_y, lb.dir_x, lb.dir_y, la.center_x,
                                 la.center_y, la.radius, &p1->x, &p1->y, &p2->x, &p2->y);
  if (VrIsArcKind(a) && VrIsArcKind(b))
    return intersect_circles(la.center_x, la.center_y, la.radius, lb.center_x, lb.center_y,
                             lb.radius, &p1->x, &p1->y, &p2->x, &p2->y);
  return 0;
}

bool InBox(VrLinkPoint p, VrLinkPoint a, VrLinkPoint b) {
  return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
         p.y <= std::max(a.y, b.y);
}

bool FootInEndBox(VrLinkPoint p, const VrRecord* link) {
  VrLinkPoint f{};
  return foot_on_link(p.x, p.y, link, &f.x, &f.y) != 0 && InBox(f, VrStartOf(link), VrEndOf(link));
}

}  // namespace

bool VrIsStraightKind(const VrRecord* record) {
  switch (VrKind(record)) {
    case kVrLine: case kVrStroke: case kVrJoinedLine: case kVrJoinedStroke: case kVrConnector:
      return true;
    default:
      return false;
  }
}

bool VrIsArcKind(const VrRecord* record) {
  switch (VrKind(record)) {
    case kVrArc: case kVrCircle: case kVrJoinedArc: case kVrJoinedCircle:
      return true;
    default:
      return false;
  }
}

bool VrIsFullCircle(const VrRecord* record) {
  return VrKind(record) == kVrCircle || VrKind(record) == kVrJoinedCircle;
}

int link_junction_point(const VrRecord* a, const VrRecord* b, int* x, int* y, std::int16_t* dx,
                        std::int16_t* dy) {
  const bool straightA = VrIsStraightKind(a), straightB = VrIsStraightKind(b);
  if (straightA && straightB)
    return line_line_junction_point(a->link.mid_x, a->link.mid_y, a->link.dir_x, a->link.dir_y,
                                    b->link.mid_x, b->link.mid_y, b->link.dir_x, b->link.dir_y, x,
                                    y, dx, dy);
  if ((straightA && VrIsArcKind(b)) || (VrIsArcKind(a) && straightB)) {
    const VrLinkBody& line = straightA ? a->link : b->link;
    const VrLinkBody& arc = straightA ? b->link : a->link;
    return line_arc_junction_point(line.mid_x, line.mid_y, line.dir_x, line.dir_y, arc.center_x,
                                   arc.center_y, arc.radius, x, y, dx, dy);
  }
  if (VrIsArcKind(a) && VrIsArcKind(b))
    return arc_arc_junction_point(a->link.center_x, a->link.center_y, a->link.radius,
                                  b->link.center_x, b->link.center_y, b->link.radius, x, y, dx,
                                  dy);
  return 0;
}

VrRecord* nearer_end_junction(int x, int y, const VrRecord* link) {
  const VrLinkPoint p{x, y};
  return D2(p, VrEndOf(link)) <= D2(p, VrStartOf(link)) ? link->link.end_junction
                                                        : link->link.start_junction;
}

void nearer_end_point(int x, int y, const VrRecord* link, int* ex, int* ey) {
  const VrLinkPoint p{x, y};
  const VrLinkPoint chosen =
      D2(p, VrEndOf(link)) <= D2(p, VrStartOf(link)) ? VrEndOf(link) : VrStartOf(link);
  *ex = chosen.x;
  *ey = chosen.y;
}

double min_end_dist2(int x, int y, const VrRecord* link) {
  const VrLinkPoint p{x, y};
  return std::min(D2(p, VrStartOf(link)), D2(p, VrEndOf(link)));
}

double end_dist2_at_junction(int x, int y, const VrRecord* link, const VrRecord* junction) {
  const VrLinkPoint p{x, y};
  return D2(p, link->link.start_junction == junction ? VrStartOf(link) : VrEndOf(link));
}

double regres_count_squared(const VrRecord* record) {
  const double n = record->link.regression ? record->link.regression->n : 0;
  return n * n;
}

int point_in_line_extent(int x, int y, const VrRecord* link) {
  const VrLinkBody& b = link->link;
  VrLinkPoint f1{}, f2{};
  foot_on_line(b.start_x, b.start_y, b.mid_x, b.mid_y, b.dir_x, b.dir_y, &f1.x, &f1.y);
  foot_on_line(b.end_x, b.end_y, b.mid_x, b.mid_y, b.dir_x, b.dir_y, &f2.x, &f2.y);
  return InBox({x, y}, f1, f2) ? 1 : 0;
}

int point_in_arc_span(int x, int y, const VrRecord* arc) {
  const VrLinkBody& b = arc->link;
  const double cx = b.center_x, cy = b.center_y;
  const double sx = b.start_x, sy = b.start_y, ex = b.end_x, ey = b.end_y;
  const double px = x, py = y;
  const double o = Cross(cx - px, cy - py, sx - px, sy - py);
  const double r = Cross(cx - ex, cy - ey, px - ex, py - ey);
  const double q = Cross(cx - ex, cy - ey, sx - ex, sy - ey);
  if (q > 0) return o > 0 && r > 0 ? 0 : 1;
  return o > 0 || r > 0 ? 0 : 1;
}

int point_on_link(int x, int y, const VrRecord* link) {
  if (VrIsStraightKind(link)) return point_in_line_extent(x, y, link);
  if (VrIsFullCircle(link)) return 1;
  if (VrIsArcKind(link)) return point_in_arc_span(x, y, link);
  return 0;
}

double dist2_to_link(int x, int y, const VrRecord* link) {
  const VrLinkBody& b = link->link;
  if (VrIsStraightKind(link)) return dist2_to_line(x, y, b.mid_x, b.mid_y, b.dir_x, b.dir_y);
  if (VrIsArcKind(link)) return dist2_to_circle(x, y, b.center_x, b.center_y, b.radius);
  return std::numeric_limits<double>::max();
}

int foot_on_link(int x, int y, const VrRecord* link, int* fx, int* fy) {
  const VrLinkBody& b = link->link;
  if (VrIsStraightKind(link))
    return foot_on_line(x, y, b.mid_x, b.mid_y, b.dir_x, b.dir_y, fx, fy);
  if (VrIsArcKind(link))
    return point_at_distance_towards(x, y, b.center_x, b.center_y, b.radius, fx, fy);
  return 0;
}

int links_overlap(const VrRecord* a, const VrRecord* b) {
  return FootInEndBox(VrStartOf(a), b) || FootInEndBox(VrEndOf(a), b) ||
                 FootInEndBox(VrStartOf(b), a) || FootInEndBox(VrEndOf(b), a)
             ? 1
             : 0;
}

int intersect_links_at_junction(const VrRecord* j, const VrRecord* a, const VrRecord* b, int* x,
                                int* y) {
  VrLinkPoint p1{}, p2{};
  const int code = Intersect(a, b, &p1, &p2);
  if (code <= 0 || code > 5) return 0;
  if (code <= 2) {
    *x = p1.x;
    *y = p1.y;
    return VrIsStraightKind(a) && VrIsStraightKind(b) ? 1 : 2;
  }
  const VrLinkPoint centre = CentreOf(j);
  VrLinkPoint chosen;
  if (VrIsFullCircle(a) && VrIsFullCircle(b)) {
    chosen = Nearer(centre, p1, p2);
  } else {
    const VrRecord* q = VrIsFullCircle(a) ? b : a;
    const bool atStart = q->link.start_junction == j;
    const bool atEnd = q->link.end_junction == j;
    if (atStart && !atEnd) {
      chosen = Nearer(VrStartOf(q), p1, p2);
    } else if (atEnd && !atStart) {
      chosen = Nearer(VrEndOf(q), p1, p2);
    } else if (!atStart) {
      chosen = Nearer(centre, p1, p2);
    } else {
      const VrLinkPoint byStart = Nearer(VrStartOf(q), p1, p2);
      const VrLinkPoint byEnd = Nearer(VrEndOf(q), p1, p2);
      const bool same = byStart.x == byEnd.x && byStart.y == byEnd.y;
      chosen = same ? byStart : Nearer(centre, p1, p2);
    }
  }
  *x = chosen.x;
  *y = chosen.y;
  return 1;
}

int intersect_link_with_crossover(const VrRecord* j, const VrRecord* a, const VrRecord* crossover,
                                  int* x, int* y, VrRecord** link) {
  VrRecord* const candidates[] = {crossover->crossover.intvec, crossover->crossover.link1,
                                  crossover->crossover.link2};
  for (VrRecord* candidate : candidates) {
    if (!candidate) continue;
    int px = 0, py = 0;
    const int code = intersect_links_at_junction(j, a, candidate, &px, &py);
    if (code && point_on_link(px, py, candidate)) {
      *x = px;
      *y = py;
      *link = candidate;
      return code;
    }
  }
  return 0;
}

int intersect_crossovers_at_junction(const VrRecord* j, const VrRecord* a, const VrRecord* b,
                                     int* x, int* y, VrRecord** link_a, VrRecord** link_b) {
  const VrCrossoverBody& ca = a->crossover;
  const VrCrossoverBody& cb = b->crossover;
  const std::pair<VrRecord*, VrRecord*> pairs[] = {
      {ca.intvec, cb.intvec}, {ca.intvec, cb.link1}, {ca.intvec, cb.link2},
      {ca.link1, cb.intvec},  {ca.link2, cb.intvec}, {ca.link1, cb.link1},
      {ca.link1, cb.link2},   {ca.link2, cb.link1},  {ca.link2, cb.link2}};
  for (const auto& [first, second] : pairs) {
    if (!first || !second) continue;
    int px = 0, py = 0;
    const int code = intersect_links_at_junction(j, first, second, &px, &py);
    if (code && point_on_link(px, py, first) && point_on_link(px, py, second)) {
      *x = px;
      *y = py;
      *link_a = first;
      *link_b = second;
      return code;
    }
  }
  return 0;
}
