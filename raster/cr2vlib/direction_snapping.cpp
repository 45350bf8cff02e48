#include "raster/cr2vlib/direction_snapping.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/link_geometry.h"
#include "raster/cr2vlib/regression_accumulators.h"
#include "raster/cr2vlib/topology_references.h"
#include "raster/picture/scratch_heap.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kPerPixel = 1024;
constexpr int kMaxVertices = 64;
constexpr std::uint16_t kDirectionSnapped = 0x80;
constexpr std::uint8_t kStyleSkipped = 255;
constexpr int kQueueGrowth = 100;

constexpr std::uint16_t Mask(int kind) { return static_cast<std::uint16_t>(1u << kind); }
constexpr std::uint16_t kStraightKinds = Mask(kVrLine) | Mask(kVrJoinedLine);
constexpr std::uint16_t kArcKinds =
    Mask(kVrArc) | Mask(kVrCircle) | Mask(kVrJoinedArc) | Mask(kVrJoinedCircle);
constexpr std::uint16_t kFinishKinds = Mask(kVrLine) | Mask(kVrStroke) | Mask(kVrArc) |
                                       Mask(kVrJoinedLine) | Mask(kVrCircle) |
                                       Mask(kVrJoinedStroke) | Mask(kVrJoinedArc) |
                                       Mask(kVrJoinedCircle);

bool IsCompound(const VrRecord* r) {
  const int kind = VrKind(r);
  return kind == kVrJoinedLine || kind == kVrJoinedStroke || kind == kVrJoinedArc ||
         kind == kVrJoinedCircle;
}

std::uint32_t Count(const VrRecord* r) { return r->link.regression->n; }

// Pixels to 1/1024 pixel, rounded half away from zero (origins) or truncated (spacings), only for
// values a coordinate can hold; anything else is no grid.
bool ToExtended(double pixels, int* out, bool rounded) {
  const double v = pixels * kPerPixel;
  if (!std::isfinite(v) || std::fabs(v) >= 2147483647.0) return false;
  *out = static_cast<int>(rounded ? std::round(v) : std::trunc(v));
  return true;
}

struct Pair {
  double originX, originY, angle, spacing;
  std::int16_t dirX, dirY;
};

// The acute angle between the two undirected lines.
double AcuteAngle(double pairAngle, double lineAngle) {
  double d = std::fmod(std::fabs(-pairAngle - lineAngle), kPi);
  return std::min(d, kPi - d);
}

// The pair whose direction lies closest to the line's, within the tolerances; -1 for none.
int ClosestPair(const VrRecord* line, const Pair* pairs, int count, double orthoTolerance,
                int orthoUseWidth) {
  const long long h = Count(line);
  const long long limit =
      orthoUseWidth != 0 ? line->width / 5 : static_cast<long long>(std::trunc(orthoTolerance));
  const long long allowed = std::min(h / 3, limit);
  const double phi = std::atan2(double(line->link.dir_y), double(line->link.dir_x));
  int winner = -1;
  long long best = std::numeric_limits<long long>::max();
  for (int k = 0; k < count; ++k) {
    if (!std::isfinite(pairs[k].angle)) continue;
    const double d = AcuteAngle(pairs[k].angle, phi);
    const long long t = std::llabs(static_cast<long long>(std::trunc(std::sin(d) * double(h))));
    if (t <= allowed && d < 0.125 && t < best) {
      best = t;
      winner = k;
    }
  }
  return winner;
}

// The hatch queue grows in the scratch heap; a growth that fails leaves the line out.
struct HatchQueue {
  HatchItem* items = nullptr;
  int count = 0;
  int capacity = 0;

  void Append(VrRecord* line, int pair) {
    if (count == capacity) {
      if (RastScratchHeap == nullptr) return;
      const int grown = capacity + kQueueGrowth;
      auto* bigger =
          static_cast<HatchItem*>(HeapAlloc(RastScratchHeap, 0, sizeof(HatchItem) * grown));
      if (bigger == nullptr) return;
      if (count > 0) std::memcpy(bigger, items, sizeof(HatchItem) * count);
      Free();
      items = bigger;
      capacity = grown;
    }
    items[count++] = {line, pair};
  }
  void Free() {
    if (items != nullptr && RastScratchHeap != nullptr) HeapFree(RastScratchHeap, 0, items);
    items = nullptr;
  }
};

// Distances between neighbouring hatch lines; the first entry within the tolerance counts a
// value, a new one starts at 1, a full histogram drops it, and 0 cannot be stored.
class SpacingHistogram {
 public:
  void Add(int value, int tolerance) {
    for (int i = 0; i < used_; ++i) {
      if (std::llabs(static_cast<long long>(value) - entries_[i].value) <= tolerance) {
        ++entries_[i].count;
        return;
      }
    }
    if (value == 0 || used_ == kEntries) return;
    entries_[used_++] = {value, 1};
  }
  int Mode() const {
    int mode = 0, best = 0;
    for (int i = 0; i < used_; ++i) {
      if (entries_[i].count > best) {
        best = entries_[i].count;
        mode = entries_[i].value;
      }
    }
    return mode;
  }

 private:
  static constexpr int kEntries = 30;
  struct Entry {
    int value, count;
  };
  Entry entries_[kEntries]{};
  int used_ = 0;
};

int Truncated(double v) {
  if (!(v < 2147483647.0)) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

double DistanceToLine(const VrRecord* from, const VrRecord* line) {
  return std::sqrt(dist2_to_link(from->link.mid_x, from->link.mid_y, line));
}

// The spacing a hatch pair given spacing 0 shows: the commonest distance along the walk from
// each line to the next overlapping one of the pair.
int EstimatedSpacing(const HatchItem* queue, int count, int from, int tolerance) {
  SpacingHistogram histogram;
  const VrRecord* previous = queue[from].line;
  for (int j = from + 1; j < count; ++j) {
    const VrRecord* q = queue[j].line;
    if (queue[j].pair != queue[from].pair || q->hatch_mark >= 2) continue;
    if (links_overlap(previous, q) == 0) continue;
    histogram.Add(Truncated(DistanceToLine(previous, q)), tolerance);
    previous = q;
  }
  return histogram.Mode();
}

// The first junction reference that is a line (or joined line) along the axis: vertical when
// its direction has no x part, horizontal when it has no y part.
VrRecord* AxisLine(VrRecord* junction, bool vertical) {
  if (junction == nullptr) return nullptr;
  const int count = VrReferenceCount(junction);
  for (int i = 0; i < count; ++i) {
    VrRecord* r = V_Get_topo_ref(junction, i);
    if (r == nullptr || (VrKind(r) != kVrLine && VrKind(r) != kVrJoinedLine)) continue;
    if ((vertical ? r->link.dir_x : r->link.dir_y) == 0) return r;
  }
  return nullptr;
}

// Where an arc end lies about the centre: 2 left, 1 right, 4 above (smaller y), 8 below, 0
// elsewhere.
int EndSide(long long cx, long long cy, long long px, long long py, long long half) {
  const long long dx = cx - px, dy = cy - py;
  if (dx > 0 && std::llabs(dy) < half) return 2;
  if (dx < 0 && std::llabs(dy) < half) return 1;
  if (dy > 0 && std::llabs(dx) < half) return 4;
  if (dy < 0 && std::llabs(dx) < half) return 8;
  return 0;
}

bool FitsInt(long long v) {
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

std::uint16_t PixelCoordinate(long long v) {
  return static_cast<std::uint16_t>(std::clamp<long long>(v, 0, 65535));
}

// Replaces the sums by three points of the circle, 32767 in weight together.
void CircleSums(const VrRecord* arc, regres* sums) {
  const long long cx = arc->link.center_x / kPerPixel;
  const long long cy = arc->link.center_y / kPerPixel;
  const long long r = arc->link.radius / kPerPixel;
  regres point{};
  V_Accumulate_regres(PixelCoordinate(cx - r), PixelCoordinate(cy), 8191, sums);
  V_Accumulate_regres(PixelCoordinate(cx + r), PixelCoordinate(cy), 8191, &point);
  V_Add_regres(sums, &point, sums);
  V_Accumulate_regres(PixelCoordinate(cx), PixelCoordinate(cy + r), 8191 + 8194, &point);
  V_Add_regres(sums, &point, sums);
}

}  // namespace

int r2vGridSnapLine(VrRecord* line, int spacing, double gridTolerance, int gridUseWidth,
                    int originX, int originY, std::int16_t dirX, std::int16_t dirY) {
  if (spacing <= 0) return 0;
  const long long h = Count(line);
  const double t0 = gridUseWidth != 0 ? double(line->width / 5) : gridTolerance;
  const double tol = std::min(double(h / 3), t0) * kPerPixel;
  VrLinkBody& b = line->link;
  const double dist = std::sqrt(dist2_to_line(b.mid_x, b.mid_y, originX, originY, dirX, dirY));
  long long m = static_cast<long long>(std::trunc(dist / spacing));
  const double r = std::fabs(dist - double(m) * spacing);
  if (!(r < tol)) {
    if (!(spacing - r < tol)) return 0;
    ++m;
  }
  const int side = point_right_of_line(b.mid_x, b.mid_y, originX - dirX, originY - dirY,
                                       originX + dirX, originY + dirY);
  double u = double(m) * spacing * dirX / 32767.0;
  double v = double(m) * spacing * dirY / 32767.0;
  if (side == 1) {
    u = -u;
    v = -v;
  }
  const long long x = originX - std::llround(v);
  const long long y = originY + std::llround(u);
  if (!FitsInt(x) || !FitsInt(y)) return 0;
  b.mid_x = static_cast<int>(x);
  b.mid_y = static_cast<int>(y);
  return 1;
}

void r2vHatchGroups(const HatchItem* queue, int count, geoPoint* vertices, int gridUseWidth,
                    double gridTolerance) {
  for (int i = 0; i < count; ++i) {
    VrRecord* r = queue[i].line;
    const int k = queue[i].pair;
    if (r->hatch_mark == 2) continue;
    const double t0 =
        gridUseWidth != 0 ? double(r->width / 5) : std::max(gridTolerance, 10.0);
    const double tol = std::min(double(Count(r) / 3), t0) * kPerPixel;
    geoPoint& spacingVertex = vertices[2 * k + 1];
    int sp = 0;
    if (!ToExtended(spacingVertex.y, &sp, false)) continue;
    if (sp == 0) {
      sp = EstimatedSpacing(queue, count, i, Truncated(tol));
      spacingVertex.y = double(sp) / kPerPixel;
    }
    for (int j = i + 1; j < count && r->hatch_mark <= 1; ++j) {
      VrRecord* q = queue[j].line;
      if (queue[j].pair != k || q->hatch_mark >= 2 || links_overlap(r, q) == 0) continue;
      if (!(std::fabs(DistanceToLine(r, q) - sp) < tol)) continue;
      ++r->hatch_mark;
      ++q->hatch_mark;
    }
  }
}

void r2vSnapDirections(double orthoTolerance, int orthoUseWidth, double gridTolerance,
                       int gridUseWidth, const geoPolyline* rectify, int hatchGroups) {
  Pair pairs[kMaxVertices / 2];
  int pairCount = 0;
  if (rectify != nullptr && rectify->vertices != nullptr && rectify->count > 0) {
    pairCount = std::min(rectify->count, kMaxVertices) / 2;
  }
  for (int k = 0; k < pairCount; ++k) {
    const geoPoint& origin = rectify->vertices[2 * k];
    const geoPoint& second = rectify->vertices[2 * k + 1];
    Pair& p = pairs[k];
    p = {origin.x, origin.y, second.x, second.y, 0, 0};
    if (std::isfinite(p.angle)) {
      q15_direction(static_cast<int>(std::cos(-p.angle) * 32767),
                    static_cast<int>(std::sin(-p.angle) * 32767), &p.dirX, &p.dirY);
    }
  }
  HatchQueue queue;
  V_Start_scan(kStraightKinds, 0);
  while (VrRecord* line = V_Next_scan_record()) {
    if (VrOwner(line, 0) != nullptr || line->link.regression == nullptr ||
        line->style_mark == kStyleSkipped) {
      continue;
    }
    const int k = ClosestPair(line, pairs, pairCount, orthoTolerance, orthoUseWidth);
    if (k < 0) continue;
    const Pair& p = pairs[k];
    line->link.dir_x = p.dirX;
    line->link.dir_y = p.dirY;
    line->flags |= kDirectionSnapped;
    int spacing = 0, originX = 0, originY = 0;
    if (hatchGroups != 0 && p.originX < 0) {
      queue.Append(line, k);
    } else if (p.spacing > 0 && ToExtended(p.spacing, &spacing, false) &&
               ToExtended(p.originX, &originX, true) && ToExtended(p.originY, &originY, true)) {
      r2vGridSnapLine(line, spacing, gridTolerance, gridUseWidth, originX, originY, p.dirX,
                      p.dirY);
    }
  }
  V_End_scan();
  if (hatchGroups != 0) {
    r2vHatchGroups(queue.items, queue.count, rectify != nullptr ? rectify->vertices : nullptr,
                   gridUseWidth, gridTolerance);
  }
  queue.Free();
}

int r2vArcFitToAxes(VrRecord* arc) {
  VrLinkBody& b = arc->link;
  if (b.start_junction == nullptr && b.end_junction == nullptr) return 0;
  const long long half = b.radius / 2;
  const int s = EndSide(b.center_x, b.center_y, b.start_x, b.start_y, half);
  const int e = EndSide(b.center_x, b.center_y, b.end_x, b.end_y, half);
  long long cx = b.center_x, cy = b.center_y, r = b.radius;
  if ((s == 2 && e == 1) || (s == 1 && e == 2)) {
    const VrRecord* a = AxisLine(b.start_junction, true);
    const VrRecord* c = AxisLine(b.end_junction, true);
    if (a == nullptr || c == nullptr) return 0;
    cx = (static_cast<long long>(a->link.mid_x) + c->link.mid_x) / 2;
    r = std::llabs(cx - (e == 2 ? c : a)->link.mid_x);
  } else if ((s == 8 && e == 4) || (s == 4 && e == 8)) {
    const VrRecord* a = AxisLine(b.start_junction, false);
    const VrRecord* c = AxisLine(b.end_junction, false);
    if (a == nullptr || c == nullptr) return 0;
    cy = (static_cast<long long>(a->link.mid_y) + c->link.mid_y) / 2;
    r = std::llabs(cy - (e == 4 ? c : a)->link.mid_y);
  } else {
    const bool horizontalFirst = (s == 8 && e == 1) || (s == 4 && e == 2);
    const bool verticalFirst = (s == 1 && e == 4) || (s == 2 && e == 8);
    if (!horizontalFirst && !verticalFirst) return 0;
    const VrRecord* v = AxisLine(verticalFirst ? b.start_junction : b.end_junction, true);
    const VrRecord* h = AxisLine(verticalFirst ? b.end_junction : b.start_junction, false);
    if (v == nullptr || h == nullptr) return 0;
    const long long vx = v->link.mid_x, vy = v->link.mid_y;
    const long long hx = h->link.mid_x, hy = h->link.mid_y;
    cx = hx >= vx ? vx + r : vx - r;
    cy = hy >= vy ? hy - r : hy + r;
  }
  if (!FitsInt(cx) || !FitsInt(cy) || !FitsInt(r)) return 0;
  b.center_x = static_cast<int>(cx);
  b.center_y = static_cast<int>(cy);
  b.radius = static_cast<int>(r);
  return 1;
}

void r2vRebuildArcRegres() {
  V_Start_scan(kArcKinds, 0);
  while (VrRecord* arc = V_Next_scan_record()) {
    if (VrOwner(arc, 0) != nullptr || arc->link.regression == nullptr) continue;
    if (r2vArcFitToAxes(arc) == 1) CircleSums(arc, arc->link.regression);
  }
  V_End_scan();
}

void r2vFinishSnap(int composedSegments) {
  if (composedSegments != 0) {
    V_Start_scan(kFinishKinds, 0);
    while (VrRecord* r = V_Next_scan_record()) {
      if (VrIsMarked(r)) V_Delete_record(r);
    }
    V_End_scan();
  } else {
    // The pieces of a compound about to go stand on their own again.
    V_Start_scan(kFinishKinds, 0);
    while (VrRecord* r = V_Next_scan_record()) {
      const VrRecord* owner = VrOwner(r, 0);
      if (owner == nullptr || !IsCompound(owner) || VrIsMarked(owner)) continue;
      r->flags &= static_cast<std::uint16_t>(~kVrMarks);
      for (int slot = 0; slot < VrOwnerSlotCount(r); ++slot) r->link.owners[slot] = nullptr;
    }
    V_End_scan();
    V_Start_scan(kFinishKinds, 0);
    while (VrRecord* r = V_Next_scan_record()) {
      if (IsCompound(r) && !VrIsMarked(r)) V_Delete_record(r);
    }
    V_End_scan();
  }
  V_Move_records_to_type(kVrStroke, kVrLine);
  V_Move_records_to_type(kVrJoinedLine, kVrLine);
  V_Move_records_to_type(kVrJoinedStroke, kVrLine);
  V_Move_records_to_type(kVrJoinedArc, kVrArc);
  V_Move_records_to_type(kVrJoinedCircle, kVrCircle);
}
