// The outline of the black regions of a picture: every black pixel with a white pixel across one
// of its four sides. Pixels outside the tile grid count as black, so nothing is marked because of
// the picture's border; the padding of the last tile row and column takes part as it is stored.
#pragma once

#include "raster/picture/tpicture.h"

// Clears edge and draws into it the outline of work (whose tile grid edge must cover); work is
// not changed. Answers 1; 0 when a picture is null or too small (nothing changed or reported),
// or when a tile for the edge picture cannot be had (after AbandonEdgeTPicture).
int EdgeTPicture(TPicture* current, TPicture* work, TPicture* edge);
// The failure path: work's content goes back into current; only once that has succeeded are the
// work and edge pictures cleared, so a failing OR leaves work as it was.
void AbandonEdgeTPicture(TPicture* current, TPicture* work, TPicture* edge);
