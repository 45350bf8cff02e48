// Filled shapes stay whole through the erasing of a conversion. A filled shape is a blob of ink
// thicker than the pens of the thin strokes running into it or through it (a note head on a
// staff line, a square marker on a curve, a dot on a wire): its core is the ink at least
// kFilledDepth pixels from white paper, and the shape the union of the largest squares of ink
// about its core's pixels. A pin-hole (white enclosed by ink, a few pixels) is ink here: a head
// with a scanner's pin-hole is still a filled head, no ring. Once the entities are chosen, a
// shape that their footprint takes only in part is either taken whole, when the entities that
// represent a filled area (solids, strokes at least as thick as the shape is deep) cover most
// of its core, or not at all: the erasing of the thin strokes through it then stops at its rim.
// Shapes more than kLargestShape pixels across are left as the footprint has them.
#pragma once

#include "raster/picture/tpicture.h"

// The depth (chessboard distance to white paper, pixels) of a filled shape's core; entities
// whose half pen and a pixel reach it represent a filled area.
inline constexpr int kFilledDepth = 4;
inline constexpr int kLargestShape = 64;

// Adjusts `footprint` (the pixels the entities take) to take each filled shape of `selection`
// whole or leave it whole; `filled` holds the areas that entities representing a filled area
// cover. 1, or 0 when memory ran out (the footprint may then be adjusted in part).
int KeepFilledShapesWhole(const TPicture* selection, TPicture* footprint, const TPicture* filled);
