// Axis-parallel bounding boxes of points and of the geometry records.
#pragma once

#include <cstdint>

#include "raster/picture/geometry/geo_records.h"

void geoEmptyBox(geoBox* box);
// Grows the box to take p; a point outside by less than the tolerance leaves it unchanged.
void geoExtendBox(const geoPoint* p, geoBox* box);
void geoPointsBox(const geoPoint* points, std::uint32_t count, geoBox* box);
// The box of the polyline's vertices; the polyline itself may be the out box.
void geoPolylineBox(const geoPolyline* polyline, geoBox* out);
// The same box, for callers that keep it apart from the polyline.
void geoPolylineBoxTo(const geoPolyline* polyline, geoBox* out);
void geoLineBox(const geoLine* s, geoBox* out);
void geoCircleBox(const geoCircle* circle, geoBox* out);
// Leaves the box untouched for an arc whose angles are equal within tolerance.
void geoArcBox(const geoArc* arc, geoBox* out);
// Answers the box's ymax.
double geoEllipseBox(const geoEllipse* ellipse, geoBox* out);
// From the stored end points and the extreme points within the span (polar reading).
void geoEllipseArcBox(const geoEllipseArc* arc, geoBox* out);
// The box of a record by its entity type code; other codes leave the box untouched.
void geoEntityBox(std::int32_t type, const void* record, geoBox* out);
// The closed outline (xmin, ymin), (xmax, ymin), (xmax, ymax), (xmin, ymax), (xmin, ymin) of the
// box of two corners.
void geoRectangleFromCorners(const geoPoint* p1, const geoPoint* p2, geoPoint out[5]);
