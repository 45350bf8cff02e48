// Edits of the database's topology that keep every two-way link consistent (junction to link,
// link to junction, piece to owner): nodes grow into blobs, junctions merge, short lines collapse
// into their junctions, links are reversed and owners removed. They work on compact records.
#pragma once

#include "raster/cr2vlib/vector_records.h"

// Turns a node (or a blob) into a blob holding its first two references, as the head of the work
// object's blob chain.
void V_Node_to_blob(VrRecord* junction);
// Junction keep absorbs junction gone: references, merge counter, width, centre, weight and shape
// lists; gone is unlinked and freed.
void V_Merge_junctions(VrRecord* keep, VrRecord* gone);
// While one lives, merges read the database's compounds (whose ends follow a merge) from a list
// held while no compound chain changes, instead of walking every object's chains each time: a
// pass that merges many junctions of a page of many objects holds one.
class CompoundsHeldForMerges {
 public:
  CompoundsHeldForMerges();
  ~CompoundsHeldForMerges();
  CompoundsHeldForMerges(const CompoundsHeldForMerges&) = delete;
  CompoundsHeldForMerges& operator=(const CompoundsHeldForMerges&) = delete;
};
// Removes a line whose two junctions become one, moving or removing the owners that end on it.
void V_Collapse_line(VrRecord* line);
// The same without looking at owners.
void V_Collapse_line_plain(VrRecord* line);
// Reverses the record when needed so that it runs in the sense that the point (px, py) and the
// directed line (x1, y1)-(x2, y2) choose.
void V_Orient_line(VrRecord* record, int px, int py, int x1, int y1, int x2, int y2);
// 1 when the two links share a junction.
int V_Share_junction(const VrRecord* a, const VrRecord* b);
int V_Has_owner(const VrRecord* record, const VrRecord* owner);
// 1 when the compound record runs through the junction: it owns two of the links that meet there.
int V_Owner_passes_junction(const VrRecord* compound, VrRecord* junction);
// Takes the owner out of the record's owner slots; a record left without owners that is a
// linestyle or belongs to no polyline loses its marks.
void V_Remove_owner(VrRecord* record, const VrRecord* owner);
void V_Mark_record(VrRecord* record);
