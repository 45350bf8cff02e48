#include "rasterize/entity_geometry_curves.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>
#include <vector>

#include "frame/error_reporter.h"
#include "image/pixel_coordinates.h"
#include "raster/picture/geometry/geo_tessellation.h"
#include "rasterize/entity_walk.h"
#include "rasterize/raster_strokes.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Laying a dash pattern along a curve is not built yet; a curve whose pattern would show draws
// through the walk's answer for what cannot be burnt yet.
bool DashedCurve(const LinetypePattern* pattern) { return PatternDrawsAsDashes(pattern); }

// The number of chords over the sweep for a curve whose largest radius is R pixels, such that no
// chord departs more than half a pixel from the curve (so that with the pixels' own rounding the
// stroke stays within a pixel of it); `fewest` when R is too small for that to mean anything.
std::int32_t ChordCount(double radiusPixels, double sweep, std::int32_t fewest) {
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

double Sweep(double start, double end) {
  double sweep = end - start;
  if (sweep <= 0) sweep += kTwoPi;
  return sweep;
}

// Draws the tessellation that `tessellate` writes into `count` + 1 vertices, chord by chord
// through the chain, stopping at the first chord that fails.
template <typename Tessellate>
int DrawChords(std::int32_t count, Tessellate tessellate, double w, const TransformChain* chain) {
  std::vector<geoPoint> vertices;
  try {
    vertices.resize(static_cast<std::size_t>(count) + 1);
  } catch (const std::bad_alloc&) {
    ReportEditError(1);
    return 2;
  }
  geoPolyline polyline{};
  polyline.vertices = vertices.data();
  if (tessellate(count, &polyline) == 0) return 2;
  for (std::int32_t i = 1; i < polyline.count; ++i) {
    if (DrawDashedSegmentCopy(nullptr, vertices[i - 1], vertices[i], w, chain) == 2) return 2;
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

}  // namespace

int DrawPatternArc(ArcRecord& arc, const LinetypePattern* pattern, double w, const TransformChain* chain) {
  if (DashedCurve(pattern)) return NotYetRasterized(L"arcs with a dashed line type");
  const ArcRecord original = arc;
  if (TransformChainMapArc(arc, chain) == kMappedCircular) return DrawRasterArc(arc, w);
  const std::int32_t count = ChordCount(ScaledRadiusPixels(original.radiusX, chain),
                                        Sweep(original.startAngle, original.endAngle), 2);
  return DrawChords(count, [&](std::int32_t n, geoPolyline* polyline) {
    geoArc unmapped{};
    unmapped.cx = original.centreX;
    unmapped.cy = original.centreY;
    unmapped.radius = original.radiusX;
    unmapped.startAngle = original.startAngle;
    unmapped.endAngle = original.startAngle + Sweep(original.startAngle, original.endAngle);
    return geoArcToPolyline(&unmapped, n, polyline);
  }, w, chain);
}

int DrawPatternCircle(ArcRecord& circle, const LinetypePattern* pattern, double w, const TransformChain* chain) {
  if (DashedCurve(pattern)) return NotYetRasterized(L"circles with a dashed line type");
  const ArcRecord original = circle;
  if (TransformChainMapCircle(circle, chain) == kMappedCircular) return DrawRasterCircle(circle, w);
  const std::int32_t count = ChordCount(ScaledRadiusPixels(original.radiusX, chain), kTwoPi, 2);
  return DrawChords(count, [&](std::int32_t n, geoPolyline* polyline) {
    const geoCircle unmapped{original.centreX, original.centreY, original.radiusX};
    return geoCircleToPolyline(&unmapped, n, polyline);
  }, w, chain);
}

int DrawPatternEllipse(ArcRecord& ellipse, const LinetypePattern* pattern, double w, const TransformChain* chain) {
  if (DashedCurve(pattern)) return NotYetRasterized(L"ellipses with a dashed line type");
  const std::int32_t count =
      ChordCount(ScaledRadiusPixels(MajorRadius(ellipse), chain), kTwoPi, 7);
  return DrawChords(count, [&](std::int32_t n, geoPolyline* polyline) {
    const geoEllipse whole = EllipseOf<geoEllipse>(ellipse);
    return geoEllipseToPolyline(&whole, n, polyline);
  }, w, chain);
}

int DrawPatternEllipseArc(const ArcRecord& ellipse, const LinetypePattern* pattern, double w,
                          const TransformChain* chain) {
  if (DashedCurve(pattern)) return NotYetRasterized(L"ellipses with a dashed line type");
  const double sweep = Sweep(ellipse.startAngle, ellipse.endAngle);
  const std::int32_t count =
      ChordCount(ScaledRadiusPixels(MajorRadius(ellipse), chain), sweep, 2);
  return DrawChords(count, [&](std::int32_t n, geoPolyline* polyline) {
    geoEllipseArc arc = EllipseOf<geoEllipseArc>(ellipse);
    arc.startAngle = ellipse.startAngle;
    arc.endAngle = ellipse.startAngle + sweep;
    return geoEllipseArcToPolyline(&arc, n, polyline);
  }, w, chain);
}
