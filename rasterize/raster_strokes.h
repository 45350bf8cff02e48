// The stroke primitives that burn lines, arcs and circles into the active image with a pen width
// in pixels. Each must run between REDIT_BEGIN_RASTERIZE and REDIT_END_RASTERIZE, which the
// callers send. A figure wholly outside the image grown by the pen width is not sent to the
// engine. Answers: 0 done (also when nothing had to be drawn), 2 failed after the engine's answer
// was shown as the main prompt of that number.
#pragma once

#include <cstdint>

#include "raster/picture/geometry/geo_records.h"
#include "raster/rastedit/redit_records.h"
#include "rasterize/transform_chain.h"

// Both ends in pixels. On pixels that are not square the pen is round in drawing units (an
// ellipse in pixels) and the pixels whose centres its sweep covers are inked.
int DrawRasterLine(const geoPoint& p1, const geoPoint& p2, double width);
// The arc's centre, radius and angles in drawing (world) coordinates; the record stays as given.
// On pixels that are not square the arc and circle are drawn as chords of the drawing's curve,
// each a line with the pen, so that radius and pen keep their lengths on both axes.
int DrawRasterArc(const ArcRecord& arc, double width);
// The circle's centre and radius in drawing (world) coordinates; the centre is converted to
// pixels in the caller's record itself.
int DrawRasterCircle(ArcRecord& circle, double width);
// The segment between the two points, mapped through the chain when one is given, then converted
// from drawing (world) coordinates to pixels unless alreadyPixels is non-zero. While the text
// segment collector gathers, the segment is added to it instead of being drawn.
int DrawRasterSegment(const geoPoint& p1, const geoPoint& p2, double width, const TransformChain* chain,
                      int alreadyPixels);
// The polygon through the points in pixels (the caller closes it by repeating the first point):
// filled when `filled` is non-zero, else its outline with the pen width, the points moved in
// place as EngineLinePoint says (on pixels that are not square, its sides as DrawRasterLine
// draws them). No window test.
int DrawRasterPolygon(geoPoint* points, std::int32_t count, int filled, std::int32_t width);

// A pixel position (counted from pixel corners, as WcsToPixel gives it) as the engine's line
// primitives take it with the pen. A thin pen truncates its ends: the pixel holding the point. A
// wider one rounds them and inks a band about the rounded end: an odd band is centred on that
// pixel's centre, so it takes positions counted from pixel centres; an even one is centred on the
// pixel's top-left corner, so it takes them as they are.
geoPoint EngineLinePoint(const geoPoint& pixel, std::int32_t penWidth);

// A figure record whose positions are pixels counted from pixel corners, as the commands build
// them from user points, with the positions as the engine draws it with the record's pen: a line's
// ends as EngineLinePoint says, an arc's centre counted from pixel centres (arcs round it whatever
// the pen), a circle's centre counted from pixel centres for pens of 2 and more (a thin pen
// truncates it to the pixel holding it; a wider one rounds it and draws about that pixel's centre).
reditLine EngineFigure(reditLine record);
reditArc EngineFigure(reditArc record);
reditCircle EngineFigure(reditCircle record);

// The engine's answer in the drawers' terms: 0 and 7 (nothing selected) are done; any other
// answer is shown as the main prompt of that number and gives 2.
int RasterEditResult(int status);
