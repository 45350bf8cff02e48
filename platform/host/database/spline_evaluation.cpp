#include "platform/host/database/spline_evaluation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

using Homogeneous = std::array<double, 4>;  // w x, w y, w z, w

// De Boor's evaluation of the spline of the given degree over the control values at u, which
// lies in knots[span] .. knots[span + 1].
Homogeneous DeBoor(const std::vector<Homogeneous>& control, const std::vector<double>& knots, int degree,
                   std::size_t span, double u) {
  std::vector<Homogeneous> d(std::size_t(degree) + 1);
  for (int j = 0; j <= degree; ++j) d[std::size_t(j)] = control[span - std::size_t(degree) + std::size_t(j)];
  for (int r = 1; r <= degree; ++r) {
    for (int j = degree; j >= r; --j) {
      const std::size_t i = span - std::size_t(degree) + std::size_t(j);
      const double denominator = knots[i + std::size_t(degree) + 1 - std::size_t(r)] - knots[i];
      const double alpha = denominator == 0 ? 0 : (u - knots[i]) / denominator;
      for (int k = 0; k < 4; ++k) d[std::size_t(j)][k] = (1 - alpha) * d[std::size_t(j) - 1][k] + alpha * d[std::size_t(j)][k];
    }
  }
  return d[std::size_t(degree)];
}

// The knot span holding u: the last span of non-zero length that starts at or before it.
std::size_t Span(const std::vector<double>& knots, int degree, std::size_t controlCount, double u) {
  std::size_t span = std::size_t(degree);
  for (std::size_t i = std::size_t(degree); i < controlCount; ++i) {
    if (knots[i] < knots[i + 1] && knots[i] <= u) span = i;
  }
  return span;
}

}  // namespace

bool SplineParameterRange(const ZcDbSpline& spline, double& first, double& last) {
  const std::size_t n = spline.controlPoints().size();
  if (n == 0 || spline.knots().size() != n + std::size_t(spline.degree()) + 1) return false;
  first = spline.knots()[std::size_t(spline.degree())];
  last = spline.knots()[n];
  return true;
}

Zcad::ErrorStatus SplinePointAndDerivative(const ZcDbSpline& spline, double parameter, ZcGePoint3d& point,
                                           ZcGeVector3d& derivative) {
  double first = 0, last = 0;
  if (!SplineParameterRange(spline, first, last)) return Zcad::eNotApplicable;
  if (!std::isfinite(parameter)) return Zcad::eInvalidInput;
  const double u = std::clamp(parameter, first, last);
  const int p = spline.degree();
  const std::vector<double>& knots = spline.knots();
  const std::vector<ZcGePoint3d>& points = spline.controlPoints();
  const std::vector<double>& weights = spline.weights();
  const std::size_t n = points.size();
  std::vector<Homogeneous> control(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double w = weights.size() == n ? weights[i] : 1.0;
    control[i] = {w * points[i].x, w * points[i].y, w * points[i].z, w};
  }
  const std::size_t span = Span(knots, p, n, u);
  const Homogeneous a = DeBoor(control, knots, p, span, u);
  // The derivative is the spline of one degree less over the scaled differences of the control
  // values, on the knots without the first and the last.
  Homogeneous da{0, 0, 0, 0};
  if (p >= 1) {
    std::vector<Homogeneous> differences(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
      const double spacing = knots[i + std::size_t(p) + 1] - knots[i + 1];
      for (int k = 0; k < 4; ++k)
        differences[i][k] = spacing == 0 ? 0 : p * (control[i + 1][k] - control[i][k]) / spacing;
    }
    const std::vector<double> inner(knots.begin() + 1, knots.end() - 1);
    if (p == 1) {
      da = differences[span - 1];
    } else {
      da = DeBoor(differences, inner, p - 1, span - 1, u);
    }
  }
  if (a[3] == 0 || !std::isfinite(a[3])) return Zcad::eInvalidInput;
  point = ZcGePoint3d(a[0] / a[3], a[1] / a[3], a[2] / a[3]);
  derivative = ZcGeVector3d((da[0] - da[3] * point.x) / a[3], (da[1] - da[3] * point.y) / a[3],
                            (da[2] - da[3] * point.z) / a[3]);
  return Zcad::eOk;
}
