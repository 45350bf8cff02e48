// Text rows of a page: chains of character-sized objects along one band. Areas where text boxes
// merge on a reduced mask give the blocks; the character heights of the page give the sizes;
// rows are traced from seeds, cell by cell, in both orientations, and vertical rows are stored
// transposed so that every row runs along x.
#pragma once

#include <cstdint>

#include "raster/cleantool/page_context.h"
#include "raster/cleantool/text_row.h"

// Classes that tracing may take, besides 0.
constexpr std::uint32_t kTracingClassMask = kClassDotted;
// Set in an object's class while a trace holds it.
constexpr std::uint8_t kInTraceBit = 1;

// Row list, row count and row array of the page; 1, or 0 when memory ran out (rows made so far
// stay in the list).
int BuildTextRows(PageContext* context);

// The steps, each answering 1 or 0 for a memory shortage unless said otherwise.
// Paints the boxes of the text-sized objects, reduces the picture and grabs the row and block
// areas into the context's rows-mask sets.
int MakeRowsMask(PageContext* context);
// How many times the rows mask halves the page for its resolution; a page must be at least
// 2 to that power pixels on each side for its rows to be found.
std::int32_t RowsMaskLevel(std::int32_t dpi);
// The twelve character-height statistics of the page.
int SetRowStatistics(PageContext* context);
// 4 text-like, 5 other, 6 sparse frame.
int ClassifyRowObject(const PageContext* context, const scObject* object);
// Visits the blocks by decreasing mass and seeds rows inside each; answers 1 also when it stops
// for want of an object list.
int FindAreaRows(PageContext* context);
int SeedAreaRows(PageContext* context, scObject* area, int horizontal);
// Traces a row from the seed and files it at the head of the row list; the row, or null.
TextRow* TraceRow(PageContext* context, scObject* seed, int horizontal);
// One trace along x (or y) into the record; the number of significant members (0 on failure)
// and, in closePairs, how many of them follow their predecessor closely.
std::int32_t TraceRowHorizontal(PageContext* context, TextRow* row, scObject* seed,
                                std::int32_t* closePairs);
std::int32_t TraceRowVertical(PageContext* context, TextRow* row, scObject* seed,
                              std::int32_t* closePairs);
// Body height and the two text lines of a row in row coordinates.
int SetRowLines(PageContext* context, TextRow* row);
