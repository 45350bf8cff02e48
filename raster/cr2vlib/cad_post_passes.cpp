#include "raster/cr2vlib/cad_post_passes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/junction_edits.h"
#include "raster/cr2vlib/link_ends.h"
#include "raster/cr2vlib/link_geometry.h"
#include "raster/cr2vlib/regression_accumulators.h"
#include "raster/cr2vlib/topology_references.h"
#include "raster/cr2vlib/vr_raster.h"
#include "raster/picture/ogmm.h"

namespace {

constexpr int kFullTurn = 2147483647;
constexpr int kRightAngleLow = 477218589;   // 80 degrees
constexpr int kRightAngleHigh = 596523234;  // 100 degrees
constexpr std::uint16_t kSeen = 0x1;

int Wrapped(long long angle) {
  return static_cast<int>(angle < 0 ? angle + kFullTurn : angle);
}

}  // namespace

int JunctionLineAngles(VrRecord* bent, VrRecord* junction, VrRecord** line, int* angle) {
  const int cx = junction->junction.center_x;
  const int cy = junction->junction.center_y;
  const int towards = direction_angle(cx, cy, bent->link.mid_x, bent->link.mid_y);
  const int count = VrReferenceCount(junction);
  VrRecord* best = nullptr;
  int bestTurn = 0;
  int bestAngle = 0;
  for (int i = 0; i < count; ++i) {
    VrRecord* reference = V_Get_topo_ref(junction, i);
    if (!reference || VrKind(reference) != kVrLine) continue;
    bool far_is_end;
    if (reference->flags & kSeen) {
      far_is_end = true;
    } else {
      reference->flags |= kSeen;
      far_is_end = reference->link.start_junction == junction;
    }
    const VrLinkBody& l = reference->link;
    const int a = far_is_end ? direction_angle(cx, cy, l.end_x, l.end_y)
                             : direction_angle(cx, cy, l.start_x, l.start_y);
    const int turn = Wrapped(static_cast<long long>(a) - towards);
    if (!best || turn < bestTurn) {
      best = reference;
      bestTurn = turn;
      bestAngle = a;
    }
  }
  for (int i = 0; i < count; ++i) {
    VrRecord* reference = V_Get_topo_ref(junction, i);
    if (reference) reference->flags &= static_cast<std::uint16_t>(~kSeen);
  }
  if (!best) return 0;
  *line = best;
  *angle = bestAngle;
  return 1;
}

void Retype_right_angle_links() {
  V_Start_scan(1u << kVrStroke, 1);
  while (VrRecord* bent = V_Next_scan_record()) {
    VrRecord* start = bent->link.start_junction;
    VrRecord* end = bent->link.end_junction;
    if (!start || !end) continue;
    VrRecord* line;
    int startAngle, endAngle;
    if (!JunctionLineAngles(bent, start, &line, &startAngle)) continue;
    if (!JunctionLineAngles(bent, end, &line, &endAngle)) continue;
    const int between = Wrapped(static_cast<long long>(endAngle) - startAngle);
    if (between >= kRightAngleLow && between <= kRightAngleHigh) V_Change_record_type(bent, kVrArc);
  }
  V_End_scan();
}

namespace {

constexpr const char* kSource = "vrcadpp";
constexpr int kTriangleWeightLimit = 10000;
constexpr int kLargestAreaDifference = 2000;
constexpr int kLargestAreaDifferencePercent = 50;
constexpr int kLargestSymmetricDifference = 2000;
constexpr int kLargestWeightedDifferencePercent = 20;
constexpr int kSmallestTriangleArea = 100;
constexpr int kLargestTriangleArea = 10000;
constexpr int kRowSpanLimit = 200;
constexpr int kGroupCapacity = 10;
constexpr int kPolygonPointLimit = 256;
constexpr int kFitErrorLimit = 512;
constexpr int kNoFit = 32767;
constexpr int kArcAxisSpread = 238609280;      // 40 degrees
constexpr long long kLineCrossing = 1057391089;  // sin 80 degrees, Q30
constexpr long long kArcCrossing = 186444230;    // sin 10 degrees, Q30
constexpr int kRasterColumns = 65535;

int Clamp16(long long v) { return static_cast<int>(std::clamp<long long>(v, 0, 65535)); }
VrLinkPoint Centre(const VrRecord* junction) {
  return {junction->junction.center_x, junction->junction.center_y};
}
VrLinkPoint EndAt(const VrRecord* link, const VrRecord* junction) {
  return link->link.start_junction == junction ? VrStartOf(link) : VrEndOf(link);
}
VrRecord* OtherJunction(const VrRecord* link, const VrRecord* junction) {
  return link->link.start_junction == junction ? link->link.end_junction : link->link.start_junction;
}
VrRecord* OwnerOrSelf(VrRecord* link) { return link->link.owners[0] ? link->link.owners[0] : link; }
double Length(VrLinkPoint a, VrLinkPoint b) { return std::sqrt(dist2_points(a.x, a.y, b.x, b.y)); }
bool IsPolygon(const VrShape* shape) {
  return shape->kind == kVrShapePolygonA || shape->kind == kVrShapePolygonB;
}
bool IsDisc(const VrShape* shape) {
  return shape->kind == kVrShapeDiscA || shape->kind == kVrShapeDiscB;
}

// The foot of a point on the axis, each coordinate brought into 0..65535.
VrLinkPoint FootOnAxis(const VrRecord* axis, VrLinkPoint p) {
  int x = p.x, y = p.y;
  foot_on_link(p.x, p.y, axis, &x, &y);
  return {Clamp16(x), Clamp16(y)};
}

// The records a triangle covers: the blob and the links and junctions along its axis.
struct Group {
  VrRecord* items[kGroupCapacity];
  int count;
  bool Push(VrRecord* record) {
    if (count == kGroupCapacity) return false;
    items[count++] = record;
    return true;
  }
  bool Holds(const VrRecord* record) const {
    return std::find(items, items + count, record) != items + count;
  }
};

// The scratch record that receives the fit of two links, with its own accumulator.
VrRecord fitted{};
regres fittedSums{};

struct TriangleContext {
  VrRecord* blob;
  VrRecord* axis;
  VrRecord* nearLink;
  VrRecord* farLink;
  VrRecord* farJunction;
  VrLinkPoint A, B;
  int size;  // pixels, at least 1
  int nearWidth;
  int walked;
  VrRecord axisCopy;
  regres axisSums;
  Group group;
};

// A fit that becomes the context's axis is kept in the context, since the next fit reuses the
// scratch record.
void TakeFittedAxis(TriangleContext* ctx) {
  ctx->axisSums = fittedSums;
  ctx->axisCopy = fitted;
  ctx->axisCopy.link.regression = &ctx->axisSums;
  ctx->axis = &ctx->axisCopy;
}

int SpreadOrNone(int spread) { return spread < 0 ? kNoFit : spread; }

}  // namespace

VrRecord* FitTwoLinks(const VrRecord* a, const VrRecord* b, int* error) {
  *error = kNoFit;
  if (!a->link.regression || !b->link.regression) return nullptr;
  fitted = VrRecord{};
  fitted.link.regression = &fittedSums;
  V_Add_regres(a->link.regression, b->link.regression, &fittedSums);
  VrLineFit line{};
  VrCircleFit circle{};
  const int lineError = SpreadOrNone(V_Fit_line_regres(&fittedSums, kRegresWantSpread, &line));
  int circleError = V_Fit_circle_regres(&fittedSums, kRegresWantSpread, &circle);
  if (circleError <= 0) circleError = kNoFit;
  fitted.width = a->width;
  if (lineError < kFitErrorLimit && lineError < circleError) {
    fitted.flags = static_cast<std::uint16_t>(kVrLine << kVrKindShift);
    fitted.link.mid_x = line.center_x;
    fitted.link.mid_y = line.center_y;
    fitted.link.dir_x = line.dir_x;
    fitted.link.dir_y = line.dir_y;
    *error = lineError;
    return &fitted;
  }
  if (circleError < kFitErrorLimit) {
    fitted.flags = static_cast<std::uint16_t>(kVrArc << kVrKindShift);
    fitted.link.center_x = circle.center_x;
    fitted.link.center_y = circle.center_y;
    fitted.link.radius = circle.radius;
    *error = circleError;
    return &fitted;
  }
  return nullptr;
}

int FindTriangleTip(const VrRecord* blob, const VrRecord* axis, int* tx, int* ty,
                    long long* spread) {
  *tx = *ty = 0;
  *spread = 0;
  const VrShape* first = blob->junction.segments;
  if (!first || !IsPolygon(first)) return 0;
  long long largest = 0;
  for (const VrShape* shape = first; shape; shape = shape->next) {
    if (!IsPolygon(shape)) continue;
    for (int i = 0; i < shape->point_count; ++i) {
      const long long d = static_cast<long long>(
          dist2_to_link(shape->values[2 * i], shape->values[2 * i + 1], axis));
      largest = std::max(largest, d);
    }
  }
  *spread = largest;
  const VrLinkPoint c = Centre(blob);
  double best = -1;
  VrLinkPoint tip{};
  for (const VrShape* shape = first; shape; shape = shape->next) {
    if (!IsPolygon(shape)) continue;
    for (int i = 0; i < shape->point_count; ++i) {
      const VrLinkPoint p{shape->values[2 * i], shape->values[2 * i + 1]};
      if (dist2_to_link(p.x, p.y, axis) >= largest / 2.0) continue;
      const double d = dist2_points(c.x, c.y, p.x, p.y);
      if (d > best) {
        best = d;
        tip = p;
      }
    }
  }
  if (best < 0 || best <= static_cast<double>(largest)) return 0;
  *tx = tip.x;
  *ty = tip.y;
  return 1;
}

namespace {

// Which of two values is at least 1.5 times the other (the same fixed-point test the widths
// use); 0 when neither.
int OneAndAHalfTimes(long long a, long long b) {
  const long long smaller = std::min(a, b);
  const long long larger = std::max(a, b);
  if (larger == smaller) return 0;
  if (smaller > 0 && (larger - smaller) * 32767 / smaller < 16384) return 0;
  return a > b ? 1 : 2;
}

// A moved by `size` pixels along the axis direction, towards B where the direction is negative.
VrLinkPoint MoveAlongAxis(VrLinkPoint a, VrLinkPoint b, const VrRecord* axis, int size) {
  auto step = [size](int at, int towards, int dir) {
    const long long d = static_cast<long long>(std::abs(dir)) * size / 32767;
    if (dir > 0 || (dir < 0 && at >= towards)) return Clamp16(at + d);
    if (dir < 0) return Clamp16(at - d);
    return at;
  };
  return {step(a.x, b.x, axis->link.dir_x), step(a.y, b.y, axis->link.dir_y)};
}

bool TriangleCornersOf(const TriangleContext& ctx, VrLinkPoint* c1, VrLinkPoint* c2,
                       double* ratio) {
  const VrLinkPoint A = ctx.A, B = ctx.B;
  if (A == B) return false;
  const VrRecord* axis = ctx.axis;
  const bool arc = VrIsArcKind(axis);
  const int cx = axis->link.center_x, cy = axis->link.center_y;
  if (arc) {
    long long apart = std::llabs(static_cast<long long>(direction_angle(cx, cy, A.x, A.y)) -
                                 direction_angle(cx, cy, B.x, B.y));
    if (apart > kFullTurn / 2) apart = kFullTurn - apart;
    if (apart > kArcAxisSpread) return false;
  }
  const VrLinkPoint c = Centre(ctx.blob);
  int fx = c.x, fy = c.y;
  foot_on_link(c.x, c.y, axis, &fx, &fy);
  std::int16_t nx, ny;
  if (arc) {
    q15_direction(fx - cx, fy - cy, &nx, &ny);
  } else {
    nx = static_cast<std::int16_t>(-axis->link.dir_y);
    ny = axis->link.dir_x;
  }
  if (nx == 0 && ny == 0) return false;
  const int reach = ctx.blob->width / 10 + 1;
  VrLinkPoint p[2];
  if (intersect_line_circle(fx, fy, nx, ny, fx, fy, reach, &p[0].x, &p[0].y, &p[1].x, &p[1].y) < 3)
    return false;
  VrLinkPoint corner[2];
  for (int i = 0; i < 2; ++i) {
    std::int16_t ux, uy;
    q15_direction(B.x - p[i].x, B.y - p[i].y, &ux, &uy);
    if (ux == 0 && uy == 0) return false;
    if (intersect_lines(A.x, A.y, nx, ny, p[i].x, p[i].y, ux, uy, &corner[i].x, &corner[i].y) !=
        1)
      return false;
    if (corner[i].x < 0 || corner[i].x > 65535 || corner[i].y < 0 || corner[i].y > 65535)
      return false;
  }
  *ratio = Length(corner[0], corner[1]) / Length(A, B);
  if (*ratio > 1.5 || *ratio < 0.2) return false;
  *c1 = corner[0];
  *c2 = corner[1];
  return true;
}

struct RowSpan {
  long long first = 65535, last = -1;
  void Add(long long a, long long b) {
    first = std::min(first, std::min(a, b));
    last = std::max(last, std::max(a, b));
  }
  bool Empty() const { return last < first; }
  long long Rows() const { return Empty() ? 0 : last - first + 1; }
};

}  // namespace

void TriangleRowSpan(const VrRecord* record, int* first, int* last) {
  RowSpan span;
  const int kind = VrKind(record);
  if (kind == kVrBlob && record->junction.segments) {
    for (const VrShape* shape = record->junction.segments; shape; shape = shape->next) {
      if (IsPolygon(shape)) {
        for (int i = 0; i < shape->point_count; ++i)
          span.Add(shape->values[2 * i + 1], shape->values[2 * i + 1]);
      } else if (IsDisc(shape)) {
        span.Add(shape->values[1] - shape->values[2], shape->values[1] + shape->values[2]);
      }
    }
  } else {
    if (VrIsJunction(record)) {
      span.Add(record->junction.center_y, record->junction.center_y);
    } else if (VrIsFullCircle(record)) {
      span.Add(record->link.center_y - static_cast<long long>(record->link.radius),
               record->link.center_y + static_cast<long long>(record->link.radius));
    } else if (VrIsArcKind(record)) {
      const VrLinkBody& b = record->link;
      span.Add(b.start_y, b.end_y);
      const long long top = b.center_y - static_cast<long long>(b.radius);
      const long long bottom = b.center_y + static_cast<long long>(b.radius);
      if (point_in_arc_span(b.center_x, Clamp16(top), record)) span.Add(top, top);
      if (point_in_arc_span(b.center_x, Clamp16(bottom), record)) span.Add(bottom, bottom);
    } else {
      span.Add(record->link.start_y, record->link.end_y);
    }
    const int widen = record->width / 5;
    span.first = std::max<long long>(span.first - widen, 0);
    span.last = std::min<long long>(span.last + widen, 65535);
  }
  *first = static_cast<int>(std::clamp<long long>(span.first, 0, 65535));
  *last = static_cast<int>(std::clamp<long long>(span.last, -1, 65535));
}

namespace {

long long RasterArea(VrRaster* raster) {
  long long area = 0;
  for (int row = 0; row < raster->rows; ++row)
    for (const VrRasterRun* run = raster->rowRuns[row]; run; run = run->next)
      area += run->last - run->first + 1;
  return area;
}

// Pixels black in both rasters (of the same rows).
long long RasterOverlap(VrRaster* a, VrRaster* b) {
  long long both = 0;
  for (int row = 0; row < a->rows; ++row) {
    const VrRasterRun* x = a->rowRuns[row];
    const VrRasterRun* y = b->rowRuns[row];
    while (x && y) {
      const int from = std::max(x->first, y->first);
      const int to = std::min(x->last, y->last);
      if (from <= to) both += to - from + 1;
      if (x->last < y->last)
        x = x->next;
      else
        y = y->next;
    }
  }
  return both;
}

// Draws a group record into the raster whose row 0 is picture row `top`; false when it cannot be
// drawn (too many polygon points, memory).
bool DrawGroupRecord(VrRaster* raster, const VrRecord* record, int top, int nodeSize) {
  const int kind = VrKind(record);
  if (kind == kVrBlob) {
    for (const VrShape* shape = record->junction.segments; shape; shape = shape->next) {
      if (IsPolygon(shape)) {
        if (shape->point_count > kPolygonPointLimit) return false;
        VrRasterPoint points[kPolygonPointLimit];
        for (int i = 0; i < shape->point_count; ++i)
          points[i] = {shape->values[2 * i],
                       static_cast<std::uint16_t>(shape->values[2 * i + 1] - top)};
        if (VrRasterPolygon(1, raster, points, shape->point_count) < 0) return false;
      } else if (IsDisc(shape)) {
        if (VrRasterDisc(1, raster, shape->values[0], shape->values[1] - top,
                         2 * shape->values[2]) < 0)
          return false;
      }
    }
    return true;
  }
  if (kind == kVrNode)
    return VrRasterDisc(1, raster, record->junction.center_x, record->junction.center_y - top,
                        nodeSize) >= 0;
  const VrLinkBody& b = record->link;
  const int width = record->width / 5;
  if (VrIsArcKind(record))
    return VrRasterArc(1, raster, b.center_x, b.center_y - top, b.start_x, b.start_y - top,
                       b.end_x, b.end_y - top, width) >= 0;
  return VrRasterLine(1, raster, b.start_x, b.start_y - top, b.end_x, b.end_y - top, width) >= 0;
}

bool TriangleAreaTestOf(const TriangleContext& ctx, VrLinkPoint c1, VrLinkPoint c2, double ratio) {
  RowSpan triangle;
  for (VrLinkPoint p : {c1, c2, ctx.B}) triangle.Add(p.y, p.y);
  RowSpan records;
  for (int i = 0; i < ctx.group.count; ++i) {
    int first, last;
    TriangleRowSpan(ctx.group.items[i], &first, &last);
    if (last >= first) records.Add(first, last);
  }
  if (triangle.Rows() >= kRowSpanLimit || records.Rows() >= kRowSpanLimit) return false;
  RowSpan both = triangle;
  if (!records.Empty()) both.Add(records.first, records.last);
  const int top = static_cast<int>(both.first);
  const int rows = static_cast<int>(both.Rows());
  VrRaster* drawn = VrRasterCreate(rows, kRasterColumns);
  VrRaster* covered = VrRasterCreate(rows, kRasterColumns);
  bool accepted = false;
  if (drawn && covered) {
    const VrRasterPoint corners[3] = {
        {static_cast<std::uint16_t>(c1.x), static_cast<std::uint16_t>(c1.y - top)},
        {static_cast<std::uint16_t>(c2.x), static_cast<std::uint16_t>(c2.y - top)},
        {static_cast<std::uint16_t>(ctx.B.x), static_cast<std::uint16_t>(ctx.B.y - top)}};
    bool drew = VrRasterPolygon(1, drawn, corners, 3) >= 0;
    for (int i = 0; drew && i < ctx.group.count; ++i)
      drew = DrawGroupRecord(covered, ctx.group.items[i], top, ctx.size);
    const long long t = RasterArea(drawn);
    const long long g = RasterArea(covered);
    const long long both_ = RasterOverlap(drawn, covered);
    const long long d1 = t - both_;
    const long long d2 = g - both_;
    const long long u = t + g - both_;
    accepted = drew && t > kSmallestTriangleArea && t < kLargestTriangleArea && g > 0 &&
               std::llabs(g - t) < kLargestAreaDifference &&
               std::llabs(g - t) * 100 / g < kLargestAreaDifferencePercent &&
               d1 + d2 < kLargestSymmetricDifference && u > 0 &&
               static_cast<long long>(ratio * static_cast<double>(d1 + d2)) * 100 / u <
                   kLargestWeightedDifferencePercent;
  }
  VrRasterFree(drawn);
  VrRasterFree(covered);
  return accepted;
}

void FreeShapeList(VrShape* shape) {
  while (shape) {
    VrShape* next = shape->next;
    JOV_freeOGMM(shape);
    shape = next;
  }
}

// The blob's area becomes the one triangle (corner 1, corner 2, B).
void ReplaceArea(VrRecord* blob, VrLinkPoint c1, VrLinkPoint c2, VrLinkPoint b) {
  constexpr int kValues = 3 * 2 + 1;
  auto* shape = static_cast<VrShape*>(
      JOV_callocOGMM(1, static_cast<std::uint32_t>(sizeof(VrShape) + kValues * sizeof(std::uint16_t))));
  if (!shape) {
    Err_Log(kSource, __LINE__, kErrFatal, kErrCodeNoMemory,
            "Fit_junction_triangles() - out of memory", nullptr, 0);
    return;
  }
  shape->kind = kVrShapePolygonA;
  shape->point_count = 3;
  const VrLinkPoint points[3] = {c1, c2, b};
  for (int i = 0; i < 3; ++i) {
    shape->values[2 * i] = static_cast<std::uint16_t>(points[i].x);
    shape->values[2 * i + 1] = static_cast<std::uint16_t>(points[i].y);
  }
  shape->values[6] = 0xFFFF;
  FreeShapeList(blob->junction.segments);
  blob->junction.segments = shape;
}

bool TriangleStep(TriangleContext* ctx) {
  VrRecord* far = ctx->farJunction;
  if (far && VrKind(far) == kVrBlob && !ctx->group.Holds(far)) {
    bool all = true;
    for (int i = 0; i < VrReferenceCount(far); ++i)
      all = all && ctx->group.Holds(V_Get_topo_ref(far, i));
    if ((VrReferenceCount(far) <= 1 || all) && !ctx->group.Push(far)) return false;
  }
  VrLinkPoint c1, c2;
  double ratio;
  if (!TriangleCornersOf(*ctx, &c1, &c2, &ratio)) return false;
  if (!TriangleAreaTestOf(*ctx, c1, c2, ratio)) return false;
  ReplaceArea(ctx->blob, c1, c2, ctx->B);
  return true;
}

// Whether a reference at the junction crosses the axis within 10 degrees of a right angle.
bool CrossesAxis(VrRecord* reference, VrRecord* junction, const VrRecord* axis) {
  VrRecord* owner = reference->link.owners[0];
  const VrRecord* piece = reference;
  if (owner && owner->link.start_junction != junction && owner->link.end_junction != junction)
    piece = owner;
  std::int16_t ax = axis->link.dir_x, ay = axis->link.dir_y;
  const VrLinkPoint at = Centre(junction);
  if (VrIsArcKind(axis)) {
    std::int16_t rx, ry;
    q15_direction(at.x - axis->link.center_x, at.y - axis->link.center_y, &rx, &ry);
    ax = static_cast<std::int16_t>(-ry);
    ay = rx;
  }
  if (VrIsArcKind(piece)) {
    std::int16_t rx, ry;
    q15_direction(at.x - piece->link.center_x, at.y - piece->link.center_y, &rx, &ry);
    return std::llabs(static_cast<long long>(rx) * ay - static_cast<long long>(ry) * ax) <
           kArcCrossing;
  }
  if (!VrIsStraightKind(piece)) return false;
  return std::llabs(static_cast<long long>(piece->link.dir_x) * ay -
                    static_cast<long long>(piece->link.dir_y) * ax) > kLineCrossing;
}

bool OwnedByAxis(const VrRecord* link, const VrRecord* axis) {
  return axis != nullptr && V_Has_owner(link, axis);
}

// Extends B along the far link towards the tip while the links beyond stay on the axis, thin
// and short.
void Walk(TriangleContext* ctx) {
  struct Noted {
    VrRecord* farLink;
    VrRecord* farJunction;
    VrLinkPoint B;
    int walked;
    int groupCount;
    VrRecord* taken;
  };
  bool noted = false;
  Noted at{};
  bool crossingAtEnd = false;
  for (;;) {
    VrRecord* junction = ctx->farJunction;
    if (!junction) break;
    const int count = VrReferenceCount(junction);
    VrRecord* next = nullptr;
    bool crossing = false;
    if (VrKind(junction) == kVrNode || count == 2) {
      VrRecord* first = V_Get_topo_ref(junction, 0);
      next = first == ctx->farLink ? V_Get_topo_ref(junction, 1) : first;
      if (!next || next == ctx->farLink) break;
      if (!OwnedByAxis(next, ctx->axis)) {
        int error;
        if (!FitTwoLinks(ctx->axis, next, &error)) break;
        TakeFittedAxis(ctx);
      }
    } else {
      for (int i = 0; i < count; ++i) {
        VrRecord* reference = V_Get_topo_ref(junction, i);
        if (!reference || reference == ctx->farLink || VrIsJunction(reference)) continue;
        if (!next && OwnedByAxis(reference, ctx->axis)) next = reference;
        else if (CrossesAxis(reference, junction, ctx->axis)) crossing = true;
      }
      crossingAtEnd = crossing;
      if (noted) break;  // a second junction of that kind ends the walk
      if (crossing) {
        noted = true;
        at = {ctx->farLink, ctx->farJunction, ctx->B, ctx->walked, ctx->group.count, next};
      }
      if (!next) break;
    }
    if (next->width > ctx->farLink->width) break;
    if ((ctx->walked + static_cast<long long>(next->weight)) / ctx->size > 3) break;
    TriangleContext trial = *ctx;
    trial.axis = ctx->axis == &ctx->axisCopy ? &trial.axisCopy : ctx->axis;
    trial.axisCopy.link.regression = &trial.axisSums;
    trial.farLink = next;
    trial.farJunction = OtherJunction(next, junction);
    if (!trial.farJunction) break;
    trial.B = FootOnAxis(trial.axis, Centre(trial.farJunction));
    VrLinkPoint c1, c2;
    double ratio;
    if (!TriangleCornersOf(trial, &c1, &c2, &ratio)) break;
    if (!ctx->group.Push(next)) break;
    ctx->farLink = next;
    ctx->farJunction = trial.farJunction;
    ctx->B = trial.B;
    ctx->walked += next->weight;
    crossingAtEnd = false;
  }
  if (!noted) return;
  const bool keep = crossingAtEnd && ctx->nearLink && at.taken &&
                    ctx->nearLink->width * 3 / 2 < at.taken->width;
  if (keep) return;
  ctx->farLink = at.farLink;
  ctx->farJunction = at.farJunction;
  ctx->B = at.B;
  ctx->walked = at.walked;
  ctx->group.count = at.groupCount;
}

bool WalkAllowed(const TriangleContext& ctx) {
  return ctx.nearWidth * 3 / 2 < ctx.size && ctx.walked / ctx.size < 8;
}

enum class Tip { None, Beyond, Behind };

// Where the blob's tip lies along the axis, seen from the axis end at the blob: beyond the
// centre's foot (A becomes that end and B the tip's foot) or not; the centre's foot comes back.
Tip TipAlongAxis(TriangleContext* ctx, VrLinkPoint* centreFoot) {
  VrLinkPoint tip;
  long long spread;
  if (!FindTriangleTip(ctx->blob, ctx->axis, &tip.x, &tip.y, &spread)) return Tip::None;
  const VrLinkPoint tipFoot = FootOnAxis(ctx->axis, tip);
  *centreFoot = FootOnAxis(ctx->axis, Centre(ctx->blob));
  const VrLinkPoint e = EndAt(ctx->axis, ctx->blob);
  if (!second_point_farther(e.x, e.y, centreFoot->x, centreFoot->y, tipFoot.x, tipFoot.y))
    return Tip::Behind;
  ctx->A = e;
  ctx->B = tipFoot;
  return Tip::Beyond;
}

bool EndCase(TriangleContext* ctx) {
  VrRecord* blob = ctx->blob;
  VrRecord* p = V_Get_topo_ref(blob, 0);
  if (!p || VrIsJunction(p) || p->link.owners[1]) return false;
  ctx->axis = OwnerOrSelf(p);
  const VrLinkPoint c = Centre(blob);
  if (dist2_to_link(c.x, c.y, ctx->axis) >= static_cast<double>(ctx->size) * ctx->size)
    return false;
  VrLinkPoint centreFoot;
  const Tip tip = TipAlongAxis(ctx, &centreFoot);
  if (tip == Tip::None) return false;
  if (tip == Tip::Beyond) return true;
  ctx->farLink = ctx->axis;
  ctx->farJunction = OtherJunction(ctx->axis, blob);
  if (!ctx->farJunction) return false;
  ctx->B = FootOnAxis(ctx->axis, Centre(ctx->farJunction));
  ctx->A = MoveAlongAxis(centreFoot, ctx->B, ctx->axis, ctx->size);
  if (!ctx->group.Push(ctx->axis)) return false;
  Walk(ctx);
  return true;
}

// The rules that choose near and far of two links at the blob; each answers whether it decided.
using NearFarRule = bool (*)(TriangleContext*, VrRecord*, VrRecord*);

void SetNearFar(TriangleContext* ctx, VrRecord* nearLink, VrRecord* farLink) {
  ctx->nearLink = nearLink;
  ctx->farLink = farLink;
}

// One link at least 1.5 times as wide as the other: the thinner is near.
bool WidthRule(TriangleContext* ctx, VrRecord* p, VrRecord* q) {
  if (OneAndAHalfTimes(p->width, q->width) == 0) return false;
  if (p->width <= q->width)
    SetNearFar(ctx, p, q);
  else
    SetNearFar(ctx, q, p);
  return true;
}

// One link's end at least 1.5 times (squared) as far from the tip as the other's: the nearer is
// far.
bool TipRule(TriangleContext* ctx, VrRecord* p, VrRecord* q) {
  VrLinkPoint tip;
  long long spread;
  if (!FindTriangleTip(ctx->blob, ctx->axis, &tip.x, &tip.y, &spread)) return false;
  const VrLinkPoint ep = EndAt(p, ctx->blob), eq = EndAt(q, ctx->blob);
  const int farther =
      OneAndAHalfTimes(static_cast<long long>(dist2_points(tip.x, tip.y, ep.x, ep.y)),
                       static_cast<long long>(dist2_points(tip.x, tip.y, eq.x, eq.y)));
  if (farther == 0) return false;
  if (farther == 1)
    SetNearFar(ctx, p, q);
  else
    SetNearFar(ctx, q, p);
  return true;
}

// Widths apart but less than half: the thinner is near when the wider is lighter and at most 4
// pixels long.
bool WeightRule(TriangleContext* ctx, VrRecord* p, VrRecord* q) {
  if (p->width == q->width) return false;
  VrRecord* thinner = p->width < q->width ? p : q;
  VrRecord* wider = p->width < q->width ? q : p;
  if (wider->weight >= thinner->weight || wider->weight * 5 / wider->width > 4) return false;
  SetNearFar(ctx, thinner, wider);
  return true;
}

bool ChooseNearFar(TriangleContext* ctx, VrRecord* p, VrRecord* q,
                   std::initializer_list<NearFarRule> rules) {
  for (NearFarRule rule : rules)
    if (rule(ctx, p, q)) return true;
  return false;
}

// With near and far chosen: A at the near link's end, B at the far junction projected, and the
// far link in the group.
bool TakeFarLink(TriangleContext* ctx) {
  ctx->A = EndAt(ctx->nearLink, ctx->blob);
  ctx->farJunction = OtherJunction(ctx->farLink, ctx->blob);
  if (!ctx->farJunction) return false;
  ctx->B = FootOnAxis(ctx->axis, Centre(ctx->farJunction));
  ctx->walked = ctx->farLink->weight;
  ctx->nearWidth = ctx->nearLink->width / 5;
  return ctx->group.Push(ctx->farLink);
}

bool TwoLinkCase(TriangleContext* ctx, VrRecord* p, VrRecord* q,
                 std::initializer_list<NearFarRule> rules) {
  VrRecord* blob = ctx->blob;
  if (p == q || p->link.owners[1] || q->link.owners[1]) return false;
  VrRecord* r = OwnerOrSelf(p);
  VrRecord* s = OwnerOrSelf(q);
  int error;
  if (r == s) {
    ctx->axis = r;
  } else if (FitTwoLinks(r, s, &error)) {
    TakeFittedAxis(ctx);
  } else {
    const VrLinkPoint c = Centre(blob);
    const double half = static_cast<double>(ctx->size / 2) * (ctx->size / 2);
    const double dp = dist2_to_link(c.x, c.y, p), dq = dist2_to_link(c.x, c.y, q);
    VrRecord* nearLink = dp < half && dq > half ? p : dq < half && dp > half ? q : nullptr;
    if (!nearLink) return false;
    ctx->nearLink = nearLink;
    ctx->axis = OwnerOrSelf(nearLink);
    VrLinkPoint centreFoot;
    return TipAlongAxis(ctx, &centreFoot) == Tip::Beyond;
  }
  if (!ChooseNearFar(ctx, p, q, rules) || !TakeFarLink(ctx)) return false;
  if (WalkAllowed(*ctx)) Walk(ctx);
  return true;
}

bool Elongated(const VrRecord* link) {
  if (!link->link.regression) return false;
  const int width = std::max<int>(link->width, 1);
  return regres_count_squared(link) * 25 / (static_cast<double>(width) * width) > 3;
}

bool IsLoopAt(const VrRecord* link, const VrRecord* blob) {
  return link->link.start_junction == blob && link->link.end_junction == blob;
}

// Three or more links: of the elongated links through or ending at the blob's centre, the one
// giving the tightest triangle along it, links on both sides preferred.
bool StarCase(TriangleContext* ctx) {
  VrRecord* blob = ctx->blob;
  const VrLinkPoint c = Centre(blob);
  const double half = static_cast<double>(ctx->size / 2) * (ctx->size / 2);
  const int count = blob->junction.topo_count;
  TriangleContext best{};
  bool taken = false, takenWithFar = false;
  long long bestSpread = 0;
  for (int i = 0; i < count; ++i) {
    VrRecord* p = V_Get_topo_ref(blob, i);
    if (!p || VrIsJunction(p) || IsLoopAt(p, blob)) continue;
    VrRecord* h = OwnerOrSelf(p);
    if (!Elongated(h) || dist2_to_link(c.x, c.y, h) >= half) continue;
    TriangleContext candidate = *ctx;
    candidate.nearLink = p;
    VrRecord* farLink = nullptr;
    if (h->link.start_junction == blob || h->link.end_junction == blob) {
      int bestError = 0;
      for (int j = 0; j < count; ++j) {
        VrRecord* r = V_Get_topo_ref(blob, j);
        if (!r || r == p || VrIsJunction(r) || IsLoopAt(r, blob)) continue;
        int error;
        if (FitTwoLinks(h, r, &error) && (!farLink || error < bestError)) {
          farLink = r;
          bestError = error;
        }
      }
      if (farLink) {
        int error;
        FitTwoLinks(h, farLink, &error);
        TakeFittedAxis(&candidate);
      } else {
        candidate.axis = p;
      }
    } else {
      candidate.axis = h;
      for (int j = 0; j < count && !farLink; ++j) {
        VrRecord* r = V_Get_topo_ref(blob, j);
        if (r && r != p && !VrIsJunction(r) && V_Has_owner(r, h)) farLink = r;
      }
    }
    VrLinkPoint tip;
    long long spread;
    if (!FindTriangleTip(blob, candidate.axis, &tip.x, &tip.y, &spread)) continue;
    if (dist2_to_link(tip.x, tip.y, candidate.axis) >= half) continue;
    if (farLink) {
      if (!ChooseNearFar(&candidate, p, farLink, {WidthRule, TipRule})) continue;
      if (!TakeFarLink(&candidate)) continue;
      VrLinkPoint c1, c2;
      double ratio;
      if (!TriangleCornersOf(candidate, &c1, &c2, &ratio)) continue;
      if (takenWithFar && spread >= bestSpread) continue;
      takenWithFar = true;
    } else {
      if (takenWithFar) continue;
      candidate.A = EndAt(p, blob);
      candidate.B = FootOnAxis(candidate.axis, tip);
    }
    best = candidate;
    if (best.axis == &candidate.axisCopy) best.axis = &best.axisCopy;
    best.axisCopy.link.regression = &best.axisSums;
    bestSpread = spread;
    taken = true;
  }
  if (!taken) return false;
  if (blob->junction.segments->kind == kVrShapePolygonB) {
    if (best.group.count < 2 || !best.nearLink) return false;
    const int twiceNear = 2 * best.nearLink->width;
    if (twiceNear >= blob->width || twiceNear >= best.group.items[1]->width) return false;
  }
  *ctx = best;
  if (ctx->axis == &best.axisCopy) ctx->axis = &ctx->axisCopy;
  ctx->axisCopy.link.regression = &ctx->axisSums;
  if (ctx->farLink && WalkAllowed(*ctx)) Walk(ctx);
  return true;
}

// A disc-shaped blob at the end of one link: the triangle runs from the blob along the link.
bool DiscEndCase(TriangleContext* ctx) {
  VrRecord* blob = ctx->blob;
  VrRecord* p = V_Get_topo_ref(blob, 0);
  if (!p || VrIsJunction(p) || p->link.owners[1]) return false;
  if (p->width * 3 <= blob->width) return false;
  ctx->axis = OwnerOrSelf(p);
  ctx->farLink = p;
  ctx->farJunction = OtherJunction(p, blob);
  if (!ctx->farJunction) return false;
  ctx->B = EndAt(p, ctx->farJunction);
  ctx->A = MoveAlongAxis(Centre(blob), ctx->B, ctx->axis, ctx->size);
  ctx->walked = static_cast<int>(Length(ctx->A, ctx->B));
  if (!ctx->group.Push(p)) return false;
  Walk(ctx);
  return true;
}

// A disc-shaped blob where three or more links meet: the widest link and the first other link
// that fits with it make the axis; no walk.
bool DiscStarCase(TriangleContext* ctx) {
  VrRecord* blob = ctx->blob;
  const int count = blob->junction.topo_count;
  VrRecord* widest = nullptr;
  for (int i = 0; i < count; ++i) {
    VrRecord* r = V_Get_topo_ref(blob, i);
    if (r && !VrIsJunction(r) && (!widest || r->width > widest->width)) widest = r;
  }
  if (!widest || widest->width * 3 <= blob->width || widest->link.owners[1]) return false;
  VrRecord* partner = nullptr;
  for (int i = 0; i < count && !partner; ++i) {
    VrRecord* r = V_Get_topo_ref(blob, i);
    int error;
    if (r && r != widest && !VrIsJunction(r) && FitTwoLinks(OwnerOrSelf(widest), r, &error)) {
      partner = r;
      TakeFittedAxis(ctx);
    }
  }
  if (!partner) return false;
  const VrLinkPoint c = Centre(blob);
  if (dist2_to_link(c.x, c.y, ctx->axis) >= static_cast<double>(ctx->size) * ctx->size)
    return false;
  const bool decided = blob->junction.segments->kind == kVrShapeDiscA
                           ? ChooseNearFar(ctx, widest, partner, {WeightRule, WidthRule})
                           : ChooseNearFar(ctx, widest, partner, {WidthRule});
  return decided && TakeFarLink(ctx);
}

}  // namespace

void Fit_junction_triangles() {
  fitted = VrRecord{};
  V_Start_scan(1u << kVrBlob, 1);
  while (VrRecord* blob = V_Next_scan_record()) {
    const VrShape* first = blob->junction.segments;
    if (blob->weight >= kTriangleWeightLimit || !first) continue;
    TriangleContext ctx{};
    ctx.blob = blob;
    ctx.size = std::max(blob->width / 5, 1);
    ctx.group.Push(blob);
    const int count = blob->junction.topo_count;
    bool found = false;
    if (IsPolygon(first)) {
      if (count == 1)
        found = EndCase(&ctx);
      else if (count == 2)
        found = TwoLinkCase(&ctx, V_Get_topo_ref(blob, 0), V_Get_topo_ref(blob, 1),
                            {WidthRule, TipRule, WeightRule});
      else if (count > 2)
        found = StarCase(&ctx);
    } else if (IsDisc(first)) {
      if (count == 1)
        found = DiscEndCase(&ctx);
      else if (count == 2)
        found = TwoLinkCase(&ctx, V_Get_topo_ref(blob, 0), V_Get_topo_ref(blob, 1),
                            {WidthRule, WeightRule});
      else if (count > 2)
        found = DiscStarCase(&ctx);
    }
    if (found) TriangleStep(&ctx);
  }
  V_End_scan();
}
