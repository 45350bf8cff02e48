// The connected black objects of a page: one pass over the picture's run lists records, per
// 8-connected object, its box and a few shape statistics that the cleaning analyses use.
#pragma once

#include <cstdint>

#include "raster/picture/block_pool.h"
#include "raster/picture/tpicture.h"

// One 8-connected black object. The two links chain it into its set's list; the analyses relink
// objects into cell lists, rows and regions through the same links.
struct scObject {
  scObject* next;
  scObject* prev;
  std::int32_t xmin, ymin, xmax, ymax;  // inclusive, level-0 picture coordinates
  std::int32_t width, height;
  std::uint8_t orientation;  // 1 while x and y of this record are exchanged
  std::uint8_t mark;         // the object's class; 0 after grabbing
  std::int16_t mpRatio;      // mass x 100 / boundary length, saturated at 32767
  std::int32_t mass;
  std::int32_t boundaryLength;
  std::int16_t numcolumns;  // vertical run chains of more than one row, at least 1
  std::int16_t pctShort;    // percentage of runs shorter than 3 pixels
  std::int32_t seedColumn;  // (seedColumn, ymin) is a black pixel of the object
};

// The objects found in one rectangle of a picture. The record comes from the scratch heap; the
// objects live in their own pool.
struct scGrabResult {
  std::int32_t firstColumn, lastColumn, firstRow, endRow;
  std::int32_t count;
  double value;       // the caller's value: the column resolution
  scObject* objects;  // creation order
  BlockPool* pool;
};

// Objects of columns firstColumn .. lastColumn and rows firstRow .. endRow - 1; null when memory
// runs out (after releasing what was made). Free with FreeGrabResult.
scGrabResult* scObjectGrabber(TPicture* picture, std::int32_t firstColumn, std::int32_t firstRow,
                              std::int32_t lastColumn, std::int32_t endRow, double value);
// The objects inside the bounds of the picture's black area.
scGrabResult* GrabPictureObjects(TPicture* picture);
// Releases the object pool and the record.
void FreeGrabResult(scGrabResult* grab);
