// Splines given only by fit points: the NURBS data of the cubic through them, compared with
// ezdxf 0.18's own construction of such a spline (fit_points_to_cad_cv), and when a spline keeps
// the NURBS data it was given.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/host/database/entities.h"
#include "platform/host/database/spline_evaluation.h"
#include "platform/host/database/spline_fit.h"

namespace host_database_spline_fit_test {

namespace {

void ExpectNear(const ZcGePoint3d& got, const ZcGePoint3d& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
  EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

TEST(SplineFit, AgreesWithEzdxf) {
  struct Case {
    std::vector<ZcGePoint3d> fit;
    std::vector<double> knots;
    std::vector<ZcGePoint3d> control;
  };
  const Case cases[] = {
      {{{0, 0, 0}, {1, 2, 0}, {3, 3, 0}, {4, 1, 0}, {6, 2, 0}},
       {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1},
       {{0, 0, 0},
        {0.14617633655117154, 0.7308816827558577, 0},
        {0.665241210768911, 1.965199442888164, 0},
        {3.4523912574820548, 4.025479425757641, 0},
        {3.5251937593028697, -0.06711714591872764, 0},
        {5.47295372330527, 1.47295372330527, 0},
        {6, 2, 0}}},
      {{{0, 0, 0}, {2, 1, 0}, {3, 0, 0}},
       {0, 0, 0, 0, 0.6125741132772069, 1, 1, 1, 1},
       {{0, 0, 0},
        {0.5820252464746484, 0.46562019717971875, 0},
        {1.7482212642912773, 1.5980043832613775, 0},
        {2.8856676099049947, 0.4573295603800235, 0},
        {3, 0, 0}}},
      {{{1, 1, 1}, {2, 3, 0}, {4, 4, 2}, {5, 2, 1}},
       {0, 0, 0, 0, 0.3101020514433644, 0.6898979485566357, 1, 1, 1, 1},
       {{1, 1, 1},
        {1.114332390095006, 1.5716619504750293, 0.4283380495249707},
        {1.9781228336889198, 3.3005747013777325, -0.9916346828782415},
        {4.013157839353194, 4.9032432225091345, 3.035231317667669},
        {4.9057190958417936, 2.6599663291074442, 1.4714045207910316},
        {5, 2, 1}}},
      {{{0.5, 1, 0}, {1.5, 2.5, 0}, {3, 1.5, 0}, {4, 3, 0}, {5.5, 1.2, 0}, {7, 2.8, 0}},
       {0, 0, 0, 0, 0.18128235684140484, 0.3625647136828097, 0.5438470705242145, 0.7794604944801903, 1, 1, 1, 1},
       {{0.5, 1, 0},
        {0.658113883008419, 1.5797509043642028, 0},
        {1.3844274787242992, 3.512136398829779, 0},
        {3.167332999952325, 0.33789624754946884, 0},
        {4.024054449537461, 4.515742210757872, 0},
        {5.371718638572801, -0.22057505101880984, 0},
        {6.6974864306098905, 2.134470147341759, 0},
        {7, 2.8, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fit.size());
    std::vector<ZcGePoint3d> control;
    std::vector<double> knots;
    ASSERT_TRUE(InterpolateFitPoints(c.fit, control, knots));
    ASSERT_EQ(knots.size(), c.knots.size());
    for (std::size_t i = 0; i < knots.size(); ++i) EXPECT_NEAR(knots[i], c.knots[i], 1e-12) << i;
    ASSERT_EQ(control.size(), c.control.size());
    for (std::size_t i = 0; i < control.size(); ++i) ExpectNear(control[i], c.control[i], "control point");
  }
}

TEST(SplineFit, TheCurvePassesThroughItsFitPoints) {
  ZcGePoint3dArray fit;
  for (const ZcGePoint3d& p : {ZcGePoint3d(0, 0, 0), ZcGePoint3d(0.5, 2, 0), ZcGePoint3d(3, 2.5, 0),
                               ZcGePoint3d(3.2, -1, 0), ZcGePoint3d(7, 0, 0), ZcGePoint3d(8, 4, 0)})
    fit.push_back(p);
  // A point given twice counts once.
  ZcGePoint3dArray repeated = fit;
  repeated.insert(repeated.begin() + 2, fit[2]);
  for (const ZcGePoint3dArray& points : {fit, repeated}) {
    const ZcDbSpline spline(points, 4, 0.0);
    ASSERT_EQ(spline.numControlPoints(), 8);
    double first = 0, last = 0;
    ASSERT_TRUE(SplineParameterRange(spline, first, last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 1);
    // The fit points lie at the start, at the interior knots and at the end.
    const std::vector<double>& knots = spline.knots();
    for (std::size_t k = 0; k < fit.size(); ++k) {
      ZcGePoint3d point;
      ZcGeVector3d derivative;
      ASSERT_EQ(SplinePointAndDerivative(spline, knots[k + 3], point, derivative), Zcad::eOk);
      ExpectNear(point, fit[k], "fit point");
    }
  }
}

TEST(SplineFit, TwoPointsMakeTheirChord) {
  std::vector<ZcGePoint3d> control;
  std::vector<double> knots;
  ASSERT_TRUE(InterpolateFitPoints({{1, 1, 0}, {4, 5, 0}}, control, knots));
  EXPECT_EQ(knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
  ASSERT_EQ(control.size(), 4u);
  ExpectNear(control[1], {2, 2 + 1.0 / 3, 0}, "a third along");
  ExpectNear(control[2], {3, 3 + 2.0 / 3, 0}, "two thirds along");
  // Three points in a line stay on it.
  ASSERT_TRUE(InterpolateFitPoints({{0, 0, 0}, {1, 1, 0}, {3, 3, 0}}, control, knots));
  for (const ZcGePoint3d& p : control) EXPECT_NEAR(p.x, p.y, 1e-12);
}

TEST(SplineFit, WhatCannotBeInterpolatedKeepsNoNurbsData) {
  std::vector<ZcGePoint3d> control{{9, 9, 9}};
  std::vector<double> knots{7};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(InterpolateFitPoints({{2, 2, 0}, {2, 2, 0}}, control, knots));
  EXPECT_FALSE(InterpolateFitPoints({{0, 0, 0}, {nan, 1, 0}, {2, 0, 0}}, control, knots));
  EXPECT_EQ(control.size(), 1u);
  EXPECT_EQ(knots.size(), 1u);
  // Only a cubic is made through fit points.
  ZcGePoint3dArray fit;
  fit.push_back({0, 0, 0});
  fit.push_back({1, 1, 0});
  fit.push_back({2, 0, 0});
  EXPECT_EQ(ZcDbSpline(fit, 3, 0.0).numControlPoints(), 0);
  EXPECT_EQ(ZcDbSpline(fit, 4, 0.0).numControlPoints(), 5);
}

TEST(SplineFit, NurbsDataGivenIsKeptAndFitDataReplacesItsOwn) {
  ZcDbSpline spline;
  const std::vector<ZcGePoint3d> control{{0, 0, 0}, {1, 3, 0}, {2, -3, 0}, {3, 0, 0}};
  ASSERT_EQ(spline.setNurbsData(3, false, false, false, control, {0, 0, 0, 0, 1, 1, 1, 1}, {}), Zcad::eOk);
  // The DXF reader hands the fit points after the control points: the curve stays as given.
  ASSERT_EQ(spline.setFitData({{0, 0, 0}, {1.5, 0, 0}, {3, 0, 0}}, 3, 0.0), Zcad::eOk);
  EXPECT_EQ(spline.controlPoints(), control);
  // NURBS data made from fit points follows new fit points.
  ZcDbSpline fitted;
  ASSERT_EQ(fitted.setFitData({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 3, 0.0), Zcad::eOk);
  ASSERT_EQ(fitted.numControlPoints(), 5);
  ASSERT_EQ(fitted.setFitData({{0, 0, 0}, {5, 0, 0}}, 3, 0.0), Zcad::eOk);
  ASSERT_EQ(fitted.numControlPoints(), 4);
  ExpectNear(fitted.controlPoints()[3], {5, 0, 0}, "end");
}

}  // namespace

}  // namespace host_database_spline_fit_test
