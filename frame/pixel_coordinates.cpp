/*
 * Converts points, boxes, circles, arcs and polygons between image pixels and drawing coordinates
 * through one cached transform. IsmReadImageTransform fills the cache and has to run for an image
 * before its coordinates are converted; the cache holds one image at a time. Towards the drawing,
 * half a pixel comes off, the matrix gives a world point and TransformPoint takes it to the user
 * system; the way back runs these steps in reverse. The shape conversions are built from the point
 * and length conversions. The placement is stored apart, and the conversions do not read it.
 */
#include "frame/pixel_coordinates.h"

#include <cmath>

#include "platform/host/database/raster_image.h"
#include "platform/host/editor/input.h"
#include "raster/picture/geometry/geo_lines.h"

namespace {

constexpr double kHalfPixel = 0.5;

IsmTransformCache cache;
double placementScale = 1;
double placementOrigin[2] = {0, 0};

// Between the world system (0) and the user coordinate system (1).
void TransformPoint(double point[2], short from, short to) {
  resbuf fromSystem{};
  fromSystem.restype = RTSHORT;
  fromSystem.resval.rint = from;
  resbuf toSystem{};
  toSystem.restype = RTSHORT;
  toSystem.resval.rint = to;
  zds_point in = {point[0], point[1], 0};
  zds_point out = {point[0], point[1], 0};
  // The 0 asks for a point rather than a displacement, so the system's origin counts too. When the
  // host refuses, the point keeps its old coordinates.
  if (zcedTrans(in, &fromSystem, &toSystem, 0, out) == RTNORM) {
    point[0] = out[0];
    point[1] = out[1];
  }
}

}  // namespace

const IsmTransformCache& IsmTransforms() { return cache; }

int IsmReadImageTransform(ZcDbObjectId entity) {
  if (entity.isNull()) return 0;
  ZcDbRasterImage* image = nullptr;
  if (zcdbOpenObject(image, entity, ZcDb::kForRead) != Zcad::eOk) return 0;
  ZcGePoint3d origin;
  ZcGeVector3d u, v;
  image->getOrientation(origin, u, v);
  const geoPoint start{0, 0};
  const geoPoint end{u.x, u.y};
  // A u vector with no length in the drawing plane has no direction, so the rotation is then 0.
  cache.rotation = std::fabs(u.x) <= 1e-8 && std::fabs(u.y) <= 1e-8
                       ? 0
                       : geoDirectionAngle(&start, &end);
  cache.hostScale = image->scale();
  const Zcad::ErrorStatus status = image->getPixelToModelTransform(cache.pixelToModel);
  image->close();
  // invert() works in place, so it is given a copy.
  cache.modelToPixel = cache.pixelToModel;
  cache.modelToPixel.invert();
  return status == Zcad::eOk ? 1 : 0;
}

double IsmImageRotation() { return cache.rotation; }
double IsmImageRotationDegrees() { return cache.rotation * 57.29577951308232; }
int IsmImageIsRotated() { return cache.rotation != 0 ? 1 : 0; }
double IsmImageScaleX() { return cache.hostScale.x; }

double IsmPixelScale() {
  const ZcGeMatrix3d& m = cache.modelToPixel;
  const double s = m.scale();
  if (s > 1.0000001) return s;
  // Otherwise the length of the matrix's first row serves as the scale, which a rotation in the
  // plane does not change: 0.3 and 0.4 give 0.5 pixels per unit.
  double a = m.entry[0][0];
  double b = m.entry[0][1];
  if (a == 0 && b == 0) return s;
  a = std::fabs(a);
  b = std::fabs(b);
  if (a == 0) return b;
  if (b == 0) return a;
  const double r = std::sqrt(a * a + b * b);
  return r > 0 ? r : s;
}

int IsmPixelsAreSquare() {
  // The first two columns are the steps of one pixel across and down in the drawing; their lengths
  // are compared, so a rotated image is judged like an upright one.
  const ZcGeMatrix3d& m = cache.pixelToModel;
  const double across = std::hypot(m.entry[0][0], m.entry[1][0]);
  const double down = std::hypot(m.entry[0][1], m.entry[1][1]);
  constexpr double kSameSide = 1e-9;  // relative: rounding of the host's vectors, not a shape
  return std::fabs(across - down) <= kSameSide * std::fmax(across, down) ? 1 : 0;
}

void SetRasterPlacement(double scale, const double origin[2]) {
  placementScale = scale;
  placementOrigin[0] = origin[0];
  placementOrigin[1] = origin[1];
}

void GetRasterPlacement(double* scale, double origin[2]) {
  *scale = placementScale;
  origin[0] = placementOrigin[0];
  origin[1] = placementOrigin[1];
}

// The centre of the first pixel, (0.5, 0.5) here, has to reach the host's transform as (0, 0).
void PixelToWcs(double point[2]) {
  const ZcGePoint3d q =
      cache.pixelToModel.transform(ZcGePoint3d(point[0] - kHalfPixel, point[1] - kHalfPixel, 0));
  point[0] = q.x;
  point[1] = q.y;
}

void PixelToUcs(double point[2]) {
  PixelToWcs(point);
  TransformPoint(point, 0, 1);
}

void WcsToPixel(double point[2]) {
  const ZcGePoint3d q = cache.modelToPixel.transform(ZcGePoint3d(point[0], point[1], 0));
  point[0] = q.x + kHalfPixel;
  point[1] = q.y + kHalfPixel;
}

double* UcsToPixel(double point[2]) {
  // The input functions answer points of the user coordinate system.
  TransformPoint(point, 1, 0);
  WcsToPixel(point);
  return point;
}

void PixelPointToUcs(geoPoint& point) {
  double p[2] = {point.x, point.y};
  PixelToUcs(p);
  point = {p[0], p[1]};
}

void UcsPointToPixel(geoPoint& point) {
  double p[2] = {point.x, point.y};
  UcsToPixel(p);
  point = {p[0], p[1]};
}

namespace {

// Converts two opposite corners only and does not sort them. If they become (1, 9) and (3, 7), the
// plain form gives y from 9 to 7, and swapY gives 7 to 9.
void ConvertBox(geoBox& box, void (*convert)(geoPoint&), bool swapY) {
  geoPoint first{box.xmin, box.ymin};
  geoPoint second{box.xmax, box.ymax};
  convert(first);
  convert(second);
  box = {first.x, swapY ? second.y : first.y, second.x, swapY ? first.y : second.y};
}

}  // namespace

void PixelBoxToUcs(geoBox& box) { ConvertBox(box, PixelPointToUcs, false); }
void UcsBoxToPixel(geoBox& box) { ConvertBox(box, UcsPointToPixel, false); }
void PixelBoxToUcsSwapY(geoBox& box) { ConvertBox(box, PixelPointToUcs, true); }
void UcsBoxToPixelSwapY(geoBox& box) { ConvertBox(box, UcsPointToPixel, true); }

void PixelCircleToUcs(geoCircle& circle) {
  geoPoint centre{circle.cx, circle.cy};
  PixelPointToUcs(centre);
  circle = {centre.x, centre.y, PixelLengthToUcs(circle.radius)};
}

void UcsCircleToPixel(geoCircle& circle) {
  geoPoint centre{circle.cx, circle.cy};
  UcsPointToPixel(centre);
  circle = {centre.x, centre.y, UcsLengthToPixel(circle.radius)};
}

// The circle conversion sets only centre and radius, so the angles survive it; the sums are not
// brought back into one turn.
void PixelArcToUcs(geoArc& arc) {
  PixelCircleToUcs(arc);
  arc.startAngle += cache.rotation;
  arc.endAngle += cache.rotation;
}

void UcsArcToPixel(geoArc& arc) {
  UcsCircleToPixel(arc);
  arc.startAngle -= cache.rotation;
  arc.endAngle -= cache.rotation;
}

void PixelVerticesToUcs(geoPolyline& polygon) {
  for (std::int32_t i = 0; i < polygon.count; ++i) PixelPointToUcs(polygon.vertices[i]);
}

void UcsVerticesToPixel(geoPolyline& polygon) {
  for (std::int32_t i = 0; i < polygon.count; ++i) UcsPointToPixel(polygon.vertices[i]);
}

geoPoint CentredToCornerPixel(geoPoint centred) {
  return {centred.x + kHalfPixel, centred.y + kHalfPixel};
}

geoPoint CornerToCentredPixel(geoPoint corner) {
  return {corner.x - kHalfPixel, corner.y - kHalfPixel};
}

// The half pixel added here is taken off again in PixelToWcs, so a centred 3 goes in as 3.5 and
// meets the matrix as 3.
void CentredPixelToUcs(double point[2]) {
  const geoPoint corner = CentredToCornerPixel(geoPoint{point[0], point[1]});
  point[0] = corner.x;
  point[1] = corner.y;
  PixelToUcs(point);
}

void CentredPixelBoxToUcs(geoBox& box) {
  const geoPoint first = CentredToCornerPixel(geoPoint{box.xmin, box.ymin});
  const geoPoint second = CentredToCornerPixel(geoPoint{box.xmax, box.ymax});
  box = {first.x, first.y, second.x, second.y};
  PixelBoxToUcs(box);
}

void CentredPixelCircleToUcs(geoCircle& circle) {
  const geoPoint centre = CentredToCornerPixel(geoPoint{circle.cx, circle.cy});
  circle.cx = centre.x;
  circle.cy = centre.y;
  PixelCircleToUcs(circle);
}

// Only the centre moves by half a pixel; PixelArcToUcs scales the radius and turns the angles.
void CentredPixelArcToUcs(geoArc& arc) {
  const geoPoint centre = CentredToCornerPixel(geoPoint{arc.cx, arc.cy});
  arc.cx = centre.x;
  arc.cy = centre.y;
  PixelArcToUcs(arc);
}

void WcsToCentredPixel(double point[2]) {
  WcsToPixel(point);
  const geoPoint centred = CornerToCentredPixel(geoPoint{point[0], point[1]});
  point[0] = centred.x;
  point[1] = centred.y;
}

// At 4 pixels per drawing unit, 10 pixels are 2.5 units.
double PixelLengthToDrawing(double length) { return length / IsmPixelScale(); }
double DrawingLengthToPixel(double length) { return length * IsmPixelScale(); }
