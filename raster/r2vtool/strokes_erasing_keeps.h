// Strokes of letters that erasing would not take. Recognition traces a bold letter of a middling
// pen (too thin to hold a filled shape) as a few short arcs and lines; where one of them runs
// over the letter's counter or along its rim instead of down its stroke, erasing through the
// footprint takes little of the ink under it, and the entity would stand in the drawing over ink
// that stays: the stroke twice. Every written entity takes its own stroke's ink, or is not
// written and its ink stays as pixels. A short line, arc or circle of a bold pen (read in inches
// at the picture's resolution) whose centre-line runs off its ink somewhere and which lies mostly
// on a small piece of ink (no larger than a filled shape's largest, drawing_measures.h) holding
// no filled shape's core is judged by erasing that piece as erasing the page would (the page's
// ink about it, the short entities over it): one that would keep most of the ink under its pen
// over more than a quarter of its length is not handed out. The letter's other strokes are
// written as recognised. Letters touching their neighbours join into a larger piece: a short
// stroke of a bold pen there that runs off its ink is judged alone where the ink about it holds
// a filled shape's core (a letter of a pen that holds one), or where its pen is thick (a word's
// heavy letters merged at a fax's resolution, too few pixels for a core): erased in a window
// about it by every primitive reaching in, with filled shapes kept or taken whole as erasing the
// page does. A dropped stroke may leave the letter it drew with its neighbours undrawn, which
// erasing then leaves whole: the bold strokes beside it (on their ink or not) are judged in turn.
#pragma once

#include <vector>

#include "raster/picture/tpicture.h"
#include "raster/r2vtool/filled_shapes.h"

// Drops (kind 0) the short lines, arcs and circles among `primitives` lying mostly on a letter of
// `scanned` (the picture erasing will work on) whose ink erasing would not take. `scanned` is
// only read; a picture that cannot be made throws std::bad_alloc, which ends the run as a memory
// shortage.
void r2vDropStrokesErasingKeeps(std::vector<R2vPrimitive>& primitives, TPicture* scanned);

// Drops (kind 0) the arcs among `primitives` whose centre-line runs between two strokes of
// `scanned` (two close arcs a coarse scan merged into one ragged band, traced as one arc between
// them): erasing takes neither (conversion_footprint.h), so the arc is not handed out and both
// strokes stay as pixels. `scanned` is only read.
void r2vDropArcsTakingNoStroke(std::vector<R2vPrimitive>& primitives, TPicture* scanned);
