// Thick lines running on to the end of their stroke's ink.
#pragma once

#include <vector>

#include "raster/picture/tpicture.h"
#include "raster/r2vtool/filled_shapes.h"

// Recognition may end a thick bar (four pens long or more) (a beam, a bar) well short of where its stroke ends: where
// the stroke ends on another, thinner one (a beam on a stem) the centre-line turns into the
// other stroke a pen or two before the corner, and a hand-drawn bar that bends a little or has
// a bump on its edge may be traced as two lines, the last a nub stopping a pen or more short.
// The stroke's end is then ink no entity stands for, and erasing takes it with the rest of the
// filled stroke. A bar is a thick line and the lines it runs on through end to end (pens alike,
// each turning off the one before by no more than 30 degrees) reaching four pens; where no other
// thick line meets either end (a stroke on its own, no piece of a corner or a junction), the run
// beyond the end counts toward the four pens. An end where the bar runs on in another of its
// lines is a joint and stays; the bar leaves its end the way its lines run over the last two
// pens. Where the stroke runs on beyond a line's end that way at its full width (the ink through
// the axis spans the pen but for a scan's ragged edge pixel and a pixel of rounding each side,
// and a tenth of the pen where a felt pen's width wanders) and no other primitive lies over the
// point the line would end at, the line runs on until its round end reaches the last such
// reading. The picture is only read; records in 1/1024 px.
void r2vRunThickLinesToTheirInkEnds(std::vector<R2vPrimitive>& primitives, const TPicture* picture);

// Recognition ends a thick stroke's lines where thin strokes cross it (staff lines through a
// clef's slanting stroke), and where two crossings lie close the stretch between them may be
// never traced: its ink is then erased with the filled shape while no entity stands for it.
// Where the stroke runs at its full width (see above) from one thick line's or arc's end to
// another's within kLongestBridge pens (the larger), straight or, where it bends, through the
// middle of its ink across the way's middle, turning off the way each leaves its end by no more
// than 60 degrees, and no thick primitive lies over the way beyond the two ends' round ends,
// lines of the smaller pen join the two ends. Each end is joined once, to the nearest such end.
// The picture is only read; records in 1/1024 px.
void r2vBridgeThickStrokesAtCrossings(std::vector<R2vPrimitive>& primitives,
                                      const TPicture* picture);
