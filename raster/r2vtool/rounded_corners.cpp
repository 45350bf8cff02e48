#include "raster/r2vtool/rounded_corners.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <unordered_map>
#include <utility>
#include <vector>

#include "raster/cr2vlib/current_database.h"
#include "raster/picture/geometry/geo_up_angle.h"
#include "raster/picture/row_access.h"
#include "raster/r2vtool/clearly_apart.h"
#include "raster/r2vtool/line_ends.h"
#include "raster/r2vtool/r2v_point.h"
#include "raster/r2vtool/r2v_unit.h"
#include "raster/r2vtool/rounded_corners_path.h"

namespace {

// Line ends within a cell's width of each other are looked at together, pixels.
constexpr double kCell = 32;
// The sides meet at 40 to 140 degrees: outside that a corner is barely one, or its fillet would
// reach far along the sides.
constexpr double kLeastCornerCosine = -0.766;
constexpr double kMostCornerCosine = 0.766;
// The fillet's tangent points lie no farther from the corner than half the shorter side, nor
// than a cell's width or eight pens.
constexpr double kLongestTangentPart = 0.5;
constexpr double kLongestTangentPens = 8;
// Steps of the radius search: a coarse scan growing by a part of the radius (and a fraction of
// a pixel), then a fine one about its best, pixels.
constexpr double kCoarseGrowth = 0.04;
constexpr double kCoarseStep = 0.2;
constexpr double kFineStep = 0.025;
// A corner drawn sharp lies inside its ink: a black pixel lies within a pixel of it, or a pixel
// and a quarter where a scanned edge took the corner's own pixel away. Half the pen reaches
// farther on wide pens and on scanned edges, where the recognised pen is widened by the edges'
// bumps, and there it reaches the bumps on a fillet's outer edge.
constexpr double kSharpCornerInk = 1.25;
// Black pixels within that reach of a corner that make it solid ink.
constexpr int kSolidInk = 3;

using fillet_path::Cross;
using fillet_path::Length;

// From p to the nearest point of the segment from a to b.
inline R2vPoint OffSegment(R2vPoint p, R2vPoint a, R2vPoint b) {
  return fillet_path::Segment(a, b).Off(p);
}

bool Straight(const VrRecord* r) { return VrKind(r) == kVrLine || VrKind(r) == kVrJoinedLine; }
double PenOf(const VrRecord* r) { return r->width / 5.0; }

// An end of a record that may take part: a side (a straight record of no line style) or an end
// that only keeps sides ending beside it from being rounded.
struct End {
  VrRecord* record;
  bool atStart;
  bool side;
  R2vPoint at;
};

// The black pixels of the picture within the box, as pixel positions.
void BlackPixels(TPicture* picture, double left, double top, double right, double bottom,
                 std::vector<std::int32_t>& runs, std::vector<R2vPoint>& pixels) {
  pixels.clear();
  const double first = std::max(0.0, std::floor(left));
  const double last = std::min(double(picture->columns) - 1, std::ceil(right));
  const double from = std::max(0.0, std::floor(top));
  const double to = std::min(double(picture->rows) - 1, std::ceil(bottom));
  if (!(first <= last) || !(from <= to)) return;
  runs.resize(std::size_t(last - first) + 4);
  for (auto y = std::uint32_t(from); y <= std::uint32_t(to); ++y) {
    GetSlineTPicture(picture, y, runs.data(), std::uint32_t(first), std::uint32_t(last), nullptr);
    for (std::size_t k = 0; runs[k] >= 0; k += 2) {
      for (std::int32_t x = runs[k]; x < runs[k + 1]; ++x) pixels.push_back({double(x), double(y)});
    }
  }
}

// Two sides meeting in a corner: the corner, the unit directions from it back along each side,
// how far each side reaches from it, and the pen.
struct Corner {
  R2vPoint at, a, b;
  R2vPoint farA, farB;  // the sides' other ends
  double reachA, reachB;
  double pen;
  // Of the half angle between the sides.
  double sinHalf, tanHalf;
  R2vPoint bisector;
};

// The fillet of radius r: where it touches each side, its centre, and the corner it rounds with
// the tangent points' distance from it.
struct Fillet {
  double radius;
  R2vPoint touchA, touchB, centre;
  R2vPoint corner;
  double tangent;
};

Fillet FilletOf(const Corner& c, double r) {
  const double t = r / c.tanHalf;
  return {r, c.at + c.a * t, c.at + c.b * t, c.at + c.bisector * (r / c.sinHalf), c.at, t};
}

// The fillet's path: its sides run from its tangent points out to the farther side's reach.
fillet_path::Path PathOf(const Corner& c, const Fillet& f) {
  const double reach = std::max(c.reachA, c.reachB);
  return {f.touchA, c.at + c.a * reach, f.touchB, c.at + c.b * reach, f.centre, f.radius};
}

// The pixels' squared distances from the fillet of radius r, each counted up to cap squared; a
// sum that reaches enough stops there.
double Cost(const Corner& c, double r, const std::vector<R2vPoint>& pixels, double cap,
            double enough) {
  return fillet_path::Cost(PathOf(c, FilletOf(c, r)), pixels, cap, enough);
}

// The black pixels of a box about a corner, by place.
struct Ink {
  int left = 0, top = 0, columns = 0, rows = 0;
  std::vector<char> black;
  void Take(const std::vector<R2vPoint>& pixels, double l, double t, double r, double b) {
    left = int(std::floor(l)), top = int(std::floor(t));
    columns = int(std::ceil(r)) - left + 1, rows = int(std::ceil(b)) - top + 1;
    black.assign(std::size_t(columns) * std::size_t(rows), 0);
    for (const R2vPoint& p : pixels) {
      const int x = int(p.x) - left, y = int(p.y) - top;
      if (x >= 0 && y >= 0 && x < columns && y < rows)
        black[std::size_t(y) * std::size_t(columns) + std::size_t(x)] = 1;
    }
  }
  // How many black pixels lie within reach of p, counted up to enough.
  int Count(R2vPoint p, double reach, int enough) const {
    int count = 0;
    for (int y = int(std::floor(p.y - reach)); y <= int(std::ceil(p.y + reach)); ++y) {
      for (int x = int(std::floor(p.x - reach)); x <= int(std::ceil(p.x + reach)); ++x) {
        const int bx = x - left, by = y - top;
        if (bx < 0 || by < 0 || bx >= columns || by >= rows) continue;
        if (!black[std::size_t(by) * std::size_t(columns) + std::size_t(bx)]) continue;
        if (WithinReach(x - p.x, y - p.y, reach) && ++count == enough) return count;
      }
    }
    return count;
  }
  // Whether a black pixel lies within reach of p.
  bool Near(R2vPoint p, double reach) const { return Count(p, reach, 1) > 0; }
};

// The black pixels the fillets of the corner may run over: within reach of either side's line
// out to the farthest fillet, or between the two sides near the corner.
void CornerPixels(const std::vector<R2vPoint>& box, const Corner& c, double far, double reach,
                  std::vector<R2vPoint>& pixels) {
  pixels.clear();
  const double turn = Cross(c.a, c.b);
  for (const R2vPoint& p : box) {
    const R2vPoint d = p - c.at;
    if (!WithinReach(d.x, d.y, far + reach)) continue;
    const bool between = Cross(c.a, d) * turn >= 0 && Cross(d, c.b) * turn >= 0;
    const auto nearSide = [&](R2vPoint along) {
      const R2vPoint off = OffSegment(p, c.at, c.at + along * far);
      return WithinReach(off.x, off.y, reach);
    };
    if (between || nearSide(c.a) || nearSide(c.b)) pixels.push_back(p);
  }
}

// The corner's angle from its two directions; false when the sides meet at an angle no fillet
// rounds.
bool SetAngle(Corner* c) {
  const double cosine = Dot(c->a, c->b);
  if (cosine < kLeastCornerCosine || cosine > kMostCornerCosine) return false;
  const double half = std::acos(std::clamp(cosine, -1.0, 1.0)) / 2;
  c->sinHalf = std::sin(half);
  c->tanHalf = std::tan(half);
  const R2vPoint sum = c->a + c->b;
  c->bisector = sum * (1 / Length(sum));
  return true;
}

constexpr double kNoBound = std::numeric_limits<double>::infinity();

// The radius whose fillet the pixels fit best, searched up to largest.
double BestRadius(const Corner& c, const std::vector<R2vPoint>& pixels, double largest, double cap) {
  // A candidate's sum stops once it cannot come under the best so far.
  double best = 0, bestCost = Cost(c, 0, pixels, cap, kNoBound), step = kCoarseStep;
  for (double r = kCoarseStep; r <= largest; r += kCoarseStep + kCoarseGrowth * r) {
    const double cost = Cost(c, r, pixels, cap, bestCost);
    if (cost < bestCost) best = r, bestCost = cost, step = kCoarseStep + kCoarseGrowth * r;
  }
  const double from = std::max(0.0, best - step), to = std::min(largest, best + step);
  for (double r = from; r <= to; r += kFineStep) {
    const double cost = Cost(c, r, pixels, cap, bestCost);
    if (cost < bestCost) best = r, bestCost = cost;
  }
  return best;
}

// A side's line fitted to its own pixels beyond the fillet (the least squares of their distances
// across it): the sides as recognised took the fillet's pixels in and lean towards it. Answers
// false when too few pixels are left for a line.
bool SideLine(const std::vector<R2vPoint>& pixels, R2vPoint at, R2vPoint along, double from, double to,
              double reach, R2vPoint* mean, R2vPoint* direction) {
  const auto onSide = [&](R2vPoint p) {
    const R2vPoint d = p - at;
    const double s = Dot(d, along);
    return s >= from && s <= to && std::fabs(Cross(along, d)) <= reach;
  };
  double n = 0, sx = 0, sy = 0;
  for (const R2vPoint& p : pixels) {
    if (onSide(p)) n += 1, sx += p.x, sy += p.y;
  }
  if (n < 2 * (to - from) / 3 || !(to - from >= 2)) return false;
  *mean = {sx / n, sy / n};
  double xx = 0, xy = 0, yy = 0;
  for (const R2vPoint& p : pixels) {
    if (!onSide(p)) continue;
    const R2vPoint e = p - *mean;
    xx += e.x * e.x, xy += e.x * e.y, yy += e.y * e.y;
  }
  const double angle = std::atan2(2 * xy, xx - yy) / 2;
  *direction = {std::cos(angle), std::sin(angle)};
  if (Dot(*direction, along) < 0) *direction = *direction * -1;
  return true;
}

// The corner again from the sides' lines fitted beyond the fillet.
bool RefitCorner(const std::vector<R2vPoint>& pixels, const Fillet& f, double far, double reach,
                 Corner* c) {
  R2vPoint meanA{}, meanB{}, a{}, b{};
  const double touchA = Length(f.touchA - c->at), touchB = Length(f.touchB - c->at);
  if (!SideLine(pixels, c->at, c->a, touchA + 1, far, reach, &meanA, &a) ||
      !SideLine(pixels, c->at, c->b, touchB + 1, far, reach, &meanB, &b))
    return false;
  const double cross = Cross(a, b);
  if (std::fabs(cross) < 1e-9) return false;
  // meanA + s a = meanB + t b.
  const double s = Cross(meanB - meanA, b) / cross;
  Corner next = *c;
  next.at = meanA + a * s;
  next.a = a;
  next.b = b;
  next.reachA = Dot(c->farA - next.at, a);
  next.reachB = Dot(c->farB - next.at, b);
  if (Length(next.at - c->at) > touchA + touchB || !SetAngle(&next)) return false;
  *c = next;
  return true;
}

// Whether a side's end moved to p, rounded to 1/1024 px as the record keeps it, lies on the
// picture's pixel centres.
bool OnPicture(const TPicture* picture, R2vPoint p) {
  const double x = std::round(p.x * kR2vUnit), y = std::round(p.y * kR2vUnit);
  return x >= 0 && y >= 0 && x <= (double(picture->columns) - 1) * kR2vUnit &&
         y <= (double(picture->rows) - 1) * kR2vUnit;
}

// Rounds of fitting: the fillet, then the sides beyond it, then the fillet again.
constexpr int kRounds = 3;

// Whether the stretch from p to q lies on ink all along.
bool InkedBetween(const Ink& ink, R2vPoint p, R2vPoint q, double reach) {
  const int steps = std::max(1, int(std::ceil(2 * Length(q - p))));
  for (int i = 0; i <= steps; ++i) {
    if (!ink.Near(p + (q - p) * (double(i) / steps), reach)) return false;
  }
  return true;
}

// The fillet of the corner of the sides ending at endA and endB that its pixels take, or radius
// 0 for none.
Fillet FitFillet(Corner c, R2vPoint endA, R2vPoint endB, TPicture* picture,
                 std::vector<std::int32_t>& runs,
                 std::vector<R2vPoint>& box, std::vector<R2vPoint>& pixels, Ink& ink) {
  const double far = std::min(kLongestTangentPart * std::min(c.reachA, c.reachB),
                              std::max(kCell, kLongestTangentPens * c.pen));
  const double cap = c.pen / 2 + 1;
  const double margin = far + cap + 1;
  const double left = c.at.x - margin, top = c.at.y - margin;
  const double right = c.at.x + margin, bottom = c.at.y + margin;
  BlackPixels(picture, left, top, right, bottom, runs, box);
  ink.Take(box, left, top, right, bottom);
  // Sides meeting amid solid ink are drawn sharp: more black pixels lie about their corner than
  // the bumps of a scanned edge put there. Most corners are told here, before any fit.
  if (ink.Count(c.at, kSharpCornerInk, kSolidInk) == kSolidInk) return {};
  CornerPixels(box, c, far, cap, pixels);
  if (pixels.empty()) return {};
  double best = 0;
  for (int round = 0; round < kRounds; ++round) {
    best = BestRadius(c, pixels, far * c.tanHalf, cap);
    if (!(best > 0) || round + 1 == kRounds) break;
    if (!RefitCorner(box, FilletOf(c, best), far, cap, &c)) break;
    CornerPixels(box, c, far, cap, pixels);
  }
  // A corner with ink on it is drawn sharp. It is looked for where the sides' own lines meet,
  // not where the sides as recognised meet: they lean towards the fillet.
  if (ink.Near(c.at, std::min(c.pen / 2 + 0.5, kSharpCornerInk))) return {};
  // It must stand off the corner farther than the corner's own pen would reach.
  if (best * (1 / c.sinHalf - 1) <= c.pen / 2 + 0.5) return {};
  const Fillet f = FilletOf(c, best);
  // The sides' ends move to where the fillet touches them, which for a corner cut off by the
  // picture's edge can lie beyond it: such a corner is left as it was.
  if (!OnPicture(picture, f.touchA) || !OnPicture(picture, f.touchB)) return {};
  // Each side keeps a pen of its own beyond the tangent point; its end as recognised lies within
  // a pen and a pixel of the fillet's part of the corner, and where it stops short of the fillet
  // it runs on over ink to where the fillet touches it.
  if (f.tangent > c.reachA - c.pen || f.tangent > c.reachB - c.pen) return {};
  const double within = f.tangent + c.pen + 1;
  if (Length(endA - c.at) > within || Length(endB - c.at) > within) return {};
  if ((Length(endA - c.at) > f.tangent && !InkedBetween(ink, endA, f.touchA, cap)) ||
      (Length(endB - c.at) > f.tangent && !InkedBetween(ink, endB, f.touchB, cap)))
    return {};
  // The arc lies on ink all along.
  const R2vPoint sa = f.touchA - f.centre;
  const double sweep =
      std::acos(std::clamp(Dot(sa, f.touchB - f.centre) / (best * best), -1.0, 1.0));
  const double turn = Cross(sa, f.touchB - f.centre) < 0 ? -1 : 1;
  const int steps = std::max(2, int(std::ceil(2 * best * sweep)));
  for (int i = 0; i <= steps; ++i) {
    const double angle = turn * sweep * i / steps;
    const R2vPoint on = f.centre + R2vPoint{sa.x * std::cos(angle) - sa.y * std::sin(angle),
                                      sa.x * std::sin(angle) + sa.y * std::cos(angle)};
    if (!ink.Near(on, cap)) return {};
  }
  return f;
}

// The corner of two sides ending at p and q, when their lines meet ahead of both ends at an angle
// a fillet may round.
bool CornerOf(const End& p, const End& q, Corner* c) {
  const R2vPoint farP = r2vEndInPixels(p.record, !p.atStart);
  const R2vPoint farQ = r2vEndInPixels(q.record, !q.atStart);
  const double lengthP = Length(p.at - farP), lengthQ = Length(q.at - farQ);
  if (!(lengthP > 0) || !(lengthQ > 0)) return false;
  const R2vPoint outP = (p.at - farP) * (1 / lengthP), outQ = (q.at - farQ) * (1 / lengthQ);
  const double cross = Cross(outP, outQ);
  if (std::fabs(cross) < 1e-9) return false;
  // p.at + s outP = q.at + t outQ.
  const R2vPoint w = q.at - p.at;
  const double s = Cross(w, outQ) / cross, t = Cross(w, outP) / cross;
  const double pen = (PenOf(p.record) + PenOf(q.record)) / 2;
  const double behind = pen / 2 + 1;
  if (s < -behind || t < -behind) return false;
  c->at = p.at + outP * s;
  c->a = outP * -1;
  c->b = outQ * -1;
  c->farA = farP;
  c->farB = farQ;
  c->reachA = lengthP + s;
  c->reachB = lengthQ + t;
  if (s > kLongestTangentPart * c->reachA || t > kLongestTangentPart * c->reachB) return false;
  c->pen = pen;
  return SetAngle(c);
}

std::int32_t ToUnits(double v) { return static_cast<std::int32_t>(std::lround(v * kR2vUnit)); }

// The counter-clockwise angle (y up) of p about the centre.
// A new arc record for the fillet, in the database's first object.
bool AddArc(VrDatabaseHandle* handle, const Fillet& f, std::uint16_t width) {
  const double largest = INT32_MAX / kR2vUnit;
  if (!(std::fabs(f.centre.x) < largest && std::fabs(f.centre.y) < largest)) return false;
  VrRecord* arc = V_Create_record(kVrArc);
  if (arc == nullptr) return false;
  arc->flags = static_cast<std::uint16_t>(arc->flags | kVrExtended);
  arc->width = width;
  // Arcs run counter-clockwise with y up from start to end, the short way.
  R2vPoint from = f.touchA, to = f.touchB;
  double turn =
      std::fmod(geoUpAngle(f.centre, to) - geoUpAngle(f.centre, from) + 4 * std::numbers::pi,
                2 * std::numbers::pi);
  if (turn > std::numbers::pi) std::swap(from, to), turn = 2 * std::numbers::pi - turn;
  arc->weight = static_cast<std::uint16_t>(std::min(65535.0, std::ceil(f.radius * turn)));
  VrLinkBody& l = arc->link;
  l.start_x = ToUnits(from.x);
  l.start_y = ToUnits(from.y);
  l.end_x = ToUnits(to.x);
  l.end_y = ToUnits(to.y);
  l.center_x = ToUnits(f.centre.x);
  l.center_y = ToUnits(f.centre.y);
  l.radius = ToUnits(f.radius);
  VrObject* saved = V_Get_work_object();
  V_Set_work_object(handle->first_object);
  V_Link_record(arc);
  V_Set_work_object(saved);
  return true;
}

// Whether p lies within reach of q.
bool Within(R2vPoint p, R2vPoint q, double reach) {
  const R2vPoint d = p - q;
  return WithinReach(d.x, d.y, reach);
}

std::int64_t KeyOf(R2vPoint p, int dx, int dy) { return r2vCellKey(p.x, p.y, kCell, dx, dy); }

}  // namespace

void r2vRoundFilletedCorners(VrDatabaseHandle* handle, TPicture* picture) {
  if (handle == nullptr || picture == nullptr || !handle->extended_integer ||
      handle->first_object == nullptr)
    return;
  std::vector<End> ends;
  vrStartRecordScan(handle, (1u << kVrLine) | (1u << kVrJoinedLine) | (1u << kVrArc) |
                                (1u << kVrJoinedArc));
  while (VrRecord* r = vrNextRecord()) {
    if (r->style_mark == kR2vHiddenMark) continue;
    const bool side = Straight(r) && r->style_mark == 0 && r->hatch_mark == 0;
    ends.push_back({r, true, side, r2vStartInPixels(r)});
    ends.push_back({r, false, side, r2vEndInPixels(r)});
  }
  vrEndRecordScan();
  std::unordered_map<std::int64_t, std::vector<std::size_t>> cells;
  for (std::size_t i = 0; i < ends.size(); ++i) cells[KeyOf(ends[i].at, 0, 0)].push_back(i);
  std::vector<char> done(ends.size(), 0);
  std::vector<std::int32_t> runs;
  std::vector<R2vPoint> box, pixels;
  Ink ink;
  std::vector<std::size_t> near;
  // The ends about one end with their distances from it, measured once for the sort.
  std::vector<std::pair<double, std::size_t>> nearest;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    if (!ends[i].side || done[i]) continue;
    nearest.clear();
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const auto cell = cells.find(KeyOf(ends[i].at, dx, dy));
        if (cell == cells.end()) continue;
        for (const std::size_t j : cell->second) {
          if (ends[j].record != ends[i].record)
            nearest.emplace_back(Length(ends[j].at - ends[i].at), j);
        }
      }
    }
    std::sort(nearest.begin(), nearest.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    near.clear();
    for (const auto& [distance, j] : nearest) near.push_back(j);
    for (const std::size_t j : near) {
      if (!ends[j].side || done[j]) continue;
      Corner corner{};
      if (!CornerOf(ends[i], ends[j], &corner)) continue;
      // A third end at the corner or beside either end makes it a junction, unless the two
      // ends are those of one bend between the sides: recognition's own go at the fillet.
      const double beside = corner.pen + 1;
      VrRecord* bend = nullptr;
      int others = 0;
      bool junction = false;
      for (const auto& [fromI, k] : nearest) {
        if (k == j || ends[k].record == ends[j].record) continue;
        const bool atI = fromI <= beside;
        const bool atJ = Within(ends[k].at, ends[j].at, beside);
        if (!atI && !atJ && !Within(ends[k].at, corner.at, beside)) continue;
        ++others;
        junction = junction || (bend != nullptr && bend != ends[k].record) || (!atI && !atJ);
        bend = ends[k].record;
      }
      if (junction || (others != 0 && others != 2)) break;
      const Fillet f = FitFillet(corner, ends[i].at, ends[j].at, picture, runs, box, pixels, ink);
      if (!(f.radius > 0)) continue;
      // Nothing else ends about the fillet's corner.
      const double about = f.tangent + corner.pen + 1;
      if (std::any_of(near.begin(), near.end(), [&](std::size_t k) {
            return ends[k].record != ends[j].record && ends[k].record != bend &&
                   Within(ends[k].at, f.corner, about);
          }))
        break;
      const std::uint16_t width =
          static_cast<std::uint16_t>((ends[i].record->width + ends[j].record->width + 1) / 2);
      if (!AddArc(handle, f, width)) return;
      if (bend != nullptr) bend->style_mark = kR2vHiddenMark;
      r2vMoveLineEnd(ends[i].record, ends[i].atStart, f.touchA.x * kR2vUnit, f.touchA.y * kR2vUnit);
      r2vMoveLineEnd(ends[j].record, ends[j].atStart, f.touchB.x * kR2vUnit, f.touchB.y * kR2vUnit);
      done[i] = done[j] = 1;
      break;
    }
  }
}
