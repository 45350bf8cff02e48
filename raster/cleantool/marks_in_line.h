// Small marks judged with their neighbours: a mark in line with others of its thickness at a like
// spacing (the dashes and dots of a broken or dash-dot line, the letters of a word whichever way
// it reads) or standing off the end of a letter's stem (the dot of an i or a j, in any of the
// four orientations) is content, however small. The final erasure would take such marks for
// specks when no earlier pass claimed them; here they get the dotted class, which it keeps.
#pragma once

#include <cstdint>

#include "raster/cleantool/page_context.h"

// Marks the small marks in line or over a stem among the objects the final erasure would remove;
// answers how many it marked.
std::int32_t KeepMarksInLine(PageContext* context);
