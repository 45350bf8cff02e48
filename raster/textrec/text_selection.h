// Text selection among the strokes of a drawing: the pixels along a line the user drew through
// some text (in a band as wide as the largest character) or inside a window are split into the
// characters, which move into the selection picture, and the long lines, arcs and circles of the
// drawing, which stay in the working picture. Characters cut by the band's or window's border
// stay in the working picture too.
//
// Both entries take the engine's graphics context (its colour becomes black, its line width the
// last stroke's), working picture, two scratch pictures (white on entry) and selection picture,
// and answer an engine status: 0 done (also for an empty region), 7 a step failed, 27 out of
// memory. On 7 and 27 every picture holds what it held before. They must run inside a counted
// engine call (the scratch heap holds the polygon and the collected strokes).
#pragma once

#include "raster/picture/tpicture.h"
#include "raster/rastedit/rast_graphics_context.h"
#include "raster/rastedit/redit_records.h"

int textSelectLine(const reditTextLine* record, GraphicsContext* context, TPicture* work,
                   TPicture* scratchA, TPicture* scratchB, TPicture* selection);
int textSelectWindow(const reditTextWindow* record, GraphicsContext* context, TPicture* work,
                     TPicture* scratchA, TPicture* scratchB, TPicture* selection);

// The entity callback of the raster-to-vector run while a selection runs: keeps lines (kind 1),
// arcs (2) and circles (3) in whole pixels. 0, or 27 when the scratch heap is exhausted.
int textCollectPrimitive(int kind, void* data);
