// Arcs, circles, ellipses and elliptical arcs as polylines. The caller's polyline must have room
// for n + 1 vertices; afterwards count is n + 1, flags 0 and the polyline's box holds the box of
// its vertices. Each answers 1, or 0 with nothing written when n is below 1.
#pragma once

#include <cstdint>

#include "raster/picture/geometry/geo_records.h"

// From startAngle to endAngle by a rotation recurrence, the last vertex set exactly at the end.
int geoArcToPolyline(const geoArc* arc, std::int32_t n, geoPolyline* polyline);
// From angle 0 round the circle, closed by repeating the start point exactly.
int geoCircleToPolyline(const geoCircle* circle, std::int32_t n, geoPolyline* polyline);
// By equal parameter steps from parameter 0, closed by repeating the first vertex.
int geoEllipseToPolyline(const geoEllipse* ellipse, std::int32_t n, geoPolyline* polyline);
// By equal parameter steps from startAngle (parameter reading), the last vertex n accumulated
// steps on.
int geoEllipseArcToPolyline(const geoEllipseArc* arc, std::int32_t n, geoPolyline* polyline);
// Like geoEllipseArcToPolyline, but from the stored startPoint to the stored endPoint.
int geoEllipseArcToPolylineByEnds(const geoEllipseArc* arc, std::int32_t n, geoPolyline* polyline);
