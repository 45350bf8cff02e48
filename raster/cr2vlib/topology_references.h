// The topology references of junctions: a node holds exactly two, a blob any number, the first
// eleven inside itself and the rest in continuation records of nineteen each.
#pragma once

#include "raster/cr2vlib/vector_records.h"

// Reference i of a blob (0 <= i < count) or node (0, 1); null otherwise.
VrRecord* V_Get_topo_ref(VrRecord* junction, int i);
// Stores reference i without changing the count.
void V_Set_topo_ref(VrRecord* junction, int i, VrRecord* record);
// Appends a reference to a blob, adding a continuation record when the inline places or the last
// continuation record are full.
void V_Add_topo_ref(VrRecord* blob, VrRecord* record);
// Appends one zeroed continuation record; 0 after a level-6 report when memory runs out.
int V_Expand_blob_record(VrRecord* blob);
// Removes every occurrence of the record, keeping the others' order, and frees the continuation
// records no longer needed.
void V_Remove_topo_references(VrRecord* blob, VrRecord* record);
// The first (every) reference to `old` becomes `replacement`.
void V_Replace_topo_references(VrRecord* junction, VrRecord* old, VrRecord* replacement);
void V_Replace_all_topo_references(VrRecord* junction, VrRecord* old, VrRecord* replacement);
int V_Junction_references_record(VrRecord* junction, VrRecord* record);

// How many continuation records a blob holds.
int VrContinuationCount(const VrRecord* blob);
// The initial reference count: 2 for a node, the count for a blob.
int VrReferenceCount(const VrRecord* junction);
