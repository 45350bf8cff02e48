// The erase of dark border and crease lines: the line bands of a lifted candidate are erased from
// the page while what is attached to them (text touching a border, crossing rules, corners,
// bulges of the line's edge) goes back.
#pragma once

#include <cstdint>

#include "raster/cleantool/active_area.h"

// Erases the candidate's line bands and puts the rest of its object back into the page; when
// the mask cannot be made the object goes back whole. 1 when the bands were erased.
std::int32_t EraseCreaseLines(PageContext* context, CreaseCandidate* candidate);
// Moves the lifted object back into the page whole.
void PutCandidateBack(PageContext* context, CreaseCandidate* candidate);
// Fills the box, clamped to the page, with the drawing colour; a box empty after clamping is not
// drawn (1).
std::int32_t ClearMaskBox(PageContext* context, const std::int32_t box[4], TPicture* picture);
