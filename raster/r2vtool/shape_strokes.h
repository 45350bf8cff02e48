// Strokes of bold letters that erasing leaves whole. Erasing a conversion takes a filled shape
// whole where the entities draw it and leaves it whole otherwise (filled_shapes_whole.h). A bold
// letter that recognition traced only in part (a few short arcs and lines across it, its other
// strokes never handed out) keeps its filled part whole, and those arcs and lines would stand in
// the drawing over ink that stays: the letter twice, or cut between what its entities take and
// what stays. A bold letter is written whole or not at all: a line, an arc or a circle more than
// half of whose ink lies on small pieces of ink (no larger than the largest filled shape of
// drawing_measures.h: a letter, a dot, a head standing alone) holding a filled shape left whole
// is not handed out, and the letter stays as pixels. A staff line, a stem, a curve or a wire
// through a note head or a marker joins it into a larger piece: such a stroke is handed out,
// however much of it lies in the shape. Each letter is decided as erasing decides its filled
// shapes, by the bodies and solids of all the entities over it. A larger shape (a beam, a clef, a
// brace, a headline letter) that the entities reach into but do not draw is left whole too: a
// stroke of any length more than half of whose ink lies on it is not handed out. So is one over
// a heavy letter whose core spans more than half the largest shape, left whole where touching
// letters join it into a piece larger than a letter.
#pragma once

#include <vector>

#include "raster/picture/tpicture.h"
#include "raster/r2vtool/filled_shapes.h"

// Drops (kind 0) the lines, arcs and circles among `primitives` that stand for part of a bold
// letter or a large filled shape of `scanned` (the picture erasing will work on) left whole. `scanned` is only read; a
// picture that cannot be made throws std::bad_alloc, which ends the run as a memory shortage.
void r2vDropStrokesOfShapesLeftWhole(std::vector<R2vPrimitive>& primitives, TPicture* scanned);

// Takes the bodies of the short strokes `dropped` (lines, arcs and circles within twice a
// letter's size, as they were) out of `bodies`, which holds them and those of `primitives`, given
// `others`: the bodies of all but the short strokes, pictures of `scanned`'s size. In a box about
// each dropped stroke, as far as its body reaches, `bodies` is given back what `others` holds and
// the short strokes of `primitives` reaching into a box are drawn again (`solids` as drawing
// entities asks; short strokes draw none): `bodies` then holds what drawing `others` and the
// short strokes of `primitives` afresh gives. A picture that cannot be drawn into throws
// std::bad_alloc.
void r2vTakeOutShortStrokeBodies(TPicture* bodies, TPicture* solids, const TPicture* others,
                                 const std::vector<R2vPrimitive>& primitives,
                                 const std::vector<R2vPrimitive>& dropped, const TPicture* scanned);
