// The handle that carries a recognition result: the object list of one vector database, the
// objects the grabber left over for it, the bounds of the grabbed region and the once-only flags
// of the whole-database passes. A run pairs a main and a small-object handle in a result.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/object_grab.h"
#include "raster/cr2vlib/vector_records.h"

struct VrDatabaseHandle {
  std::uint8_t kind;            // 1 made by a CAD run, 2 by a map run
  VrObject* first_object;
  VrGrabObject* grab_objects;   // freed with the handle
  std::int16_t first_column, first_row, last_column, last_row;
  int junctions_processed;
  int extended_integer;
  int made_by_map;
  int map_spatial_deseg_done;
  int map_polyline_topo_deseg_done;
  int map_polyline_spatial_deseg_done;
  int map_topo_deseg_done;
  int map_polyline_deseg_done;
  int cad_topo_deseg_vec_done;
  int cad_topo_deseg_arc_done;
  int cad_spatial_deseg_vec_done;
  int cad_spatial_deseg_arc_done;
  int made_by_cad;
  int junction_cleanup_done;
  int right_angle_done;
};

struct VrR2vResult {
  VrDatabaseHandle* main;
  VrDatabaseHandle* small;
};

// A zeroed handle; null after a level-6 report when memory runs out.
VrDatabaseHandle* vrCreateVrDatabaseHandle();
// The object becomes the handle's first object; answers the former first object.
VrObject* vrAddObject(VrObject* object, VrDatabaseHandle* handle);
// Takes the first object out and frees the object record alone (callers pass empty objects).
void vrDeleteFirstObject(VrDatabaseHandle* handle);
// 1 when all fifteen chains are empty.
int vrVrObjectEmpty(const VrObject* object);
// Frees the records of the chains of kinds 0, 1, 2, 3, 5, 6, 7, 8, 10 and 12, the objects, the
// grabbed objects and the handle; the other kinds and listlinks go with the pooled heap.
void vrFreeVrDatabaseHandle(VrDatabaseHandle* handle);
void vrFreeR2vResult(VrR2vResult* result);
// The same walking only the chains of kinds 0, 1, 5, 4, 9 and 12.
void vrFreeObjectChains(VrDatabaseHandle* handle);
void vrFreeObjectChainsPair(VrR2vResult* result);

// The output scan: the handle's objects become the current database and the kinds of the mask
// are walked, passing over records that a joined record or a polyline owns.
void vrStartRecordScan(VrDatabaseHandle* handle, std::uint16_t mask);
VrRecord* vrNextRecord();
void vrEndRecordScan();
