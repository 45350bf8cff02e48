// The one locational read of the process: the records near a place, one at a time. An area read
// takes its candidates from the installed quadtree and keeps those whose test points lie in the
// polygon (outline included); a junction read delivers the links that end at a junction. Records
// can be filtered by kind and, with the visit counter, delivered at most once per read: the
// visit marks are the records' work words, so a pass reading with the counter keeps nothing of
// its own there.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/link_quadtree.h"
#include "raster/cr2vlib/search_polygons.h"
#include "raster/cr2vlib/vector_records.h"

// The two test points of a record for an area read.
using LocationalBoxCallback = void (*)(const VrRecord* record, int* x1, int* y1, int* x2,
                                       int* y2);
// The default: the record's start point and end point.
void Link_end_box(const VrRecord* record, int* x1, int* y1, int* x2, int* y2);

// A point count of 0 opens a junction read on `junction`, any other count an area read on the
// polygon. A set kind filter flag switches the kind filter on for this and every later read.
// Answers the read number when the visit counter is on, else 0. An open read is closed first.
int Open_locational_read(VrRecord* junction, const SearchPoint* points, std::int16_t count,
                         int kind_filter, int visit_counter, LocationalBoxCallback box);
VrRecord* Next_locational_record();
void Close_locational_read();

// Bit n admits kind n while the kind filter is on.
void Set_locational_kinds(std::int16_t mask);
void Set_locational_quadtree(VrQuadTree* tree);
VrQuadTree* Get_locational_quadtree();

// Forgets the kind filter, the read number and the quadtree: the state of a fresh process.
void Reset_locational_reads();
