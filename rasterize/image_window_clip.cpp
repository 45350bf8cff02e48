#include "rasterize/image_window_clip.h"

#include <cmath>

#include "frame/image_record.h"
#include "raster/picture/geometry/geo_circles.h"
#include "raster/picture/geometry/geo_lines.h"

namespace {

constexpr double kTolerance = 1e-8;
// A segment is measured on its part within this many pixels of the window.
constexpr double kNearWindow = 1;

bool SamePoint(const geoPoint& a, const geoPoint& b) {
  return std::fabs(a.x - b.x) < kTolerance && std::fabs(a.y - b.y) < kTolerance;
}

enum Edge { kLeft, kRight, kBottom, kTop };

// Each side as a segment: left upwards, right downwards, bottom to the right, top to the left.
geoLine EdgeOf(const ClipWindow& w, int edge) {
  switch (edge) {
    case kLeft:
      return {w.xmin, w.ymin, w.xmin, w.ymax};
    case kRight:
      return {w.xmax, w.ymax, w.xmax, w.ymin};
    case kBottom:
      return {w.xmin, w.ymin, w.xmax, w.ymin};
    default:
      return {w.xmax, w.ymax, w.xmin, w.ymax};
  }
}

bool Left(double x, const ClipWindow& w) { return x < w.xmin - kTolerance; }
bool Right(double x, const ClipWindow& w) { return x > w.xmax + kTolerance; }
bool Below(double y, const ClipWindow& w) { return y < w.ymin - kTolerance; }
bool Above(double y, const ClipWindow& w) { return y > w.ymax + kTolerance; }

}  // namespace

int WindowOutcode(const geoPoint& p, const ClipWindow& w) {
  int code = 0;
  if (Above(p.y, w)) {
    code |= 8;
  } else if (Below(p.y, w)) {
    code |= 4;
  }
  if (Right(p.x, w)) {
    code |= 2;
  } else if (Left(p.x, w)) {
    code |= 1;
  }
  return code;
}

int PointInWindow(const geoPoint& point, const ClipWindow& window) {
  return WindowOutcode(point, window) == 0 ? kClipInside : kClipOutside;
}

int ClipSegmentToWindow(const geoLine& segment, const ClipWindow& w) {
  // The crossings below are found within a fixed tolerance, which the rounding of a segment far
  // longer than the window exceeds: it is measured on its part near the window, which meets the
  // window where the whole segment does.
  geoLine s = segment;
  const geoBox near{w.xmin - kNearWindow, w.ymin - kNearWindow, w.xmax + kNearWindow,
                    w.ymax + kNearWindow};
  if (geoCutSegmentToBox(&near, &s) == 0) return kClipOutside;
  if ((Left(s.x1, w) && Left(s.x2, w)) || (Right(s.x1, w) && Right(s.x2, w)) ||
      (Below(s.y1, w) && Below(s.y2, w)) || (Above(s.y1, w) && Above(s.y2, w))) {
    return kClipOutside;
  }
  const geoPoint p1{s.x1, s.y1};
  const geoPoint p2{s.x2, s.y2};
  geoPoint insideStart = p1;
  geoPoint insideEnd = p2;
  bool outsideAtStart = false;
  bool outsideAtEnd = false;
  geoLine startPiece{};
  geoLine endPiece{};
  geoPoint sideCrossings[2];
  int sideCrossed = 0;
  for (int edge = kLeft; edge <= kTop; ++edge) {
    const geoLine side = EdgeOf(w, edge);
    geoPoint at{};
    if (geoLineLineIntersect(&s, &side, &at) == 0) continue;
    if (geoPointOnSegment(&s, &at) == 0 || geoPointOnSegment(&side, &at) == 0) continue;
    if (edge == kLeft || edge == kRight) {
      sideCrossings[sideCrossed++] = at;
    } else {
      bool corner = false;
      for (int i = 0; i < sideCrossed; ++i) {
        corner = corner || (at.x == sideCrossings[i].x && at.y == sideCrossings[i].y);
      }
      if (corner) continue;  // met already on the left or right side
    }
    // Left and bottom: the piece before the crossing lies outside when the segment runs into
    // the window (rising x or y); right and top the other way round.
    const bool rising = edge == kLeft || edge == kRight ? p1.x < p2.x : p1.y < p2.y;
    const bool entering = edge == kLeft || edge == kBottom ? rising : !rising;
    if (entering) {
      outsideAtStart = true;
      startPiece = {p1.x, p1.y, at.x, at.y};
      insideStart = at;
    } else {
      outsideAtEnd = true;
      endPiece = {at.x, at.y, p2.x, p2.y};
      insideEnd = at;
    }
  }
  if (SamePoint(insideStart, insideEnd)) return kClipOutside;
  auto empty = [](const geoLine& piece) {
    return SamePoint(geoPoint{piece.x1, piece.y1}, geoPoint{piece.x2, piece.y2});
  };
  if (!outsideAtStart && !outsideAtEnd) return PointInWindow(p1, w);
  if ((!outsideAtStart || empty(startPiece)) && (!outsideAtEnd || empty(endPiece))) return kClipInside;
  return kClipCrossing;
}

int ClipCircleToWindow(const geoCircle& circle, const ClipWindow& w) {
  for (int edge = kLeft; edge <= kTop; ++edge) {
    const geoLine side = EdgeOf(w, edge);
    geoPoint at[2];
    // A tangent touch counts for nothing: only a secant's points on the side itself.
    if (geoLineCircleIntersect(&side, &circle, at) != 2) continue;
    if (geoPointOnSegment(&side, &at[0]) != 0 || geoPointOnSegment(&side, &at[1]) != 0) return kClipCrossing;
  }
  return PointInWindow(geoPoint{circle.cx, circle.cy}, w) == kClipInside && circle.radius < w.xmax - w.xmin
             ? kClipInside
             : kClipOutside;
}

int ClipArcToWindow(const geoArc& arc, const ClipWindow& w) {
  for (int edge = kLeft; edge <= kTop; ++edge) {
    const geoLine side = EdgeOf(w, edge);
    geoPoint at[2];
    const int count = geoLineArcIntersect(&side, &arc, at);
    for (int i = 0; i < count; ++i) {
      if (geoPointOnSegment(&side, &at[i]) == 0) continue;
      if (count == 1) {
        const bool horizontal = edge == kBottom || edge == kTop;
        const double along = horizontal ? at[i].x - arc.cx : at[i].y - arc.cy;
        if (std::fabs(along) < kTolerance) continue;  // a tangent side's touching point
      }
      return kClipCrossing;
    }
  }
  const geoPoint start{arc.cx + arc.radius * std::cos(arc.startAngle),
                       arc.cy + arc.radius * std::sin(arc.startAngle)};
  return PointInWindow(start, w);
}

int ClipToImageWindow(const double* figure, int kind, double w) {
  const double height = CurrentImageRecord->pixelHeight;
  const ClipWindow window{-w, -w, CurrentImageRecord->pixelWidth + w, height + w};
  switch (kind) {
    case kClipPoint:
      return PointInWindow(geoPoint{figure[0], height - figure[1]}, window);
    case kClipSegment: {
      const geoLine s{figure[0], height - figure[1], figure[2], height - figure[3]};
      if (SamePoint(geoPoint{s.x1, s.y1}, geoPoint{s.x2, s.y2})) return PointInWindow(geoPoint{s.x1, s.y1}, window);
      return ClipSegmentToWindow(s, window);
    }
    case kClipCircle:
      return ClipCircleToWindow(geoCircle{figure[0], height - figure[1], figure[2]}, window);
    case kClipArc: {
      geoArc arc{};
      arc.cx = figure[0];
      arc.cy = height - figure[1];
      arc.radius = figure[2];
      arc.startAngle = figure[3];
      arc.endAngle = figure[4];
      return ClipArcToWindow(arc, window);
    }
    default:
      return 0;
  }
}
