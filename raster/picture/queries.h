// Small queries on a tiled picture: one pixel's colour, the black pixel nearest to a point and a
// printout of tile statistics.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"

// 1 when the pixel is white, 0 when black; pixels outside the picture count as white.
int PixelIsWhiteTPicture(TPicture* picture, std::int32_t column, std::int32_t row);
// 1 and the black pixel nearest to (x, y), or 0 when there is none (or no run list could be had);
// the outputs are written only when a pixel is found. Among pixels at equal distance the upper
// row wins, and within a row the pixel left of x.
int FindClosestBlackPixelTPicture(TPicture* picture, std::int32_t x, std::int32_t y,
                                  std::int32_t* column, std::int32_t* row);
// The search's step over one row's runs; best is the squared distance found so far, in and out.
// Squared distances are 64-bit so that large pictures do not overflow.
void ClosestBlackPixelInRow(std::int32_t x, std::int32_t y, std::int32_t row,
                            const std::int32_t* runs, std::int32_t* column, std::int32_t* rowOut,
                            std::int64_t* best);
// Prints the counts of white, black and tile slots and of each kind carrying the journalled mark;
// answers the number of slots.
int PrintTileStatisticsTPicture(TPicture* picture);
