#include "rasterize/entity_geometry_curves.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>
#include <vector>

#include "frame/error_reporter.h"
#include "frame/pixel_coordinates.h"
#include "raster/picture/geometry/geo_tessellation.h"
#include "raster/rastedit/redit_answers.h"
#include "rasterize/raster_strokes.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// A closed curve takes one more, shorter pattern once its leftover reaches this share of a
// pattern; below it the whole patterns are stretched over the leftover.
constexpr double kExtraPatternShare = 0.5161363;

double Sweep(double start, double end) {
  double sweep = end - start;
  if (sweep <= 0) sweep += kTwoPi;
  return sweep;
}

// Draws the tessellation that `tessellate` writes into `count` + 1 vertices, chord by chord
// through the chain with the pattern restarting on every chord, stopping at the first chord that
// fails.
template <typename Tessellate>
int DrawChords(std::int32_t count, Tessellate tessellate, const LinetypePattern* pattern, double w,
               const TransformChain* chain) {
  std::vector<geoPoint> vertices;
  try {
    vertices.resize(static_cast<std::size_t>(count) + 1);
  } catch (const std::bad_alloc&) {
    ReportEditError(kReditEngineShutDown);
    return 2;
  }
  geoPolyline polyline{};
  polyline.vertices = vertices.data();
  if (tessellate(count, &polyline) == 0) return 2;
  for (std::int32_t i = 1; i < polyline.count; ++i) {
    if (DrawDashedSegmentCopy(pattern, vertices[i - 1], vertices[i], w, chain) == 2) return 2;
  }
  return 0;
}

// The radius times the larger magnitude of the chain's scale products, in pixels.
double ScaledRadiusPixels(double radius, const TransformChain* chain) {
  double sx = 1, sy = 1;
  TransformChainFactors(sx, sy, chain);
  return std::fmax(std::fabs(sx), std::fabs(sy)) * UcsLengthToPixel(radius);
}

// The ellipse of the record: radius x along its rotation, radius y across.
template <typename Ellipse>
Ellipse EllipseOf(const ArcRecord& record) {
  Ellipse ellipse{};
  ellipse.cx = record.centreX;
  ellipse.cy = record.centreY;
  ellipse.axisA = record.radiusX;
  ellipse.axisB = record.radiusY;
  ellipse.rotation = record.rotation;
  return ellipse;
}

double MajorRadius(const ArcRecord& ellipse) { return std::fmax(std::fabs(ellipse.radiusX), std::fabs(ellipse.radiusY)); }

double PatternSum(const LinetypePattern& pattern) {
  double sum = 0;
  for (double element : pattern.elements) sum += std::fabs(element);
  return sum;
}

// One element of a pattern laid along a circular arc (mapped, drawing coordinates): a dash from
// start to end, a dot at start.
int DrawArcElement(const ArcRecord& arc, double element, double start, double end, double w) {
  ArcRecord piece = arc;
  piece.startAngle = start;
  piece.endAngle = element == 0 ? start : end;
  return DrawRasterArc(piece, w);
}

// The pattern along a circular arc that stayed circular: whole patterns centred on the arc, half
// their leftover lengthening the first element, the rest drawn solid to the end.
int DrawDashedCircularArc(ArcRecord& arc, const LinetypePattern* pattern, double w) {
  if (PatternDrawsAsDashes(pattern) && arc.radiusX > 0) {
    const std::vector<double>& elements = pattern->elements;
    const double radius = arc.radiusX;
    const double sweep = Sweep(arc.startAngle, arc.endAngle);
    const double patternAngle = pattern->length / radius;
    const double whole = std::trunc(sweep / patternAngle);
    if (whole > 0) {
      const double endAngle = arc.endAngle;
      double step = std::fabs(elements[0]) / (2 * radius) + (sweep - whole * patternAngle) / 2;
      for (double round = 0; round < whole; ++round) {
        for (std::size_t k = 0; k < elements.size(); ++k) {
          double end = arc.startAngle + step;
          if (end > kTwoPi) end -= kTwoPi;
          if (elements[k] >= 0 && DrawArcElement(arc, elements[k], arc.startAngle, end, w) == 2) return 2;
          arc.startAngle = end;
          step = std::fabs(elements[(k + 1) % elements.size()]) / radius;
        }
      }
      arc.endAngle = endAngle;
      // A pattern that starts with a dot ends with a dot.
      if (elements[0] == 0) arc.startAngle = endAngle;
    }
  }
  return DrawRasterArc(arc, w);
}

// The pattern around a circle that stayed circular: a whole number of patterns from angle 0,
// stretched (or shrunk by one more pattern) to close exactly; a circle holding about one pattern
// gets two at half size.
int DrawDashedCircularCircle(ArcRecord& circle, const LinetypePattern* pattern, double w) {
  if (PatternDrawsAsDashes(pattern) && circle.radiusX > 0) {
    const double length = pattern->length;
    const double circumference = kTwoPi * circle.radiusX;
    double count = std::trunc(circumference / length);
    if (count > 0) {
      if (circumference - count * length >= kExtraPatternShare * length) ++count;
      double stretch = circumference / (length * count);
      if (count == 1) {
        stretch /= 2;
        count = 2;
      }
      circle.startAngle = 0;
      for (double round = 0; round < count; ++round) {
        for (double element : pattern->elements) {
          circle.endAngle = circle.startAngle + std::fabs(element) / circle.radiusX * stretch;
          if (element >= 0 && DrawArcElement(circle, element, circle.startAngle, circle.endAngle, w) == 2) return 2;
          circle.startAngle = circle.endAngle;
        }
      }
      return 0;
    }
  }
  return DrawRasterCircle(circle, w);
}

// The ellipse from the start parameter over the sweep (0 draws a dot), as chords with the pattern.
int DrawEllipseSpan(const ArcRecord& ellipse, double start, double sweep, const LinetypePattern* pattern, double w,
                    const TransformChain* chain) {
  const std::int32_t count = CurveChordCount(ScaledRadiusPixels(MajorRadius(ellipse), chain), sweep, sweep > 0 ? 2 : 1);
  return DrawChords(count, [&](std::int32_t n, geoPolyline* polyline) {
    geoEllipseArc arc = EllipseOf<geoEllipseArc>(ellipse);
    arc.startAngle = start;
    arc.endAngle = start + sweep;
    return geoEllipseArcToPolyline(&arc, n, polyline);
  }, pattern, w, chain);
}

}  // namespace

std::int32_t CurveChordCount(double radiusPixels, double sweep, std::int32_t fewest) {
  // No chord departs more than half a pixel from the curve, so that with the pixels' own rounding
  // the stroke stays within a pixel of it.
  constexpr double kDeparture = 0.5;
  const double radius = std::fabs(radiusPixels);
  const double step = 2 * std::acos((radius - kDeparture) / radius);
  if (!std::isfinite(step) || step <= 0) return fewest;
  // Curves far larger than any picture still get a count that can be held and allocated.
  constexpr std::int32_t kMostChords = 1 << 20;
  const double count = std::trunc(1 + sweep / step);
  if (!(count >= fewest)) return fewest;
  return count > kMostChords ? kMostChords : static_cast<std::int32_t>(count);
}

int DrawPatternArc(ArcRecord& arc, const LinetypePattern* pattern, double w, const TransformChain* chain) {
  const ArcRecord original = arc;
  if (TransformChainMapArc(arc, chain) == kMappedCircular) return DrawDashedCircularArc(arc, pattern, w);
  const std::int32_t count = CurveChordCount(ScaledRadiusPixels(original.radiusX, chain),
                                             Sweep(original.startAngle, original.endAngle), 2);
  return DrawChords(count, [&](std::int32_t n, geoPolyline* polyline) {
    geoArc unmapped{};
    unmapped.cx = original.centreX;
    unmapped.cy = original.centreY;
    unmapped.radius = original.radiusX;
    unmapped.startAngle = original.startAngle;
    unmapped.endAngle = original.startAngle + Sweep(original.startAngle, original.endAngle);
    return geoArcToPolyline(&unmapped, n, polyline);
  }, pattern, w, chain);
}

int DrawPatternCircle(ArcRecord& circle, const LinetypePattern* pattern, double w, const TransformChain* chain) {
  const ArcRecord original = circle;
  if (TransformChainMapCircle(circle, chain) == kMappedCircular) return DrawDashedCircularCircle(circle, pattern, w);
  const std::int32_t count = CurveChordCount(ScaledRadiusPixels(original.radiusX, chain), kTwoPi, 2);
  return DrawChords(count, [&](std::int32_t n, geoPolyline* polyline) {
    const geoCircle unmapped{original.centreX, original.centreY, original.radiusX};
    return geoCircleToPolyline(&unmapped, n, polyline);
  }, pattern, w, chain);
}

int DrawPatternEllipse(ArcRecord& ellipse, const LinetypePattern* pattern, double w, const TransformChain* chain) {
  if (PatternDrawsAsDashes(pattern)) {
    // Whole patterns around the perimeter's estimate, each spread by parameter.
    const double length = pattern->length;
    const double perimeter = std::numbers::pi * (std::fabs(ellipse.radiusX) + std::fabs(ellipse.radiusY));
    const double total = PatternSum(*pattern);
    double count = std::trunc(perimeter / length);
    if (count > 0 && total > 0) {
      if (perimeter - count * length >= kExtraPatternShare * length) ++count;
      double share = std::fabs(ellipse.endAngle - ellipse.startAngle) / count;
      if (count == 1) {
        share /= 2;
        count = 2;
      }
      double start = 0;
      for (double round = 0; round < count; ++round) {
        for (double element : pattern->elements) {
          const double sweep = std::fabs(element) / total * share;
          if (element >= 0 && DrawEllipseSpan(ellipse, start, element == 0 ? 0 : sweep, nullptr, w, chain) == 2) {
            return 2;
          }
          start += sweep;
        }
      }
      return 0;
    }
  }
  const std::int32_t count = CurveChordCount(ScaledRadiusPixels(MajorRadius(ellipse), chain), kTwoPi, 7);
  return DrawChords(count, [&](std::int32_t n, geoPolyline* polyline) {
    const geoEllipse whole = EllipseOf<geoEllipse>(ellipse);
    return geoEllipseToPolyline(&whole, n, polyline);
  }, pattern, w, chain);
}

int DrawPatternEllipseArc(const ArcRecord& ellipse, const LinetypePattern* pattern, double w,
                          const TransformChain* chain) {
  return DrawEllipseSpan(ellipse, ellipse.startAngle, Sweep(ellipse.startAngle, ellipse.endAngle), pattern, w, chain);
}
