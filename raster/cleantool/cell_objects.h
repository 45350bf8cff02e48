// Which objects of given classes lie inside, or touch, a box of the page: the cell grid answers
// into pooled result arrays, so that the many short queries of a page allocate almost nothing.
#pragma once

#include <cstdint>

#include "raster/cleantool/object_sets.h"
#include "raster/cleantool/page_context.h"

// One pooled result array; arrays and item blocks live in the scratch heap and go with it.
struct ObjectArray {
  ObjectArray* next;
  std::int32_t inUse;
  std::int32_t capacity;
  std::int32_t count;
  std::int32_t step;
  scObject** items;
};

// A free array of the context's pool (a new one at the pool's head when none is free), in use
// and empty; null when memory runs out.
ObjectArray* GetObjectList(PageContext* context);
// Gives the array back to the pool; its items stay readable until it is taken again.
void ReleaseObjectList(ObjectArray* array);
// The objects whose class bits all lie in the mask and that lie inside the box (contained) or
// overlap it, in visiting order; the margin widens the searched cells to the left and upwards.
// 1, or 0 when the array cannot grow (it keeps what it gathered).
int GetCellObjects(const CellGrid* grid, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                   std::int32_t y2, std::int32_t margin, ObjectArray* array, int contained,
                   std::uint32_t classMask);
