// The curve operations of the host's spline: the point and the first derivative at a parameter
// of its NURBS data (rational or not).
#pragma once

#include "platform/host/database/entities.h"

// The parameter range over which the spline is defined: from its degree-th knot to the knot
// after its last control point. False when the spline holds no NURBS data.
bool SplineParameterRange(const ZcDbSpline& spline, double& first, double& last);

// The point and first derivative at the parameter (clamped into the range). eNotApplicable when
// the spline holds no NURBS data, eInvalidInput for a non-finite parameter or a weight sum of 0.
Zcad::ErrorStatus SplinePointAndDerivative(const ZcDbSpline& spline, double parameter, ZcGePoint3d& point,
                                           ZcGeVector3d& derivative);
