// Line ends run on to where their strokes end, or to the centre-line of the stroke they run
// into, before a CAD run's records are handed out.
#pragma once

#include "raster/cr2vlib/database_handle.h"
#include "raster/picture/tpicture.h"

// A line end stops short of where its stroke ends in three ways. A thin stroke whose end was cut
// off by a gap of a few pixels (a poor scan) leaves an end piece too small to be told from a speck,
// so it is never traced; the centre-line of a thin stroke stops about a pixel inside its last
// pixels; and a stem meeting a bar at a narrow angle runs alongside it, merged with it, so its
// centre-line stops 10 to 20 px before the bar. Each end of a line with no line style walks on
// along the line over the picture's pixels. Where its way runs over black pixels (with one or two
// short cuts: half a pen, at least 4 px) into the ink of a straight record crossing it at 10
// degrees or more, within the stretch a stroke of its pen runs merged with a bar at 20 degrees
// (two pens over the angle's sine, at least 24 px), the end moves to that record's centre-line.
// Where it meets no other ink, the end of a thin line (pen up to 3 px up to 400 dpi, the same
// share of an inch at finer resolutions: the resolution in dots per inch) runs on over its own
// pixels (a pen and one at most), and across one cut to an end piece of up to two pens (at least
// 6 px) beyond which the line's way stays white for two pens (a dash or a dot of a dashed line has
// more beyond it) and which holds as many pixels as the stroke holds across (fewer are a speck). The walk reads the traced picture and, where that is a smoothed copy, the
// scanned one too: smoothing clears an end piece of one pixel with the specks. After the walks, two
// pieces of one pen whose ends stand together with black between them, running on in one direction
// (one line cut at a crossing), join into one line; and a line takes over a piece of its pen beyond
// a narrow junction whose far end lies on the line while its near part, inside the stretch merged
// with the other stroke, was drawn aside. An arc's end with no other record within its walk (32 px
// at the most) walks on along its circle by the same rules for its pen and meets no other ink. Records in 1/1024 px; the pictures are only read.
void r2vReachFreeLineEnds(VrDatabaseHandle* handle, TPicture* traced, TPicture* scanned,
                          int resolution);
