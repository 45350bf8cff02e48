// Whole-picture boolean operations, inversion and packing, tile slot by tile slot.
#pragma once

#include "raster/picture/tpicture.h"

int TPictureOrTPicture(TPicture* destination, TPicture* source, int consume);
int TPictureAndTPicture(TPicture* destination, TPicture* source, int consume);
int TPictureXorTPicture(TPicture* destination, TPicture* source, int consume);
int TPictureAndNotTPicture(TPicture* destination, TPicture* source, int consume);
int TPictureEqualsTPictureAndTPicture(TPicture* destination, TPicture* first, TPicture* second);
int NotTPicture(TPicture* picture);
void PackWhiteTPicture(TPicture* picture);
void PackBlackTPicture(TPicture* picture);
int TPictureAndTile(TPicture* picture, const Tile* pattern);
