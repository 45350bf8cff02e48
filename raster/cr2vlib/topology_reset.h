// Turns the provisional state that topological de-segmentation leaves (joined records owning
// marked pieces that the junctions still point at) into a plain database: junctions point at the
// joined records, the pieces are deleted, joined kinds become basic kinds, work bits are cleared.
#pragma once

#include "raster/cr2vlib/vector_records.h"

// Resets the current database (in practice one object that is also the work object).
void V_Reset_topology();
// Every record of the from kind gets its work word and low flag bits cleared (its marks too when
// it belongs to no polyline), then all of them become the to kind in place.
void V_Revert_line_type(int fromKind, int toKind);
// Each initial reference that has owners is replaced by its first owner; the further owners are
// appended (to a blob).
void V_Promote_topo_refs(VrRecord* junction);
// Deletes a two-reference junction whose both references are the same joined record, unless that
// record is a joined circle starting or ending there.
void V_Drop_loop_junction(VrRecord* junction);
