// Straight lines, arcs and circles kept on their strokes' ink before a CAD run's records are
// handed out.
#pragma once

#include "raster/cr2vlib/database_handle.h"
#include "raster/picture/tpicture.h"

// A line's or an arc's centre-line runs over its stroke: every point of it lies within half its
// pen and a pixel of a black pixel of the traced or the scanned picture. A record that strays off
// its ink (a wedge of lines from an accent into empty paper, a hook beyond a short dash, a line
// joining letters of two text rows across the white between them, an arc fitted to the wrong
// ink) is drawn back to its ink: a white stretch inside it stays only across a scan's cut, or
// where the joining passes bridge a gap (at most gapLimit pixels) with ink at least three times
// as long on both sides, all the gaps a line bridges adding up to no more than gapLimit unless its
// ink is a dashed line's (dashes standing alone, not the stems of figures stacked in a column,
// r2vReadStems). A line over such stems keeps each stem as a part of its own, bridging no white
// between two of them nor a rule crossing there. A line keeps its longest part on ink, and its
// other parts at least four pens and 8 px long become lines of their own; an arc keeps its longest
// part on its circle when that is at least half of it, and is dropped otherwise. A record left
// shorter than its pen is no longer handed out, and its pixels stay in the picture. A circle whose
// ring runs over white paper
// farther than a scan's cut (a nearly complete arc the joining closed across its gap) is reopened
// there into its arc, which is then kept on its ink as the others are. Beyond the picture's
// pixels there is no ink, and a line's end left there moves into it. Records with a line style run over their gaps
// by design and stay as they are, unless their dashes are the stems of figures stacked in a
// column (r2vReadStems): those are kept on their ink as plain lines. With gap bridging on
// (gapLimit above 0), two lines of one pen that a scan's single cut broke apart (each at least
// four pens and 8 px long, on one axis, the way between them on ink but for that cut, no further
// piece beyond either one's other end) are joined into the longer one. Records in 1/1024 px; the pictures are only read.
void r2vKeepLinesOnInk(VrDatabaseHandle* handle, TPicture* traced, TPicture* scanned,
                       int gapLimit);
