// Mirrors of a tiled picture in place: about the horizontal axis, the vertical axis and the main
// diagonal (transpose). Tile slots are rearranged first, then every materialised tile is mirrored
// by a 32 x 32 kernel; uniform tiles stay markers. The horizontal and vertical mirrors reflect the
// whole tile grid, so the mirrored dimension becomes a multiple of 32. All refuse with error 3
// while the picture records undo.
#pragma once

#include "raster/picture/tpicture.h"

using MirrorDirectoryOperation = int (*)(TPicture* picture);
using MirrorTileKernel = void (*)(const Tile* source, Tile* target);

int MirrorHorizontalTPicture(TPicture* picture);
int MirrorVerticalTPicture(TPicture* picture);
int MirrorDiagonalTPicture(TPicture* picture);
int MirrorTPicture(TPicture* picture, MirrorDirectoryOperation directory, MirrorTileKernel kernel);

int MirrorHorizontalDirectory(TPicture* picture);
int MirrorVerticalDirectory(TPicture* picture);
int MirrorDiagonalDirectory(TPicture* picture);

// Target row i = source row 31 - i.
void ReverseTileRows(const Tile* source, Tile* target);
// Pixel x of every row goes to 31 - x.
void ReverseTileColumns(const Tile* source, Tile* target);
// ORs the transpose of the source into the target, which the caller has cleared.
void TransposeTile(const Tile* source, Tile* target);
// The same with the source's rows reversed first (a quarter turn), or with the transpose's rows
// reversed (three quarters): one pass where the two kernels would take two.
void ReverseRowsAndTransposeTile(const Tile* source, Tile* target);
void TransposeAndReverseRowsTile(const Tile* source, Tile* target);

// Transposes the header alone (sizes, resolutions, directory), moving no slot: the transpose of a
// picture whose slots are all alike, and one that needs no memory.
void MirrorDiagonaTPicturePanic(TPicture* picture);

// The transpose with its temporary directory picture secured beforehand, for callers that must
// be able to transpose back without a chance of failure. The temporary is made by
// AllocTransposeTemporary for the picture's current shape; the transpose consumes it and cannot
// fail. The picture must not record undo.
TPicture* AllocTransposeTemporary(const TPicture* picture);
void TransposeTPictureWith(TPicture* picture, TPicture* temporary);
