// Dirt on a page: the loose specks of noisy areas, and what lies outside the page box (lid
// borders, frame lines, stray marks) as opposed to content that merely reaches beyond it.
#pragma once

#include <cstdint>

#include "raster/cleantool/page_context.h"
#include "raster/cleantool/text_row.h"

// Flags the cells of the noisy areas; answers how many (0 when the work pool cannot be made).
std::int32_t flagNoisyGrids(PageContext* context);
// Marks the loose objects of noisy cells as noise (class 64).
void NoiseScan(PageContext* context);
// Classifies what lies at and outside the page box; 1, or 0 for an empty page box.
std::int32_t BorderObjects(PageContext* context);
// Whether a row reaching out of the page box continues a row inside it.
std::int32_t RowJoinsNeighbour(PageContext* context, const TextRow* row);

// Objects whose larger side is below this count as specks in the cells' speck counters.
std::int32_t SpeckSize(std::int32_t dpi);
