// Services of image activation that the definition and entity services share.
#pragma once

#include "platform/host/database/object_id.h"

// Dots per inch of a definition's resolution: 25.4 / its millimetres per pixel, whatever unit
// the definition names; 300 when that is not positive or gives less than 1.
double IsmResolutionPerUnit(int unit, double millimetersPerPixel);
double IsmResolutionPerUnit(int unit, const double* millimetersPerPixel);
// The whole dots per inch the engine keeps for a resolution: one within half a pixel a metre of
// a whole number is that number, any other is cut to its whole part.
double IsmWholeResolution(double dotsPerInch);
// Whether the entity's image is bitonal; 0 after a message when it cannot be read.
int IsmImageIsBitonal(int& bitonal, ZcDbObjectId entity);
