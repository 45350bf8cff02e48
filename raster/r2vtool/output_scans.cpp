// The output scans of the runs: every primitive of a finished database to the entity callback.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "raster/cr2vlib/error_log.h"
#include "raster/picture/geometry/geo_up_angle.h"
#include "raster/picture/ogmm.h"
#include "raster/r2vtool/filled_shapes.h"
#include "raster/r2vtool/line_ends.h"
#include "raster/r2vtool/r2v_progress.h"
#include "raster/r2vtool/r2v_runs.h"
#include "raster/r2vtool/r2v_unit.h"

namespace {

constexpr const char* kSource = "r2vtool\\source\\rastmap";

std::int32_t WidthOf(const VrRecord* record) { return record->width * 1024 / 5; }

int StyleFlags(const VrRecord* record) { return record->style_mark != 0 ? 16 : 0; }

void HandOutTriangles(const VrRecord* blob, R2vEntityCallback callback, int& handedOut) {
  for (const VrShape* shape = blob->junction.segments; shape != nullptr; shape = shape->next) {
    if (shape->kind != kVrShapePolygonA || shape->point_count != 3) continue;
    std::int32_t data[6];
    for (int i = 0; i < 6; ++i) data[i] = static_cast<std::int32_t>(shape->values[i]) << 10;
    if (callback != nullptr) callback(4, data);
    ++handedOut;
  }
}

// The used points of a curve in order: blocks of 18 packed pairs, a pair (0, 0) ending the used
// part of a block, at most the curve's point count.
std::vector<geoPoint> CurvePoints(const VrRecord* curve) {
  std::vector<geoPoint> points;
  const std::int32_t count = curve->link.point_count;
  for (const VrPointBlock* b = curve->link.point_blocks;
       b != nullptr && static_cast<std::int32_t>(points.size()) < count; b = b->next) {
    for (int i = 0; i < kVrBlockPoints && static_cast<std::int32_t>(points.size()) < count; ++i) {
      const std::uint32_t packed = b->points[i];
      if (packed == 0) break;
      points.push_back(geoPoint{static_cast<double>(packed & 0xffff),
                                static_cast<double>(packed >> 16)});
    }
  }
  return points;
}

double* AllocatePoints(std::size_t items, int line, int code) {
  auto* array = static_cast<double*>(
      JOV_callocOGMM(static_cast<std::uint32_t>(items), 2 * sizeof(double)));
  if (array == nullptr) Err_Log(kSource, line, kErrFatal, code, "Not enough memory", nullptr, 0);
  return array;
}

void EmitCurve(const VrRecord* curve, R2vEntityCallback callback) {
  const std::vector<geoPoint> points = CurvePoints(curve);
  if (points.empty()) return;
  double* array = AllocatePoints(points.size() + 1, __LINE__, kErrCodeNoMemory);
  if (array == nullptr) return;
  array[0] = WidthOf(curve);
  array[1] = static_cast<double>(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    array[2 + 2 * i] = points[i].x;
    array[3 + 2 * i] = points[i].y;
  }
  if (callback != nullptr) callback(5, array);
  JOV_freeOGMM(array);
}

// Point p moved along the segment towards q until it lies in the picture (0 .. columns,
// 0 .. rows): the segment is cut at the picture's edge and keeps its direction. A segment that
// misses the picture altogether has nothing inside to keep; its point is only held to the edge.
// Where the segment from p to q runs inside (0, 0) .. (columns, rows), as fractions of the way
// from p: inside from enter to leave, missed altogether when enter > leave.
struct SpanInside {
  double enter, leave;
};

SpanInside SegmentInside(geoPoint p, geoPoint q, const R2vMapBounds& bounds) {
  const double from[2] = {p.x, p.y}, step[2] = {q.x - p.x, q.y - p.y};
  const double high[2] = {bounds.columns, bounds.rows};
  SpanInside span{0, 1};
  for (int axis = 0; axis < 2; ++axis) {
    if (step[axis] == 0) {
      if (from[axis] < 0 || from[axis] > high[axis]) span.enter = 2;
      continue;
    }
    double a = -from[axis] / step[axis], b = (high[axis] - from[axis]) / step[axis];
    if (a > b) std::swap(a, b);
    span.enter = std::max(span.enter, a);
    span.leave = std::min(span.leave, b);
  }
  return span;
}

geoPoint InsideTowards(geoPoint p, geoPoint q, const R2vMapBounds& bounds) {
  const SpanInside span = SegmentInside(p, q, bounds);
  if (span.enter <= span.leave) p = {p.x + span.enter * (q.x - p.x), p.y + span.enter * (q.y - p.y)};
  // What rounding left beyond the edge.
  return {std::clamp(p.x, 0.0, bounds.columns), std::clamp(p.y, 0.0, bounds.rows)};
}

// A circle or an arc whose radius is under half its pen has no hole along its middle: its pen
// covers its own centre, so it stands for a blot (a bold letter's bowl, a dot), not for a round
// stroke, and a drawing holds no such entity. It goes out as nothing, its pixels left in the
// picture.
bool UnderHalfItsPen(std::int32_t radius, std::int32_t width) {
  return !(radius > 0) || 2 * static_cast<std::int64_t>(radius) < width;
}

// How an arc record goes out. A drawing holds an arc only with a radius, and draws it by the
// directions of its ends from its centre. An end more than a pixel off the circle is moved onto
// it along its direction (where it stays within what a point holds); an arc with no radius (0,
// its ends pixels away) stands for no stroke that is known and goes out as nothing, its pixels
// left in the picture. False for such an arc.
bool MendArc(std::int32_t* data) {
  constexpr double kOff = 1, kLargest = 0x3fffc00;
  const double cx = data[0] / kR2vUnit, cy = data[1] / kR2vUnit, r = data[2] / kR2vUnit;
  if (UnderHalfItsPen(data[2], data[7])) return false;
  for (int end = 0; end < 2; ++end) {
    const double x = data[3 + 2 * end] / kR2vUnit - cx, y = data[4 + 2 * end] / kR2vUnit - cy;
    const double reach = std::hypot(x, y);
    if (!(reach > 0)) return false;
    if (std::fabs(reach - r) <= kOff) continue;
    const double onX = std::round((cx + x * r / reach) * kR2vUnit);
    const double onY = std::round((cy + y * r / reach) * kR2vUnit);
    if (!(onX >= 0 && onY >= 0 && onX <= kLargest && onY <= kLargest)) continue;
    data[3 + 2 * end] = static_cast<std::int32_t>(onX);
    data[4 + 2 * end] = static_cast<std::int32_t>(onY);
  }
  return true;
}

bool Inside(geoPoint p, const R2vMapBounds& bounds) {
  return p.x >= 0 && p.y >= 0 && p.x <= bounds.columns && p.y <= bounds.rows;
}

constexpr double kExtended = 1024;
// Pixels: the shortest line handed out.
constexpr double kShortestLine = 0.5;

geoPoint PointAt(const std::int32_t* words) {
  return {words[0] / kExtended, words[1] / kExtended};
}

void SetPoint(std::int32_t* words, geoPoint p) {
  words[0] = static_cast<std::int32_t>(std::lround(p.x * kExtended));
  words[1] = static_cast<std::int32_t>(std::lround(p.y * kExtended));
}

// The arc's ends drawn in along its circle to its first and last points inside the picture, as
// a line's are along the line: looked for every sixteenth of a pixel along the arc (at most
// kArcLooks looks), then narrowed between the last look outside and the first inside. False when
// no look lies inside: the arc misses the picture. Arc words: centre, radius, start, end (1/1024
// px), counter-clockwise as the page is seen from start to end.
bool ArcInside(std::int32_t* data, const R2vMapBounds& bounds) {
  constexpr int kArcLooks = 1 << 16;
  constexpr int kNarrowings = 30;
  const geoPoint c = PointAt(data), start = PointAt(data + 3), end = PointAt(data + 5);
  if (Inside(start, bounds) && Inside(end, bounds)) return true;
  const double r = data[2] / kExtended, a0 = geoUpAngle(c, start);
  double sweep = geoUpAngle(c, end) - a0;
  if (sweep <= 0) sweep += 2 * std::numbers::pi;
  if (!(r > 0) || !(sweep > 0)) return false;
  const auto at = [&](double a) { return geoPoint{c.x + r * std::cos(a), c.y - r * std::sin(a)}; };
  const int looks = int(std::clamp(std::ceil(sweep * r * 16), 2.0, double(kArcLooks)));
  // From the start forwards (towards 1) or from the end backwards (towards 0): the fraction of
  // the sweep where the arc first lies inside.
  const auto firstInside = [&](bool forwards) -> double {
    const auto point = [&](double f) { return at(a0 + sweep * (forwards ? f : 1 - f)); };
    for (int k = 0; k <= looks; ++k) {
      const double f = double(k) / looks;
      if (!Inside(point(f), bounds)) continue;
      double outside = k == 0 ? f : double(k - 1) / looks, inside = f;
      for (int n = 0; n < kNarrowings && k > 0; ++n) {
        const double mid = (outside + inside) / 2;
        (Inside(point(mid), bounds) ? inside : outside) = mid;
      }
      return forwards ? inside : 1 - inside;
    }
    return -1;
  };
  const double from = Inside(start, bounds) ? 0 : firstInside(true);
  const double to = Inside(end, bounds) ? 1 : firstInside(false);
  if (from < 0 || to < 0 || !(to > from)) return false;
  // What rounding to the words leaves beyond the edge is held to it.
  const auto held = [&](geoPoint p) {
    return geoPoint{std::clamp(p.x, 0.0, bounds.columns), std::clamp(p.y, 0.0, bounds.rows)};
  };
  SetPoint(data + 3, held(at(a0 + sweep * from)));
  SetPoint(data + 5, held(at(a0 + sweep * to)));
  for (const int word : {3, 5}) {
    if (!Inside(PointAt(data + word), bounds)) SetPoint(data + word, held(PointAt(data + word)));
  }
  return !(data[3] == data[5] && data[4] == data[6]);
}

}  // namespace

void R2vKeepPrimitivesDrawable(std::vector<R2vPrimitive>& primitives, TPicture* picture) {
  // A run on grabbed objects has no picture to keep to.
  const bool bounded = picture != nullptr && picture->columns > 0 && picture->rows > 0;
  // Pixel centres stand on whole coordinates: the outermost lie on 0 and columns - 1, rows - 1.
  const R2vMapBounds centres{bounded ? double(picture->columns) - 1 : 0,
                             bounded ? double(picture->rows) - 1 : 0};
  for (R2vPrimitive& p : primitives) {
    switch (p.kind & 15) {
      case 1: {
        const geoPoint a = PointAt(p.data), b = PointAt(p.data + 2);
        // A line of no length has no direction a drawing could draw its pen along, and one
        // shorter than half a pixel stands for no stroke (recognition hands out none so short):
        // it goes out as nothing, and the pixel it lies on stays.
        if (std::hypot(b.x - a.x, b.y - a.y) < kShortestLine) {
          p.kind = 0;
          break;
        }
        if (!bounded || (Inside(a, centres) && Inside(b, centres))) break;
        // A line that misses the picture altogether lies over no pixel of it.
        const SpanInside span = SegmentInside(a, b, centres);
        if (span.enter >= span.leave) {
          p.kind = 0;
          break;
        }
        SetPoint(p.data, InsideTowards(a, b, centres));
        SetPoint(p.data + 2, InsideTowards(b, a, centres));
        break;
      }
      case 2:
        // An arc that misses the picture altogether lies over no pixel of it.
        if (bounded && !ArcInside(p.data, centres)) p.kind = 0;
        break;
      case 4:
        for (int corner = 0; corner < 3 && bounded; ++corner) {
          const geoPoint c = PointAt(p.data + 2 * corner);
          SetPoint(p.data + 2 * corner, {std::clamp(c.x, 0.0, centres.columns),
                                          std::clamp(c.y, 0.0, centres.rows)});
        }
        break;
      default:
        break;
    }
  }
}

int R2vCadOutputScan(VrDatabaseHandle* handle, R2vEntityCallback callback) {
  int handedOut = 0;
  constexpr std::uint16_t kMask = (1u << kVrBlob) | (1u << kVrLine) | (1u << kVrArc) |
                                  (1u << kVrJoinedLine) | (1u << kVrCircle) |
                                  (1u << kVrJoinedArc) | (1u << kVrJoinedCircle);
  vrStartRecordScan(handle, kMask);
  while (VrRecord* r = vrNextRecord()) {
    const VrLinkBody& l = r->link;
    switch (VrKind(r)) {
      case kVrLine:
      case kVrJoinedLine: {
        if (r->style_mark == kR2vHiddenMark) break;
        std::int32_t data[5] = {l.start_x, l.start_y, l.end_x, l.end_y, WidthOf(r)};
        if (callback != nullptr) callback(1 + StyleFlags(r) + (r->hatch_mark != 0 ? 256 : 0), data);
        ++handedOut;
        break;
      }
      case kVrArc:
      case kVrJoinedArc: {
        if (r->style_mark == kR2vHiddenMark) break;
        std::int32_t data[8] = {l.center_x, l.center_y, l.radius, l.start_x,
                                l.start_y,  l.end_x,    l.end_y,  WidthOf(r)};
        if (!MendArc(data)) break;
        if (callback != nullptr) callback(2 + StyleFlags(r), data);
        ++handedOut;
        break;
      }
      case kVrCircle:
      case kVrJoinedCircle: {
        if (r->style_mark == kR2vHiddenMark) break;
        std::int32_t data[4] = {l.center_x, l.center_y, l.radius, WidthOf(r)};
        if (UnderHalfItsPen(data[2], data[3])) break;
        if (callback != nullptr) callback(3 + StyleFlags(r), data);
        ++handedOut;
        break;
      }
      case kVrBlob:
        HandOutTriangles(r, callback, handedOut);
        break;
      default:
        break;
    }
  }
  vrEndRecordScan();
  return handedOut;
}

void EmitMapPolyline(VrRecord* polyline, R2vEntityCallback callback, const R2vMapBounds& bounds) {
  struct Member {
    VrListlink* link;
    VrRecord* record;
  };
  std::vector<Member> members;
  VrListlink* first = polyline->link.first_link;
  for (VrListlink* link = first; link != nullptr; link = link->next) {
    members.push_back({link, link->member});
    if (link->next == first) break;
  }
  long long m = 0;
  for (const Member& member : members) {
    if (member.record == nullptr) continue;
    m += VrKind(member.record) == kVrCurve ? member.record->link.point_count : 2;
  }
  m -= static_cast<long long>(members.size());
  if (m < 0) m = 0;
  double* array = AllocatePoints(static_cast<std::size_t>(m + 2), 250, kErrCodeInternal);
  if (array == nullptr) return;
  array[0] = WidthOf(polyline);
  array[1] = static_cast<double>(m + 1);
  // The start point keeps its fractions like every later point, so the polyline starts where
  // its first member does.
  array[2] = polyline->link.start_x / 1024.0;
  array[3] = polyline->link.start_y / 1024.0;
  long long written = 1;
  auto add = [&](double x, double y) {
    if (written >= m + 1) return;
    array[2 + 2 * written] = x;
    array[3 + 2 * written] = y;
    ++written;
  };
  VrRecord* junction = polyline->link.start_junction;
  for (const Member& member : members) {
    VrRecord* r = member.record;
    if (r == nullptr || written >= m + 1) continue;
    const bool forwards = r->link.start_junction == junction;
    member.link->flags = forwards ? (member.link->flags | 1u) : (member.link->flags & ~1u);
    junction = forwards ? r->link.end_junction : r->link.start_junction;
    if (VrKind(r) == kVrCurve) {
      std::vector<geoPoint> points = CurvePoints(r);
      if (!forwards) std::reverse(points.begin(), points.end());
      for (std::size_t i = 1; i < points.size(); ++i) add(points[i].x, points[i].y);
    } else {
      const double x = forwards ? r->link.end_x : r->link.start_x;
      const double y = forwards ? r->link.end_y : r->link.start_y;
      add(x / 1024.0, y / 1024.0);
    }
  }
  // A point beyond the picture moves back along its segment from the point before it (the
  // first from the one after it), so the segment keeps its direction.
  for (long long i = 0; i < written; ++i) {
    const geoPoint p{array[2 + 2 * i], array[3 + 2 * i]};
    if (Inside(p, bounds)) continue;
    const long long k = i > 0 ? i - 1 : std::min(written - 1, i + 1);
    const geoPoint in = InsideTowards(p, {array[2 + 2 * k], array[3 + 2 * k]}, bounds);
    array[2 + 2 * i] = in.x;
    array[3 + 2 * i] = in.y;
  }
  if (callback != nullptr) callback(5, array);
  for (const Member& member : members) {
    if (member.record != nullptr && VrKind(member.record) == kVrConnector) {
      V_Free_record(member.record);
    }
    V_Free_listlink(member.link);
  }
  polyline->link.first_link = nullptr;
  JOV_freeOGMM(array);
}

void R2vMapOutput(VrDatabaseHandle* main, R2vEntityCallback callback, const R2vMapBounds& bounds) {
  const auto right = static_cast<std::int32_t>(std::min(bounds.columns * 1024.0, 2147483647.0));
  const auto bottom = static_cast<std::int32_t>(std::min(bounds.rows * 1024.0, 2147483647.0));
  vrStartRecordScan(main, (1u << kVrLine) | (1u << kVrJoinedLine));
  while (VrRecord* r = vrNextRecord()) {
    const VrLinkBody& l = r->link;
    // Junction processing moves no end out of the picture it is told of; a picture wider or
    // taller than the database handle's window can hold (32767 px) is not told, so an end beyond
    // it is still cut back here, along the line, which keeps its direction.
    const geoPoint s{l.start_x / 1024.0, l.start_y / 1024.0}, e{l.end_x / 1024.0, l.end_y / 1024.0};
    const geoPoint a = InsideTowards(s, e, bounds), b = InsideTowards(e, s, bounds);
    const auto unit = [](double v, std::int32_t limit) {
      return std::clamp(static_cast<std::int32_t>(std::lround(v * 1024)), 0, limit);
    };
    std::int32_t data[5] = {unit(a.x, right), unit(a.y, bottom), unit(b.x, right),
                            unit(b.y, bottom), r->width * 1024 / 5};
    if (callback != nullptr) callback(1, data);
  }
  vrEndRecordScan();
  R2vReportProgress(98);
  vrStartRecordScan(main, 1u << kVrCurve);
  while (VrRecord* r = vrNextRecord()) {
    if (r->link.point_count >= 1) EmitCurve(r, callback);
  }
  vrEndRecordScan();
  R2vReportProgress(99);
  std::vector<VrRecord*> polylines;
  vrStartRecordScan(main, 1u << kVrPolyline);
  while (VrRecord* r = vrNextRecord()) polylines.push_back(r);
  vrEndRecordScan();
  for (VrRecord* polyline : polylines) EmitMapPolyline(polyline, callback, bounds);
  R2vReportProgress(100);
}
