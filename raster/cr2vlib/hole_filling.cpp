#include "raster/cr2vlib/hole_filling.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/junction_edits.h"
#include "raster/cr2vlib/link_ends.h"
#include "raster/cr2vlib/topology_references.h"
#include "raster/picture/ogmm.h"

namespace {

constexpr const char* kSource = "vrfilhol";
constexpr int kSmallLinkWeight = 10;
constexpr int kPairingReferenceLimit = 50;
constexpr int kWidthToWeightRatio = 2;
constexpr std::uint16_t kLineMask = 1u << kVrLine;
constexpr std::uint16_t kCircleMask = 1u << kVrCircle;
constexpr std::uint16_t kPieceLinkMask = 1u << kVrLine | 1u << kVrStroke | 1u << kVrArc;
// Pieces whose owner slots may name a compound of this object.
constexpr std::uint16_t kOwnedMask = kPieceLinkMask | 1u << kVrCircle;
constexpr std::uint16_t kCompoundMask =
    1u << kVrJoinedLine | 1u << kVrJoinedStroke | 1u << kVrJoinedArc | 1u << kVrJoinedCircle;

std::uint16_t CappedWeight(long long sum) {
  return static_cast<std::uint16_t>(std::min<long long>(sum, kVrWeightCap));
}

long long Mass(const VrRecord* link) {
  return static_cast<long long>(link->width) * static_cast<long long>(link->weight);
}

// A junction that must take more or fewer than its two references: a node becomes a blob.
VrRecord* AsBlob(VrRecord* junction) {
  if (VrKind(junction) == kVrNode) V_Node_to_blob(junction);
  return junction;
}

bool IsLinkKind(const VrRecord* record) {
  const int kind = VrKind(record);
  return kind != kVrBlob && kind != kVrNode && kind != kVrCrossover && kind != kVrObject;
}

bool JoinsSameJunctions(const VrRecord* a, const VrRecord* b) {
  const VrLinkBody& x = a->link;
  const VrLinkBody& y = b->link;
  return (y.start_junction == x.start_junction && y.end_junction == x.end_junction) ||
         (y.start_junction == x.end_junction && y.end_junction == x.start_junction);
}

VrRecord* FindTwin(VrRecord* line, VrRecord* blob) {
  const int count = blob->junction.topo_count;
  for (int i = 0; i < count; ++i) {
    VrRecord* reference = V_Get_topo_ref(blob, i);
    if (!reference || reference == line || !IsLinkKind(reference)) continue;
    if (reference->weight > kSmallLinkWeight) continue;
    if (JoinsSameJunctions(line, reference)) return reference;
  }
  return nullptr;
}

// The one straight link left at a junction whose loop was filled: the stroke that the loop's
// pinhole belonged to ends there. Null when the junction holds anything else.
VrRecord* SoleLineAt(VrRecord* junction) {
  VrRecord* sole = nullptr;
  const int count = VrReferenceCount(junction);
  for (int i = 0; i < count; ++i) {
    VrRecord* reference = V_Get_topo_ref(junction, i);
    if (!reference) continue;
    if (sole || VrKind(reference) != kVrLine) return nullptr;
    sole = reference;
  }
  if (sole && sole->link.start_junction == sole->link.end_junction) return nullptr;
  return sole;
}

// A pinhole in the cap of a stroke leaves a loop beyond the end of the stroke's line: once the
// loop is filled, the line reaches as far along its own direction as the loop did.
void ReachOverLoop(VrRecord* line, const VrRecord* loop) {
  VrLinkBody& l = line->link;
  const bool atStart = l.start_junction == loop->link.start_junction;
  const double endX = atStart ? l.start_x : l.end_x, endY = atStart ? l.start_y : l.end_y;
  const double ux = endX - (atStart ? l.end_x : l.start_x);
  const double uy = endY - (atStart ? l.end_y : l.start_y);
  const double length = std::hypot(ux, uy);
  if (length == 0) return;
  const VrLinkBody& o = loop->link;
  double reach = 0;
  for (const auto& [x, y] : {std::pair{o.start_x, o.start_y}, std::pair{o.end_x, o.end_y},
                             std::pair{o.mid_x, o.mid_y}})
    reach = std::max(reach, ((x - endX) * ux + (y - endY) * uy) / length);
  // Only a cap's pinhole: no farther than the pen is wide, on a line long enough for its
  // direction to hold.
  if (reach <= 0 || reach > line->width / 5.0 + 1 || length < 3 * reach) return;
  const int x = static_cast<int>(std::lround(endX + ux / length * reach));
  const int y = static_cast<int>(std::lround(endY + uy / length * reach));
  (atStart ? l.start_x : l.end_x) = x;
  (atStart ? l.start_y : l.end_y) = y;
}

void FillLoop(VrRecord* line) {
  VrRecord* junction = AsBlob(line->link.start_junction);
  V_Remove_topo_references(junction, line);
  junction->weight = CappedWeight(junction->weight + Mass(line));
  if (VrRecord* stroke = SoleLineAt(junction)) ReachOverLoop(stroke, line);
  V_Delete_record(line);
}

void FillTwins(VrRecord* line, VrRecord* twin) {
  VrRecord* start = line->link.start_junction;
  VrRecord* end = line->link.end_junction;
  for (VrRecord* junction : {start, end}) {
    V_Remove_topo_references(junction, line);
    V_Remove_topo_references(junction, twin);
  }
  start->weight = CappedWeight(Mass(twin) + Mass(line) + start->weight);
  V_Merge_junctions(start, end);
  V_Delete_record(line);
  V_Delete_record(twin);
}

// The compounds one phase of the blob merging has found repeating a piece. They stay in the
// database until the phase ends: other pieces of theirs, never visited, still name them, and a
// junction merged meanwhile repoints the ends of every owner it finds there. At the end they are
// taken out of the owner slots that still hold them, then deleted.
struct RemovedCompounds {
  VrRecord** items;
  int count;
  int capacity;
};

bool Removed(const RemovedCompounds& list, const VrRecord* compound) {
  return std::find(list.items, list.items + list.count, compound) != list.items + list.count;
}

// The owner spans exactly the piece, in either orientation.
bool Degenerate(const VrRecord* owner, const VrRecord* piece) {
  const VrLinkBody& o = owner->link;
  const VrLinkBody& p = piece->link;
  const bool forwards = VrSamePoint({o.start_x, o.start_y}, {p.start_x, p.start_y}) &&
                        VrSamePoint({o.end_x, o.end_y}, {p.end_x, p.end_y});
  const bool backwards = VrSamePoint({o.start_x, o.start_y}, {p.end_x, p.end_y}) &&
                         VrSamePoint({o.end_x, o.end_y}, {p.start_x, p.start_y});
  return forwards || backwards;
}

void RemoveDegenerateOwners(VrRecord* piece, RemovedCompounds* list) {
  int slot = 0;
  while (slot < kVrOwnerSlots && piece->link.owners[slot]) {
    VrRecord* owner = piece->link.owners[slot];
    if (Removed(*list, owner)) {
      V_Remove_owner(piece, owner);
    } else if (Degenerate(owner, piece) && list->count < list->capacity) {
      V_Remove_owner(piece, owner);
      list->items[list->count++] = owner;
    } else {
      ++slot;
    }
  }
  if (!piece->link.owners[0]) piece->flags &= static_cast<std::uint16_t>(~kVrMarks);
}

void DeleteRemoved(RemovedCompounds* list) {
  if (list->count == 0) return;
  V_Start_scan(kOwnedMask, 0);
  while (VrRecord* record = V_Next_scan_record()) {
    for (int i = 0; i < list->count; ++i) V_Remove_owner(record, list->items[i]);
  }
  V_End_scan();
  for (int i = 0; i < list->count; ++i) V_Delete_record(list->items[i]);
  list->count = 0;
}

void CollapseSharedPieces(RemovedCompounds* list) {
  V_Start_scan(kLineMask, 0);
  while (VrRecord* line = V_Next_scan_record()) {
    if (!line->link.owners[1]) continue;
    RemoveDegenerateOwners(line, list);
    if (!line->link.owners[1] || line->weight == 0) continue;
    if (line->width / line->weight < kWidthToWeightRatio) continue;
    if (line->link.start_junction == line->link.end_junction) continue;
    V_Collapse_line(line);
  }
  V_End_scan();
}

bool Owns(const VrRecord* piece, const VrRecord* owner) {
  for (int slot = 0; slot < kVrOwnerSlots && piece->link.owners[slot]; ++slot)
    if (piece->link.owners[slot] == owner) return true;
  return false;
}

// The owners of a loop piece that is going away end where their other pieces meet the junction.
void MoveOwnerEndsOffLoop(VrRecord* loop) {
  const VrLinkBody& l = loop->link;
  VrRecord* junction = l.start_junction;
  for (int slot = 0; slot < kVrOwnerSlots && l.owners[slot]; ++slot) {
    VrRecord* owner = l.owners[slot];
    VrLinkBody& o = owner->link;
    std::int32_t* x;
    std::int32_t* y;
    if (VrSamePoint({o.start_x, o.start_y}, {l.start_x, l.start_y}) ||
        VrSamePoint({o.start_x, o.start_y}, {l.end_x, l.end_y})) {
      x = &o.start_x;
      y = &o.start_y;
    } else if (VrSamePoint({o.end_x, o.end_y}, {l.start_x, l.start_y}) ||
               VrSamePoint({o.end_x, o.end_y}, {l.end_x, l.end_y})) {
      x = &o.end_x;
      y = &o.end_y;
    } else {
      continue;
    }
    const int count = VrReferenceCount(junction);
    for (int i = 0; i < count; ++i) {
      VrRecord* other = V_Get_topo_ref(junction, i);
      if (!other || other == loop || !IsLinkKind(other)) continue;
      if (other->link.start_junction == other->link.end_junction || !Owns(other, owner)) continue;
      const bool atStart = other->link.start_junction == junction;
      *x = atStart ? other->link.start_x : other->link.end_x;
      *y = atStart ? other->link.start_y : other->link.end_y;
    }
  }
}

void RemoveLoopPieces(RemovedCompounds* list) {
  V_Start_scan(kPieceLinkMask, 0);
  while (VrRecord* piece = V_Next_scan_record()) {
    VrRecord* junction = piece->link.start_junction;
    if (junction && junction == piece->link.end_junction && piece->link.owners[0]) {
      MoveOwnerEndsOffLoop(piece);
      V_Remove_topo_references(AsBlob(junction), piece);
      V_Delete_record(piece);
    } else if (piece->link.owners[1]) {
      RemoveDegenerateOwners(piece, list);
    }
  }
  V_End_scan();
}

int PieceKindOf(int compoundKind) {
  switch (compoundKind) {
    case kVrJoinedLine:
      return kVrLine;
    case kVrJoinedStroke:
      return kVrStroke;
    case kVrJoinedArc:
      return kVrArc;
    default:
      return kVrCircle;
  }
}

bool JunctionKnowsPieceOf(VrRecord* junction, const VrRecord* compound) {
  const int count = VrReferenceCount(junction);
  for (int i = 0; i < count; ++i) {
    VrRecord* reference = V_Get_topo_ref(junction, i);
    if (reference && IsLinkKind(reference) && V_Has_owner(reference, compound)) return true;
  }
  return false;
}

void ReleaseOrphanedClosedCompounds() {
  V_Start_scan(kCompoundMask, 0);
  while (VrRecord* compound = V_Next_scan_record()) {
    VrRecord* junction = compound->link.start_junction;
    if (!junction || junction != compound->link.end_junction) continue;
    if (JunctionKnowsPieceOf(junction, compound)) continue;
    V_Change_record_type(compound, PieceKindOf(VrKind(compound)));
    AsBlob(junction);
    V_Add_topo_ref(junction, compound);
    V_Add_topo_ref(junction, compound);
  }
  V_End_scan();
}

int CountCompounds() {
  int count = 0;
  V_Start_scan(kCompoundMask, 0);
  while (V_Next_scan_record()) ++count;
  V_End_scan();
  return count;
}

}  // namespace

namespace {

// Whether the junction holds some record other than the loop: the loop then rings a pinhole of a
// thicker stroke that meets there, not a small circle of its own.
bool HoldsAnotherRecord(VrRecord* junction, const VrRecord* loop) {
  if (VrKind(junction) != kVrBlob) return false;
  for (int i = 0; i < junction->junction.topo_count; ++i) {
    const VrRecord* reference = V_Get_topo_ref(junction, i);
    if (reference != nullptr && reference != loop) return true;
  }
  return false;
}

}  // namespace

void Fill_holes() {
  const CompoundsHeldForMerges held;
  // A tiny hole the vectoriser closed into a circle is filled like one it left as a loop line.
  V_Start_scan(kCircleMask, 0);
  while (VrRecord* circle = V_Next_scan_record()) {
    if (circle->weight > kSmallLinkWeight) continue;
    VrRecord* junction = circle->link.start_junction;
    if (junction && junction == circle->link.end_junction && HoldsAnotherRecord(junction, circle))
      FillLoop(circle);
  }
  V_End_scan();
  V_Start_scan(kLineMask, 0);
  while (VrRecord* line = V_Next_scan_record()) {
    if (line->weight > kSmallLinkWeight) continue;
    VrRecord* start = line->link.start_junction;
    VrRecord* end = line->link.end_junction;
    if (!start || !end) continue;
    if (start == end) {
      FillLoop(line);
      continue;
    }
    if (VrKind(start) != kVrBlob || VrKind(end) != kVrBlob) continue;
    if (start->junction.topo_count >= kPairingReferenceLimit) continue;
    if (VrRecord* twin = FindTwin(line, start)) FillTwins(line, twin);
  }
  V_End_scan();
}

void Merge_adjacent_blobs() {
  // Every compound of the object can be removed at most once, so their count bounds the list.
  RemovedCompounds list{};
  list.capacity = CountCompounds();
  list.items = static_cast<VrRecord**>(
      JOV_allocOGMMBlock(static_cast<std::uint32_t>((list.capacity + 1) * sizeof(VrRecord*))));
  if (!list.items) {
    Err_Log(kSource, __LINE__, kErrFatal, kErrCodeNoMemory,
            "Merge_adjacent_blobs - Insufficient memory", nullptr, 0);
    return;
  }
  CollapseSharedPieces(&list);
  DeleteRemoved(&list);
  RemoveLoopPieces(&list);
  DeleteRemoved(&list);
  ReleaseOrphanedClosedCompounds();
  JOV_freeOGMMBlock(list.items);
}
