// The object grabber: reads a picture or a raster file row by row as runs of black pixels and
// collects its 8-connected objects, each a list of vertical strands that hold one run per row.
#pragma once

#include <cstdint>
#include <cstdio>

#include "raster/picture/tpicture.h"

constexpr int kVrRunsPerBlock = 18;

struct VrRun {
  std::int32_t first;   // first column
  std::int32_t length;  // pixels
};

struct VrRunBlock {
  VrRun runs[kVrRunsPerBlock];
  VrRunBlock* previous;
  VrRunBlock* next;
};

// One run for every row from first_row to last_row; the runs of consecutive rows touch.
struct VrGrabStrand {
  VrGrabStrand* previous;
  VrGrabStrand* next;
  std::int32_t first_row, last_row;
  VrRunBlock* first_block;
  VrRunBlock* current_block;
};

struct VrGrabObject {
  VrGrabObject* previous;
  VrGrabObject* next;
  VrGrabStrand* first_strand;
  VrGrabStrand* last_strand;
  std::int32_t pixel_count;
  std::int32_t first_column, last_column, first_row, last_row;
};

struct VrGrabList {
  std::int32_t first_column, last_column, first_row, last_row;  // the grab window
  std::int32_t object_count;
  double resolution;          // dpi
  VrGrabObject* first_object;
  VrGrabObject* raw_objects;  // objects kept with the database without being vectorised
  void* prepared_frame;       // a frame the caller made for a single object
};

// The next row's run list ({first, end exclusive} pairs ended by -1), or null at the end.
using VrRowSource = const std::int32_t* (*)(void* context);

// Collects the objects of the rows the source delivers (row indices count from 0). Null when
// there is no object, after a level-6 report when memory runs out (code 6) or a row is not a
// well-formed run list (code 2).
VrGrabList* ZiZivizeDavidod(VrRowSource source, void* context, int firstColumn, int firstRow,
                            int lastColumn, int lastRow, double resolution);
// Every row of the picture, within the box of its black tiles. Needs a counted engine call.
VrGrabList* VrGrabPicture(TPicture* picture);
// Every row of the raster file at the caller's open file (format 0: detect it); a resolution of
// 0 counts as 200 dpi. The caller closes the file. Needs a counted engine call.
VrGrabList* VrGrabRasterFile(std::FILE* file, int format);

void VrFreeGrabObject(VrGrabObject* object);
void VrFreeObjectList(VrGrabObject* first);
// The list header alone.
void VrFreeGrabList(VrGrabList* list);
