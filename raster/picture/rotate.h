// Rotation of a tiled picture by any angle: an exact quarter, half or three-quarter turn, then a
// residual of at most 45 degrees by three shear passes.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"

// Angles are radians within -2 pi .. 2 pi (a negative one has 2 pi added); a positive angle turns
// from the column axis towards the row axis, clockwise as displayed. Others are refused with
// error 9.
//
// Without the copy flag the picture is handed over: the answer replaces it (it may be the picture
// itself, turned in place); the call refuses with error 3 while the picture records undo. With the
// copy flag the picture is never changed and the answer is always a distinct picture. On failure
// the answer is null and the picture is as it was and stays with the caller.
TPicture* RotateTPicture(TPicture* picture, double angle, int copy);

// Maps a point of the picture to where RotateTPicture puts it for the same angle.
void RotateTPicturePoint(TPicture* picture, std::int32_t* column, std::int32_t* row, double angle);
