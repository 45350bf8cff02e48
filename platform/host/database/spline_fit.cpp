#include "platform/host/database/spline_fit.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace {

constexpr int kDegree = 3;

// The four cubic basis functions that are not zero in the span knots[span] .. knots[span + 1],
// at u: those of control points span - 3 .. span.
std::array<double, 4> CubicBasis(const std::vector<double>& knots, std::size_t span, double u) {
  std::array<double, 4> n{1, 0, 0, 0};
  std::array<double, 4> left{}, right{};
  for (std::size_t j = 1; j <= kDegree; ++j) {
    left[j] = u - knots[span + 1 - j];
    right[j] = knots[span + j] - u;
    double saved = 0;
    for (std::size_t r = 0; r < j; ++r) {
      const double term = n[r] / (right[r + 1] + left[j - r]);
      n[r] = saved + right[r + 1] * term;
      saved = left[j - r] * term;
    }
    n[j] = saved;
  }
  return n;
}

// The direction of the curve at the first of `points`, from them and the two after: Akima's
// estimate, which for the end of a curve weighs the first chord and the one it extrapolates
// backwards from the first two equally.
ZcGeVector3d EndDirection(const ZcGePoint3d& p0, const ZcGePoint3d& p1, const ZcGePoint3d& p2) {
  const ZcGeVector3d q1 = p1 - p0, q2 = p2 - p1;
  const ZcGeVector3d v = q1 * 1.5 + q2 * -0.5;
  return v.length() > 0 ? v : q1;
}

}  // namespace

bool InterpolateFitPoints(const std::vector<ZcGePoint3d>& fitPoints, std::vector<ZcGePoint3d>& controlPoints,
                          std::vector<double>& knots) {
  double length = 0;
  for (std::size_t i = 0; i < fitPoints.size(); ++i) {
    const ZcGePoint3d& p = fitPoints[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    if (i > 0) length += p.distanceTo(fitPoints[i - 1]);
  }
  if (!std::isfinite(length) || length == 0) return false;
  // Points closer than the parameters can tell apart count once.
  std::vector<ZcGePoint3d> q{fitPoints.front()};
  for (const ZcGePoint3d& p : fitPoints)
    if (p.distanceTo(q.back()) > length * 1e-12) q.push_back(p);
  const std::size_t n = q.size() - 1;
  if (n < 1) return false;

  std::vector<double> t(n + 1, 0.0);
  double along = 0;
  for (std::size_t k = 1; k < n; ++k) {
    along += q[k].distanceTo(q[k - 1]);
    t[k] = along / length;
  }
  t[n] = 1;

  ZcGeVector3d start = q[1] - q[0], end = q[n] - q[n - 1];
  if (n >= 2) {
    start = EndDirection(q[0], q[1], q[2]);
    end = EndDirection(q[n], q[n - 1], q[n - 2]) * -1.0;
  }
  start = start.normal() * length;
  end = end.normal() * length;

  std::vector<double> u(kDegree + 1, 0.0);
  u.insert(u.end(), t.begin() + 1, t.end() - 1);
  u.insert(u.end(), kDegree + 1, 1.0);

  // Both ends and their neighbours follow from the end points and derivatives; the points
  // between solve a tridiagonal system, one row per interior fit point.
  std::vector<ZcGePoint3d> p(n + 3);
  p[0] = q[0];
  p[1] = q[0] + start * (u[kDegree + 1] / kDegree);
  p[n + 1] = q[n] + end * (-(1 - u[n + 2]) / kDegree);
  p[n + 2] = q[n];
  const std::size_t m = n - 1;  // unknowns p[2] .. p[n]
  std::vector<double> upper(m + 1, 0.0);
  std::vector<ZcGeVector3d> rhs(m + 1);
  const ZcGePoint3d origin;
  for (std::size_t k = 1; k <= m; ++k) {
    const std::array<double, 4> b = CubicBasis(u, k + kDegree, t[k]);  // control points k .. k + 2
    ZcGeVector3d r = q[k] - origin;
    if (k == 1) r = r + (p[1] - origin) * -b[0];
    if (k == m) r = r + (p[n + 1] - origin) * -b[2];
    const double below = k == 1 ? 0 : b[0];
    const double pivot = b[1] - below * upper[k - 1];
    if (!(std::fabs(pivot) > 1e-14)) return false;
    upper[k] = b[2] / pivot;
    rhs[k] = (r + rhs[k - 1] * -below) * (1 / pivot);
  }
  for (std::size_t k = m; k >= 1; --k) {
    ZcGeVector3d x = rhs[k];
    if (k < m) x = x + (p[k + 2] - origin) * -upper[k];
    p[k + 1] = origin + x;
  }
  controlPoints = std::move(p);
  knots = std::move(u);
  return true;
}
