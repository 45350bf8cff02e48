// The host's small geometry values used by drawing objects: points, vectors, a 3D transform
// and point arrays.
#pragma once

#include <cmath>
#include <vector>

struct ZcGeVector3d {
  double x = 0, y = 0, z = 0;
  ZcGeVector3d() = default;
  ZcGeVector3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  double length() const { return std::sqrt(x * x + y * y + z * z); }
  ZcGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
  ZcGeVector3d operator+(const ZcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
  bool operator==(const ZcGeVector3d&) const = default;
};

struct ZcGePoint3d {
  double x = 0, y = 0, z = 0;
  ZcGePoint3d() = default;
  ZcGePoint3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  ZcGePoint3d operator+(const ZcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
  ZcGeVector3d operator-(const ZcGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
  bool operator==(const ZcGePoint3d&) const = default;
};

struct ZcGeVector2d {
  double x = 0, y = 0;
  ZcGeVector2d() = default;
  ZcGeVector2d(double x_, double y_) : x(x_), y(y_) {}
  bool operator==(const ZcGeVector2d&) const = default;
};

struct ZcGePoint2d {
  double x = 0, y = 0;
  ZcGePoint2d() = default;
  ZcGePoint2d(double x_, double y_) : x(x_), y(y_) {}
  bool operator==(const ZcGePoint2d&) const = default;
};

// Row-major affine transform of homogeneous 3D points.
struct ZcGeMatrix3d {
  double entry[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  ZcGePoint3d transform(const ZcGePoint3d& p) const {
    return {entry[0][0] * p.x + entry[0][1] * p.y + entry[0][2] * p.z + entry[0][3],
            entry[1][0] * p.x + entry[1][1] * p.y + entry[1][2] * p.z + entry[1][3],
            entry[2][0] * p.x + entry[2][1] * p.y + entry[2][2] * p.z + entry[2][3]};
  }
};

// A growable array of points; the grow step of the host's arrays only tunes allocation.
class ZcGePoint3dArray : public std::vector<ZcGePoint3d> {
 public:
  ZcGePoint3dArray() = default;
  ZcGePoint3dArray(int /*physicalLength*/, int /*growLength*/) {}
  ZcGePoint3dArray& append(const ZcGePoint3d& p) {
    push_back(p);
    return *this;
  }
  int length() const { return int(size()); }
  const ZcGePoint3d& at(int i) const { return (*this)[std::size_t(i)]; }
};
