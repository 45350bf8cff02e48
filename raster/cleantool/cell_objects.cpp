#include "raster/cleantool/cell_objects.h"

#include <algorithm>
#include <cstring>

#include "raster/picture/block_pool.h"
#include "raster/picture/scratch_heap.h"

namespace {

constexpr std::int32_t kGrowthStep = 1000;

bool Grow(ObjectArray* array) {
  const std::int64_t capacity = std::int64_t(array->capacity) + array->step;
  if (capacity > INT32_MAX) return false;
  auto* items = static_cast<scObject**>(ScratchAlloc(std::size_t(capacity) * sizeof(scObject*)));
  if (items == nullptr) return false;
  if (array->items != nullptr) {
    std::memcpy(items, array->items, std::size_t(array->count) * sizeof(scObject*));
    HeapFree(RastScratchHeap, 0, array->items);
  }
  array->items = items;
  array->capacity = std::int32_t(capacity);
  return true;
}

}  // namespace

ObjectArray* GetObjectList(PageContext* context) {
  for (ObjectArray* array = context->arrayPool; array != nullptr; array = array->next) {
    if (array->inUse == 0) {
      array->inUse = 1;
      array->count = 0;
      return array;
    }
  }
  auto* array = static_cast<ObjectArray*>(ScratchAllocZeroed(1, sizeof(ObjectArray)));
  if (array == nullptr) return nullptr;
  array->step = kGrowthStep;
  array->inUse = 1;
  array->next = context->arrayPool;
  context->arrayPool = array;
  return array;
}

void ReleaseObjectList(ObjectArray* array) { array->inUse = 0; }

int GetCellObjects(const CellGrid* grid, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                   std::int32_t y2, std::int32_t margin, ObjectArray* array, int contained,
                   std::uint32_t classMask) {
  array->count = 0;
  const std::int64_t firstColumn = std::max<std::int64_t>((std::int64_t(x1) - margin) / grid->cellWidth, 0);
  const std::int64_t lastColumn = std::min<std::int64_t>(x2 / grid->cellWidth, grid->columns - 1);
  const std::int64_t firstRow = std::max<std::int64_t>((std::int64_t(y1) - margin) / grid->cellHeight, 0);
  const std::int64_t lastRow = std::min<std::int64_t>(y2 / grid->cellHeight, grid->rows - 1);
  for (std::int64_t cy = firstRow; cy <= lastRow; ++cy) {
    for (std::int64_t cx = firstColumn; cx <= lastColumn; ++cx) {
      for (scObject* o = grid->lists[cy * grid->columns + cx].head; o != nullptr; o = o->next) {
        if ((o->mark & ~classMask) != 0) continue;
        const bool taken = contained
                               ? o->xmin >= x1 && o->xmax <= x2 && o->ymin >= y1 && o->ymax <= y2
                               : o->xmin <= x2 && o->xmax >= x1 && o->ymin <= y2 && o->ymax >= y1;
        if (!taken) continue;
        if (array->count == array->capacity && !Grow(array)) return 0;
        array->items[array->count++] = o;
      }
    }
  }
  return 1;
}
