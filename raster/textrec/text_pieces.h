// Characters drawn in several pieces (the dot of i and j, the dots of : and ;, the bars of = and
// the plus and bar of ±, the rings and stroke of %) joined into one character before
// classification.
#pragma once

#include "raster/textrec/text_characters.h"

// Joins every thin piece to the piece it stands over, under or beside across its thin side:
// the two must overlap across that side by half the narrower of them, lie no further apart than
// about half the usual character size, and together stay within a character's size. A piece
// enclosed by another's box with room on every side (the dot of a dotted zero) joins it, and so do
// two rings of like size lying diagonally from each other that both touch the box of a longer
// stroke (a per cent sign). The usual size is the upper quartile of the larger box sides of the
// pieces inside the size range; pieces outside the range (specks) take no part.
// The joined character takes the place of its first piece.
// On a picture whose edges were ragged, a piece whose box lies within another's box grown by two
// pixels is a bit of that character cut off by flipped pixels, and is joined to it as well; so is
// a piece of at most 0.4 times the usual size whose box touches or overlaps the box of a piece of
// at least 0.6 times it, or lies across the line from such a piece (over it, upright) within
// its extent along the line and at most 0.6 times the usual size away (a dot over a letter),
// joined to the nearest such letter only.
// 1, or 0 after reporting when memory runs out (the list is then unchanged).
int textJoinPieces(TextChar** list, int minSize, int maxSize, bool ragged = false);
