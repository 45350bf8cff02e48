// Splines evaluated from their NURBS data against independent formulas (Bernstein polynomials,
// the basis recursion, the circle a rational quadratic describes), cut into facets, and burnt.
#include "rasterize/spline_facets.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <memory>
#include <numbers>
#include <vector>

#include "frame/database_utilities.h"
#include "platform/host/database/database.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/spline_evaluation.h"
#include "rasterize/entity_geometry.h"
#include "tests/rasterize/burn_fixture.h"
#include "tests/support/temp_file.h"

namespace rasterize_spline_facets_test {

namespace {

double Difference(const ZcGeVector3d& a, const ZcGeVector3d& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

std::unique_ptr<ZcDbSpline> Nurbs(int degree, const std::vector<ZcGePoint3d>& points, const std::vector<double>& knots,
                                  const std::vector<double>& weights = {}) {
  auto spline = std::make_unique<ZcDbSpline>();
  EXPECT_EQ(spline->setNurbsData(degree, !weights.empty(), false, false, points, knots, weights), Zcad::eOk);
  return spline;
}

// The cubic Bezier of the four points at t, by Bernstein polynomials, and its derivative.
ZcGePoint3d Bezier(const std::vector<ZcGePoint3d>& p, double t, ZcGeVector3d& derivative) {
  const double s = 1 - t;
  const double b[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
  const double d[4] = {-3 * s * s, 3 * s * s - 6 * s * t, 6 * s * t - 3 * t * t, 3 * t * t};
  ZcGePoint3d point(0, 0, 0);
  derivative = ZcGeVector3d(0, 0, 0);
  for (int i = 0; i < 4; ++i) {
    point = ZcGePoint3d(point.x + b[i] * p[i].x, point.y + b[i] * p[i].y, point.z + b[i] * p[i].z);
    derivative = ZcGeVector3d(derivative.x + d[i] * p[i].x, derivative.y + d[i] * p[i].y, derivative.z + d[i] * p[i].z);
  }
  return point;
}

// The B-spline basis function N(i, p) at u by the Cox-de Boor recursion (the last knot's
// interval closed).
double Basis(const std::vector<double>& k, int i, int p, double u) {
  if (p == 0) {
    const bool last = u == k.back() && k[i] < k[i + 1] && k[i + 1] == k.back();
    return (k[i] <= u && u < k[i + 1]) || last ? 1 : 0;
  }
  double value = 0;
  if (k[i + p] > k[i]) value += (u - k[i]) / (k[i + p] - k[i]) * Basis(k, i, p - 1, u);
  if (k[i + p + 1] > k[i + 1]) value += (k[i + p + 1] - u) / (k[i + p + 1] - k[i + 1]) * Basis(k, i + 1, p - 1, u);
  return value;
}

TEST(SplineEvaluation, PointsAndDerivativesMatchIndependentFormulas) {
  const std::vector<ZcGePoint3d> p = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}};
  const auto bezier = Nurbs(3, p, {0, 0, 0, 0, 1, 1, 1, 1});
  for (double t : {0.0, 0.1, 0.37, 0.5, 0.9, 1.0}) {
    ZcGePoint3d point;
    ZcGeVector3d derivative, expected;
    ASSERT_EQ(SplinePointAndDerivative(*bezier, t, point, derivative), Zcad::eOk);
    const ZcGePoint3d want = Bezier(p, t, expected);
    EXPECT_LT(point.distanceTo(want), 1e-12) << t;
    EXPECT_LT(Difference(derivative, expected), 1e-12) << t;
  }
  // Two spans: the basis recursion gives the points, central differences the derivative.
  const std::vector<ZcGePoint3d> q = {{0, 0, 0}, {1, 3, 0}, {2, -1, 0}, {4, 2, 0}, {5, 0, 0}};
  const std::vector<double> knots = {0, 0, 0, 0, 0.4, 1, 1, 1, 1};
  const auto twoSpans = Nurbs(3, q, knots);
  for (double u : {0.0, 0.2, 0.4, 0.55, 0.99, 1.0}) {
    ZcGePoint3d point, want(0, 0, 0);
    ZcGeVector3d derivative;
    ASSERT_EQ(SplinePointAndDerivative(*twoSpans, u, point, derivative), Zcad::eOk);
    for (int i = 0; i < 5; ++i) {
      const double n = Basis(knots, i, 3, u);
      want = ZcGePoint3d(want.x + n * q[i].x, want.y + n * q[i].y, 0);
    }
    EXPECT_LT(point.distanceTo(want), 1e-9) << u;
    if (u > 0.01 && u < 0.99) {
      ZcGePoint3d before, after;
      ZcGeVector3d ignored;
      SplinePointAndDerivative(*twoSpans, u - 1e-6, before, ignored);
      SplinePointAndDerivative(*twoSpans, u + 1e-6, after, ignored);
      EXPECT_LT(Difference(derivative, (after - before) * (1 / 2e-6)), 1e-5) << u;
    }
  }
  // A rational quadratic with the middle weight cos 45 degrees is a quarter of the circle.
  const double r = 10;
  const auto quarter = Nurbs(2, {{r, 0, 0}, {r, r, 0}, {0, r, 0}}, {0, 0, 0, 1, 1, 1}, {1, std::numbers::sqrt2 / 2, 1});
  for (double u = 0; u <= 1; u += 0.125) {
    ZcGePoint3d point;
    ZcGeVector3d derivative;
    ASSERT_EQ(SplinePointAndDerivative(*quarter, u, point, derivative), Zcad::eOk);
    EXPECT_NEAR(std::hypot(point.x, point.y), r, 1e-12) << u;
    EXPECT_NEAR(derivative.x * point.x + derivative.y * point.y, 0, 1e-9) << "tangent to the circle at " << u;
  }
}

// What ezdxf's own B-spline evaluation gives at the parameters: x y z of the point, then of the
// first derivative (0 0 0 for rational splines), one line per parameter; empty when the script
// failed (its error goes to the test's output).
std::vector<std::array<double, 6>> EzdxfEvaluation(const std::string& spline, const std::vector<double>& parameters) {
  std::string list;
  for (double u : parameters) list += std::to_string(u) + ",";
  const std::string script =
      "from ezdxf.math import BSpline\n"
      "s = " + spline + "\n"
      "for u in [" + list + "]:\n"
      " p = s.point(u)\n"
      " d = s.derivative(u, 1)[1] if s.weights() is None or len(s.weights()) == 0 else (0, 0, 0)\n"
      " print('%.17g %.17g %.17g %.17g %.17g %.17g' % (p[0], p[1], p[2], d[0], d[1], d[2]))\n";
  const TempFile file(".py");
  std::ofstream(file.path()) << script;
  std::vector<std::array<double, 6>> rows;
  FILE* pipe = popen(("/usr/bin/python3 '" + file.path() + "'").c_str(), "r");
  if (pipe == nullptr) return rows;
  std::array<double, 6> row{};
  while (std::fscanf(pipe, "%lf %lf %lf %lf %lf %lf", &row[0], &row[1], &row[2], &row[3], &row[4], &row[5]) == 6)
    rows.push_back(row);
  if (pclose(pipe) != 0) rows.clear();
  return rows;
}

TEST(SplineEvaluation, AgreesWithEzdxf) {
  if (std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") != 0) GTEST_SKIP() << "python3-ezdxf is not installed";
  const std::vector<double> parameters = {0.0, 0.13, 0.4, 0.55, 0.87, 1.0};
  const auto cubic = Nurbs(3, {{0, 0, 0}, {1, 3, 0}, {2, -1, 1}, {4, 2, 0}, {5, 0, 0}}, {0, 0, 0, 0, 0.4, 1, 1, 1, 1});
  const auto rational = Nurbs(2, {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {-10, 10, 0}}, {0, 0, 0, 0.5, 1, 1, 1},
                              {1, 0.7, 1, 2});
  struct Case {
    const ZcDbSpline* spline;
    const char* ezdxf;
    bool derivatives;
  };
  const Case cases[] = {
      {cubic.get(), "BSpline([(0,0,0),(1,3,0),(2,-1,1),(4,2,0),(5,0,0)], order=4, knots=[0,0,0,0,0.4,1,1,1,1])", true},
      {rational.get(),
       "BSpline([(10,0,0),(10,10,0),(0,10,0),(-10,10,0)], order=3, knots=[0,0,0,0.5,1,1,1], weights=[1,0.7,1,2])",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ezdxf);
    const auto expected = EzdxfEvaluation(c.ezdxf, parameters);
    ASSERT_EQ(expected.size(), parameters.size()) << "ezdxf's evaluation failed";
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      ZcGePoint3d point;
      ZcGeVector3d derivative;
      ASSERT_EQ(SplinePointAndDerivative(*c.spline, parameters[i], point, derivative), Zcad::eOk);
      EXPECT_LT(point.distanceTo(ZcGePoint3d(expected[i][0], expected[i][1], expected[i][2])), 1e-9) << parameters[i];
      if (c.derivatives) {
        EXPECT_LT(Difference(derivative, ZcGeVector3d(expected[i][3], expected[i][4], expected[i][5])), 1e-9)
            << parameters[i];
      }
    }
  }
}

class SplineFacetTest : public BurnTest {
 protected:
  // A block scaled 50 times, so that facets a thousandth of a unit from the curve span pixels.
  static constexpr double kBlockScale = 50;

  // Adds the spline to model space and burns it in the block with pen 2; answers the handler's answer.
  int BurnInBlock(ZcDbSpline* spline) {
    const TransformChain block{kBlockScale, kBlockScale, 0, 0, 0, 0, 0, nullptr};
    ZcDbObjectId id;
    EXPECT_EQ(AppendToModelSpace(id, spline), Zcad::eOk);
    spline->close();
    zds_name name{};
    EXPECT_EQ(zcdbGetZdsName(name, id), Zcad::eOk);
    resbuf* definition = zcdbEntGet(name);
    EntityDrawInput input;
    input.entity = name;
    input.definition = definition;
    input.penWidth = 2;
    input.chain = &block;
    const int answer = Burn([&] { return DrawSplineEntity(input); });
    zcutRelRb(definition);
    return answer;
  }
};

TEST_F(SplineFacetTest, FacetsLieOnTheCurveWithinTheToleranceOfTheirChords) {
  // The quarter circle of radius 10: every facet point on it, every chord's sagitta within 0.001.
  const double r = 10;
  const auto quarter = Nurbs(2, {{r, 0, 0}, {r, r, 0}, {0, r, 0}}, {0, 0, 0, 1, 1, 1}, {1, std::numbers::sqrt2 / 2, 1});
  FacetSplineChordal facets;
  ASSERT_TRUE(facets.Build(quarter.get(), 0.001, 10000));
  EXPECT_EQ(facets.nodeCount(), 2) << "a clamped spline starts at its two distinct knots";
  std::vector<ZcGePoint3d> points;
  ASSERT_TRUE(facets.GetPoints(points));
  ASSERT_GT(points.size(), 10u);
  double largest = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR(std::hypot(points[i].x, points[i].y), r, 1e-9);
    if (i == 0) continue;
    const double chord = points[i].distanceTo(points[i - 1]);
    largest = std::fmax(largest, r - std::sqrt(r * r - chord * chord / 4));
    EXPECT_GT(std::atan2(points[i].y, points[i].x), std::atan2(points[i - 1].y, points[i - 1].x));
  }
  EXPECT_LE(largest, 0.001);
  EXPECT_GT(largest, 0.0002) << "not needlessly fine";
  // Control points on a line: accepted at once, the facets run between its distinct knots.
  const auto straight = Nurbs(3, {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {5, 5, 0}}, {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
  FacetSplineChordal line;
  ASSERT_TRUE(line.Build(straight.get(), 0.001, 10000));
  std::vector<ZcGePoint3d> three;
  ASSERT_TRUE(line.GetPoints(three));
  EXPECT_EQ(three.size(), 3u);
}

TEST_F(SplineFacetTest, NodeLimitStopsTheFacettingWithHowFarItCame) {
  const auto curved = Nurbs(3, {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}}, {0, 0, 0, 0, 1, 1, 1, 1});
  FacetSplineChordal facets;
  ASSERT_TRUE(facets.Build(curved.get(), 0.001, 2));
  EXPECT_EQ(facets.nodeCount(), 2) << "a clamped cubic starts at its two distinct knots";
  transcript.take();
  std::vector<ZcGePoint3d> points;
  EXPECT_FALSE(facets.GetPoints(points));
  EXPECT_TRUE(points.empty()) << "nothing of the spline is drawn";
  EXPECT_NE(transcript.take().find("more than 2 points; 0 percent"), std::string::npos);
  // No NURBS data: refused with the message.
  ZcDbSpline empty;
  FacetSplineChordal none;
  EXPECT_FALSE(none.Build(&empty, 0.001, 10000));
  EXPECT_NE(transcript.take().find("Problems extracting Nurbs Data"), std::string::npos);
}

TEST_F(SplineFacetTest, SplineEntityIsBurntAsItsFacets) {
  // A cubic Bezier across the image (grid y down, above the fixture's bar).
  const std::vector<ZcGePoint3d> p = {{20, 110, 0}, {40, 10, 0}, {150, 10, 0}, {170, 110, 0}};
  std::vector<ZcGePoint3d> placed;
  for (const ZcGePoint3d& point : p)
    placed.push_back(ZcGePoint3d(point.x / kBlockScale, (kHeight - point.y) / kBlockScale, 0));
  auto* spline = new ZcDbSpline();
  ASSERT_EQ(spline->setNurbsData(3, false, false, false, placed, {0, 0, 0, 0, 1, 1, 1, 1}, {}), Zcad::eOk);
  EXPECT_EQ(BurnInBlock(spline), 0);
  ZcGeVector3d ignored;
  EXPECT_TRUE(Covers(StrokeFigure{}.Sampled(
                         [&](double t) {
                           const ZcGePoint3d q = Bezier(p, t, ignored);
                           return GridPoint{q.x, q.y};
                         },
                         0, 1),
                     2, 1))
      << "facets drawn as short lines may stray by the engine's rounding of their ends, as chords do";
}

TEST_F(SplineFacetTest, SplineThroughFitPointsIsBurntAsItsCurve) {
  // Given only fit points, as the conversion commands make splines. The curve is the one ezdxf 0.18
  // builds through the same points (fit_points_to_cad_cv), its NURBS data written out here.
  const std::vector<GridPoint> grid = {{20, 100}, {60, 30}, {110, 90}, {170, 40}};
  ZcGePoint3dArray fit;
  for (const GridPoint& g : grid) fit.push_back(ZcGePoint3d(g.x / kBlockScale, (kHeight - g.y) / kBlockScale, 0));
  EXPECT_EQ(BurnInBlock(new ZcDbSpline(fit, 4, 0.0)), 0) << transcript.take();
  const auto ezdxf = Nurbs(3,
                           {{0.4, 1.2, 0},
                            {0.5348881072789218, 1.7202826995044127, 0},
                            {1.2145521376982584, 3.5700165402182753, 0},
                            {2.082089285906992, 0.5503411758186638, 0},
                            {3.1259359361187404, 1.9572811275764268, 0},
                            {3.4, 2.4, 0}},
                           {0, 0, 0, 0, 0.34042732922597385, 0.670213664612987, 1, 1, 1, 1});
  EXPECT_TRUE(Covers(StrokeFigure{}.Sampled(
                         [&](double t) {
                           ZcGePoint3d q;
                           ZcGeVector3d ignored;
                           SplinePointAndDerivative(*ezdxf, t, q, ignored);
                           return GridPoint{q.x * kBlockScale, kHeight - q.y * kBlockScale};
                         },
                         0, 1),
                     2, 1));
}

}  // namespace

}  // namespace rasterize_spline_facets_test
