// Straight lines kept on their strokes' ink before a CAD run's records are handed out.
#pragma once

#include "raster/cr2vlib/database_handle.h"
#include "raster/picture/tpicture.h"

// A line's centre-line runs over its stroke: every point of it lies within half its pen and a
// pixel of a black pixel of the traced or the scanned picture. A line that strays off its ink (a
// wedge of lines from an accent into empty paper, a hook beyond a short dash, a line joining
// letters of two text rows across the white between them) is drawn back to its ink: ends over
// white paper move back to the last point on ink, and a white stretch inside the line stays only
// where the joining passes bridge a gap (at most gapLimit pixels, with ink on both sides at least
// twice as long); otherwise the line keeps its longest part on ink. A line left shorter than its
// pen is no longer handed out, and its pixels stay in the picture; beyond the picture's pixels
// there is no ink, and an end left there moves into it. Lines with a line style run over their
// gaps by design and stay as they are. Records in 1/1024 px; the pictures are only read.
void r2vKeepLinesOnInk(VrDatabaseHandle* handle, TPicture* traced, TPicture* scanned,
                       int gapLimit);
