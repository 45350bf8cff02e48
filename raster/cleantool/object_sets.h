// Object sets: the objects of a page at reduction level 0 and of reduced copies of it (level n is
// the page reduced by 2^n), every level mapped back to level-0 coordinates; the cell grid that
// buckets objects by the cell of their top-left corner; two histogram helpers.
#pragma once

#include <cstdint>

#include "raster/cleantool/object_grabber.h"
#include "raster/picture/tpicture.h"

struct scObjectSet {
  scObjectSet* next;  // the next higher level
  scObjectSet* prev;  // the next lower level
  TPicture* picture;  // level 0: the caller's; higher levels own their reduced picture
  std::int32_t level;
  scGrabResult* grab;
  std::int32_t count;
  scObject* objects;      // the list; users reorder or empty it
  scObject** array;       // grab order; stays while the set lives
  scObject* largeObjects; // filled by BuildCellGrid
  std::int32_t orientation;   // 1, or 2 when square blobs dominate
  std::int32_t verticalText;
  std::int32_t graphics;
};

// One cell: its object list (the first object's prev points at this entry), a counter and a flag.
struct CellList {
  scObject* head;
  std::int16_t counter;
  std::int16_t flag;
};

struct CellGrid {
  std::int32_t cellWidth, cellHeight, columns, rows, cellCount;
  CellList* lists;
};

// The set's resolution with the library's guard for absent or absurd values.
double SetResolution(const scObjectSet* set);

scObjectSet* NewObjectSet(TPicture* picture, std::int32_t level);
scObjectSet* AddObjectSetLevel(scObjectSet* set, std::int32_t level);
int GrabObjectSetLevel(scObjectSet* set);
scObjectSet* FindObjectSetLevel(scObjectSet* set, std::int32_t level);
void FreeObjectSets(scObjectSet* set);
// Frees one level of a chain and joins the levels on either side of it.
void FreeObjectSetLevel(scObjectSet* set);
int ObjectSetOrientation(scObjectSet* set, std::int32_t level);

// What the orientation estimate weighs: the small objects of one level by shape (wide, tall and
// square, in that order) with their masses and outlines, the mass of every small object counted,
// and, when asked, the mass of the large objects that are sparse or elongated.
struct ObjectSetCounters {
  std::int64_t count[3];
  std::int64_t mass[3];
  std::int64_t outline[3];
  std::int64_t smallMass;
  std::int64_t largeMass;
};
void ObjectSetStatistics(scObjectSet* set, std::int32_t level, int includeLarge,
                         ObjectSetCounters* counters);

int BuildCellGrid(scObjectSet* set, int transposed, std::int32_t minimumHeight,
                  std::int32_t maximumSize, CellGrid* grid);
void FreeCellGrid(CellGrid* grid);
// Unlinks an object from the cell list or other list it is in.
void UnlinkCellObject(scObject* object);

// Replaces the histogram by its peaks: a running window of 2g + 1 bins smooths it into buffer,
// and each plateau that rises and then falls leaves its value at its centre.
void SmoothHistogramPeaks(std::int32_t* histogram, std::int32_t* buffer, std::int32_t n,
                          std::int32_t g);
// The index of the largest entry (the last among equals), its value written and cleared; 0 when
// the value is 0.
std::int32_t TakeHistogramPeak(std::int32_t* histogram, std::int32_t n, std::int32_t* value);
