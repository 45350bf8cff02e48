// Conversion between the host's named length units ("Inch", "Millimeter", ... "Parsec").
#pragma once

#include "platform/host/database/resbuf.h"

// value in oldUnit as newUnit (names compared without regard to case). RTNORM, or RTERROR
// (result untouched) when a name is not a known unit.
int zcutCvUnit(double value, const ZCHAR* oldUnit, const ZCHAR* newUnit, double* result);

// Millimetres in one drawing unit of the given INSUNITS code (1 inch ... 20 parsec); 0 for
// unitless drawings and codes beyond the list.
double MillimetersPerDrawingUnit(int insunits);
