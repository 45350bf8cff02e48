#include "raster/cleantool/page_layout.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

bool QualifiesBySize(const scObject* o, std::int32_t t) {
  return (o->height >= t && o->width >= t / 2) || (o->width >= t && o->height >= t / 2);
}

bool IsSolid(const scObject* o, std::int64_t elongation) {
  return o->mass > std::int64_t(o->width) * o->height / 2 &&
         std::max(o->width, o->height) < elongation * std::min(o->width, o->height);
}

// The objects of class 0 wholly inside the picture become its members, leave their cells and go
// to the page's member list; every other object met in those cells is unclassified again.
void TakePictureMembers(PageContext* c, const scObject* picture) {
  const CellGrid& grid = c->grid;
  if (grid.lists == nullptr) return;
  const std::int32_t firstColumn = std::max(picture->xmin / grid.cellWidth, 0);
  const std::int32_t lastColumn = std::min(picture->xmax / grid.cellWidth, grid.columns - 1);
  const std::int32_t firstRow = std::max(picture->ymin / grid.cellHeight, 0);
  const std::int32_t lastRow = std::min(picture->ymax / grid.cellHeight, grid.rows - 1);
  for (std::int32_t r = firstRow; r <= lastRow; ++r) {
    for (std::int32_t k = firstColumn; k <= lastColumn; ++k) {
      scObject* o = grid.lists[std::int64_t(r) * grid.columns + k].head;
      while (o != nullptr) {
        scObject* next = o->next;
        if (o->mark == kClassNone && o->xmin >= picture->xmin && o->xmax <= picture->xmax &&
            o->ymin >= picture->ymin && o->ymax <= picture->ymax) {
          o->mark = kClassKept;
          UnlinkCellObject(o);
          o->prev = nullptr;
          o->next = c->pictureMembers;
          c->pictureMembers = o;
        } else {
          o->mark = kClassNone;
        }
        o = next;
      }
    }
  }
}

template <typename Box>
void Transpose(Box* box) {
  std::swap(box->xmin, box->ymin);
  std::swap(box->xmax, box->ymax);
  std::swap(box->width, box->height);
}

bool HasThickTextRow(const PageContext* c, const TextColumn* column) {
  for (const TextRegion* region = column->regions; region != nullptr; region = region->next) {
    for (const TextRow* row = region->rows; row != nullptr; row = row->next) {
      if (row->horizontal != 1 || row->nbig <= 3) continue;
      std::int32_t thick = 0;
      for (const scObject* m = row->members; m != nullptr; m = m->next)
        if (m->height >= c->rowStatistics[kCharLow] && m->mpRatio >= c->thickStroke) ++thick;
      if (thick > 2) return true;
    }
  }
  return false;
}

void RemoveRegion(PageContext* c, TextRegion* region) {
  if (region->prev != nullptr) region->prev->next = region->next;
  else c->regions = region->next;
  if (region->next != nullptr) region->next->prev = region->prev;
  region->next = region->prev = nullptr;
  --c->regionCount;
}

void AddToColumn(TextColumn* column, TextRegion* region) {
  region->next = column->regions;
  if (column->regions != nullptr) column->regions->prev = region;
  column->regions = region;
  ++column->regionCount;
  column->xmin = std::min(column->xmin, region->xmin);
  column->xmax = std::max(column->xmax, region->xmax);
  column->ymin = std::min(column->ymin, region->ymin);
  column->ymax = std::max(column->ymax, region->ymax);
}

// The nearest fitting region above or below the column; null when there is none.
TextRegion* NearestRegion(const PageContext* c, const TextColumn* column, std::int32_t wx0,
                          std::int32_t wx1, std::int32_t tolerance, bool above) {
  TextRegion* best = nullptr;
  for (TextRegion* r = c->regions; r != nullptr; r = r->next) {
    if (r->transposed != column->transposed || r->rowCount <= 1) continue;
    if (std::abs(r->width - column->width) >= tolerance) continue;
    if (r->xmin < wx0 || r->xmax > wx1) continue;
    if (above ? r->ymax >= column->ymin : r->ymin <= column->ymax) continue;
    if (best == nullptr || (above ? r->ymax > best->ymax : r->ymin < best->ymin)) best = r;
  }
  return best;
}

}  // namespace

void TransposeObject(scObject* object) {
  Transpose(object);
  object->orientation ^= 1;
}

bool NearPageBox(const PageContext* c, const scObject* o) {
  const std::int32_t qw = o->width >> 2, qh = o->height >> 2;
  return c->boxXmin - o->xmin < qw && o->xmax - c->boxXmax < qw && c->boxYmin - o->ymin < qh &&
         o->ymax - c->boxYmax < qh;
}

void TransposeRow(TextRow* row) {
  Transpose(row);
  row->swapped ^= 1;
}

std::int32_t FindPictureAreas(PageContext* context) {
  PageContext* c = context;
  const std::int32_t t = c->threeQuarterInch;
  const std::int32_t w75 = std::int32_t((c->contentBox[2] - c->contentBox[0]) * 0.75);
  const std::int32_t h75 = std::int32_t((c->contentBox[3] - c->contentBox[1]) * 0.75);
  scObjectSet* level1 = FindObjectSetLevel(c->sets, 1);
  scObjectSet* chosen = level1;
  if (level1 != nullptr) {
    for (std::int32_t i = 0; i < level1->count; ++i) {
      const scObject* o = level1->array[i];
      if (o->mark == kClassNone && o->height >= h75 && o->width >= w75 &&
          o->mass > std::int64_t(o->width) * o->height / 2) {
        chosen = c->sets;
        break;
      }
    }
  } else {
    chosen = c->sets;
  }
  if (chosen == nullptr) return 1;
  for (std::int32_t i = 0; i < chosen->count; ++i) {
    scObject* o = chosen->array[i];
    if (o->mark != kClassNone || !QualifiesBySize(o, t) || !NearPageBox(c, o)) continue;
    if (IsSolid(o, 16)) TakePictureMembers(c, o);
    else o->mark = kClassLarge;
  }
  if (chosen == level1) {
    for (std::int32_t i = 0; i < c->objectCount; ++i) {
      scObject* o = c->objectArray[i];
      if (o->mark == kClassNone && QualifiesBySize(o, t) && NearPageBox(c, o)) o->mark = kClassLarge;
    }
  }
  return 1;
}

std::int32_t BuildColumns(PageContext* context) {
  PageContext* c = context;
  if (c->graphics != 0 || c->regions == nullptr) return 1;
  while (c->regions != nullptr) {
    TextRegion* seed = c->regions;
    for (TextRegion* r = c->regions; r != nullptr; r = r->next)
      if (r->rowCount > seed->rowCount) seed = r;
    auto* column = static_cast<TextColumn*>(HeapAlloc(c->heap, 0, sizeof(TextColumn)));
    if (column == nullptr) return 0;
    *column = TextColumn{};
    RemoveRegion(c, seed);
    column->next = c->columns;
    if (c->columns != nullptr) c->columns->prev = column;
    c->columns = column;
    ++c->columnCount;
    column->xmin = seed->xmin, column->ymin = seed->ymin, column->xmax = seed->xmax, column->ymax = seed->ymax;
    column->width = seed->width, column->height = seed->height, column->transposed = seed->transposed;
    column->regions = seed;
    column->regionCount = 1;
    const std::int32_t pitch = seed->height / std::max(seed->rowCount, 1);
    const std::int32_t wx0 = seed->xmin - pitch, wx1 = seed->xmax + pitch;
    const std::int32_t tolerance = column->width / 4;
    for (;;) {
      TextRegion* above = NearestRegion(c, column, wx0, wx1, tolerance, true);
      TextRegion* below = NearestRegion(c, column, wx0, wx1, tolerance, false);
      const bool takeAbove = above != nullptr && column->ymin - above->ymax < column->height;
      const bool takeBelow = below != nullptr && below->ymin - column->ymax < column->height;
      if (takeAbove) {
        RemoveRegion(c, above);
        AddToColumn(column, above);
      }
      if (takeBelow) {
        RemoveRegion(c, below);
        AddToColumn(column, below);
      }
      if (!takeAbove && !takeBelow) break;
      column->width = column->xmax - column->xmin - 1;
      column->height = column->ymax - column->ymin - 1;
    }
  }
  return 1;
}

std::int32_t SetPageMargins(PageContext* context) {
  PageContext* c = context;
  const std::int64_t shorter = std::min(c->width, c->height), longer = std::max(c->width, c->height);
  if (c->graphics != 0 || shorter < 7 * std::int64_t(c->dpi) || longer < 9 * std::int64_t(c->dpi)) return 1;
  std::int64_t orientation = 0;
  for (const TextColumn* column = c->columns; column != nullptr; column = column->next)
    for (const TextRegion* r = column->regions; r != nullptr; r = r->next)
      orientation += r->horizontal ? r->area : -std::int64_t(r->area);
  const std::int32_t minimumWidth = std::int32_t(shorter / 5);
  std::int32_t x0 = 0x7fffffff, y0 = 0x7fffffff, x1 = 0, y1 = 0;
  for (TextColumn* column = c->columns; column != nullptr; column = column->next) {
    const bool transposed = column->transposed != 0;
    if (transposed) Transpose(column);
    if ((transposed && orientation < 0) || column->width >= minimumWidth || HasThickTextRow(c, column)) {
      x0 = std::min(x0, column->xmin), y0 = std::min(y0, column->ymin);
      x1 = std::max(x1, column->xmax), y1 = std::max(y1, column->ymax);
    }
    if (transposed) Transpose(column);
  }
  const std::int64_t content = std::int64_t(std::int32_t(c->contentBox[3] - c->contentBox[1])) *
                               std::int32_t(c->contentBox[2] - c->contentBox[0]);
  if (x1 > 0 && std::int64_t(y1 - y0) * (x1 - x0) > content / 4) {
    const std::int32_t m = c->dpi / 50;
    c->boxXmin = std::max(x0 - m, 0);
    c->boxXmax = std::min(x1 + m, c->boxXmax);
    c->boxYmin = std::max(y0 - m, 0);
    c->boxYmax = std::min(y1 + m, c->boxYmax);
  }
  return 1;
}
