// Light and old-style polylines: their segments, with widths and bulges, drawn one after the
// other with the polyline's line type.
#include <cmath>
#include <vector>

#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "platform/host/database/entities.h"
#include "rasterize/complex_linetypes.h"
#include "rasterize/entity_geometry.h"
#include "rasterize/entity_geometry_groups.h"
#include "rasterize/entity_walk.h"
#include "rasterize/wide_polylines.h"

namespace {

constexpr double kTolerance = 1e-8;

struct PolylineSegment {
  geoPoint from, to;
  double bulge;
  double startWidth, endWidth;
};

bool SamePoint(const geoPoint& a, const geoPoint& b) {
  return std::fabs(a.x - b.x) < kTolerance && std::fabs(a.y - b.y) < kTolerance;
}

bool HasWidth(const ZcDbPolylineVertex& vertex) { return vertex.startWidth != 0 || vertex.endWidth != 0; }

// A vertex's own widths, or the polyline's where the vertex gives none.
void VertexWidths(const ZcDbPolylineVertex& vertex, double startDefault, double endDefault, double& start,
                  double& end) {
  start = HasWidth(vertex) ? vertex.startWidth : startDefault;
  end = HasWidth(vertex) ? vertex.endWidth : endDefault;
}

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
    PolylineSegment segment{from, to, v[i].bulge, 0, 0};
    VertexWidths(v[i], polyline.constantWidth(), polyline.constantWidth(), segment.startWidth, segment.endWidth);
    segments.push_back(segment);
  }
  return segments;
}

// The segments of an old-style polyline: from each vertex to the next with the earlier vertex's
// bulge and widths; a closed one gets a straight closing segment back to the first vertex, from
// the last end width to the first start width.
std::vector<PolylineSegment> OldStyleSegments(const ZcDb2dPolyline& polyline) {
  const std::vector<ZcDbPolylineVertex>& v = polyline.vertices();
  std::vector<PolylineSegment> segments;
  for (std::size_t i = 1; i < v.size(); ++i) {
    PolylineSegment segment{geoPoint{v[i - 1].point.x, v[i - 1].point.y}, geoPoint{v[i].point.x, v[i].point.y},
                            v[i - 1].bulge, 0, 0};
    VertexWidths(v[i - 1], polyline.defaultStartWidth(), polyline.defaultEndWidth(), segment.startWidth,
                 segment.endWidth);
    segments.push_back(segment);
  }
  if (polyline.isClosed() && !v.empty()) {
    const geoPoint first{v.front().point.x, v.front().point.y};
    const geoPoint last{v.back().point.x, v.back().point.y};
    const double lastEnd = segments.empty() ? 0 : segments.back().endWidth;
    const double firstStart = segments.empty() ? 0 : segments.front().startWidth;
    if (!SamePoint(first, last)) segments.push_back({last, first, 0, lastEnd, firstStart});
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
  bool closed = false;
  if (ZcDbPolyline* light = kind == 0 ? AsLwPolyline(entity) : nullptr; light != nullptr) {
    segments = LightSegments(*light);
    closed = light->isClosed();
  } else if (ZcDb2dPolyline* old = kind == 1 ? AsPolyline2d(entity) : nullptr; old != nullptr) {
    segments = OldStyleSegments(*old);
    closed = old->isClosed();
  } else {
    entity->close();
    return 2;
  }
  entity->close();
  LinetypePattern pattern;
  const std::wstring linetype = GroupText(input.definition, 6);
  const double linetypeScale = GroupReal(input.definition, 48, 1.0);
  ReadLinetypePattern(input.inheritedLinetype, input.layerLinetype, linetype, linetypeScale, pattern);
  const ComplexLinetype complex(pattern.hasShapesOrText, input.inheritedLinetype, input.layerLinetype, linetype);
  PolylineSegmentState state;
  state.linetype = complex.record();
  state.linetypeScale = linetypeScale;
  state.closed = closed;
  // With the thin-polyline setting every segment is a one-pixel stroke, whatever its widths.
  state.penWidth = thin ? 1.0 : input.penWidth;
  state.pattern = &pattern;
  state.chain = input.chain;
  for (const PolylineSegment& segment : segments) {
    state.start = segment.from;
    state.end = segment.to;
    state.bulge = segment.bulge;
    state.startWidth = thin ? 0 : segment.startWidth;
    state.endWidth = thin ? 0 : segment.endWidth;
    if (DrawPolylineSegment(state) == 2) return 2;
  }
  return 0;
}
