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

struct ZcGeMatrix3d;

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
  // A vector at right angles to this one: the z axis crossed with it, or for a vector along z
  // the x axis crossed with it.
  ZcGeVector3d perpVector() const {
    if (std::fabs(x) > 1e-12 || std::fabs(y) > 1e-12) return {-y, x, 0};
    return ZcGeVector3d(1, 0, 0).crossProduct(*this);
  }
  ZcGeVector3d normal() const {
    const double l = length();
    return l > 0 ? ZcGeVector3d(x / l, y / l, z / l) : *this;
  }
  ZcGeVector3d& transformBy(const ZcGeMatrix3d& matrix);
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
  // Scales the point's offset from the base point by the factor.
  ZcGePoint3d& scaleBy(double factor, const ZcGePoint3d& base) {
    x = base.x + (x - base.x) * factor;
    y = base.y + (y - base.y) * factor;
    z = base.z + (z - base.z) * factor;
    return *this;
  }
  ZcGePoint3d& transformBy(const ZcGeMatrix3d& matrix);
  bool operator==(const ZcGePoint3d&) const = default;
};

struct ZcGeVector2d {
  double x = 0, y = 0;
  ZcGeVector2d() = default;
  ZcGeVector2d(double x_, double y_) : x(x_), y(y_) {}
  bool operator==(const ZcGeVector2d&) const = default;
};

struct ZcGeLine2d;

struct ZcGePoint2d {
  double x = 0, y = 0;
  ZcGePoint2d() = default;
  ZcGePoint2d(double x_, double y_) : x(x_), y(y_) {}
  // Mirrors the point about the line.
  ZcGePoint2d& mirror(const ZcGeLine2d& line);
  bool operator==(const ZcGePoint2d&) const = default;
};

// The infinite line through a point along a direction.
struct ZcGeLine2d {
  ZcGePoint2d origin;
  ZcGeVector2d direction{1, 0};
  ZcGeLine2d() = default;
  ZcGeLine2d(const ZcGePoint2d& a, const ZcGePoint2d& b)
      : origin(a), direction(b.x - a.x, b.y - a.y) {}
};

inline ZcGePoint2d& ZcGePoint2d::mirror(const ZcGeLine2d& line) {
  const double dx = line.direction.x, dy = line.direction.y;
  const double squared = dx * dx + dy * dy;
  if (squared == 0) return *this;
  const double t = ((x - line.origin.x) * dx + (y - line.origin.y) * dy) / squared;
  const double fx = line.origin.x + t * dx, fy = line.origin.y + t * dy;
  x = 2 * fx - x;
  y = 2 * fy - y;
  return *this;
}

// The infinite line through a point along a direction, in space.
class ZcGeLine3d {
 public:
  ZcGeLine3d() = default;
  ZcGeLine3d(const ZcGePoint3d& point, const ZcGeVector3d& direction) { set(point, direction); }
  ZcGeLine3d& set(const ZcGePoint3d& point, const ZcGeVector3d& direction) {
    origin_ = point;
    direction_ = direction;
    return *this;
  }
  ZcGeVector3d direction() const { return direction_.normal(); }
  ZcGePoint3d pointOnLine() const { return origin_; }
  // The point both lines pass through; false (and the point unchanged) for parallel lines or
  // lines that miss each other by more than the tolerance.
  bool intersectWith(const ZcGeLine3d& other, ZcGePoint3d& point,
                     const ZcGeTol& tol = ZcGeContext::gTol) const {
    const ZcGeVector3d d1 = direction_, d2 = other.direction_;
    const ZcGeVector3d w = origin_ - other.origin_;
    const double a = d1.dotProduct(d1), b = d1.dotProduct(d2), c = d2.dotProduct(d2);
    const double d = d1.dotProduct(w), e = d2.dotProduct(w);
    const double denominator = a * c - b * b;
    if (a == 0 || c == 0 || std::fabs(denominator) <= tol.equalVector * a * c) return false;
    const double s = (b * e - c * d) / denominator, t = (a * e - b * d) / denominator;
    const ZcGePoint3d on1 = origin_ + d1 * s, on2 = other.origin_ + d2 * t;
    if (!on1.isEqualTo(on2, ZcGeTol{std::fmax(tol.equalPoint, 1e-9), tol.equalVector}))
      return false;
    point = on1;
    return true;
  }

 private:
  ZcGePoint3d origin_;
  ZcGeVector3d direction_{1, 0, 0};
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
  // Uniform scaling about the centre.
  ZcGeMatrix3d& setToScaling(double factor, const ZcGePoint3d& center = ZcGePoint3d()) {
    *this = ZcGeMatrix3d();
    for (int i = 0; i < 3; ++i) entry[i][i] = factor;
    entry[0][3] = center.x * (1 - factor);
    entry[1][3] = center.y * (1 - factor);
    entry[2][3] = center.z * (1 - factor);
    return *this;
  }
  // Rotation by the angle (radians, counterclockwise looking against the axis) about the line
  // through the centre along the axis; a null axis leaves the identity.
  ZcGeMatrix3d& setToRotation(double angle, const ZcGeVector3d& axis = ZcGeVector3d(0, 0, 1),
                              const ZcGePoint3d& center = ZcGePoint3d()) {
    *this = ZcGeMatrix3d();
    const double length = axis.length();
    if (!(length > 0)) return *this;
    const double x = axis.x / length, y = axis.y / length, z = axis.z / length;
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    const double r[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                            {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                            {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    const double p[3] = {center.x, center.y, center.z};
    for (int i = 0; i < 3; ++i) {
      entry[i][3] = p[i];
      for (int j = 0; j < 3; ++j) {
        entry[i][j] = r[i][j];
        entry[i][3] -= r[i][j] * p[j];
      }
    }
    return *this;
  }
  // The product: (a * b) applied to a point applies b first, then a.
  ZcGeMatrix3d operator*(const ZcGeMatrix3d& b) const {
    ZcGeMatrix3d product;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        double sum = 0;
        for (int k = 0; k < 4; ++k) sum += entry[i][k] * b.entry[k][j];
        product.entry[i][j] = sum;
      }
    return product;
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


// A vector moves with the transform's linear part only.
inline ZcGeVector3d& ZcGeVector3d::transformBy(const ZcGeMatrix3d& m) {
  *this = ZcGeVector3d(m.entry[0][0] * x + m.entry[0][1] * y + m.entry[0][2] * z,
                       m.entry[1][0] * x + m.entry[1][1] * y + m.entry[1][2] * z,
                       m.entry[2][0] * x + m.entry[2][1] * y + m.entry[2][2] * z);
  return *this;
}

inline ZcGePoint3d& ZcGePoint3d::transformBy(const ZcGeMatrix3d& matrix) {
  *this = matrix.transform(*this);
  return *this;
}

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
