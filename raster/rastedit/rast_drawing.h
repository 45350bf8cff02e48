// The rast API's drawing calls: figures drawn into an image with the colour and line width of a
// graphics context. Coordinates are pixels as doubles (x the column, y the row, rows growing
// downwards). Every call checks image (7), figure (6) and context (5) in that order; a drawing
// primitive refuses while the image records undo (3) and the call then answers 0, keeping what
// earlier steps drew.
//
// Width: the context's width read unsigned, 0 counting as 1, held below the image's smaller side.
// A figure of width 1 is thin and takes its coordinates truncated; wider ones are fat and take
// them rounded with halves away from zero. Fat segments get round end caps of radius
// round(context width / 2 - 1) when that is 2 or more (widths 5 and up).
// A segment with an end beyond the int32 coordinates is first cut to the picture grown by the
// context width and two pixels (rast_segment_reach.h), so that rounding cannot turn it; a filled
// polygon with such a vertex likewise. A circle, arc or disc whose pen cannot reach the picture
// draws nothing; one reaching it with a radius beyond kMaxRingRadius is refused with error 9
// (rast_ring_reach.h).
#pragma once

#include <cstdint>

#include "raster/picture/geometry/geo_records.h"
#include "raster/picture/tpicture.h"
#include "raster/rastedit/rast_graphics_context.h"

// A dot: a filled circle of radius width / 2 when that is 1 or more, else the one pixel (nothing,
// and 1, outside the image).
int rastPoint(TPicture* image, const geoPoint* point, const GraphicsContext* context);
// One segment with its end caps; ends that meet in one pixel draw a dot.
int rastLine(TPicture* image, const geoLine* line, const GraphicsContext* context);
// Connected segments from vertex to vertex with end caps at every vertex, and a closing segment
// when the record's flags are 1 and the first and last vertices differ. A polyline of fewer than
// two vertices draws its one vertex as a dot, or nothing.
int rastDrawPline(TPicture* image, const geoPolyline* polyline, const GraphicsContext* context);
// Sets the record's closed flag (flags := 1) and draws it as a polyline.
int rastDrawPolygon(TPicture* image, geoPolyline* polygon, const GraphicsContext* context);
// Separate segments from vertex pairs (first-second, third-fourth, ...); an unpaired last vertex
// is ignored. Stops with 0 at the first failing segment.
int rastDrawMline(TPicture* image, const geoPolyline* polyline, const GraphicsContext* context);
// The arc from its start angle counter-clockwise (on the screen) to its end angle, with end caps.
int rastDrawArc(TPicture* image, const geoArc* arc, const GraphicsContext* context);
// The circle's outline: one pixel wide when thin, a ring of the width when fat.
int rastDrawCircle(TPicture* image, const geoCircle* circle, const GraphicsContext* context);
// The disc; the width is not used.
int rastDrawFilledCircle(TPicture* image, const geoCircle* circle, const GraphicsContext* context);
// The four sides of the box, top, right, bottom, left. 8 when the box reaches outside the image
// (xmin < 0, ymin < 0, xmax > columns - 1, ymax > rows - 1), nothing drawn.
int rastDrawRectangle(TPicture* image, const geoBox* extents, const GraphicsContext* context);
// The box filled, corners truncated; 8 as for rastDrawRectangle.
int rastDrawFilledRectangle(TPicture* image, const geoBox* box, const GraphicsContext* context);
// The polygon filled, vertices truncated to whole pixels in the shared points buffer (1 when it
// cannot grow); consecutive repeated vertices count once, and fewer than 4 left is error 12.
int rastDrawFilledPolygon(TPicture* image, const geoPolyline* polygon,
                          const GraphicsContext* context);
// The same on the double vertices, filled without rounding them. The caller's vertices are left
// as they were. Reports under the name rastDrawFilledPolygon.
int rastDrawDblFilledPolygon(TPicture* image, const geoPolyline* polygon,
                             const GraphicsContext* context);
// The end cap at (x, y): a filled circle of the cap radius, or nothing (1) below radius 2.
int DrawRoundEnds(TPicture* image, std::int32_t x, std::int32_t y, const GraphicsContext* context);

// Not offered: they check image (7) and figure (6), then answer 0 with 10 when a context is given
// and 5 when not.
int rastDrawEllipse(TPicture* image, const geoEllipse* ellipse, const GraphicsContext* context);
int rastDrawFilledEllipse(TPicture* image, const geoEllipse* ellipse,
                          const GraphicsContext* context);
int rastDrawEllipticalArc(TPicture* image, const geoEllipseArc* arc,
                          const GraphicsContext* context);
// Not offered: 7 for a null image, 5 for a null pattern, else 10; always 0.
int rastApplyPattern(TPicture* image, const GraphicsContext* pattern);
// Not offered: 7 for either image null, 5 for a null context, else 10; always 0.
int rastApplyImage(TPicture* image, TPicture* second, const GraphicsContext* context);
