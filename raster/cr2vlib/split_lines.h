// Carrying junction decisions into the extended-integer database: the splitting of links at new
// junctions that lie on their bodies, the replacement of an old junction by the new ones, and the
// finishing pass that turns every split link into an ordered chain of pieces, repairs curves and
// polylines whose members were split and refreshes polyline ends.
#pragma once

#include "raster/cr2vlib/vector_records.h"

// Records that the new junction lies on the link's body. A circle not split before and not yet
// given a junction is not split: it starts and ends at the junction instead.
void SplitLinkAt(VrRecord* link, VrRecord* new_junction);
// When a junction of the new junction list references the link exactly once, the link gets a
// second reference there and is split there.
void PassLinkThrough(VrRecord* link);
// A junction at every T-junction entry's point on its target, the target split there; then
// replace_junction.
void MakeTJunctionsAndReplace(VrRecord* junction);
// The old junction gives way to the new junctions of the work area: links ending there move to
// the new junction that references them, the new junctions are chained and the old one is
// deleted. Without new junctions a blob with shapes, or a junction a link still ends at, is kept
// and only loses its references to the records of the other list.
void replace_junction(VrRecord* junction);

// The split state of a link: its pieces (newest first while splitting, in order along the link
// after re-ordering), chained through previous/next; whether a circle was given its junction;
// the kind of the pieces (0: not split; 1 line, 3 arc, 2 bent line).
VrRecord* SplitPieces(const VrRecord* link);
int SplitKind(const VrRecord* link);
bool CircleJunctionSet(const VrRecord* link);
// Forgets every split state; junction processing calls it when it starts.
void ResetSplitState();

// Orders the pieces of a split link along it and wires them into the topology in its place; a
// line, bent line, arc or circle that belongs to no polyline becomes the compound of its pieces.
void re_order_split_line(VrRecord* link);
// Removes zero-length pieces (merging their junctions), puts the pieces in the link's polyline
// and chains them; forgets the link's split state.
void FinishSplit(VrRecord* link);
// Puts the ordered pieces of a split link into its polyline in its place, or next to the curve
// whose end line it is. Answers 1 when the link itself was replaced and deleted.
int replace_line_in_polyline(VrRecord* link);
// The finishing pass of junction processing: crossovers dissolved, split links re-ordered and
// finished, curve ends and polyline ends refreshed; every split state is forgotten.
void FinishSplitLines();

// Sorts a list chained through previous/next by one integer key per element, ascending (signed
// comparison); equal keys come in any order. Answers the new head; the head's previous and the
// tail's next are null.
VrRecord* SortRecordList(VrRecord* head, int (*key)(const VrRecord* element, const void* context),
                         const void* context);
