// The skew of each half of a page from its text rows: an open book or a magazine spread holds
// two pages, side by side or one above the other, that the scanner may have turned apart. The
// rows of one measurement are kept in a record the measuring call owns, with where they lie,
// and the angle of each half is the weighted median of its rows.
#pragma once

#include <cstdint>

struct KeptRow {
  double angle;
  std::int32_t weight;
  double firstX, lastX, middleY;
};

// The rows kept and room to sort those of one half: two arrays of capacity entries each, which
// the owner provides; columns and rows are the page's extent in the rows' own axes (x along the
// rows).
struct RowHalves {
  KeptRow* kept;
  KeptRow* picked;
  std::int32_t capacity;
  std::int32_t count;
  std::int32_t columns, rows;
};

// The rows a record keeps at most; further rows are not kept.
constexpr std::int32_t kRowHalvesCapacity = 4096;

// Which halves of the page disagreed, in the rows' own axes.
enum class HalvesSplit { kNone, kSideBySide, kAboveEachOther };

// Forgets the rows kept and takes the page's extent.
void ResetRowHalves(RowHalves* halves, std::int32_t columns, std::int32_t rows);
// Keeps a row: its angle and weight as the skew clusters took them, the centres of its first and
// last member along it and its middle across.
void KeepRowForHalves(RowHalves* halves, double angle, std::int32_t weight, double firstX,
                      double lastX, double middleY);

// Whether two halves of the page, each with rows enough to measure it, differ in their skew by
// more than tolerance (radians) and by far more than their rows scatter: the left and the right
// half when hardly any row crosses the middle (pages side by side), or the upper and the lower
// half. Sorts the kept rows.
HalvesSplit RowHalvesDisagree(RowHalves* halves, double tolerance);
