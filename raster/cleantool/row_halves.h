// The skew of each half of a page from its text rows: an open book or a magazine spread holds
// two pages, side by side or one above the other, that the scanner may have turned apart. The
// rows of one measurement are kept (process-wide, from one reset to the next, like the skew
// clusters) with where they lie, and the angle of each half is the weighted median of its rows.
#pragma once

#include <cstdint>

// Forgets the rows kept; columns and rows are the page's extent in the rows' own axes (x along
// the rows).
void ResetRowHalves(std::int32_t columns, std::int32_t rows);
// Keeps a row: its angle and weight as the skew clusters took them, the centres of its first and
// last member along it and its middle across. Rows beyond a few thousand are not kept.
void KeepRowForHalves(double angle, std::int32_t weight, double firstX, double lastX, double middleY);

// Whether two halves of the page, each with rows enough to measure it, differ in their skew by
// more than tolerance (radians) and by far more than their rows scatter: the left and the right
// half when hardly any row crosses the middle (pages side by side), or the upper and the lower
// half.
bool RowHalvesDisagree(double tolerance);
