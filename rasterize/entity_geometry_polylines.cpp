// Light and old-style polylines whose segments have no width: straight segments with the
// polyline's line type, bulged ones as arcs.
#include <cmath>
#include <vector>

#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "platform/host/database/entities.h"
#include "rasterize/entity_geometry.h"
#include "rasterize/entity_geometry_curves.h"
#include "rasterize/entity_geometry_groups.h"
#include "rasterize/entity_walk.h"

namespace {

constexpr double kTolerance = 1e-8;

struct PolylineSegment {
  geoPoint from, to;
  double bulge;
};

// What every segment of one polyline is drawn with.
struct PolylinePen {
  const LinetypePattern* pattern;
  double w;
  const TransformChain* chain;
};

bool SamePoint(const geoPoint& a, const geoPoint& b) {
  return std::fabs(a.x - b.x) < kTolerance && std::fabs(a.y - b.y) < kTolerance;
}

// The arc of a bulged segment, counter-clockwise: the bulge is the tangent of a quarter of the
// included angle, positive when the segment turns counter-clockwise from its start to its end.
ArcRecord BulgeArc(const PolylineSegment& segment) {
  const double dx = segment.to.x - segment.from.x, dy = segment.to.y - segment.from.y;
  const double chord = std::hypot(dx, dy);
  const double b = segment.bulge;
  // From the chord's middle along its left normal to the centre.
  const double offset = (1 - b * b) / (4 * b);
  const double cx = (segment.from.x + segment.to.x) / 2 - dy * offset;
  const double cy = (segment.from.y + segment.to.y) / 2 + dx * offset;
  ArcRecord arc{};
  arc.centreX = cx;
  arc.centreY = cy;
  arc.radiusX = std::fabs(chord * (1 + b * b) / (4 * b));
  const double a0 = std::atan2(segment.from.y - cy, segment.from.x - cx);
  const double a1 = std::atan2(segment.to.y - cy, segment.to.x - cx);
  arc.startAngle = b > 0 ? a0 : a1;
  arc.endAngle = b > 0 ? a1 : a0;
  return arc;
}

int DrawSegment(const PolylineSegment& segment, const PolylinePen& pen) {
  if (segment.bulge != 0 && !SamePoint(segment.from, segment.to)) {
    ArcRecord arc = BulgeArc(segment);
    return DrawPatternArc(arc, pen.pattern, pen.w, pen.chain);
  }
  geoPoint from = segment.from, to = segment.to;
  return DrawDashedSegment(pen.pattern, from, to, pen.w, pen.chain);
}

bool HasWidth(const ZcDbPolylineVertex& vertex) { return vertex.startWidth != 0 || vertex.endWidth != 0; }

// The segments of a light polyline: one from each vertex to the next, and from the last to the
// first when it is closed; segments of no length are not segments.
std::vector<PolylineSegment> LightSegments(const ZcDbPolyline& polyline) {
  const std::vector<ZcDbPolylineVertex>& v = polyline.vertices();
  std::vector<PolylineSegment> segments;
  const std::size_t n = v.size();
  const std::size_t count = polyline.isClosed() ? n : (n == 0 ? 0 : n - 1);
  for (std::size_t i = 0; i < count; ++i) {
    const geoPoint from{v[i].point.x, v[i].point.y};
    const geoPoint to{v[(i + 1) % n].point.x, v[(i + 1) % n].point.y};
    if (SamePoint(from, to)) continue;
    segments.push_back({from, to, v[i].bulge});
  }
  return segments;
}

// The segments of an old-style polyline: from each vertex to the next with the earlier vertex's
// bulge; a closed one gets a straight closing segment back to the first vertex.
std::vector<PolylineSegment> OldStyleSegments(const ZcDb2dPolyline& polyline) {
  const std::vector<ZcDbPolylineVertex>& v = polyline.vertices();
  std::vector<PolylineSegment> segments;
  for (std::size_t i = 1; i < v.size(); ++i) {
    segments.push_back({geoPoint{v[i - 1].point.x, v[i - 1].point.y}, geoPoint{v[i].point.x, v[i].point.y},
                        v[i - 1].bulge});
  }
  if (polyline.isClosed() && !v.empty()) {
    const geoPoint first{v.front().point.x, v.front().point.y};
    const geoPoint last{v.back().point.x, v.back().point.y};
    if (!SamePoint(first, last)) segments.push_back({last, first, 0});
  }
  return segments;
}

}  // namespace

int DrawPolylineEntity(const EntityDrawInput& input) {
  int kind = -1;
  ZcDbEntity* entity = OpenEntityClassKind(input.entity, kind);
  if (entity == nullptr) return 2;
  const bool thin = CurrentImageRecord->switch51 == 1;
  std::vector<PolylineSegment> segments;
  bool wide = false;
  if (ZcDbPolyline* light = kind == 0 ? AsLwPolyline(entity) : nullptr; light != nullptr) {
    wide = light->constantWidth() != 0;
    for (const ZcDbPolylineVertex& vertex : light->vertices()) wide = wide || HasWidth(vertex);
    segments = LightSegments(*light);
  } else if (ZcDb2dPolyline* old = kind == 1 ? AsPolyline2d(entity) : nullptr; old != nullptr) {
    wide = old->defaultStartWidth() != 0 || old->defaultEndWidth() != 0;
    for (const ZcDbPolylineVertex& vertex : old->vertices()) wide = wide || HasWidth(vertex);
    segments = OldStyleSegments(*old);
  } else {
    entity->close();
    return 2;
  }
  entity->close();
  // Without the thin-polyline setting widths count, and wide segments are not drawn yet; a
  // polyline is burnt whole or not at all.
  if (wide && !thin) return NotYetRasterized(L"polylines with widths");
  LinetypePattern pattern;
  ReadLinetypePattern(input.inheritedLinetype, input.layerLinetype, GroupText(input.definition, 6),
                      GroupReal(input.definition, 48, 1.0), pattern);
  if (pattern.hasShapesOrText) return NotYetRasterized(L"line types with shapes or text");
  const PolylinePen pen{&pattern, thin ? 1.0 : input.penWidth, input.chain};
  for (const PolylineSegment& segment : segments) {
    if (DrawSegment(segment, pen) == 2) return 2;
  }
  return 0;
}
