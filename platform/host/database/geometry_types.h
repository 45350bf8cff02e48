// The host's small geometry values used by drawing objects: points, vectors, a 3D transform
// and point arrays.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

// The tolerance that point and vector comparisons use.
struct ZcGeTol {
  double equalPoint = 1e-10;
  double equalVector = 1e-12;
};

struct ZcGeContext {
  static inline ZcGeTol gTol;
};

struct ZcGeVector3d {
  double x = 0, y = 0, z = 0;
  ZcGeVector3d() = default;
  ZcGeVector3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  double length() const { return std::sqrt(x * x + y * y + z * z); }
  ZcGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
  ZcGeVector3d operator+(const ZcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
  ZcGeVector3d crossProduct(const ZcGeVector3d& v) const {
    return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
  }
  double dotProduct(const ZcGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
  bool operator==(const ZcGeVector3d&) const = default;
};

struct ZcGePoint3d {
  double x = 0, y = 0, z = 0;
  ZcGePoint3d() = default;
  ZcGePoint3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  ZcGePoint3d operator+(const ZcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
  ZcGeVector3d operator-(const ZcGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
  double distanceTo(const ZcGePoint3d& p) const { return (*this - p).length(); }
  bool isEqualTo(const ZcGePoint3d& p, const ZcGeTol& tol = ZcGeContext::gTol) const {
    return distanceTo(p) <= tol.equalPoint;
  }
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
  ZcGeMatrix3d& setToTranslation(const ZcGeVector3d& v) {
    *this = ZcGeMatrix3d();
    entry[0][3] = v.x;
    entry[1][3] = v.y;
    entry[2][3] = v.z;
    return *this;
  }
  // The largest factor by which the transform scales a length.
  double scale() const {
    double largest = 0;
    for (int c = 0; c < 3; ++c) {
      double length = std::sqrt(entry[0][c] * entry[0][c] + entry[1][c] * entry[1][c] +
                                entry[2][c] * entry[2][c]);
      if (length > largest) largest = length;
    }
    return largest;
  }
  // Inverts in place (Gauss-Jordan with partial pivoting); a singular matrix stays as it was.
  ZcGeMatrix3d& invert() {
    double a[4][8];
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 8; ++c) a[r][c] = c < 4 ? entry[r][c] : (c - 4 == r ? 1.0 : 0.0);
    for (int c = 0; c < 4; ++c) {
      int pivot = c;
      for (int r = c + 1; r < 4; ++r)
        if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
      if (a[pivot][c] == 0) return *this;
      for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[pivot][k]);
      double d = a[c][c];
      for (int k = 0; k < 8; ++k) a[c][k] /= d;
      for (int r = 0; r < 4; ++r) {
        if (r == c || a[r][c] == 0) continue;
        double f = a[r][c];
        for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
      }
    }
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) entry[r][c] = a[r][c + 4];
    return *this;
  }
  ZcGeMatrix3d inverse() const {
    ZcGeMatrix3d copy = *this;
    return copy.invert();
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
