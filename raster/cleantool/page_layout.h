// Where the content of a page is: picture areas (large solid objects and what lies inside them),
// regions of text rows, columns of regions, and the page box narrowed to the text columns.
#pragma once

#include <cstdint>

#include "raster/cleantool/page_context.h"
#include "raster/cleantool/text_row.h"

struct TextRegion {
  TextRegion* next;
  TextRegion* prev;
  std::int32_t xmin, ymin, xmax, ymax;
  std::int32_t width, height;  // xmax - xmin - 1, ymax - ymin - 1
  std::uint8_t transposed;     // 1 for a region of vertical rows
  TextRow* rows;               // chained through the rows' own links
  std::int32_t rowCount;
  std::int32_t area;
  std::int32_t horizontal;  // the pass that made it
};

struct TextColumn {
  TextColumn* next;
  TextColumn* prev;
  std::int32_t xmin, ymin, xmax, ymax;
  std::int32_t width, height;  // xmax - xmin - 1, ymax - ymin - 1
  std::uint8_t transposed;
  TextRegion* regions;
  std::int32_t regionCount;
};

// Picture areas keep their members (class 4, taken out of the cell grid); large sparse objects
// get class 16. Answers 1.
std::int32_t FindPictureAreas(PageContext* context);
// Groups the rows into regions; 1, or 0 when a region cannot be made or a row completed.
std::int32_t BuildRegions(PageContext* context);
// The page's rows in region order, doubly linked; the page's row list is left empty.
TextRow* SortRows(PageContext* context);
std::int32_t CompleteRegion(PageContext* context, TextRegion* region);
// Groups regions into columns; 1, or 0 when a column cannot be made.
std::int32_t BuildColumns(PageContext* context);
// Narrows the page box to the text columns of a full-size page; 1.
std::int32_t SetPageMargins(PageContext* context);
void TransposeObject(scObject* object);
// Whether the object lies in the page box up to a quarter of its size on each side.
bool NearPageBox(const PageContext* context, const scObject* object);
void TransposeRow(TextRow* row);
