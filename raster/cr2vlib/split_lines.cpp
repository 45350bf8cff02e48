#include "raster/cr2vlib/split_lines.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <utility>
#include <vector>

#include "raster/cr2vlib/consistency_checks.h"
#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/held_scan.h"
#include "raster/cr2vlib/junction_edits.h"
#include "raster/cr2vlib/junction_processing.h"
#include "raster/cr2vlib/junction_work_area.h"
#include "raster/cr2vlib/link_geometry.h"
#include "raster/cr2vlib/topology_references.h"
#include "raster/picture/ogmm.h"

namespace {

constexpr unsigned kJunctionInternalError = 59;
constexpr int kSiteReplaceJunction = 1;
constexpr int kSiteReOrder = 2;
constexpr int kSortBufferPairs = 128;
// Arc pieces whose ends lie this close on both axes are too short to be arcs.
constexpr int kShortArcPiece = 3072;

struct SplitState {
  VrRecord* pieces = nullptr;
  // The curve whose end line this is, noted when the split starts: by the time the pieces are
  // finished, the link's own junctions may have been merged away.
  VrRecord* curve = nullptr;
  bool circle_junction = false;
  std::uint8_t kind = 0;
};

// Kept beside the records rather than in their owner slot, so that no check of the database ever
// mistakes an unchained piece for an owner.
std::unordered_map<const VrRecord*, SplitState>& States() {
  static std::unordered_map<const VrRecord*, SplitState> states;
  return states;
}

const SplitState* FindState(const VrRecord* link) {
  auto found = States().find(link);
  return found == States().end() ? nullptr : &found->second;
}

void ForgetState(const VrRecord* link) { States().erase(link); }

// A curve's private end line names its curve as start junction.
VrRecord* CurveOfLine(const VrRecord* link) {
  VrRecord* start = link->link.start_junction;
  return start && VrKind(start) == kVrCurve ? start : nullptr;
}

bool InPolyline(const VrRecord* record) { return record->link.polyline_owner != nullptr; }
bool InLinestyle(const VrRecord* record) { return record->link.linestyle_owner != nullptr; }

int PieceKindOf(const VrRecord* link) {
  switch (VrKind(link)) {
    case kVrLine: return kVrLine;
    case kVrArc: case kVrCircle: return kVrArc;
    default: return kVrStroke;
  }
}

int ReferenceCount(VrRecord* junction, const VrRecord* record) {
  int count = 0;
  const int total = VrReferenceCount(junction);
  for (int i = 0; i < total; ++i)
    if (V_Get_topo_ref(junction, i) == record) ++count;
  return count;
}

VrRecord* NewPiece(const VrRecord* link, int kind, int x, int y, VrRecord* junction) {
  VrRecord* piece = V_Create_record(kind);
  if (!piece) return nullptr;
  piece->flags |= kVrExtended;
  VrLinkBody& body = piece->link;
  const VrLinkBody& from = link->link;
  body.start_junction = body.end_junction = junction;
  body.start_x = body.end_x = x;
  body.start_y = body.end_y = y;
  body.mid_x = from.mid_x;
  body.mid_y = from.mid_y;
  body.dir_x = from.dir_x;
  body.dir_y = from.dir_y;
  body.radius = from.radius;
  return piece;
}

void PushPiece(SplitState& state, VrRecord* piece) {
  if (!piece) return;
  piece->previous = nullptr;
  piece->next = state.pieces;
  if (state.pieces) state.pieces->previous = piece;
  state.pieces = piece;
}

void RaiseInternalError(int site, VrRecord* record, const char* text) {
  VrSetErrorSite(site, record);
  Err_Rtn(text, kJunctionInternalError);
}

// Junctions taken out of the database while the junction processing runs. A link the treatment
// never met may still name one (a piece of a link split elsewhere, a link whose reference the
// junction had dropped): the record stays readable until SettleRetiredJunctions gives such links
// a junction of their own and frees the rest.
std::vector<VrRecord*>& RetiredJunctions() {
  static std::vector<VrRecord*> retired;
  return retired;
}

void RetireJunction(VrRecord* junction) {
  V_Keep_scan_valid(junction);
  V_Unlink_record(junction);
  RetiredJunctions().push_back(junction);
}

bool NamesJunction(const VrRecord* record, const VrRecord* junction) {
  if (VrKind(record) == kVrCrossover) return false;
  return record->link.start_junction == junction || record->link.end_junction == junction;
}

// Does any link still end at the junction: one it references, or one its treatment met (a link
// whose reference the treatment already moved to a new junction may still name this one)?
bool JunctionStillNamed(VrRecord* junction) {
  const int count = VrReferenceCount(junction);
  for (int i = 0; i < count; ++i) {
    VrRecord* record = V_Get_topo_ref(junction, i);
    if (record && NamesJunction(record, junction)) return true;
  }
  const JunctionWorkArea& work = JunctionWork();
  for (int i = 0; i < work.link_count; ++i)
    if (work.links[i] && NamesJunction(work.links[i], junction)) return true;
  for (int i = 0; i < work.other_count; ++i)
    if (work.others[i] && NamesJunction(work.others[i], junction)) return true;
  return false;
}

// The references of a junction whose start or end junction was `from` name `to` instead, with the
// end lines of curves, the owners and the polylines of those references.
void RepointReference(VrRecord* record, const VrRecord* from, VrRecord* to) {
  auto repoint = [&](VrRecord* target) {
    if (!target) return;
    if (target->link.start_junction == from) target->link.start_junction = to;
    if (target->link.end_junction == from) target->link.end_junction = to;
  };
  repoint(record);
  if (VrKind(record) == kVrCurve) {
    for (VrRecord* line : {record->link.line1, record->link.line2})
      if (line && line->link.end_junction == from) line->link.end_junction = to;
  }
  repoint(VrOwner(record, 0));
  repoint(record->link.polyline_owner);
}

void SetEndsAt(VrRecord* record, const VrRecord* junction, int x, int y) {
  if (!record) return;
  if (record->link.start_junction == junction) {
    record->link.start_x = x;
    record->link.start_y = y;
  }
  if (record->link.end_junction == junction) {
    record->link.end_x = x;
    record->link.end_y = y;
  }
}

std::vector<VrRecord*> DistinctReferences(VrRecord* junction) {
  std::vector<VrRecord*> records;
  const int count = VrReferenceCount(junction);
  for (int i = 0; i < count; ++i) {
    VrRecord* record = V_Get_topo_ref(junction, i);
    if (!record || VrKind(record) == kVrCrossover) continue;
    bool seen = false;
    for (VrRecord* earlier : records) seen = seen || earlier == record;
    if (!seen) records.push_back(record);
  }
  return records;
}

// Junction b goes into junction a; a's centre becomes the mean of the ends of its references
// there, and every one of those ends (with the ends of owners, polylines and curve end lines at
// a) moves onto it.
void MergeJunctions(VrRecord* a, VrRecord* b) {
  if (VrKind(a) == kVrNode) V_Node_to_blob(a);
  if (VrKind(b) == kVrNode) V_Node_to_blob(b);
  a->junction.blob_counter =
      static_cast<std::uint16_t>(a->junction.blob_counter + b->junction.blob_counter);
  const int count = VrReferenceCount(b);
  for (int i = 0; i < count; ++i) V_Add_topo_ref(a, V_Get_topo_ref(b, i));
  VrShape** tail = &a->junction.segments;
  while (*tail) tail = &(*tail)->next;
  *tail = b->junction.segments;
  b->junction.segments = nullptr;

  const std::vector<VrRecord*> references = DistinctReferences(a);
  for (VrRecord* record : references) RepointReference(record, b, a);
  RetireJunction(b);

  std::int64_t sum_x = 0, sum_y = 0, ends = 0;
  for (VrRecord* record : references) {
    if (record->link.start_junction == a) {
      sum_x += record->link.start_x;
      sum_y += record->link.start_y;
      ++ends;
    }
    if (record->link.end_junction == a) {
      sum_x += record->link.end_x;
      sum_y += record->link.end_y;
      ++ends;
    }
  }
  if (ends == 0) return;
  const int x = static_cast<int>(sum_x / ends);
  const int y = static_cast<int>(sum_y / ends);
  a->junction.center_x = x;
  a->junction.center_y = y;
  for (VrRecord* record : references) {
    const bool starts = record->link.start_junction == a;
    const bool finishes = record->link.end_junction == a;
    SetEndsAt(record, a, x, y);
    SetEndsAt(VrOwner(record, 0), a, x, y);
    SetEndsAt(record->link.polyline_owner, a, x, y);
    if (VrKind(record) == kVrCurve) {
      VrRecord* line1 = record->link.line1;
      VrRecord* line2 = record->link.line2;
      if (starts && line1) line1->link.end_x = x, line1->link.end_y = y;
      if (finishes && line2) line2->link.end_x = x, line2->link.end_y = y;
    }
  }
}

// The curve takes the end junction and end point of its unsplit end line, and the junction
// there names the curve instead of the line.
void RefreshCurveEnd(VrRecord* curve, VrRecord* line) {
  const bool first = curve->link.line1 == line;
  VrLinkBody& body = curve->link;
  if (first) {
    body.start_junction = line->link.end_junction;
    body.start_x = line->link.end_x;
    body.start_y = line->link.end_y;
    if (line->flags & kJunctionEndFixed) curve->flags |= kJunctionStartFixed;
  } else {
    body.end_junction = line->link.end_junction;
    body.end_x = line->link.end_x;
    body.end_y = line->link.end_y;
    if (line->flags & kJunctionEndFixed) curve->flags |= kJunctionEndFixed;
  }
  if (line->link.end_junction) V_Replace_topo_references(line->link.end_junction, line, curve);
}

// Every record of the kinds of the mask, in scan order, taken before any of them is changed.
std::vector<VrRecord*> RecordsOf(std::uint16_t mask) {
  std::vector<VrRecord*> records;
  V_Start_scan(mask, 0);
  for (VrRecord* record = V_Next_scan_record(); record; record = V_Next_scan_record())
    records.push_back(record);
  V_End_scan();
  return records;
}

constexpr std::uint16_t Bit(int kind) { return static_cast<std::uint16_t>(1u << kind); }

constexpr std::uint16_t kLinks = static_cast<std::uint16_t>(
    ~(Bit(kVrBlob) | Bit(kVrNode) | Bit(kVrCrossover) | Bit(kVrObject)));

std::vector<VrRecord*> RingMembers(const VrRecord* ring) {
  std::vector<VrRecord*> members;
  VrListlink* first = ring->link.first_link;
  if (!first) return members;
  VrListlink* at = first;
  do {
    members.push_back(at->member);
    at = at->next;
  } while (at && at != first);
  return members;
}

// The crossover's private line and nodes become ordinary records and the crossover goes.
// A link end that names a crossover (a piece split where crossovers cross) rather than a junction.
struct CrossoverEnd {
  VrRecord* link;
  bool atStart;
};

std::vector<CrossoverEnd> CrossoverEnds() {
  std::vector<CrossoverEnd> ends;
  for (VrRecord* link : RecordsOf(kLinks)) {
    for (const bool atStart : {true, false}) {
      const VrRecord* junction = atStart ? link->link.start_junction : link->link.end_junction;
      if (junction && VrKind(junction) == kVrCrossover) ends.push_back({link, atStart});
    }
  }
  return ends;
}

// The crossover's node nearest the link's end takes the end over and references the link; with
// no node the end is left free, so that nothing names the crossover once it is gone.
void MoveEndOffCrossover(const CrossoverEnd& end, const VrRecord* line) {
  VrRecord*& junction = end.atStart ? end.link->link.start_junction : end.link->link.end_junction;
  const std::int64_t x = end.atStart ? end.link->link.start_x : end.link->link.end_x;
  const std::int64_t y = end.atStart ? end.link->link.start_y : end.link->link.end_y;
  auto distance2 = [x, y](const VrRecord* j) {
    const std::int64_t dx = j->junction.center_x - x, dy = j->junction.center_y - y;
    return dx * dx + dy * dy;
  };
  VrRecord* node = nullptr;
  for (VrRecord* candidate : {line ? line->link.start_junction : nullptr,
                              line ? line->link.end_junction : nullptr}) {
    if (candidate && VrIsJunction(candidate) && (!node || distance2(candidate) < distance2(node)))
      node = candidate;
  }
  if (node) {
    if (VrKind(node) == kVrNode) V_Node_to_blob(node);
    V_Add_topo_ref(node, end.link);
  }
  junction = node;
}

void DissolveCrossover(VrRecord* crossover, const std::vector<CrossoverEnd>& ends) {
  VrRecord* line = crossover->crossover.intvec;
  if (line) {
    VrRecord* start = line->link.start_junction;
    VrRecord* end = line->link.end_junction;
    V_Link_record(line);
    if (start) V_Link_record(start);
    if (end) V_Link_record(end);
    auto attach_curve_line = [&](VrRecord* node, VrRecord* link) {
      if (!node || !link || !CurveOfLine(link) || VrKind(node) != kVrNode) return;
      for (int i = 0; i < 2; ++i) {
        if (node->junction.refs[i] == line) continue;
        node->junction.refs[i] = link;
        return;
      }
    };
    attach_curve_line(start, crossover->crossover.link1);
    attach_curve_line(end, crossover->crossover.link2);
  }
  // The nodes are in the database now, where a node that becomes a blob may move chains.
  for (const CrossoverEnd& named : ends) {
    const VrRecord* junction = named.atStart ? named.link->link.start_junction
                                             : named.link->link.end_junction;
    if (junction == crossover) MoveEndOffCrossover(named, line);
  }
  V_Delete_record(crossover);
}

// The polyline's start and end become those of its first member's leading end and its last
// member's trailing end, by the members' directions in the ring.
void FinishPolylineEnds(VrRecord* polyline) {
  VrListlink* first = polyline->link.first_link;
  if (!first) return;
  VrListlink* last = first->previous ? first->previous : first;
  auto take = [](const VrListlink* listlink, bool leading, VrRecord** junction, std::int32_t* x,
                 std::int32_t* y) {
    const VrLinkBody& member = listlink->member->link;
    const bool start = leading == ((listlink->flags & 1) != 0);
    *junction = start ? member.start_junction : member.end_junction;
    *x = start ? member.start_x : member.end_x;
    *y = start ? member.start_y : member.end_y;
  };
  VrLinkBody& body = polyline->link;
  take(first, true, &body.start_junction, &body.start_x, &body.start_y);
  take(last, false, &body.end_junction, &body.end_x, &body.end_y);
}

// Crossovers and polylines name a junction without being among its links. Before the junction is
// deleted the crossovers stop naming it and the polylines of its links take their ends from their
// end members again, so nothing is left naming the deleted junction.
void ForgetDeletedJunction(VrRecord* junction) {
  const int count = VrReferenceCount(junction);
  for (int i = 0; i < count; ++i) {
    VrRecord* record = V_Get_topo_ref(junction, i);
    if (!record) continue;
    if (VrKind(record) == kVrCrossover) {
      if (record->crossover.blob == junction) record->crossover.blob = nullptr;
      continue;
    }
    VrRecord* curve = CurveOfLine(record);
    if (VrRecord* polyline = (curve ? curve : record)->link.polyline_owner)
      FinishPolylineEnds(polyline);
  }
}

// The map chaining's continuations are symmetric: the records continuing a link through its
// junctions stop naming it before it is deleted.
void ForgetContinuations(const VrRecord* link) {
  for (VrRecord* other : {link->link.start_continuation, link->link.partner_link}) {
    if (!other) continue;
    if (other->link.start_continuation == link) other->link.start_continuation = nullptr;
    if (other->link.partner_link == link) other->link.partner_link = nullptr;
  }
}

int PieceSortKey(const VrRecord* piece, const void* context) {
  const auto* link = static_cast<const VrRecord*>(context);
  const VrLinkBody& from = link->link;
  if (SplitKind(link) == kVrArc) {
    const std::int64_t difference =
        static_cast<std::int64_t>(
            direction_angle(from.center_x, from.center_y, from.start_x, from.start_y)) -
        direction_angle(piece->link.center_x, piece->link.center_y, piece->link.start_x,
                        piece->link.start_y);
    std::int64_t key = difference % 0x7fffffff;
    if (key < 0) key += 0x7fffffff;
    return static_cast<int>(key);
  }
  if (std::abs(from.dir_y) < std::abs(from.dir_x))
    return static_cast<int>(std::llabs(static_cast<std::int64_t>(piece->link.start_x) - from.start_x));
  return static_cast<int>(std::llabs(static_cast<std::int64_t>(piece->link.start_y) - from.start_y));
}

// Held while the split lines are finished: most links of a page are forgotten with no junction
// linked or unlinked in between.
HeldScan& Junctions() {
  static HeldScan order(Bit(kVrBlob) | Bit(kVrNode));
  return order;
}

// Before a split link is deleted: a junction may still name it, one its pieces meet where it
// held the link more than once (an end moved onto it earlier) or one none of them meets, which
// kept the link from before its ends moved; nothing may name the link once it is gone.
// Every junction of the page is looked at, so the look keeps only those that name the link
// (changing one junction changes no other's references).
void ForgetLinkInJunctions(VrRecord* link) {
  std::vector<VrRecord*> naming, turned;
  for (VrRecord* junction : Junctions().Current())
    if (ReferenceCount(junction, link) != 0) naming.push_back(junction);
  // The look ends any scan in progress, as a scan of its own would.
  V_End_scan();
  for (VrRecord* junction : naming) {
    if (VrKind(junction) == kVrNode) {
      V_Node_to_blob(junction);
      turned.push_back(junction);
    }
    V_Remove_topo_references(junction, link);
  }
  Junctions().NodesBecameBlobs(turned);
}

}  // namespace

VrRecord* SplitPieces(const VrRecord* link) {
  const SplitState* state = FindState(link);
  return state ? state->pieces : nullptr;
}

int SplitKind(const VrRecord* link) {
  const SplitState* state = FindState(link);
  return state ? state->kind : 0;
}

bool CircleJunctionSet(const VrRecord* link) {
  const SplitState* state = FindState(link);
  return state && state->circle_junction;
}

// A run that ended early left its retired junctions to the pool it freed.
void ResetSplitState() {
  States().clear();
  RetiredJunctions().clear();
  Junctions().Drop();
}

void SplitLinkAt(VrRecord* link, VrRecord* new_junction) {
  SplitState& state = States()[link];
  const int x = new_junction->junction.center_x;
  const int y = new_junction->junction.center_y;
  if (VrIsFullCircle(link) && state.kind == 0 && !state.circle_junction) {
    link->link.start_x = link->link.end_x = x;
    link->link.start_y = link->link.end_y = y;
    link->link.start_junction = link->link.end_junction = new_junction;
    state.circle_junction = true;
    return;
  }
  if (state.kind == 0) {
    state.pieces = nullptr;
    state.circle_junction = false;
    state.kind = static_cast<std::uint8_t>(PieceKindOf(link));
    state.curve = CurveOfLine(link);
    // The first piece marks the link's start; its junctions name the link itself.
    PushPiece(state, NewPiece(link, state.kind, link->link.start_x, link->link.start_y, link));
  }
  PushPiece(state, NewPiece(link, state.kind, x, y, new_junction));
}

void PassLinkThrough(VrRecord* link) {
  for (VrRecord* junction : JunctionWork().new_junctions) {
    if (ReferenceCount(junction, link) != 1) continue;
    V_Add_topo_ref(junction, link);
    SplitLinkAt(link, junction);
  }
}

void MakeTJunctionsAndReplace(VrRecord* junction) {
  JunctionWorkArea& work = JunctionWork();
  for (int i = 0; i < work.tjunction_count; ++i) {
    const TJunctionEntry entry = work.tjunctions[i];
    if (!entry.target) continue;
    VrRecord* blob = MakeNewBlob(entry.x, entry.y);
    if (!blob) return;
    V_Add_topo_ref(blob, entry.target);
    V_Add_topo_ref(blob, entry.target);
    V_Add_topo_ref(blob, entry.link);
    work.new_junctions.push_back(blob);
    SplitLinkAt(entry.target, blob);
    entry.target->flags |= kJunctionRefitted;
  }
  replace_junction(junction);
}

void replace_junction(VrRecord* junction) {
  JunctionWorkArea& work = JunctionWork();
  if (work.new_junctions.empty()) {
    const bool has_shapes = VrKind(junction) == kVrBlob && junction->junction.segments != nullptr;
    if (!has_shapes && !JunctionStillNamed(junction)) {
      ForgetDeletedJunction(junction);
      RetireJunction(junction);
      return;
    }
    // Kept: it only stops referencing the other records, unless one of them still ends here.
    for (int i = 0; i < work.other_count; ++i) {
      VrRecord* other = work.others[i];
      if (NamesJunction(other, junction) || !ReferenceCount(junction, other)) continue;
      if (VrKind(junction) == kVrNode) V_Node_to_blob(junction);
      V_Remove_topo_references(junction, other);
    }
    return;
  }

  if (VrKind(junction) == kVrBlob) {
    work.new_junctions.front()->junction.segments = junction->junction.segments;
    junction->junction.segments = nullptr;
  }
  for (VrRecord* created : work.new_junctions) {
    const int count = VrReferenceCount(created);
    for (int i = 0; i < count; ++i) {
      VrRecord* record = V_Get_topo_ref(created, i);
      if (!record || VrKind(record) == kVrCrossover) continue;
      if (ReferenceCount(created, record) != 1) continue;
      VrLinkBody& body = record->link;
      const bool starts = body.start_junction == junction;
      const bool finishes = body.end_junction == junction;
      if (!starts && !finishes) continue;
      bool moved_end;
      if (starts && finishes) {
        moved_end = !(created->junction.center_x == body.start_x &&
                      created->junction.center_y == body.start_y);
      } else {
        moved_end = finishes;
      }
      (moved_end ? body.end_junction : body.start_junction) = created;
      if (VrRecord* curve = CurveOfLine(record); curve && moved_end) {
        if (curve->link.line1 == record) curve->link.start_junction = created;
        if (curve->link.line2 == record) curve->link.end_junction = created;
      }
    }
    created->width = 10;
  }

  for (VrRecord* created : work.new_junctions) {
    const int count = VrReferenceCount(created);
    for (int i = 0; i < count; ++i) {
      VrRecord* record = V_Get_topo_ref(created, i);
      if (record && NamesJunction(record, junction)) {
        RaiseInternalError(kSiteReplaceJunction, junction, "juncproc in replace_junction");
        return;
      }
    }
  }

  std::vector<VrRecord*>& created = work.new_junctions;
  for (std::size_t i = 0; i < created.size(); ++i) {
    created[i]->previous = i > 0 ? created[i - 1] : nullptr;
    created[i]->next = i + 1 < created.size() ? created[i + 1] : nullptr;
  }
  V_Link_record_chain(created.front(), created.back());
  created.clear();
  if (!JunctionStillNamed(junction)) {
    ForgetDeletedJunction(junction);
    RetireJunction(junction);
    return;
  }
  // A link that no new junction took over still ends here: the junction stays for it and only
  // stops referencing what moved away.
  if (VrKind(junction) == kVrNode) V_Node_to_blob(junction);
  for (int i = 0; i < VrReferenceCount(junction);) {
    VrRecord* record = V_Get_topo_ref(junction, i);
    if (record && !NamesJunction(record, junction)) {
      V_Remove_topo_references(junction, record);
      i = 0;
    } else {
      ++i;
    }
  }
}

void re_order_split_line(VrRecord* link) {
  auto found = States().find(link);
  if (found == States().end() || found->second.kind == 0) return;
  SplitState& state = found->second;
  VrLinkBody& body = link->link;
  if (!body.start_junction && !body.end_junction) return;

  if (!state.pieces) return;
  state.pieces = SortRecordList(state.pieces, PieceSortKey, link);
  VrRecord* marker = state.pieces;
  while (marker && marker->link.start_junction != link) marker = marker->next;
  if (marker && marker != state.pieces) {
    marker->previous->next = marker->next;
    if (marker->next) marker->next->previous = marker->previous;
    marker->previous = nullptr;
    marker->next = state.pieces;
    state.pieces->previous = marker;
    state.pieces = marker;
  }
  VrRecord* first = state.pieces;
  first->link.start_x = body.start_x;
  first->link.start_y = body.start_y;
  first->link.start_junction = body.start_junction;

  VrRecord* curve = state.curve;
  for (VrRecord* piece = first; piece; piece = piece->next) {
    piece->width = link->width;
    piece->flags |= kJunctionStartFixed | kJunctionEndFixed;
    piece->flags = static_cast<std::uint16_t>((piece->flags & ~kVrMarkOwned) | kVrMarkMember);
    piece->link.owners[0] = nullptr;
    if (curve) {
      if (!InPolyline(curve) && !InPolyline(link)) piece->flags &= ~kVrMarkMember;
    } else if (InLinestyle(link) || !InPolyline(link)) {
      piece->link.owners[0] = link;
    }
    if (VrRecord* next = piece->next) {
      piece->link.end_x = next->link.start_x;
      piece->link.end_y = next->link.start_y;
      piece->link.end_junction = next->link.start_junction;
    } else {
      piece->link.end_x = body.end_x;
      piece->link.end_y = body.end_y;
      piece->link.end_junction = body.end_junction;
    }
    for (VrRecord* junction : {piece->link.start_junction, piece->link.end_junction}) {
      if (junction == piece->link.start_junction && curve && piece == first) continue;
      if (!junction || !VrIsJunction(junction) || !ReferenceCount(junction, link)) {
        RaiseInternalError(kSiteReOrder, link, "counter overflow in re_order_split_line");
        return;
      }
      V_Replace_topo_references(junction, link, piece);
    }
  }

  if (curve) {
    VrRecord* junction = first->link.end_junction;
    if (curve->link.line1 == link) {
      curve->link.start_junction = junction;
      curve->link.start_x = first->link.end_x;
      curve->link.start_y = first->link.end_y;
    } else {
      curve->link.end_junction = junction;
      curve->link.end_x = first->link.end_x;
      curve->link.end_y = first->link.end_y;
    }
    body.end_junction = junction;
    body.end_x = first->link.end_x;
    body.end_y = first->link.end_y;
    if (junction) V_Replace_topo_references(junction, first, curve);
    state.pieces = first->next;
    if (state.pieces) state.pieces->previous = nullptr;
    V_Free_record(first);
    return;
  }
  if (InLinestyle(link) || !InPolyline(link)) {
    switch (VrKind(link)) {
      case kVrLine: V_Change_record_type(link, kVrJoinedLine); break;
      case kVrStroke: V_Change_record_type(link, kVrJoinedStroke); break;
      case kVrArc: V_Change_record_type(link, kVrJoinedArc); break;
      case kVrCircle: V_Change_record_type(link, kVrJoinedCircle); break;
      default: break;
    }
  }
}

void FinishSplit(VrRecord* link) {
  auto found = States().find(link);
  if (found == States().end()) return;
  SplitState& state = found->second;

  for (VrRecord* piece = state.pieces; piece;) {
    VrRecord* next = piece->next;
    const VrLinkBody& body = piece->link;
    if (body.start_x == body.end_x && body.start_y == body.end_y) {
      VrRecord* start = body.start_junction;
      if (start && body.end_junction && start != body.end_junction)
        MergeJunctions(start, body.end_junction);
      if (start && VrIsJunction(start)) {
        if (VrKind(start) == kVrNode) V_Node_to_blob(start);
        V_Remove_topo_references(start, piece);
      }
      if (piece->previous) piece->previous->next = next;
      else state.pieces = next;
      if (next) next->previous = piece->previous;
      V_Free_record(piece);
    }
    piece = next;
  }

  VrRecord* first = state.pieces;
  if (!first) {
    // Nothing of the link is left: a compound without pieces goes too, so nothing names it.
    ForgetState(link);
    const int kind = VrKind(link);
    if (kind == kVrJoinedLine || kind == kVrJoinedStroke || kind == kVrJoinedArc ||
        kind == kVrJoinedCircle) {
      ForgetLinkInJunctions(link);
      V_Delete_record(link);
    }
    return;
  }
  const int piece_kind = state.kind;
  const bool deleted = replace_line_in_polyline(link) != 0;
  VrRecord* last = first;
  while (last->next) last = last->next;
  V_Link_record_chain(first, last);
  if (piece_kind == kVrArc) {
    std::vector<VrRecord*> pieces;
    for (VrRecord* piece = first; piece; piece = piece->next) pieces.push_back(piece);
    for (VrRecord* piece : pieces) {
      const VrLinkBody& body = piece->link;
      if (std::llabs(static_cast<std::int64_t>(body.start_x) - body.end_x) <= kShortArcPiece &&
          std::llabs(static_cast<std::int64_t>(body.start_y) - body.end_y) <= kShortArcPiece)
        StraightenLink(piece);
    }
  }
  if (!deleted) ForgetState(link);
}

int replace_line_in_polyline(VrRecord* link) {
  VrRecord* pieces = SplitPieces(link);
  if (!pieces) return 0;
  VrRecord* curve = FindState(link)->curve;
  VrRecord* member = curve ? curve : link;
  VrRecord* polyline = member->link.polyline_owner;
  if (!polyline || (!curve && InLinestyle(link))) return 0;
  VrListlink* anchor = member->link.member_link;
  if (!anchor) return 0;
  const bool member_forwards = (anchor->flags & 1) != 0;
  bool before = true;
  bool forwards = member_forwards;
  if (curve) {
    const bool line1 = curve->link.line1 == link;
    before = line1 == member_forwards;
    forwards = line1 ? !member_forwards : member_forwards;
  }

  std::vector<VrRecord*> order;
  for (VrRecord* piece = pieces; piece; piece = piece->next) order.push_back(piece);
  if (!forwards) std::reverse(order.begin(), order.end());
  std::vector<VrListlink*> links;
  for (VrRecord* piece : order) {
    VrListlink* listlink = V_Create_listlink();
    if (!listlink) {
      for (VrListlink* made : links) V_Free_listlink(made);
      return 0;
    }
    listlink->member = piece;
    listlink->flags = forwards ? 1u : 0u;
    piece->link.member_link = listlink;
    piece->link.polyline_owner = polyline;
    links.push_back(listlink);
  }
  for (std::size_t i = 0; i + 1 < links.size(); ++i) {
    links[i]->next = links[i + 1];
    links[i + 1]->previous = links[i];
  }
  VrListlink* head = links.front();
  VrListlink* tail = links.back();
  if (before) {
    VrListlink* previous = anchor->previous;
    previous->next = head;
    head->previous = previous;
    tail->next = anchor;
    anchor->previous = tail;
  } else {
    VrListlink* next = anchor->next;
    anchor->next = head;
    head->previous = anchor;
    tail->next = next;
    next->previous = tail;
  }
  if (polyline->link.first_link == anchor && before) polyline->link.first_link = head;
  polyline->link.member_count += static_cast<std::int32_t>(links.size()) - (curve ? 0 : 1);
  if (curve) return 0;

  anchor->previous->next = anchor->next;
  anchor->next->previous = anchor->previous;
  V_Free_listlink(anchor);
  link->link.member_link = nullptr;
  ForgetLinkInJunctions(link);
  ForgetState(link);
  ForgetContinuations(link);
  V_Delete_record(link);
  return 1;
}

namespace {

// Each link that still names a retired junction gets one new junction at its centre (shared by
// all that name it); then the retired junctions are freed.
void SettleRetiredJunctions() {
  std::vector<VrRecord*>& retired = RetiredJunctions();
  if (retired.empty()) return;
  std::unordered_map<const VrRecord*, VrRecord*> replacement;
  for (VrRecord* junction : retired) replacement[junction] = nullptr;
  auto settle = [&](VrRecord* link, VrRecord*& end) {
    const auto found = replacement.find(end);
    if (found == replacement.end()) return;
    if (!found->second) {
      found->second = MakeNewBlob(end->junction.center_x, end->junction.center_y);
      if (found->second) V_Link_record(found->second);
    }
    end = found->second;
    // A polyline names the junctions at its ends without their referencing it.
    if (end && VrKind(link) != kVrPolyline) V_Add_topo_ref(end, link);
  };
  for (VrRecord* link : RecordsOf(kLinks)) {
    settle(link, link->link.start_junction);
    settle(link, link->link.end_junction);
    if (VrKind(link) != kVrCurve) continue;
    for (VrRecord* line : {link->link.line1, link->link.line2})
      if (line) settle(line, line->link.end_junction);
  }
  for (VrRecord* junction : retired) V_Free_record(junction);
  retired.clear();
}

}  // namespace

void FinishSplitLines() {
  Junctions().Hold();
  SettleRetiredJunctions();
  const std::vector<CrossoverEnd> crossoverEnds = CrossoverEnds();
  for (VrRecord* crossover : RecordsOf(Bit(kVrCrossover)))
    DissolveCrossover(crossover, crossoverEnds);

  for (VrRecord* link : RecordsOf(Bit(kVrLine) | Bit(kVrStroke) | Bit(kVrArc) | Bit(kVrCircle)))
    if (SplitKind(link)) re_order_split_line(link);
  const std::vector<VrRecord*> curves = RecordsOf(Bit(kVrCurve));
  for (VrRecord* curve : curves) {
    for (VrRecord* line : {curve->link.line1, curve->link.line2}) {
      if (!line) continue;
      if (SplitKind(line)) re_order_split_line(line);
      else RefreshCurveEnd(curve, line);
    }
  }

  for (VrRecord* link : RecordsOf(Bit(kVrJoinedLine) | Bit(kVrJoinedStroke) |
                                  Bit(kVrJoinedArc) | Bit(kVrJoinedCircle)))
    if (SplitKind(link)) FinishSplit(link);
  const std::vector<VrRecord*> polylines = RecordsOf(Bit(kVrPolyline));
  for (VrRecord* polyline : polylines)
    for (VrRecord* member : RingMembers(polyline))
      if (VrKind(member) != kVrCurve && SplitKind(member)) FinishSplit(member);
  for (VrRecord* curve : curves)
    for (VrRecord* line : {curve->link.line1, curve->link.line2})
      if (line && SplitKind(line)) FinishSplit(line);

  for (VrRecord* polyline : polylines) FinishPolylineEnds(polyline);
  SettleRetiredJunctions();
  ResetSplitState();
}

VrRecord* SortRecordList(VrRecord* head, int (*key)(const VrRecord*, const void*),
                         const void* context) {
  if (!head || !head->next) return head;
  struct Entry {
    VrRecord* element;
    int key;
  };
  if (!head->next->next) {
    VrRecord* second = head->next;
    if (key(head, context) <= key(second, context)) return head;
    second->previous = nullptr;
    second->next = head;
    head->previous = second;
    head->next = nullptr;
    return second;
  }
  std::uint32_t count = 0;
  for (VrRecord* at = head; at; at = at->next) ++count;
  std::array<Entry, kSortBufferPairs> fixed;
  Entry* entries = fixed.data();
  if (count > kSortBufferPairs) {
    entries = static_cast<Entry*>(JOV_callocOGMM(count, sizeof(Entry)));
    if (!entries) {
      Err_Log("juncproc", __LINE__, kErrFatal, kErrCodeNoMemory,
              "SortRecordList() - out of memory", nullptr, 0);
      return head;
    }
  }
  std::uint32_t n = 0;
  for (VrRecord* at = head; at; at = at->next) entries[n++] = {at, key(at, context)};
  std::sort(entries, entries + count,
            [](const Entry& a, const Entry& b) { return a.key < b.key; });
  for (std::uint32_t i = 0; i < count; ++i) {
    entries[i].element->previous = i > 0 ? entries[i - 1].element : nullptr;
    entries[i].element->next = i + 1 < count ? entries[i + 1].element : nullptr;
  }
  VrRecord* sorted = entries[0].element;
  if (entries != fixed.data()) JOV_freeOGMM(entries);
  return sorted;
}
