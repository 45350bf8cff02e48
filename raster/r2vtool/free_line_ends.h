// Free ends of thin lines run on to the last pixels of their strokes before a CAD run's records
// are handed out.
#pragma once

#include "raster/cr2vlib/database_handle.h"
#include "raster/picture/tpicture.h"

// A thin stroke whose end was cut off by a gap of a few pixels (a poor scan) leaves an end piece
// too small to be told from a speck, so it is never traced and the line stops short; and the
// centre-line of a thin stroke stops about a pixel inside its last pixels. Each free end of a
// thin line (pen up to 3 px, no line style) walks on along the line over the picture's pixels:
// it runs on over its own pixels, and across one cut of up to 3 px to an end piece of up to 4 px
// beyond which the line's way stays white (a dash or a dot of a dashed line has more beyond it).
// An end whose walk meets the ink of another record is not free and stays. The walk reads the
// traced picture and, where that is a smoothed copy, the scanned one too: smoothing clears an
// end piece of one pixel with the specks. Records in 1/1024 px; the pictures are only read.
void r2vReachFreeLineEnds(VrDatabaseHandle* handle, TPicture* traced, TPicture* scanned);
