#include "raster/cr2vlib/junction_points.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/junction_work_area.h"
#include "raster/cr2vlib/link_geometry.h"

namespace {

bool IsArc(const VrRecord* link) { return V_Get_basic_line_type(link) == 6; }

bool WithinTolerance(int x, int y, const VrRecord* link) {
  return dist2_to_link(x, y, link) <= SnapTolerance2(link);
}

// A point both links' ends at J may move to: within both snap tolerances, and within the bound
// on how far an end moves.
bool BothMayMeetAt(VrRecord* junction, const VrRecord* a, const VrRecord* b, int x, int y) {
  return WithinTolerance(x, y, a) && WithinTolerance(x, y, b) &&
         EndMayMoveTo(a, junction, x, y) && EndMayMoveTo(b, junction, x, y);
}

// Near one of the link's ends: at most sixteen snap tolerances away.
bool NearAnEnd(int x, int y, const VrRecord* link) {
  return min_end_dist2(x, y, link) <= 256 * SnapTolerance2(link);
}

// Both ends go to the point: fixed, and pending unless only fixing was asked or the link is
// refitted (its geometry is final).
void SetBoth(VrRecord* junction, VrRecord* a, VrRecord* b, int x, int y, bool pending) {
  SetLinkEnd(a, junction, x, y, pending && !LinkRefitted(a));
  SetLinkEnd(b, junction, x, y, pending && !LinkRefitted(b));
}

// The meeting point on the line through (px, py) with direction (ux, uy), for links a and b.
int MeetingPointOnLine(VrRecord* junction, const VrRecord* a, const VrRecord* b, int px,
                       int py, std::int16_t ux, std::int16_t uy, int* x, int* y) {
  if (ux == 0 && uy == 0) return 0;
  int fx = 0, fy = 0;
  foot_on_line(junction->junction.center_x, junction->junction.center_y, px, py, ux, uy, &fx, &fy);
  const int mx = MiddleOf(px, fx), my = MiddleOf(py, fy);
  if (InRange(mx, my) && NearAnEnd(mx, my, a) && NearAnEnd(mx, my, b) &&
      BothMayMeetAt(junction, a, b, mx, my)) {
    *x = mx;
    *y = my;
    return 1;
  }
  if (InRange(fx, fy) && BothMayMeetAt(junction, a, b, fx, fy)) {
    *x = fx;
    *y = fy;
    return 1;
  }
  std::int64_t sumX = 0, sumY = 0;
  int feet = 0;
  for (const VrRecord* link : {a, b}) {
    int ex = 0, ey = 0, footX = 0, footY = 0;
    LinkEndAt(link, junction, &ex, &ey);
    foot_on_line(ex, ey, px, py, ux, uy, &footX, &footY);
    sumX += footX;
    sumY += footY;
    ++feet;
  }
  const int ax = static_cast<int>(sumX / feet), ay = static_cast<int>(sumY / feet);
  if (InRange(ax, ay) && BothMayMeetAt(junction, a, b, ax, ay)) {
    *x = ax;
    *y = ay;
    return 1;
  }
  return 0;
}

// The meeting point of a refitted arc r and another link s.
int MeetingPointOnArc(VrRecord* junction, const VrRecord* r, const VrRecord* s, int* x,
                      int* y) {
  int px = 0, py = 0;
  std::int16_t dx = 0, dy = 0;
  const int cx = r->link.center_x, cy = r->link.center_y;
  if (link_junction_point(r, s, &px, &py, &dx, &dy)) {
    int qx = 0, qy = 0;
    if (point_at_distance_towards(px, py, cx, cy, r->link.radius, &qx, &qy) == 1 &&
        NearAnEnd(qx, qy, r) && NearAnEnd(qx, qy, s) && BothMayMeetAt(junction, r, s, qx, qy)) {
      *x = qx;
      *y = qy;
      return 1;
    }
  }
  int qx = 0, qy = 0;
  if (point_at_distance_towards(junction->junction.center_x, junction->junction.center_y, cx, cy,
                                r->link.radius, &qx, &qy) == 1 &&
      BothMayMeetAt(junction, r, s, qx, qy)) {
    *x = qx;
    *y = qy;
    return 1;
  }
  return 0;
}

double LengthWeight(const VrRecord* link) {
  return std::fabs(static_cast<double>(LinkLength(link)) * 1024);
}

// One weighted intersection contributed by a link to a consensus point.
struct Contribution {
  int link;  // index in the link list
  int x, y;
  double weight;
};

// The consensus point of the work area's links, with respect to the link at index `guide` (or
// none when it is -1).
void ConsensusPoint(VrRecord* junction, int guide) {
  JunctionWorkArea& work = JunctionWork();
  const int count = work.link_count;
  std::vector<Contribution> contributions;
  for (int i = 0; i < count; ++i) {
    VrRecord* link = work.links[i];
    for (int j = 0; j < count; ++j) {
      if (j == i || (guide >= 0 && j != guide)) continue;
      VrRecord* other = work.links[j];
      int x = 0, y = 0;
      if (!intersect_links_at_junction(junction, link, other, &x, &y)) continue;
      if (nearer_end_junction(x, y, other) != junction || !NearJunction(junction, x, y)) continue;
      const double weight = guide >= 0 ? LengthWeight(link)
                                       : std::sqrt(LengthWeight(link) * LengthWeight(other));
      contributions.push_back({i, x, y, weight});
    }
  }
  std::vector<double> linkWeights(count, 0.0);
  for (const Contribution& c : contributions) linkWeights[c.link] += c.weight;
  int contributing = guide >= 0 ? 1 : 0;
  for (int i = 0; i < count; ++i)
    if (linkWeights[i] != 0) ++contributing;

  std::vector<bool> excluded(count, false);
  bool havePoint = false;
  int px = 0, py = 0;
  const double junctionRadius = static_cast<double>(junction->width / 10) * 1024;
  for (;;) {
    double sum = 0, sumX = 0, sumY = 0;
    for (const Contribution& c : contributions) {
      if (excluded[c.link]) continue;
      sum += c.weight;
      sumX += c.weight * c.x;
      sumY += c.weight * c.y;
    }
    if (sum == 0 || contributing < 2) break;
    px = static_cast<int>(std::lround(sumX / sum));
    py = static_cast<int>(std::lround(sumY / sum));
    havePoint = true;
    const bool centreFar = dist2_points(junction->junction.center_x, junction->junction.center_y,
                                        px, py) > junctionRadius * junctionRadius;
    bool excludedAny = false;
    for (int i = 0; i < count; ++i) {
      if (excluded[i]) continue;
      VrRecord* link = work.links[i];
      if (!centreFar && WithinTolerance(px, py, link) && EndMayMoveTo(link, junction, px, py))
        continue;
      excluded[i] = true;
      link->flags |= kJunctionExcluded;
      excludedAny = true;
      if (linkWeights[i] != 0 || i == guide) --contributing;
    }
    if (!excludedAny) break;
  }
  if (havePoint && contributing >= 2 && InRange(px, py)) {
    for (int i = 0; i < count; ++i)
      if (!excluded[i]) SetLinkEnd(work.links[i], junction, px, py, i != guide);
  }
  for (int i = 0; i < count; ++i)
    work.links[i]->flags &= static_cast<std::uint16_t>(~kJunctionExcluded);
}

}  // namespace

void MoveToOwnFoot(VrRecord* link, VrRecord* junction) {
  int ex = 0, ey = 0, x = 0, y = 0;
  LinkEndAt(link, junction, &ex, &ey);
  // A foot beyond the bound on moves (out of the picture, far off the ink) leaves the end be;
  // held to the picture's edge axis by axis it would turn the line.
  if (LinkFoot(ex, ey, link, &x, &y) == 0 || !EndMayMoveFrom(link, junction, ex, ey, x, y)) return;
  SetLinkEnd(link, junction, x, y, false);
}

void MoveToOwnFootUnfixed(VrRecord* link, VrRecord* junction) {
  MoveToOwnFoot(link, junction);
  ClearLinkEndFixed(link, junction);
}

int IntersectionAtJunction(VrRecord* junction, VrRecord* a, VrRecord* b, int* x, int* y) {
  int px = 0, py = 0;
  const int code = intersect_links_at_junction(junction, a, b, &px, &py);
  if (code == 0 || !InRange(px, py)) return 0;
  if (nearer_end_junction(px, py, a) != junction || nearer_end_junction(px, py, b) != junction)
    return 0;
  if (code == 2) {
    // A touching point involving an arc: a refitted link keeps its geometry, so the point goes
    // onto it; two refitted links cannot both give way.
    const bool aRefitted = LinkRefitted(a), bRefitted = LinkRefitted(b);
    if (aRefitted && bRefitted) return 0;
    if (aRefitted || bRefitted) {
      int fx = 0, fy = 0;
      if (LinkFoot(px, py, aRefitted ? a : b, &fx, &fy) != 1) return 0;
      px = fx;
      py = fy;
    }
  }
  if (!NearJunction(junction, px, py)) {
    for (const VrRecord* link : {a, b}) {
      const double distance = end_dist2_at_junction(px, py, link, junction);
      const double limit = static_cast<double>((link->width / 5) << 11);
      if (distance != min_end_dist2(px, py, link) || distance > limit * limit) return 0;
    }
  }
  if (!EndMayMoveTo(a, junction, px, py) || !EndMayMoveTo(b, junction, px, py)) return 0;
  *x = px;
  *y = py;
  return code;
}

int FeetMeetingPoint(VrRecord* junction, VrRecord* a, VrRecord* b, int qx, int qy, int* x,
                     int* y) {
  const bool aRefitted = LinkRefitted(a), bRefitted = LinkRefitted(b);
  int ax = 0, ay = 0, bx = 0, by = 0;
  const int aCode = LinkFoot(qx, qy, a, &ax, &ay);
  const int bCode = LinkFoot(qx, qy, b, &bx, &by);
  bool candidate = false;
  int cx = 0, cy = 0;
  if (aRefitted && !bRefitted) {
    candidate = aCode == 1;
    cx = ax;
    cy = ay;
  } else if (bRefitted && !aRefitted) {
    candidate = bCode == 1;
    cx = bx;
    cy = by;
  } else if (!aRefitted && !bRefitted && aCode == 1 && bCode == 1) {
    candidate = true;
    cx = MiddleOf(ax, bx);
    cy = MiddleOf(ay, by);
  }
  if (candidate && BothMayMeetAt(junction, a, b, cx, cy)) {
    *x = cx;
    *y = cy;
    return 1;
  }
  if (!aRefitted && !bRefitted && aCode != 0 && bCode != 0 && InRange(qx, qy) &&
      BothMayMeetAt(junction, a, b, qx, qy)) {
    *x = qx;
    *y = qy;
    return 1;
  }
  return 0;
}

int MeetingPoint(VrRecord* junction, VrRecord* a, VrRecord* b, int* x, int* y) {
  const bool aRefitted = LinkRefitted(a), bRefitted = LinkRefitted(b);
  if (aRefitted && bRefitted) return 0;
  if (!aRefitted && !bRefitted) {
    int px = 0, py = 0;
    std::int16_t dx = 0, dy = 0;
    if (!link_junction_point(a, b, &px, &py, &dx, &dy)) return 0;
    return MeetingPointOnLine(junction, a, b, px, py, dx, dy, x, y);
  }
  const VrRecord* refitted = aRefitted ? a : b;
  const VrRecord* other = aRefitted ? b : a;
  if (IsArc(refitted)) return MeetingPointOnArc(junction, refitted, other, x, y);
  return MeetingPointOnLine(junction, a, b, refitted->link.mid_x, refitted->link.mid_y,
                            refitted->link.dir_x, refitted->link.dir_y, x, y);
}

void JunctionPointOfOne(VrRecord* junction, VrRecord* link) { MoveToOwnFoot(link, junction); }

bool IsPlainLine(const VrRecord* link) {
  return VrKind(link) == kVrLine || VrKind(link) == kVrJoinedLine;
}
bool IsPlainArc(const VrRecord* link) {
  return VrKind(link) == kVrArc || VrKind(link) == kVrJoinedArc;
}

// A line that runs into an arc along its tangent crosses the circle at a glancing angle, so
// their intersection slides along both by several pixels for a pixel's error across (a line
// fitted a pixel inside a circle of radius 15 cuts it 5 px either side of the tangent point).
// Where they meet within 25 degrees of tangency, or pass within 1.5 px of it, the point they
// meet at is the tangent point: the foot of the circle's centre on the line.
bool TangentPoint(VrRecord* junction, VrRecord* a, VrRecord* b, int* x, int* y) {
  if (LinkRefitted(a) || LinkRefitted(b)) return false;
  VrRecord* line = IsPlainLine(a) ? a : IsPlainLine(b) ? b : nullptr;
  VrRecord* arc = IsPlainArc(a) ? a : IsPlainArc(b) ? b : nullptr;
  if (line == nullptr || arc == nullptr || (line->link.dir_x == 0 && line->link.dir_y == 0))
    return false;
  const double ux = line->link.dir_x, uy = line->link.dir_y, u = std::hypot(ux, uy);
  const double ox = arc->link.center_x - line->link.mid_x;
  const double oy = arc->link.center_y - line->link.mid_y;
  const double along = (ox * ux + oy * uy) / u;
  const double fx = line->link.mid_x + along * ux / u, fy = line->link.mid_y + along * uy / u;
  const double across = std::hypot(arc->link.center_x - fx, arc->link.center_y - fy);
  const double radius = arc->link.radius;
  constexpr double kGlancing = 1 - 0.9063;  // 1 - cos 25 degrees
  if (std::fabs(radius - across) > std::max(1.5 * 1024, kGlancing * radius)) return false;
  const int px = static_cast<int>(std::lround(fx)), py = static_cast<int>(std::lround(fy));
  if (!InRange(px, py)) return false;
  if (nearer_end_junction(px, py, line) != junction || nearer_end_junction(px, py, arc) != junction)
    return false;
  for (const VrRecord* link : {line, arc}) {
    int ex = 0, ey = 0;
    LinkEndAt(link, junction, &ex, &ey);
    if (std::hypot(double(ex) - px, double(ey) - py) > radius) return false;
    if (!EndMayMoveTo(link, junction, px, py)) return false;
  }
  *x = px;
  *y = py;
  return true;
}

void JunctionPointOfTwo(VrRecord* junction, VrRecord* a, VrRecord* b) {
  int x = 0, y = 0;
  if (TangentPoint(junction, a, b, &x, &y)) {
    SetBoth(junction, a, b, x, y, true);
    return;
  }
  const int code = IntersectionAtJunction(junction, a, b, &x, &y);
  if (code != 0) {
    SetBoth(junction, a, b, x, y, code == 2);
    return;
  }
  const int cx = junction->junction.center_x, cy = junction->junction.center_y;
  const auto atCentre = [&] { return FeetMeetingPoint(junction, a, b, cx, cy, &x, &y) != 0; };
  const auto meeting = [&] { return MeetingPoint(junction, a, b, &x, &y) != 0; };
  bool found = IsArc(a) && IsArc(b) ? atCentre() || meeting() : meeting() || atCentre();
  if (!found) {
    int ax = 0, ay = 0, bx = 0, by = 0;
    LinkEndAt(a, junction, &ax, &ay);
    LinkEndAt(b, junction, &bx, &by);
    found = FeetMeetingPoint(junction, a, b, MiddleOf(ax, bx), MiddleOf(ay, by), &x, &y);
  }
  if (found) {
    SetBoth(junction, a, b, x, y, true);
    return;
  }
  MoveToOwnFootUnfixed(a, junction);
  MoveToOwnFootUnfixed(b, junction);
}

void JunctionPointOfMany(VrRecord* junction) {
  JunctionWorkArea& work = JunctionWork();
  int refitted[2] = {-1, -1};
  int refittedCount = 0;
  for (int i = 0; i < work.link_count; ++i) {
    if (!LinkRefitted(work.links[i])) continue;
    if (refittedCount < 2) refitted[refittedCount] = i;
    ++refittedCount;
  }
  if (refittedCount == 0) {
    ConsensusPoint(junction, -1);
  } else if (refittedCount == 1) {
    ConsensusPoint(junction, refitted[0]);
  } else if (refittedCount == 2) {
    VrRecord* first = work.links[refitted[0]];
    VrRecord* second = work.links[refitted[1]];
    int x = 0, y = 0;
    if (!IntersectionAtJunction(junction, first, second, &x, &y)) return;
    SetLinkEnd(first, junction, x, y, false);
    SetLinkEnd(second, junction, x, y, false);
    for (int i = 0; i < work.link_count; ++i) {
      VrRecord* link = work.links[i];
      if (link == first || link == second || !WithinTolerance(x, y, link) ||
          !EndMayMoveTo(link, junction, x, y))
        continue;
      SetLinkEnd(link, junction, x, y, true);
    }
  }
}

void ComputeJunctionPoint(VrRecord* junction) {
  JunctionWorkArea& work = JunctionWork();
  if (work.link_count == 1)
    JunctionPointOfOne(junction, work.links[0]);
  else if (work.link_count == 2)
    JunctionPointOfTwo(junction, work.links[0], work.links[1]);
  else if (work.link_count >= 3 && work.link_count <= 6)
    JunctionPointOfMany(junction);
}
