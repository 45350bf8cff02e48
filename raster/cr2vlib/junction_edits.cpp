/*
 * Joins junctions and takes links out of the current database, moving what named them over to what
 * remains. Collapsing a line first shifts or deletes the compounds in its owner slots, then gives
 * its mass to the start junction and merges the end junction into that one. The merge carries over
 * references, link ends and shapes before it frees the junction that goes. Owner slots stay
 * packed, and the loops over them stop at the first null. A CompoundsHeldForMerges kept alive
 * across many merges spares a walk of the compound chains for each.
 */
#include "raster/cr2vlib/junction_edits.h"

#include <utility>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/held_scan.h"
#include "raster/cr2vlib/link_ends.h"
#include "raster/cr2vlib/topology_references.h"
#include "raster/picture/ogmm.h"

namespace {

void FreeShapes(VrShape* shape) {
  while (shape) {
    VrShape* next = shape->next;
    JOV_freeOGMM(shape);
    shape = next;
  }
}

void FreeContinuations(VrContinuation* more) {
  while (more) {
    VrContinuation* next = more->next;
    JOV_freeOGMM(more);
    more = next;
  }
}

// Clamps before the narrowing to 16 bits, so a sum past the cap gives the cap and not a small
// wrapped weight.
std::uint16_t CappedSum(long long sum) {
  return static_cast<std::uint16_t>(sum >= kVrWeightCap ? kVrWeightCap : sum);
}

// Tests the two ends separately, so a closed link at the junction moves with both.
void RepointEnds(VrRecord* link, const VrRecord* gone, VrRecord* keep) {
  if (!link) return;
  if (link->link.start_junction == gone) link->link.start_junction = keep;
  if (link->link.end_junction == gone) link->link.end_junction = keep;
}

// The compounds of the database, held while a CompoundsHeldForMerges lives (compoundHolders of
// them).
HeldScan& Compounds() {
  static HeldScan compounds((1u << kVrJoinedLine) | (1u << kVrJoinedStroke) | (1u << kVrJoinedArc) |
                            (1u << kVrJoinedCircle));
  return compounds;
}
int compoundHolders = 0;

// A compound whose pieces all collapsed away still ends at its junction though no reference there
// leads to it: it follows the merge as well, so nothing names the junction once it is freed.
// Every compound is looked at, each on its own, so the order they are met in does not matter.
void RepointCompoundEnds(const VrRecord* gone, VrRecord* keep) {
  if (compoundHolders > 0) {
    for (VrRecord* compound : Compounds().Current()) RepointEnds(compound, gone, keep);
    return;
  }
  for (VrObject* object = V_Get_scan_state()->next; object; object = object->next)
    for (int kind : {kVrJoinedLine, kVrJoinedStroke, kVrJoinedArc, kVrJoinedCircle})
      for (VrRecord* compound = object->object.chains[kind]; compound; compound = compound->next)
        RepointEnds(compound, gone, keep);
}

bool StartsWithFamilyA(const VrShape* shape) {
  return shape && (shape->kind == kVrShapePolygonA || shape->kind == kVrShapeDiscA);
}

// Everything except DiscB becomes PolygonA, a DiscA too, so this is only for a list that does not
// start with family A.
void RekindToFamilyA(VrShape* shape) {
  for (; shape; shape = shape->next)
    shape->kind = shape->kind == kVrShapeDiscB ? kVrShapeDiscA : kVrShapePolygonA;
}

// The joined list is of one family: when just one side starts with family A, the other is rekinded
// to it. The family is judged by the first shape alone, which relies on each list being uniform
// already.
void MergeShapeLists(VrRecord* keep, VrRecord* gone) {
  VrShape* theirs = gone->junction.segments;
  // The shapes change hands here; clearing the pointer keeps them from being reached through both
  // junctions.
  gone->junction.segments = nullptr;
  if (!theirs) return;
  VrShape* ours = keep->junction.segments;
  if (!ours) {
    keep->junction.segments = theirs;
    return;
  }
  bool oursA = StartsWithFamilyA(ours);
  bool theirsA = StartsWithFamilyA(theirs);
  if (oursA && !theirsA) RekindToFamilyA(theirs);
  if (theirsA && !oursA) RekindToFamilyA(ours);
  while (ours->next) ours = ours->next;
  ours->next = theirs;
}

void RemoveOwnerSlot(VrRecord* record, const VrRecord* owner) {
  int slots = VrOwnerSlotCount(record);
  VrRecord** owners = record->link.owners;
  for (int i = 0; i < slots && owners[i]; ++i) {
    if (owners[i] != owner) continue;
    // Closes the gap so the slots stay packed: removing A from [A, B, C] leaves [B, C, null].
    for (int j = i; j + 1 < slots; ++j) owners[j] = owners[j + 1];
    owners[slots - 1] = nullptr;
    return;
  }
}

// Which side of an owner moves when the line under it collapses.
enum class OwnerSide { None, Coincides, Start, End };

// Moves or removes one owner of the collapsing line; answers whether it left the line's slots.
bool CollapseOwner(VrRecord* line, VrRecord* owner) {
  const VrLinkBody& l = line->link;
  const VrLinkBody& o = owner->link;
  OwnerSide side = OwnerSide::None;
  VrRecord* junction = nullptr;
  if (VrSamePoint({o.start_x, o.start_y}, {l.start_x, l.start_y}) &&
      VrSamePoint({o.end_x, o.end_y}, {l.end_x, l.end_y})) {
    side = OwnerSide::Coincides;
    junction = l.start_junction;
  } else if (VrSamePoint({o.start_x, o.start_y}, {l.start_x, l.start_y})) {
    side = OwnerSide::Start;
    // The owner's other pieces begin at the line's far end, so its start moves there. With a line
    // from (0,0) to (3,0) under an owner from (0,0) to (50,0), and the owner's next piece starting
    // at (4,0) on the end junction, the owner then starts at (4,0).
    junction = l.end_junction;
  } else if (VrSamePoint({o.start_x, o.start_y}, {l.end_x, l.end_y})) {
    side = OwnerSide::Start;
    junction = l.start_junction;
  } else if (VrSamePoint({o.end_x, o.end_y}, {l.start_x, l.start_y})) {
    side = OwnerSide::End;
    junction = l.end_junction;
  } else if (VrSamePoint({o.end_x, o.end_y}, {l.end_x, l.end_y})) {
    side = OwnerSide::End;
    junction = l.start_junction;
  }
  // An owner that touches neither end of the line keeps its slot and its coordinates.
  if (side == OwnerSide::None || !junction) return false;
  bool removed = false;
  int count = VrReferenceCount(junction);
  for (int i = 0; i < count; ++i) {
    VrRecord* reference = V_Get_topo_ref(junction, i);
    if (!reference) continue;
    if (reference == line) {
      // A closed line can stand twice among the references; the flag keeps the owner from being
      // deleted a second time.
      if (side == OwnerSide::Coincides && !removed) {
        RemoveOwnerSlot(line, owner);
        V_Delete_record(owner);
        removed = true;
      }
      continue;
    }
    if (reference->link.start_junction == reference->link.end_junction) continue;
    bool holds = false;
    for (int slot = 0; slot < VrOwnerSlotCount(reference) && reference->link.owners[slot]; ++slot)
      holds = holds || reference->link.owners[slot] == owner;
    if (!holds) continue;
    if (side == OwnerSide::Coincides) {
      RemoveOwnerSlot(reference, owner);
      continue;
    }
    if (removed) continue;
    // The new end is the piece's own end point at this junction, not the junction's centre; if
    // several pieces hold the owner, the last one met decides.
    bool atStart = reference->link.start_junction == junction;
    int x = atStart ? reference->link.start_x : reference->link.end_x;
    int y = atStart ? reference->link.start_y : reference->link.end_y;
    if (side == OwnerSide::Start) {
      owner->link.start_junction = junction;
      owner->link.start_x = x;
      owner->link.start_y = y;
    } else {
      owner->link.end_junction = junction;
      owner->link.end_x = x;
      owner->link.end_y = y;
    }
  }
  return removed;
}

}  // namespace

CompoundsHeldForMerges::CompoundsHeldForMerges() {
  // Holders may nest: the first starts the holding and the last to go drops the list.
  if (compoundHolders++ == 0) Compounds().Hold();
}

CompoundsHeldForMerges::~CompoundsHeldForMerges() {
  if (--compoundHolders == 0) Compounds().Drop();
}

// Leaves a blob with exactly two reference places, either of which may be null. On a junction that
// is already a blob it frees shapes and continuations and drops the references after the second,
// so callers here test for a node first.
void V_Node_to_blob(VrRecord* junction) {
  // Read while the flags still give the old kind, because the body is rewritten below.
  VrRecord* first = V_Get_topo_ref(junction, 0);
  VrRecord* second = V_Get_topo_ref(junction, 1);
  bool wasBlob = VrKind(junction) == kVrBlob;
  V_Keep_scan_valid(junction);
  // Records are chained by kind, so the junction leaves its old chain before the flags change and
  // joins the blob chain after.
  V_Unlink_record(junction);
  junction->flags = static_cast<std::uint16_t>((junction->flags & 0x0FFF) | kVrBlob << kVrKindShift);
  V_Link_record(junction);
  VrJunctionBody& body = junction->junction;
  if (wasBlob) {
    FreeShapes(body.segments);
    FreeContinuations(body.continuation);
  }
  body.blob_counter = 0;
  body.segments = nullptr;
  body.continuation = nullptr;
  for (VrRecord*& reference : body.refs) reference = nullptr;
  body.refs[0] = first;
  body.refs[1] = second;
  body.topo_count = 2;
}

// Everything that leads to gone is moved to keep before gone is freed, so callers must not use
// gone afterwards. Either junction may be turned from a node into a blob on the way.
void V_Merge_junctions(VrRecord* keep, VrRecord* gone) {
  if (keep == gone) return;
  if (VrKind(keep) == kVrNode) V_Node_to_blob(keep);
  if (VrKind(gone) == kVrNode) V_Node_to_blob(gone);
  if (VrKind(keep) != kVrBlob || VrKind(gone) != kVrBlob) {
    Err_Rtn("Error: V_Merge_junctions(): not a junction", 58);
    return;
  }
  VrJunctionBody& k = keep->junction;
  VrJunctionBody& g = gone->junction;
  k.blob_counter = static_cast<std::uint16_t>(k.blob_counter + g.blob_counter);
  int keptCount = k.topo_count;
  int goneCount = g.topo_count;
  int total = keptCount + goneCount;
  if (total > INT16_MAX) {
    Err_Rtn("Error: V_Merge_junctions(): too many references", 58);
    return;
  }
  int capacity = kVrBlobInlineRefs + kVrContinuationRefs * VrContinuationCount(keep);
  if (capacity < total) {
    // Division rounded up: lacking one place up to a full block's worth takes one continuation,
    // and one place more takes two.
    int more = (total - capacity - 1) / kVrContinuationRefs + 1;
    for (int i = 0; i < more; ++i)
      if (!V_Expand_blob_record(keep)) return;
  }
  k.topo_count = static_cast<std::int16_t>(total);
  // The references of gone follow those of keep: with 3 kept and 2 added, the new ones take
  // indices 3 and 4.
  for (int i = 0; i < goneCount; ++i) V_Set_topo_ref(keep, keptCount + i, V_Get_topo_ref(gone, i));
  for (int i = 0; i < total; ++i) {
    VrRecord* reference = V_Get_topo_ref(keep, i);
    if (!reference || VrKind(reference) == kVrCrossover) continue;
    // A link that ran between the two junctions now starts and ends at keep, and stands in its
    // list once from each side.
    RepointEnds(reference, gone, keep);
    // A curve also leads to two lines of its own, whose ends must follow; its owner slots are not
    // looked at.
    if (VrKind(reference) == kVrCurve) {
      RepointEnds(reference->link.line1, gone, keep);
      RepointEnds(reference->link.line2, gone, keep);
      continue;
    }
    // A compound may be reached through several pieces, which is harmless because repointing it
    // again changes nothing.
    for (int slot = 0; slot < VrOwnerSlotCount(reference) && reference->link.owners[slot]; ++slot)
      RepointEnds(reference->link.owners[slot], gone, keep);
  }
  RepointCompoundEnds(gone, keep);
  if (gone->width > keep->width) keep->width = gone->width;
  // Plain midpoint, not weighted by mass, summed in 64 bits against overflow: 10 and 13 give 11.
  k.center_x = static_cast<std::int32_t>((static_cast<long long>(k.center_x) + g.center_x) / 2);
  k.center_y = static_cast<std::int32_t>((static_cast<long long>(k.center_y) + g.center_y) / 2);
  keep->weight = CappedSum(static_cast<long long>(keep->weight) + gone->weight);
  MergeShapeLists(keep, gone);
  // The scan has to be moved off gone before it is unlinked and freed.
  V_Keep_scan_valid(gone);
  V_Unlink_record(gone);
  V_Free_record(gone);
}

// Leaves the coordinates of the line's compounds alone; V_Collapse_line moves those first. Without
// a start junction no mass is handed on and nothing is merged. The line is freed, so the caller
// must not use it afterwards.
void V_Collapse_line_plain(VrRecord* line) {
  VrRecord* start = line->link.start_junction;
  VrRecord* end = line->link.end_junction;
  // A node stands for exactly two references and is about to lose one, so it becomes a blob first.
  if (start && VrKind(start) == kVrNode) V_Node_to_blob(start);
  if (end && end != start && VrKind(end) == kVrNode) V_Node_to_blob(end);
  // Done before the merge, which would otherwise copy references to a line that is freed below.
  if (start) V_Remove_topo_references(start, line);
  if (end && end != start) V_Remove_topo_references(end, line);
  if (start) {
    // A line of width 4 and weight 6 adds 24 to the junction's weight.
    start->weight =
        CappedSum(static_cast<long long>(start->weight) +
                  static_cast<long long>(line->width) * static_cast<long long>(line->weight));
    if (end && end != start) {
      // The line's compounds that end where it ends are no references of the junctions once
      // the line is out of them: they follow the merge here.
      for (int slot = 0; slot < VrOwnerSlotCount(line) && line->link.owners[slot]; ++slot)
        RepointEnds(line->link.owners[slot], end, start);
      V_Merge_junctions(start, end);
    }
  }
  V_Keep_scan_valid(line);
  V_Unlink_record(line);
  V_Free_record(line);
}

void V_Collapse_line(VrRecord* line) {
  int slot = 0;
  while (slot < kVrOwnerSlots && line->link.owners[slot]) {
    // The index moves on only when the owner stays: after A leaves [A, B], B sits in slot 0 and is
    // looked at next. The line must still be among its junctions' references here, since an owner
    // that coincides with it is deleted when that reference is met.
    if (!CollapseOwner(line, line->link.owners[slot])) ++slot;
  }
  V_Collapse_line_plain(line);
}

void V_Orient_line(VrRecord* record, int px, int py, int x1, int y1, int x2, int y2) {
  int pointSide = point_right_of_line(px, py, x1, y1, x2, y2);
  bool reverse;
  if (VrKind(record) == kVrArc) {
    int centreSide = point_right_of_line(record->link.center_x, record->link.center_y, x1, y1, x2,
                                         y2);
    // An arc is turned when its centre and the point lie on different sides of the given line;
    // other links are turned when the side test answers 0 for the point.
    reverse = centreSide != pointSide;
  } else {
    reverse = pointSide == 0;
  }
  if (!reverse) return;
  VrLinkBody& body = record->link;
  // Junctions and coordinates are swapped together, so each end point stays with its junction.
  std::swap(body.start_junction, body.end_junction);
  std::swap(body.start_x, body.end_x);
  std::swap(body.start_y, body.end_y);
}

int V_Share_junction(const VrRecord* a, const VrRecord* b) {
  const VrRecord* aEnds[2] = {a->link.start_junction, a->link.end_junction};
  for (const VrRecord* junction : aEnds)
    if (junction == b->link.start_junction || junction == b->link.end_junction) return 1;
  return 0;
}

int V_Has_owner(const VrRecord* record, const VrRecord* owner) {
  for (int slot = 0; slot < VrOwnerSlotCount(record) && record->link.owners[slot]; ++slot)
    if (record->link.owners[slot] == owner) return 1;
  return 0;
}

// A compound passes through when two references at the junction name it as owner: two of its
// pieces meeting there raise the count to 2 and answer 1. One that starts or ends there answers 0,
// as does an extended one.
int V_Owner_passes_junction(const VrRecord* compound, VrRecord* junction) {
  if (VrIsExtended(compound)) return 0;
  if (junction == compound->link.start_junction || junction == compound->link.end_junction)
    return 0;
  int met = 0;
  int count = VrReferenceCount(junction);
  for (int i = 0; i < count; ++i) {
    VrRecord* reference = V_Get_topo_ref(junction, i);
    if (!reference) break;
    if (VrKind(reference) == kVrCrossover) continue;
    for (int slot = 0; slot < VrOwnerSlotCount(reference) && reference->link.owners[slot]; ++slot) {
      if (reference->link.owners[slot] == compound && ++met == 2) return 1;
    }
  }
  return 0;
}

// An owner that is not in the slots changes nothing, marks included. The marks are cleared once
// the last owner is gone, but a record with a polyline owner keeps them unless it is a linestyle.
void V_Remove_owner(VrRecord* record, const VrRecord* owner) {
  if (!V_Has_owner(record, owner)) return;
  RemoveOwnerSlot(record, owner);
  if (VrIsExtended(record) || record->link.owners[0]) return;
  if (VrKind(record) == kVrLinestyle || !record->link.polyline_owner)
    record->flags &= static_cast<std::uint16_t>(~kVrMarks);
}

void V_Mark_record(VrRecord* record) { record->flags |= kVrMarkOwned; }
