// The reduced colour nearest to a pixel's colour.
#pragma once

#include "image/octree_quantizer.h"
#include "platform/imaging/ztil_types.h"

// The index of the first of the n palette entries nearest to the colour (squared RGB distance,
// alpha ignored); the colour's red, green and blue become that entry's. 0, colour unchanged,
// when n is not positive.
int NearestPaletteColor(Ztil::RgbColor& colour, const QuantizerColor* palette, int n);
