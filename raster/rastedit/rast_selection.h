// The rast API's selections: raster objects picked out of a source image into a target image of
// the same size. Windows are converted to whole pixels by truncation. The object selections
// (rastSelectObject, rastSelectObjectPoints, rastSelectObjectPolyLines) move the objects: they
// leave the source in the opposite colour where the object was. The segment, window-object and
// speckle selections OR what they find into the target; the line, circle and arc selections build
// their result in a target that must be white on entry. All answer 1 or 0.
#pragma once

#include <cstdint>

#include "raster/picture/geometry/geo_records.h"
#include "raster/picture/tpicture.h"
#include "raster/rastedit/rast_graphics_context.h"

// The connected object of the context's colour through the seed (truncated), inside the window.
// Checks: source, target (7); seed, window (6); context (5).
int rastSelectObject(TPicture* source, TPicture* target, const geoPoint* seed,
                     const geoBox* window, const GraphicsContext* context);
// The stroke through the seed inside the window. Checks: source, target (7); seed, window (6).
int rastSelectSegment(TPicture* source, TPicture* target, const geoPoint* seed,
                      const geoBox* window);
// The objects of the context's colour through each of the polyline's vertices (the seeds, kept
// truncated in the shared points buffer). Checks: source, target (7); points, window (6);
// context (5); the points buffer (1).
int rastSelectObjectPoints(TPicture* source, TPicture* target, const geoPolyline* points,
                           const geoBox* window, const GraphicsContext* context);
// The objects of the context's colour that the polyline crosses; checks as above.
int rastSelectObjectPolyLines(TPicture* source, TPicture* target, const geoPolyline* polyline,
                              const geoBox* window, const GraphicsContext* context);
// The objects of the colour whose size lies within minimum .. maximum (outside flag 0) or outside
// it (1); sizes truncated. Checks: source, target (7); window (6).
int rastSelectWindowObjects(TPicture* source, TPicture* target, const geoBox* window, int color,
                            double minimum, double maximum, int outsideFlag);
// The objects of the context's colour no larger than the size (truncated). Checks: source,
// target (7); window (6); context (5).
int rastSelectSpeckles(TPicture* source, TPicture* target, const geoBox* window,
                       const GraphicsContext* context, double size);

// The drawn line that follows the given one: its fitted ends and its width. Checks: source,
// target (7); line, out line, out width (6); type outside 0..2 (8); flag other than 0, 1 (8).
// Ends that truncate to one pixel answer 0 without an error.
int rastSelectLine(TPicture* source, TPicture* target, const geoLine* line, int type, int flag,
                   int widthTolerance, geoLine* fitted, double* width);
// The drawn circle: fitted centre, radius and width. Checks: source, target (7); circle, out
// circle, out width (6); flag (8); a radius of 1 or less (2). A radius that rounds to 0 answers 0
// without an error.
int rastSelectCircle(TPicture* source, TPicture* target, const geoCircle* circle, int flag,
                     int widthTolerance, geoCircle* fitted, double* width);
// The drawn arc: fitted centre, radius, start and end angles (counter-clockwise on the screen,
// 0 .. 2 pi) and width. Checks as rastSelectLine; arc points that coincide answer 0 without an
// error, points on one line give 2.
int rastSelectArc(TPicture* source, TPicture* target, const geoArc* arc, int type, int flag,
                  int widthTolerance, geoArc* fitted, double* width);
