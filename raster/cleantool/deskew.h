// Deskew of a scanned page: the skew is measured from the slopes of its text rows, found by
// chaining character-sized objects on a cell grid in both orientations, and from its long thin
// straight lines; where both speak and disagree, or where the rows of two halves of the page
// disagree, the page stays as it is, otherwise it is turned straight.
#pragma once

#include <cstdint>

#include "raster/cleantool/object_sets.h"
#include "raster/cleantool/row_halves.h"
#include "raster/picture/tpicture.h"
#include "raster/rastedit/deskew_verdict.h"

// The straightened page and the applied angle (radians, 0 when nothing was rotated). Pages below
// 14 inches are rotated in place and answered themselves; larger ones (or ones whose rotation
// buffer would exceed 256 MiB) are answered as a new picture and the caller frees the old one.
// Null with angle 0 when the page is null or memory runs out; the page is then unchanged.
TPicture* Deskew(TPicture* picture, double* angle);

// The shortest side, in pixels, of a page the deskew measures: its objects are found on the page
// reduced four times. A page with a shorter side is answered as it is.
inline constexpr std::int32_t kSmallestDeskewSide = 4;

// Deskew answering, besides the page, what it made of it: the angle it turned the page by (as
// answered through Deskew's angle) and whether its measures disagreed (the error log then holds a
// warning too).
TPicture* DeskewWithVerdict(TPicture* picture, DeskewVerdict* verdict);

// Rotates the content about the centre by nearest neighbour (a row of slope tan(angle) becomes
// horizontal); 1, or 0 with the picture unchanged.
int RotateImage(TPicture* picture, double angle);

// Materialised tiles of the picture.
std::uint64_t CountTiles(TPicture* picture);
// Makes sure the picture's pool holds at least extra spare tiles, so that moving new content in
// cannot run out of memory half-way.
bool ReserveTiles(TPicture* picture, std::uint64_t extra);

// Adds the slopes of the straight rows of the grid's objects to freshly reset skew clusters. a
// and b are the two main character heights; orientation 1 means the objects are transposed.
// When halves is given it is reset and keeps every row that gave a sample.
int MeasureRowSkew(scObjectSet* set, CellGrid* grid, std::int32_t a, std::int32_t b,
                   int orientation, RowHalves* halves);
// Chains the nearest overlapping objects to the right of the seed into a row through the next
// links, taking them out of their cells; answers the number of objects in the row.
std::int32_t ChainRowObjects(scObject* seed, CellGrid* grid, std::int32_t a);
