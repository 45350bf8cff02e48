// Whole-picture boolean operations, inversion and packing, tile slot by tile slot.
#pragma once

#include "raster/picture/tpicture.h"

// destination := destination OR / AND / XOR / AND NOT source, over the tiles both pictures have
// (a larger destination keeps the rest; the pictures should have one size). New tiles come from
// the destination's pool, never shared with the source; while the destination records undo,
// each changed slot's first change goes to its journal. With consume set the source is emptied
// on the way, slot by slot: its tiles go back to its own pool and it ends white.
// Answers 1. Answers 0 with error 4, before changing anything, when asked to consume a source
// that records undo; 0 with error 1 when a tile cannot be had: the slots combined (and
// consumed) before it stay so, the slot being changed and everything after it stay as they were.
int TPictureOrTPicture(TPicture* destination, TPicture* source, int consume);
int TPictureAndTPicture(TPicture* destination, TPicture* source, int consume);
int TPictureXorTPicture(TPicture* destination, TPicture* source, int consume);
int TPictureAndNotTPicture(TPicture* destination, TPicture* source, int consume);
// destination := first AND second, for a destination the caller has just cleared: its slots are
// overwritten, not given back. Neither input changes. Answers 1; 0 with error 4 while the
// destination records undo; 0 with error 1 when a tile cannot be had, the destination then
// cleared.
int TPictureEqualsTPictureAndTPicture(TPicture* destination, TPicture* first, TPicture* second);
// Inverts every pixel, the padding beyond the last row and column included. Answers 1. While
// the picture records undo every slot is journalled and inverted tiles are new ones; when one
// cannot be had the answer is 0 with error 1 and every pixel is as it was.
int NotTPicture(TPicture* picture);
// Turns every tile that is all white (all black) into the white (black) marker and gives the tile
// back to the pool; a slot's journal mark stays while the picture records undo. Pixels do not
// change, so nothing is journalled.
void PackWhiteTPicture(TPicture* picture);
void PackBlackTPicture(TPicture* picture);
// picture := picture AND the pattern repeated in every tile, journalled like the operations
// above. Answers 1; 0 with error 1 when a tile cannot be had, the slots before it done and the
// rest as they were. The pattern is only read.
int TPictureAndTile(TPicture* picture, const Tile* pattern);
