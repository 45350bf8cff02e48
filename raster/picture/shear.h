// Rotation by a residual angle of at most 45 degrees as three shear passes (shear, transpose,
// shear, transpose, shear), each pass a new picture built tile by tile from the source's
// non-white tiles, and the same geometry for single points.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"

// A new picture whose rows are moved right by floor(0.5 + k x factor) pixels, k counting rows from
// the top (forward) or from the bottom (backward); it is wide enough for the largest move plus one
// word. factor lies in 0 .. 1; anything else is refused with error 9. Unless keep is set the source
// is freed on success; on failure it stays with the caller.
TPicture* ShearForwardTPicture(TPicture* picture, double factor, int keep);
TPicture* ShearBackwardTPicture(TPicture* picture, double factor, int keep);

// The picture turned by the residual (0 .. pi/4) in the positive sense (from the column axis
// towards the row axis), or the picture itself when no pass would move a pixel or it has no
// pixels. Unless keep is set the picture is freed when a new one is answered. On failure every
// intermediate picture is freed and the picture stays with the caller.
TPicture* ShearRotatePositiveTPicture(TPicture* picture, double residual, int keep);
TPicture* ShearRotateNegativeTPicture(TPicture* picture, double residual, int keep);

// Whether the shear rotation of a picture of rows x columns by the residual moves any pixel; when
// it does not, the shear rotations answer the picture itself.
bool ShearRotationMoves(std::uint32_t rows, std::uint32_t columns, double residual);

// Where the shear rotations of a picture of rows x columns put the pixel (column, row).
void ShearRotatePositivePoint(std::int32_t* column, std::int32_t* row, std::uint32_t rows,
                              std::uint32_t columns, double residual);
void ShearRotateNegativePoint(std::int32_t* column, std::int32_t* row, std::uint32_t rows,
                              std::uint32_t columns, double residual);
