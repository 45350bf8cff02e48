// Pixel and drawing coordinates of the active image, for the frame's input and entity makers and
// every layer above. The engine counts columns to the right and
// rows downwards from the first pixel; the drawing uses drawing units. The cache holds the
// active image entity's pixel-to-drawing transform and its inverse; every conversion is one
// product with them, with half a pixel between the two systems (the host's transform places
// pixel centres, the engine pixel corners).
#pragma once

#include "platform/host/database/geometry_types.h"
#include "platform/host/database/object_id.h"
#include "raster/picture/geometry/geo_records.h"

struct IsmTransformCache {
  ZcGeMatrix3d pixelToModel;
  ZcGeMatrix3d modelToPixel;
  double rotation = 0;  // direction of the entity's u vector, radians in [0, 2 pi)
  ZcGeVector2d hostScale{1, 1};
};

const IsmTransformCache& IsmTransforms();

// Reads the entity's transform into the cache; 0 for a null id, an entity that cannot be opened
// or a transform the host refuses. The image layer reads the active image entity's
// (IsmUpdateTransform in image/ism_state.h).
int IsmReadImageTransform(ZcDbObjectId entity);

double IsmImageRotation();
double IsmImageRotationDegrees();
int IsmImageIsRotated();
double IsmImageScaleX();
// Pixels per drawing unit.
double IsmPixelScale();
// 1 when a pixel of the active image is as tall in the drawing as it is wide (a 204 x 98 dpi fax
// is not): one pixel count then measures a length the same way on both axes.
int IsmPixelsAreSquare();

// The placement the slots and transforms record (scale 1 and origin (0, 0) at start).
void SetRasterPlacement(double scale, const double origin[2]);
void GetRasterPlacement(double* scale, double origin[2]);

// Points in place. PixelToUcs ends in the user coordinate system, PixelToWcs in the world
// system; UcsToPixel takes a point of the user coordinate system, WcsToPixel one of the world.
void PixelToUcs(double point[2]);
void PixelToWcs(double point[2]);
double* UcsToPixel(double point[2]);
void WcsToPixel(double point[2]);
void PixelPointToUcs(geoPoint& point);
void UcsPointToPixel(geoPoint& point);

// Boxes: both corners. The SwapY forms then exchange the y values, so that a box whose first
// corner is the top-left pixel becomes one whose first corner is the lower-left, and back.
void PixelBoxToUcs(geoBox& box);
void UcsBoxToPixel(geoBox& box);
void PixelBoxToUcsSwapY(geoBox& box);
void UcsBoxToPixelSwapY(geoBox& box);
void PixelCircleToUcs(geoCircle& circle);
void UcsCircleToPixel(geoCircle& circle);
// Arcs also turn their angles by the image's rotation.
void PixelArcToUcs(geoArc& arc);
void UcsArcToPixel(geoArc& arc);
// Every vertex of the polygon (its box is left as it is).
void PixelVerticesToUcs(geoPolyline& polygon);
void UcsVerticesToPixel(geoPolyline& polygon);

// Recognised geometry (the conversion's and tracing's entities, snap points on ink) and the
// engine's rounding primitives (lines two pixels wide and wider, arcs, wide circles) count from
// pixel centres: the centre of pixel i lies at i. The conversions above count from pixel corners:
// pixel i spans [i, i + 1), its centre at i + 0.5. These move a position between the two;
// lengths and radii are the same in both.
geoPoint CentredToCornerPixel(geoPoint centred);
geoPoint CornerToCentredPixel(geoPoint corner);
// The conversions to the user coordinate system for geometry counted from pixel centres.
void CentredPixelToUcs(double point[2]);
void CentredPixelBoxToUcs(geoBox& box);
void CentredPixelCircleToUcs(geoCircle& circle);
void CentredPixelArcToUcs(geoArc& arc);
// A world point in pixels counted from pixel centres, for the rounding primitives.
void WcsToCentredPixel(double point[2]);

double PixelLengthToDrawing(double length);
double DrawingLengthToPixel(double length);
// A length does not depend on the coordinate system: the UCS names of the same conversion.
inline double PixelLengthToUcs(double length) { return PixelLengthToDrawing(length); }
inline double UcsLengthToPixel(double length) { return DrawingLengthToPixel(length); }
