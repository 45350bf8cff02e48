// Filled shapes (arrowheads, diode triangles and bars, capacitor plates, dots, markers) among the
// primitives a CAD run hands out. Erasing a conversion takes the pixels under its entities, so a
// line drawn through a filled shape, with nothing written for the rest of it, would leave the
// shape cut in two in the picture. A filled shape is therefore either written whole or left whole:
// - a filled triangle's corners are drawn into its ink (to the nearest black pixel, towards the
//   triangle's middle), so that it never stands out beyond the shape it stands for;
// - where a line runs through ink that spreads beyond the line's pen on both sides and that no
//   other primitive accounts for, the shape is written whole when filled triangles cover that
//   ink; otherwise the line is taken out of the shape, with half its pen and a pixel and a half
//   to spare, and the triangles over the shape are dropped: the shape stays in the picture whole.
// Pieces of a line left shorter than its pen (and than 2 px) are no longer handed out.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/cr2vlib/database_handle.h"
#include "raster/picture/tpicture.h"
#include "raster/r2vtool/r2v_callbacks.h"

// One primitive as the output scan hands it out: its kind with flags, and its words (1/1024 px).
struct R2vPrimitive {
  int kind;
  std::int32_t data[8];
};

// Every primitive of a finished CAD database, in the order the output scan hands them out.
std::vector<R2vPrimitive> r2vCollectCadPrimitives(VrDatabaseHandle* handle);

// Keeps the filled shapes of `traced` whole among `primitives`; triangle corners lie on the ink
// of `scanned` too (the caller's picture when `traced` is its smoothed copy; may be null). The
// pictures are only read.
void r2vKeepFilledShapesWhole(std::vector<R2vPrimitive>& primitives, TPicture* traced,
                              TPicture* scanned);

// Hands the primitives left to `callback` in order; answers how many were handed out.
int r2vHandOutPrimitives(std::vector<R2vPrimitive>& primitives, R2vEntityCallback callback);
