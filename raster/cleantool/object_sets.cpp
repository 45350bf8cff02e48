#include "raster/cleantool/object_sets.h"

#include <algorithm>
#include <cstdint>

#include "raster/cr2vlib/resolution_guard.h"
#include "raster/rastedit/rast_drawing.h"
#include "raster/rastedit/rast_graphics_context.h"
#include "raster/rastedit/rast_images.h"
#include "raster/rastedit/rast_transforms.h"
#include "raster/picture/scratch_heap.h"

namespace {

// The cell side is the resolution divided by this tuning word.
constexpr std::int32_t kCellDivisor = 5;

void ScratchFree(void* block) {
  if (block != nullptr && RastScratchHeap != nullptr) HeapFree(RastScratchHeap, 0, block);
}

void ReleaseObjects(scObjectSet* set) {
  FreeGrabResult(set->grab);
  ScratchFree(set->array);
  set->grab = nullptr;
  set->array = nullptr;
  set->objects = nullptr;
  set->largeObjects = nullptr;
  set->count = 0;
}

void FreeOneSet(scObjectSet* set) {
  ReleaseObjects(set);
  if (set->level != 0 && set->picture != nullptr) rastFreeImage(set->picture);
  ScratchFree(set);
}

scObjectSet* NewSetRecord(TPicture* picture, std::int32_t level) {
  auto* set = static_cast<scObjectSet*>(ScratchAllocZeroed(1, sizeof(scObjectSet)));
  if (set == nullptr) return nullptr;
  set->picture = picture;
  set->level = level;
  return set;
}

scObjectSet* LowestLevel(scObjectSet* set) {
  while (set->prev != nullptr) set = set->prev;
  return set;
}

// The boxes of the character-sized objects of the set, drawn filled into a new white picture.
TPicture* CharacterBoxPicture(scObjectSet* set) {
  TPicture* boxes = rastAllocRegisterImage(set->picture);
  if (boxes == nullptr) return nullptr;
  const std::int32_t upper = std::int32_t(SetResolution(set) * 0.5);
  const GraphicsContext black{1, 0, 1};
  for (std::int32_t i = 0; i < set->count; ++i) {
    const scObject* o = set->array[i];
    const bool sized = (o->height >= 10 && o->height < upper) || (o->width >= 10 && o->width < upper);
    if (o->mark != 0 || !sized) continue;
    const geoBox box{double(o->xmin), double(o->ymin), double(o->xmax), double(o->ymax)};
    if (rastDrawFilledRectangle(boxes, &box, &black) != 1) {
      rastFreeImage(boxes);
      return nullptr;
    }
  }
  return boxes;
}

}  // namespace

double SetResolution(const scObjectSet* set) {
  return GuardedResolution(set->picture != nullptr ? double(set->picture->columnDpi) : 0.0);
}

scObjectSet* NewObjectSet(TPicture* picture, std::int32_t level) {
  if (picture == nullptr) return nullptr;
  scObjectSet* set = NewSetRecord(picture, 0);
  if (set == nullptr) return nullptr;
  if (GrabObjectSetLevel(set) == 0 || AddObjectSetLevel(set, level) == nullptr) {
    FreeObjectSets(set);
    return nullptr;
  }
  return set;
}

scObjectSet* AddObjectSetLevel(scObjectSet* set, std::int32_t level) {
  scObjectSet* p = LowestLevel(set);
  while (p->next != nullptr && p->next->level < level) p = p->next;
  if (p->level == level) return p;
  if (p->next != nullptr && p->next->level == level) return p->next;
  const std::int32_t k = level - p->level;
  if (k <= 0 || k > 30) return nullptr;
  const double factor = 1.0 / double(std::int64_t(1) << k);
  TPicture* reduced;
  if (level == 2) {
    TPicture* boxes = CharacterBoxPicture(p);
    if (boxes == nullptr) return nullptr;
    reduced = rastScaleImage(boxes, factor, factor, 0);
    // A failed reduction leaves the box picture with us.
    if (reduced == nullptr) rastFreeImage(boxes);
  } else {
    reduced = rastScaleImage(p->picture, factor, factor, 1);
  }
  if (reduced == nullptr) return nullptr;
  scObjectSet* added = NewSetRecord(reduced, level);
  if (added == nullptr) {
    rastFreeImage(reduced);
    return nullptr;
  }
  added->prev = p;
  added->next = p->next;
  if (p->next != nullptr) p->next->prev = added;
  p->next = added;
  GrabObjectSetLevel(added);
  return added;
}

int GrabObjectSetLevel(scObjectSet* set) {
  if (set->grab != nullptr) ReleaseObjects(set);
  scGrabResult* grab = GrabPictureObjects(set->picture);
  if (grab == nullptr) return 0;
  set->grab = grab;
  set->count = grab->count;
  set->objects = grab->objects;
  if (grab->count > 0) {
    set->array = static_cast<scObject**>(ScratchAllocZeroed(std::size_t(grab->count), sizeof(scObject*)));
    if (set->array == nullptr) {
      ReleaseObjects(set);
      return 0;
    }
    std::int32_t i = 0;
    for (scObject* o = grab->objects; o != nullptr; o = o->next) set->array[i++] = o;
  }
  const std::int32_t l = set->level;
  if (l > 0) {
    const std::int32_t add = (1 << l) - 1;
    for (scObject* o = grab->objects; o != nullptr; o = o->next) {
      o->xmin <<= l;
      o->ymin <<= l;
      o->xmax = (o->xmax << l) + add;
      o->ymax = (o->ymax << l) + add;
      o->mass = std::int32_t(std::min<std::int64_t>(std::int64_t(o->mass) << (2 * l), INT32_MAX));
      o->width = o->xmax - o->xmin + 1;
      o->height = o->ymax - o->ymin + 1;
      o->seedColumn <<= l;
    }
  }
  return 1;
}

scObjectSet* FindObjectSetLevel(scObjectSet* set, std::int32_t level) {
  while (set->level < level && set->next != nullptr) set = set->next;
  while (set->level > level && set->prev != nullptr) set = set->prev;
  return set;
}

void FreeObjectSetLevel(scObjectSet* set) {
  if (set == nullptr) return;
  if (set->prev != nullptr) set->prev->next = set->next;
  if (set->next != nullptr) set->next->prev = set->prev;
  FreeOneSet(set);
}

void FreeObjectSets(scObjectSet* set) {
  if (set == nullptr) return;
  set = LowestLevel(set);
  while (set != nullptr) {
    scObjectSet* next = set->next;
    FreeObjectSetLevel(set);
    set = next;
  }
}

void ObjectSetStatistics(scObjectSet* set, std::int32_t level, int includeLarge,
                         ObjectSetCounters* counters) {
  *counters = ObjectSetCounters{};
  const double dpi = SetResolution(set);
  const std::int32_t h = std::max(std::int32_t(dpi / 20), 1);
  const std::int32_t f = 2 * h;
  const std::int32_t g = std::int32_t(dpi) / 2;
  const scObjectSet* source = FindObjectSetLevel(set, level);
  if (source->level != level) return;
  for (std::int32_t i = 0; i < source->count; ++i) {
    const scObject* o = source->array[i];
    if (o->mark != 0 && o->mark != 16) continue;
    if (o->width < g && o->height < g) {
      if (o->width < h || o->height < h) continue;
      counters->smallMass += o->mass;
      int shape = -1;
      if (o->width > o->height + h) {
        shape = 0;
      } else if (o->height > o->width + h) {
        shape = 1;
      } else if (o->width >= f || o->height >= f) {
        shape = 2;
      }
      if (shape < 0) continue;
      ++counters->count[shape];
      counters->mass[shape] += o->mass;
      counters->outline[shape] += o->boundaryLength;
    } else if (includeLarge) {
      const std::int32_t longer = std::max(o->width, o->height);
      const std::int32_t shorter = std::max(std::min(o->width, o->height), 1);
      if (longer / shorter > 8 || o->mass < std::int64_t(o->width) * o->height / 2) {
        counters->largeMass += o->mass;
      }
    }
  }
}

int ObjectSetOrientation(scObjectSet* set, std::int32_t level) {
  set->orientation = 1;
  set->verticalText = 0;
  ObjectSetCounters counters;
  ObjectSetStatistics(set, level, 1, &counters);
  set->graphics = counters.largeMass > counters.smallMass / 2 ? 1 : 0;
  if (level != 2) return set->orientation;
  const std::int64_t wide = counters.count[0], tall = counters.count[1], square = counters.count[2];
  if (square > tall && square > wide) set->orientation = 2;
  if (tall > wide) set->verticalText = 1;
  return set->orientation;
}

int BuildCellGrid(scObjectSet* set, int transposed, std::int32_t minimumHeight,
                  std::int32_t maximumSize, CellGrid* grid) {
  const std::int32_t cell = std::max(std::int32_t(SetResolution(set)) / kCellDivisor, 1);
  const std::int64_t extentX = transposed ? set->picture->rows : set->picture->columns;
  const std::int64_t extentY = transposed ? set->picture->columns : set->picture->rows;
  const std::int64_t columns = std::max<std::int64_t>((extentX + cell - 1) / cell, 1);
  const std::int64_t rows = std::max<std::int64_t>((extentY + cell - 1) / cell, 1);
  auto* lists = static_cast<CellList*>(ScratchAllocZeroed(std::size_t(columns * rows), sizeof(CellList)));
  if (lists == nullptr) return 0;
  *grid = CellGrid{cell, cell, std::int32_t(columns), std::int32_t(rows), std::int32_t(columns * rows), lists};
  set->largeObjects = nullptr;
  scObject* o = set->objects;
  while (o != nullptr) {
    scObject* next = o->next;
    if (o->height < minimumHeight) {
      o->next = o->prev = nullptr;
    } else if (o->height < maximumSize && o->width < maximumSize) {
      const std::int64_t cx = std::min<std::int64_t>(std::max(o->xmin, 0) / cell, columns - 1);
      const std::int64_t cy = std::min<std::int64_t>(std::max(o->ymin, 0) / cell, rows - 1);
      CellList* list = &lists[cy * columns + cx];
      o->next = list->head;
      if (list->head != nullptr) list->head->prev = o;
      o->prev = reinterpret_cast<scObject*>(list);
      list->head = o;
    } else {
      o->next = set->largeObjects;
      if (set->largeObjects != nullptr) set->largeObjects->prev = o;
      o->prev = nullptr;
      set->largeObjects = o;
    }
    o = next;
  }
  set->objects = nullptr;
  return 1;
}

void FreeCellGrid(CellGrid* grid) {
  ScratchFree(grid->lists);
  grid->lists = nullptr;
}

void UnlinkCellObject(scObject* object) {
  // A cell list's head sits where an object's next link sits, so the previous element's first
  // word is the link to rewrite either way.
  if (object->prev != nullptr) *reinterpret_cast<scObject**>(object->prev) = object->next;
  if (object->next != nullptr) object->next->prev = object->prev;
  object->next = object->prev = nullptr;
}

void SmoothHistogramPeaks(std::int32_t* histogram, std::int32_t* buffer, std::int32_t n,
                          std::int32_t g) {
  for (std::int32_t j = 0; j < n; ++j) buffer[j] = 0;
  if (n > 2 * g) {
    std::int64_t sum = 0;
    for (std::int32_t j = 0; j <= 2 * g; ++j) sum += histogram[j];
    for (std::int32_t j = g; j <= n - 1 - g; ++j) {
      buffer[j] = std::int32_t(sum);
      if (j + g + 1 < n) sum += histogram[j + g + 1] - histogram[j - g];
    }
  }
  for (std::int32_t j = 0; j < n; ++j) histogram[j] = 0;
  std::int32_t previous = -1, start = 0;
  bool rising = false;
  for (std::int32_t i = 0; i < n; ++i) {
    if (buffer[i] > previous) {
      rising = true;
      start = i;
    } else if (buffer[i] < previous && rising) {
      histogram[start + (i - start) / 2] = previous;
      rising = false;
    }
    previous = buffer[i];
  }
}

std::int32_t TakeHistogramPeak(std::int32_t* histogram, std::int32_t n, std::int32_t* value) {
  std::int32_t best = 0;
  for (std::int32_t i = 1; i < n; ++i) {
    if (histogram[i] >= histogram[best]) best = i;
  }
  *value = n > 0 ? histogram[best] : 0;
  if (n > 0) histogram[best] = 0;
  return *value == 0 ? 0 : best;
}
