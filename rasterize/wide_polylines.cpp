/*
 * Draws a polyline one segment at a time, choosing by widths and bulge between strokes of even
 * width, tapered bands filled as quadrilaterals, and arcs. DrawPolylineSegment is the entry: it
 * works out the stroke width in pixels, while a tapered straight segment goes to
 * DrawTaperedSegment, which maps the band through the chain, cuts it along the dashes and hands
 * the pieces to FillWideSegment. The pieces leave their end edge in the caller's
 * PolylineSegmentState, where the next tapered segment finds it to close the corner, so segments
 * must be drawn in path order with the same state.
 */
#include "rasterize/wide_polylines.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "frame/pixel_coordinates.h"
#include "raster/picture/geometry/geo_lines.h"
#include "rasterize/complex_linetypes.h"
#include "rasterize/entity_geometry_curves.h"
#include "rasterize/raster_strokes.h"

namespace {

constexpr double kTolerance = 1e-8;
constexpr double kHalfPi = std::numbers::pi / 2;

geoPoint Polar(double r, double angle) {
  geoPoint p{};
  geoPolarPoint(r, angle, &p);
  return p;
}

geoPoint Plus(const geoPoint& a, const geoPoint& b) { return geoPoint{a.x + b.x, a.y + b.y}; }
geoPoint Minus(const geoPoint& a, const geoPoint& b) { return geoPoint{a.x - b.x, a.y - b.y}; }

geoPoint Mapped(geoPoint p, const TransformChain* chain) {
  double xy[2] = {p.x, p.y};
  TransformChainMapPoint(xy, chain);
  return geoPoint{xy[0], xy[1]};
}

geoPoint Pixel(const geoPoint& p) {
  double xy[2] = {p.x, p.y};
  WcsToPixel(xy);
  return geoPoint{xy[0], xy[1]};
}

double SquaredDistance(const geoPoint& a, const geoPoint& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// One piece of a band from P1 (width a) to P2 (width b), its edges across along `angle`, points
// already mapped (drawing coordinates). A band too thin to show is a one-pixel line. With
// `join`, the wedges between the previous band's end edge and this start edge are filled first.
int FillWideSegment(const geoPoint& p1, const geoPoint& p2, double a, double b, double angle, bool join,
                    PolylineSegmentState& state) {
  const bool fill = !(std::fabs(p1.x - p2.x) < kTolerance && std::fabs(p1.y - p2.y) < kTolerance);
  std::vector<geoPoint> outline;
  if (std::fabs(a) < kTolerance) {
    outline.push_back(p1);
  } else {
    const geoPoint h1 = Polar(a / 2, angle);
    outline.push_back(Plus(p1, h1));
    outline.push_back(Minus(p1, h1));
  }
  // The start contributes one point when its width is zero and two otherwise, so the index where
  // the end edge begins is 1 or 2 and has to be remembered.
  const std::size_t endEdge = outline.size();
  if (std::fabs(b) < kTolerance) {
    outline.push_back(p2);
  } else {
    const geoPoint h2 = Polar(b / 2, angle);
    // The minus side comes first here, the reverse of the start edge, so that the outline runs
    // round the band instead of crossing itself.
    outline.push_back(Minus(p2, h2));
    outline.push_back(Plus(p2, h2));
  }
  // From here the outline is in pixels, which the joins and the tests against 1 below rely on.
  for (geoPoint& point : outline) point = Pixel(point);
  outline.push_back(outline.front());

  // Both widths must be non-zero, as a band that starts or ends in a point has no edge to close.
  // Each wedge is a triangle from the middle of the old end edge to the matching corners of the
  // two edges.
  if (join && a != 0 && state.previousEndWidth != 0 && state.join.valid) {
    const BandJoin& j = state.join;
    geoPoint wedgeMinus[4] = {j.middle, j.minusSide, outline[1], j.middle};
    geoPoint wedgePlus[4] = {j.middle, j.plusSide, outline[0], j.middle};
    if (DrawRasterPolygon(wedgeMinus, 4, 1, 1) == 2 || DrawRasterPolygon(wedgePlus, 4, 1, 1) == 2) return 2;
  }

  state.previousEndWidth = b;
  const geoPoint from = Pixel(p1), to = Pixel(p2);
  state.join.valid = b != 0;
  if (b != 0) state.join = BandJoin{true, to, outline[endEdge], outline[endEdge + 1]};

  const double endEdgeSquared = std::fabs(b) < kTolerance ? 0 : SquaredDistance(outline[endEdge], outline[endEdge + 1]);
  bool thin;
  // An edge counts as thin when it is shorter than one pixel. A pointed start leaves the decision
  // to the end edge alone; otherwise both edges must be thin.
  if (std::fabs(a) < kTolerance) {
    thin = endEdgeSquared < 1;
  } else {
    thin = SquaredDistance(outline[0], outline[1]) < 1 && (b == 0 || endEdgeSquared < 1);
  }
  if (thin) return DrawRasterSegment(from, to, 1, nullptr, 1);
  return DrawRasterPolygon(outline.data(), static_cast<std::int32_t>(outline.size()), fill ? 1 : 0, 1);
}

// A straight segment whose width changes from a to b along it, laid with the pattern's dashes.
int DrawTaperedSegment(geoPoint p1, geoPoint p2, double a, double b, bool join, const LinetypePattern* pattern,
                       const TransformChain* chain, PolylineSegmentState& state) {
  // The widths are measured by mapping a point half a width off each end and doubling the
  // distance, so whatever scale the chain applies across the segment is included. Both offsets
  // must be taken before p1 and p2 are overwritten with their mapped places.
  const double across = geoNormalizeAngle(geoDirectionAngle(&p1, &p2) + kHalfPi);
  const geoPoint o1 = Mapped(Plus(p1, Polar(a / 2, across)), chain);
  p1 = Mapped(p1, chain);
  double angle = geoDirectionAngle(&p1, &o1);
  a = 2 * std::sqrt(SquaredDistance(o1, p1));
  const geoPoint o2 = Mapped(Plus(p2, Polar(b / 2, across)), chain);
  p2 = Mapped(p2, chain);
  // A start width of zero puts o1 on p1 and yields no direction, so an angle near zero is taken
  // again from the end edge.
  if (std::fabs(angle) < kTolerance) angle = geoDirectionAngle(&p2, &o2);
  b = 2 * std::sqrt(SquaredDistance(o2, p2));

  geoPoint from = p1;
  double fromWidth = a;
  if (PatternDrawsAsDashes(pattern)) {
    const std::vector<double>& elements = pattern->elements;
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    const double length = std::hypot(dx, dy);
    const double whole = std::trunc(length / pattern->length);
    if (whole > 0) {
      // The band's width grows evenly along it; `at` is the distance from P1.
      auto point = [&](double at) { return geoPoint{p1.x + at / length * dx, p1.y + at / length * dy}; };
      auto width = [&](double at) { return a + (b - a) * at / length; };
      double at = 0;
      // What whole patterns leave over is shared between both ends. With elements 4 and -2,
      // pattern length 6 and a segment of 20, three patterns fit and the first dash is (4 + 20 -
      // 18) / 2 = 3 long; the loop ends at 17, and the closing piece from 17 to 20 is 3 long as
      // well.
      double step = (std::fabs(elements[0]) + length - whole * pattern->length) / 2;
      for (double round = 0; round < whole; ++round) {
        for (std::size_t k = 0; k < elements.size(); ++k) {
          const double next = at + step;
          if (elements[k] >= 0) {
            // Zero is a dot, a piece without length; negative elements are gaps and only move `at`
            // forward.
            const double stop = elements[k] == 0 ? at : next;
            if (FillWideSegment(point(at), point(stop), width(at), width(stop), angle, false, state) == 2) return 2;
          }
          at = next;
          step = std::fabs(elements[(k + 1) % elements.size()]);
        }
      }
      // A pattern that starts with a dot ends with a dot.
      if (elements[0] == 0) at = length;
      from = point(at);
      fromWidth = width(at);
      // The closing piece follows a gap of this same segment, so it must not be wedged to the
      // piece before it.
      join = false;
    }
  }
  return FillWideSegment(from, p2, fromWidth, b, angle, join, state);
}

// An arc segment of changing width, drawn with its start width throughout.
int DrawTaperedArc(ArcRecord& arc, const LinetypePattern* pattern, double startWidth, const TransformChain* chain) {
  const geoPoint centre{arc.centreX, arc.centreY};
  // The width is measured along the radius at the start angle only, by mapping a point half a
  // width further out.
  const geoPoint q1 = Mapped(Plus(centre, Polar(arc.radiusX, arc.startAngle)), chain);
  const geoPoint q2 = Mapped(Plus(centre, Polar(arc.radiusX + startWidth / 2, arc.startAngle)), chain);
  const double w = DrawingLengthToPixel(2 * std::sqrt(SquaredDistance(q1, q2)));
  return DrawPatternArc(arc, pattern, w, chain);
}

}  // namespace

// The bulge must not be zero, since the radius divides by it. With start (0,0), end (2,0) and
// bulge 1, the radius is 0.5 + 0.5 = 1, the start angle is pi and the centre (1,0): a half circle
// below the chord. A negative bulge starts from the end point instead, because the arc record
// always runs counter-clockwise.
ArcRecord BulgeArc(const geoPoint& start, const geoPoint& end, double bulge) {
  const double chord = std::sqrt(SquaredDistance(start, end));
  const double direction = geoDirectionAngle(&start, &end);
  const double g = std::fabs(bulge);
  const double radius = chord / (4 * g) + g * chord / 4;
  const double q = std::atan(g);
  ArcRecord arc{};
  double startAngle;
  geoPoint from;
  if (bulge >= 0) {
    startAngle = direction - kHalfPi - 2 * q;
    from = start;
  } else {
    startAngle = direction + kHalfPi - 2 * q;
    from = end;
  }
  startAngle = geoNormalizeAngle(startAngle);
  const geoPoint offset = Polar(radius, startAngle);
  arc.centreX = from.x - offset.x;
  arc.centreY = from.y - offset.y;
  arc.radiusX = radius;
  arc.radiusY = radius;
  arc.startAngle = startAngle;
  arc.endAngle = geoNormalizeAngle(startAngle + 4 * q);
  arc.rotation = 0;
  return arc;
}

int DrawPolylineSegment(PolylineSegmentState& state) {
  if (state.firstSegment && state.closed) {
    state.firstPoint = state.start;
    state.firstStartWidth = state.startWidth;
  }
  double w = state.penWidth;
  // Without widths the pen width serves as it is, already in pixels. Otherwise the larger width is
  // multiplied by the chain's larger factor, so uneven scaling gives the thicker stroke.
  if (state.startWidth != 0 || state.endWidth != 0) {
    double sx = 1, sy = 1;
    TransformChainFactors(sx, sy, state.chain);
    w = DrawingLengthToPixel(std::fmax(std::fabs(state.startWidth), std::fabs(state.endWidth)) *
                             std::fmax(std::fabs(sx), std::fabs(sy)));
  }
  const bool tapered = state.startWidth != state.endWidth;
  int result;
  if (std::fabs(state.bulge) < kTolerance) {
    if (tapered) {
      result = DrawTaperedSegment(state.start, state.end, state.startWidth, state.endWidth, !state.firstSegment,
                                  state.pattern, state.chain, state);
    } else {
      // Only a tapered band drawn directly before joins the next one.
      state.join.valid = false;
      result = state.linetype != nullptr
                   ? DrawLinetypeSegment(state.linetype, state.start, state.end, w, state.linetypeScale, state.chain)
                   : DrawDashedSegmentCopy(state.pattern, state.start, state.end, w, state.chain);
    }
  } else {
    // An arc leaves no end edge, and a corner kept from an earlier band would pull wedges across
    // the drawing.
    state.join.valid = false;
    ArcRecord arc = BulgeArc(state.start, state.end, state.bulge);
    result = tapered ? DrawTaperedArc(arc, state.pattern, state.startWidth, state.chain)
                     : DrawPatternArc(arc, state.pattern, w, state.chain);
  }
  state.firstSegment = false;
  // This replaces the mapped width FillWideSegment stored with one in drawing units; the value is
  // only compared with zero here, so the unit does not matter.
  state.previousEndWidth = state.endWidth;
  return result;
}
