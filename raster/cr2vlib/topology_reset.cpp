/*
 * Moves junction references from marked pieces to the joined records that own them, then removes
 * the pieces and gives the joined records basic kinds. V_Reset_topology drives this with one scan
 * after another. Junctions come first because promotion reads the owners out of the pieces, which
 * the later line scan deletes. The kind changes come last, since V_Drop_loop_junction recognises
 * joined records by their kind.
 */
#include "raster/cr2vlib/topology_reset.h"

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/junction_edits.h"
#include "raster/cr2vlib/topology_references.h"

namespace {

void ReduceToKind(VrRecord* record) {
  record->flags &= kVrKindMask;
  record->work = 0;
}

void ClearWorkBits(VrRecord* record) {
  record->work = 0;
  record->flags &= static_cast<std::uint16_t>(~kVrLowFlags);
}

// A node has only two places, so a piece with a second owner means the node must become a blob
// before promotion; otherwise that second owner would be left out.
bool NeedsMorePlaces(const VrRecord* reference) {
  return reference && VrKind(reference) != kVrCurve && VrKind(reference) != kVrCrossover &&
         reference->link.owners[1];
}

}  // namespace

void V_Promote_topo_refs(VrRecord* junction) {
  bool blob = VrKind(junction) == kVrBlob;
  // The count is read before anything is appended, so added owners are not promoted in turn. A
  // blob holding one piece with owners A and B ends with A in place 0 and B in place 1.
  int initial = VrReferenceCount(junction);
  for (int i = 0; i < initial; ++i) {
    VrRecord* reference = V_Get_topo_ref(junction, i);
    if (!reference) continue;
    int kind = VrKind(reference);
    if (kind == kVrCurve || kind == kVrCrossover || !reference->link.owners[0]) continue;
    V_Set_topo_ref(junction, i, reference->link.owners[0]);
    if (!blob) continue;
    for (int slot = 1; slot < kVrOwnerSlots && reference->link.owners[slot]; ++slot)
      V_Add_topo_ref(junction, reference->link.owners[slot]);
  }
}

void V_Drop_loop_junction(VrRecord* junction) {
  int kind = VrKind(junction);
  if (kind == kVrBlob &&
      (junction->junction.topo_count != 2 || junction->junction.segments != nullptr))
    return;
  if (kind != kVrBlob && kind != kVrNode) return;
  VrRecord* first = junction->junction.refs[0];
  // Two pieces of one joined line promote to the same record, so equal places mean the junction no
  // longer separates two records.
  if (!first || first != junction->junction.refs[1]) return;
  int referenceKind = VrKind(first);
  bool loop = referenceKind == kVrJoinedLine || referenceKind == kVrJoinedStroke ||
              referenceKind == kVrJoinedArc ||
              (referenceKind == kVrJoinedCircle && first->link.start_junction != junction &&
               first->link.end_junction != junction);
  if (loop) V_Delete_record(junction);
}

void V_Revert_line_type(int fromKind, int toKind) {
  V_Start_scan(static_cast<std::uint16_t>(1u << fromKind), 0);
  while (VrRecord* record = V_Next_scan_record()) {
    ClearWorkBits(record);
    if (!record->link.polyline_owner) record->flags &= kVrKindMask;
  }
  V_End_scan();
  V_Move_records_to_type(fromKind, toKind);
}

void V_Reset_topology() {
  V_Start_scan(1u << kVrBlob, 0);
  while (VrRecord* blob = V_Next_scan_record()) {
    ReduceToKind(blob);
    V_Promote_topo_refs(blob);
    V_Drop_loop_junction(blob);
  }
  V_Start_scan(1u << kVrNode, 0);
  while (VrRecord* node = V_Next_scan_record()) {
    ReduceToKind(node);
    if (NeedsMorePlaces(node->junction.refs[0]) || NeedsMorePlaces(node->junction.refs[1]))
      V_Node_to_blob(node);
    V_Promote_topo_refs(node);
    V_Drop_loop_junction(node);
  }
  V_Start_scan(1u << kVrCrossover, 0);
  while (VrRecord* crossover = V_Next_scan_record()) {
    ReduceToKind(crossover);
    if (VrRecord* intvec = crossover->crossover.intvec) {
      // A reference promoted by the earlier scans changes again here only if the joined record has
      // an owner itself.
      if (intvec->link.start_junction) V_Promote_topo_refs(intvec->link.start_junction);
      if (intvec->link.end_junction) V_Promote_topo_refs(intvec->link.end_junction);
    }
  }
  V_Start_scan((1u << kVrLine) | (1u << kVrStroke) | (1u << kVrArc) | (1u << kVrCurve) |
                   (1u << kVrCircle),
               0);
  while (VrRecord* record = V_Next_scan_record()) {
    // A marked record inside a polyline is kept and loses only its work word and low flag bits.
    if (VrIsMarked(record) && !record->link.polyline_owner)
      V_Delete_record(record);
    else
      ClearWorkBits(record);
  }
  V_End_scan();
  V_Revert_line_type(kVrJoinedLine, kVrLine);
  V_Revert_line_type(kVrJoinedStroke, kVrStroke);
  V_Revert_line_type(kVrJoinedArc, kVrArc);
  V_Revert_line_type(kVrJoinedCircle, kVrCircle);
}
