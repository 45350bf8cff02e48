// Tracing single raster lines, arcs and circles: the user gives a shape near a raster stroke,
// the engine finds the stroke and its width, and the found shape becomes a drawing entity; the
// stroke's pixels stay (JTRACE) or are erased (JVECTOR).
#pragma once

#include "raster/picture/geometry/geo_records.h"

// The entity makers take the shape in drawing units, the found width in pixels, the pen (-1) and
// the layer (null: the current layer).
using TraceLineMaker = int (*)(geoLine& line, double width, int pen, const void* layer);
using TraceArcMaker = int (*)(const geoArc& arc, double width, int pen, const wchar_t* layer);
using TraceCircleMaker = int (*)(const geoCircle& circle, double width, int pen,
                                 const wchar_t* layer);

// Shapes are asked until the user ends with Enter (1) or cancels (0); 0 also without a usable
// image.
int TraceRasterEntities(int erase, TraceLineMaker lineMaker, TraceArcMaker arcMaker,
                        TraceCircleMaker circleMaker);
