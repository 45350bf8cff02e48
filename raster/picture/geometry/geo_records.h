// Plane geometry in doubles: the records every geometry operation shares, the absolute
// tolerance they compare with, and typed entity nodes for lists of mixed geometry.
//
// Angles are radians from the +x axis towards the +y axis; the library never assumes which way
// y points. It keeps no state, reports no errors and never allocates except for entities.
#pragma once

#include <cmath>
#include <cstdint>

struct geoPoint {
  double x, y;
};

// A segment from (x1, y1) to (x2, y2); some operations use the infinite line through it.
struct geoLine {
  double x1, y1, x2, y2;
};

struct geoCircle {
  double cx, cy, radius;
};

// The part of the circle from startAngle towards increasing angles up to endAngle; when
// endAngle is not above startAngle it passes through angle 0, and equal angles mean the whole
// circle to the span tests. An arc can be passed wherever a circle is read.
struct geoArc : geoCircle {
  double startAngle, endAngle;
};

// axisA is the semi-axis along the direction rotation, axisB the one across it.
struct geoEllipse {
  double cx, cy, axisA, axisB, rotation;
  double reserved[4];  // carried for the records' owners; no operation reads or writes them
};

// startAngle and endAngle are read as ellipse parameters by the end-point and tessellation
// operations and as polar angles in the ellipse's frame by the tests and intersections;
// startPoint and endPoint are the end points as the producer stored them.
struct geoEllipseArc : geoEllipse {
  double startAngle, endAngle;
  geoPoint startPoint, endPoint;
};

// xmin = ymin = the largest finite double and xmax = ymax = its negative is the empty box.
struct geoBox {
  double xmin, ymin, xmax, ymax;
};

// The box of the vertices, then the vertex list; the caller owns the array and makes it large
// enough before a tessellator writes it. A polyline can be passed wherever a box is written.
struct geoPolyline : geoBox {
  std::int32_t count;
  std::int16_t flags;
  geoPoint* vertices;
};

static_assert(sizeof(geoLine) == 32 && sizeof(geoCircle) == 24 && sizeof(geoArc) == 40);
static_assert(sizeof(geoEllipse) == 72 && sizeof(geoEllipseArc) == 120);
static_assert(sizeof(geoPolyline) == 48);

// Entity type codes of the records the library reads. The codes 4, 32 and 256 are read like
// 2, 16 and 128; 512, 1024 and 2048 are valid codes whose records the library does not read.
enum : std::int32_t {
  kGeoTypeLine = 1,
  kGeoTypeCircle = 2,
  kGeoTypeArc = 8,
  kGeoTypeEllipse = 16,
  kGeoTypeEllipseArc = 64,
  kGeoTypePolyline = 128,
};

struct geoEntity {
  std::int32_t type;
  void* record;
  geoEntity* next;
};

// A node with storage for a record of type's kind (contents left to the caller) and next null;
// null for a type outside the table or when memory runs out, with nothing left allocated.
geoEntity* geoNewEntity(std::int32_t type);
// Releases node, every node after it and their records; a null node does nothing.
void geoFreeEntityList(geoEntity* node);
// Record storage of type's size, or null.
void* geoAllocRecord(std::int32_t type);
void geoFreeRecord(std::int32_t unused, void* record);

// The one tolerance of the library, absolute and never scaled.
constexpr double kGeoTolerance = 1e-8;
constexpr double kGeoPi = 3.141592653589793;
constexpr double kGeoHalfPi = 1.5707963267948966;
constexpr double kGeoThreeHalfPi = 4.71238898038469;
constexpr double kGeoTwoPi = 6.283185307179586;

// The comparison words of the library.
inline bool geoEqualWithin(double a, double b) { return std::fabs(a - b) < kGeoTolerance; }
inline bool geoNotBelow(double a, double b) { return a - b > -kGeoTolerance; }
inline bool geoNotAbove(double a, double b) { return b - a > -kGeoTolerance; }
inline bool geoClearlyAbove(double a, double b) { return a - b >= kGeoTolerance; }
inline bool geoClearlyBelow(double a, double b) { return b - a >= kGeoTolerance; }
inline bool geoPointsCoincide(const geoPoint& a, const geoPoint& b) {
  return geoEqualWithin(a.x, b.x) && geoEqualWithin(a.y, b.y);
}
