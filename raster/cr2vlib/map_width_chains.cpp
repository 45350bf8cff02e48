/*
 * Joins vector records that run on from one another into polylines, and splits a run where its
 * line width changes class. Deseg_polyline_chains scans for seeds, grows a chain from both ends of
 * each accepted seed, puts the members in path order, cuts the chain by the loaded width table and
 * hands pieces of two or more members to Make_polyline. With link mode 0, continuations are sought
 * at a shared junction; with other modes they are sought across gaps between free ends. The width
 * table is shared state, so it must be loaded before a run for classes to apply. Throughout, a
 * flag of 1 beside a record means the end in question is its start, or that it is passed from
 * start to end.
 */
#include "raster/cr2vlib/map_width_chains.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/junction_edits.h"
#include "raster/cr2vlib/link_quadtree.h"
#include "raster/cr2vlib/locational_read.h"
#include "raster/cr2vlib/record_combination.h"
#include "raster/cr2vlib/regression_accumulators.h"
#include "raster/cr2vlib/search_polygons.h"
#include "raster/cr2vlib/topology_references.h"
#include "raster/picture/ogmm.h"

namespace {

constexpr int kWidthTableSize = 8;
constexpr int kCountedCandidates = 30;
// Larger angle differences mean straighter joins, so a value at or below this is rejected as a
// bend.
constexpr int kStraightOnAngle = 894784852;  // 150 degrees
constexpr std::uint16_t kConnectorWidth = 10;

// Entries must ascend, because snap_val takes the first and last as the limits and searches
// upwards between them. They are on the scale of a record's width divided by 5.
std::uint8_t widthTable[kWidthTableSize];
std::int16_t widthCount = 0;

struct Point {
  int x, y;
};

Point EndPoint(const VrRecord* record, int atStart) {
  return atStart ? Point{record->link.start_x, record->link.start_y}
                 : Point{record->link.end_x, record->link.end_y};
}

VrRecord* JunctionAt(const VrRecord* record, int atStart) {
  return atStart ? record->link.start_junction : record->link.end_junction;
}

// Answers a reference to the field itself; the continuation at the end side is kept in
// partner_link.
VrRecord*& ContinuationAt(VrRecord* record, int atStart) {
  return atStart ? record->link.start_continuation : record->link.partner_link;
}

// The sum is formed as int before it is capped, so 60000 + 10000 is compared as 70000 and not as
// the wrapped 4464.
std::uint16_t AddCapped(std::uint16_t sum, std::uint16_t weight) {
  return static_cast<std::uint16_t>(std::min<int>(sum + weight, kVrWeightCap));
}

// Never below 1, so records with a width under 5 can still serve as divisors.
int PixelWidthDivisor(const VrRecord* record) { return std::max(record->width / 5, 1); }

// Keeps a chain from taking a record twice, which also stops it running round a closed loop.
bool InChain(const PolyChain* chain, const VrRecord* record) {
  for (int i = 0; i < chain->count; ++i)
    if (chain->members[i] == record) return true;
  return false;
}

bool OwnedByPolyline(const VrRecord* record) {
  return VrKind(record) != kVrLinestyle && record->link.polyline_owner != nullptr;
}

bool IsFreeEnd(const VrRecord* junction) {
  return junction && VrKind(junction) == kVrBlob && VrReferenceCount(junction) == 1;
}

// The result fits 32 bits while both coordinate differences stay within 32767.
std::int32_t Dist2Int(Point a, Point b) {
  const std::int32_t dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// The seed is entered as running forwards, so its own direction fixes the direction of the whole
// chain.
void StartChain(VrRecord* seed, PolyChain* chain) {
  chain->kind = kVrPolyline;
  chain->width = seed->width;
  chain->weight = std::min<std::uint16_t>(seed->weight, kVrWeightCap);
  chain->start_junction = seed->link.start_junction;
  chain->end_junction = seed->link.end_junction;
  chain->start_x = static_cast<std::uint16_t>(seed->link.start_x);
  chain->start_y = static_cast<std::uint16_t>(seed->link.start_y);
  chain->end_x = static_cast<std::uint16_t>(seed->link.end_x);
  chain->end_y = static_cast<std::uint16_t>(seed->link.end_y);
  chain->count = 1;
  chain->first_count = 1;
  chain->members[0] = seed;
  chain->forward[0] = 1;
}

// Grows the chain from one of the seed's ends; `startSide` moves the chain's start junction and
// appends members running backwards, the end side the other way round.
void GrowChain(PolyChain* chain, bool startSide, int linkMode, int angle1, int angle2) {
  // Both growths start at the seed, which stays at index 0 until the caller reorders the chain;
  // reordering must therefore wait until both sides are done.
  VrRecord* current = chain->members[0];
  std::uint16_t v[4] = {};
  Set_direction_vector(startSide ? 1 : 0, current, &v[0], &v[1], &v[2], &v[3]);
  while (chain->count < kPolyChainMembers) {
    // A reference into the chain, so that moving on below also updates the junction the finished
    // polyline will end at.
    VrRecord*& junction = startSide ? chain->start_junction : chain->end_junction;
    VrRecord* found = nullptr;
    int flag = 0;
    if (Find_polyline_continuation(junction, v[0], v[1], v[2], v[3], linkMode, chain, current,
                                   angle1, angle2, &found, &flag) != 1)
      return;
    // The flag tells which end of the found record touches the chain, so its negation is the far
    // end, where the search goes on.
    junction = JunctionAt(found, !flag);
    chain->weight = AddCapped(chain->weight, found->weight);
    chain->members[chain->count] = found;
    // The flag is already given for the final path order. On the start side a record that touches
    // with its start runs away from the chain, so it is passed backwards and gets 0; on the end
    // side the same record gets 1.
    chain->forward[chain->count] = startSide ? !flag : flag;
    ++chain->count;
    Set_direction_vector(!flag, found, &v[0], &v[1], &v[2], &v[3]);
    current = found;
  }
}

// A member's links into the polyline's ring: a polyline hands over its own ring, turned round
// when it runs backwards; anything else gets a listlink of its own.
struct Ring {
  // While it is being built the ring is an open list with null at both ends; Make_polyline closes
  // it after the last member.
  VrListlink* first = nullptr;
  VrListlink* last = nullptr;
  int count = 0;
};

void AppendLink(Ring* ring, VrListlink* link) {
  link->previous = ring->last;
  link->next = nullptr;
  if (ring->last)
    ring->last->next = link;
  else
    ring->first = link;
  ring->last = link;
  ++ring->count;
}

// Bit 0 of the link's flags holds the running direction, and the member gets its back references
// to link and polyline here, so the two sides stay in step.
void RingTakes(Ring* ring, VrRecord* polyline, VrRecord* member, int forward, VrListlink* link) {
  link->member = member;
  link->flags = forward ? 1u : 0u;
  member->link.member_link = link;
  member->link.polyline_owner = polyline;
  AppendLink(ring, link);
}

bool AppendOwnLink(Ring* ring, VrRecord* polyline, VrRecord* member, int forward) {
  VrListlink* link = V_Create_listlink();
  if (!link) return false;
  RingTakes(ring, polyline, member, forward, link);
  return true;
}

// Answers false only when a new link cannot be created. A member that is a polyline brings its
// existing links, so no nesting of polylines arises.
bool AppendMember(Ring* ring, VrRecord* polyline, VrRecord* member, int forward) {
  if (VrKind(member) != kVrPolyline) return AppendOwnLink(ring, polyline, member, forward);
  VrListlink* first = member->link.first_link;
  const int n = member->link.member_count;
  // Each link's successor is read before the link is re-linked into the new ring.
  VrListlink* link = first;
  // The count ends the walk, since a closed ring never yields null. This pass changes owner and
  // direction only; the order is dealt with afterwards.
  for (int i = 0; i < n && link; ++i) {
    VrListlink* next = link->next;
    link->member->link.polyline_owner = polyline;
    // Running the polyline backwards turns each of its members round as well, so bit 0 is flipped.
    if (!forward) link->flags ^= 1u;
    link = next;
  }
  if (forward) {
    link = first;
    for (int i = 0; i < n && link; ++i) {
      VrListlink* next = link->next;
      AppendLink(ring, link);
      link = next;
    }
  } else if (first) {
    // In a closed ring the first link's predecessor is the last link, so walking by predecessors
    // from there appends the links in reverse order.
    link = first->previous;
    for (int i = 0; i < n && link; ++i) {
      VrListlink* previous = link->previous;
      AppendLink(ring, link);
      link = previous;
    }
  }
  // The links now belong to the new ring; the old polyline must hold no way to them when
  // Make_polyline deletes it.
  member->link.first_link = nullptr;
  member->link.member_count = 0;
  return true;
}

// A straight record of width 10 from a to b in the work object.
VrRecord* MakeShortLink(int kind, Point a, Point b) {
  VrRecord* link = V_Create_record(kind);
  if (!link) return nullptr;
  link->width = kConnectorWidth;
  link->link.start_x = a.x;
  link->link.start_y = a.y;
  link->link.end_x = b.x;
  link->link.end_y = b.y;
  // The shift halves the sum and drops a remaining half, so 3 and 6 give 4.
  link->link.mid_x = (a.x + b.x) >> 1;
  link->link.mid_y = (a.y + b.y) >> 1;
  // The direction is taken from a minus b, so it points from the end back to the start.
  q15_direction(a.x - b.x, a.y - b.y, &link->link.dir_x, &link->link.dir_y);
  return link;
}

// The private end line of a curve at one of its ends, or the record itself.
VrRecord* LineAtEnd(VrRecord* record, int atStart) {
  if (VrKind(record) != kVrCurve) return record;
  return atStart ? record->link.line1 : record->link.line2;
}

void SetJunctionAt(VrRecord* record, int atStart, VrRecord* junction) {
  (atStart ? record->link.start_junction : record->link.end_junction) = junction;
}

// The record that ends a member at one of its ends: a polyline's end member (with that member's
// own end flag), any other record itself.
struct EndEntity {
  VrRecord* record;
  int atStart;
};

// Turns an end of a polyline into an end of the member lying there. At the polyline's end the last
// link is taken: if that member runs forwards the answer is its end (0), if backwards its start
// (1). A polyline without links answers itself.
EndEntity EntityAtEnd(VrRecord* record, int atStart) {
  if (VrKind(record) != kVrPolyline || !record->link.first_link) return {record, atStart};
  VrListlink* link = atStart ? record->link.first_link : record->link.first_link->previous;
  const int forwards = (link->flags & 1u) ? 1 : 0;
  return {link->member, atStart ? forwards : !forwards};
}

// Moves one end of a member, and of the record that ends it, from G to a node of its own.
void MoveEndToNode(VrRecord* member, int memberAtStart, const EndEntity& entity, VrRecord* piece,
                   VrRecord* g, VrRecord* node) {
  SetJunctionAt(member, memberAtStart, node);
  SetJunctionAt(entity.record, entity.atStart, node);
  if (piece != entity.record) {
    // The piece may touch G with either end or both, so each end is tested and an end at another
    // junction is left alone.
    if (piece->link.start_junction == g) piece->link.start_junction = node;
    if (piece->link.end_junction == g) piece->link.end_junction = node;
  }
  // A curve's private end line keeps its outer junction in end_junction whichever end of the curve
  // it serves, so that field is set in both cases.
  VrRecord* line = LineAtEnd(entity.record, entity.atStart);
  if (line != entity.record) line->link.end_junction = node;
}

// Two members that meet inside the junction area G without touching: a crossover at G carries
// the step from L's end to M's start on a short link of its own, which joins the ring.
bool BridgeInsideJunction(Ring* ring, VrRecord* polyline, VrRecord* l, int lForward, VrRecord* m,
                          int mForward) {
  const int lAtStart = lForward ? 0 : 1;  // L's downstream end
  const int mAtStart = mForward ? 1 : 0;  // M's upstream end
  VrRecord* g = JunctionAt(l, lAtStart);
  // Both members must meet at the same junction; otherwise there is no common area to carry the
  // step.
  if (!g || JunctionAt(m, mAtStart) != g) return false;
  const EndEntity lEntity = EntityAtEnd(l, lAtStart);
  const EndEntity mEntity = EntityAtEnd(m, mAtStart);
  if (JunctionAt(lEntity.record, lEntity.atStart) != g ||
      JunctionAt(mEntity.record, mEntity.atStart) != g)
    return false;
  // The conversion happens in place, so G keeps its address and the references looked up next are
  // those of the blob.
  if (VrKind(g) == kVrNode) V_Node_to_blob(g);
  VrRecord* lPiece = Get_blob_ref_corr_to_entity(g, lEntity.record);
  VrRecord* mPiece = Get_blob_ref_corr_to_entity(g, mEntity.record);
  // One piece standing for both members leaves nothing to bridge between them.
  if (!lPiece || !mPiece || lPiece == mPiece) return false;
  // A piece shared with other compounds is split first, since moving its end to a new node would
  // otherwise move it for those compounds too.
  if (lPiece != lEntity.record) Split_shared_piece(&g, lPiece, lEntity.record);
  if (mPiece != mEntity.record) Split_shared_piece(&g, mPiece, mEntity.record);
  const Point lEnd = EndPoint(l, lAtStart);
  const Point mStart = EndPoint(m, mAtStart);
  // All new records are created before any end is moved, so a failure leaves the members attached
  // to G as they were; only the conversion of G and the splits above remain.
  VrRecord* crossover = V_Create_record(kVrCrossover);
  VrRecord* intvec = MakeShortLink(kVrLine, lEnd, mStart);
  VrRecord* n1 = V_Create_record(kVrNode);
  VrRecord* n2 = V_Create_record(kVrNode);
  VrListlink* link = V_Create_listlink();
  regres* fit = V_Create_regres();
  if (!crossover || !intvec || !n1 || !n2 || !link || !fit) {
    V_Free_record(crossover);
    V_Free_record(intvec);
    V_Free_record(n1);
    V_Free_record(n2);
    V_Free_listlink(link);
    JOV_freeOGMM(fit);
    return false;
  }
  // The fit holds just the two end points, which is what the weight of 2 below counts.
  V_Add_point_regres(fit, static_cast<std::uint16_t>(lEnd.x), static_cast<std::uint16_t>(lEnd.y));
  V_Add_point_regres(fit, static_cast<std::uint16_t>(mStart.x),
                     static_cast<std::uint16_t>(mStart.y));
  intvec->link.regression = fit;
  intvec->weight = 2;
  n1->width = n2->width = kConnectorWidth;
  n1->junction.center_x = lEnd.x;
  n1->junction.center_y = lEnd.y;
  n2->junction.center_x = mStart.x;
  n2->junction.center_y = mStart.y;
  MoveEndToNode(l, lAtStart, lEntity, lPiece, g, n1);
  MoveEndToNode(m, mAtStart, mEntity, mPiece, g, n2);
  n1->junction.refs[0] = lPiece;
  n1->junction.refs[1] = intvec;
  n2->junction.refs[0] = intvec;
  n2->junction.refs[1] = mPiece;
  intvec->link.start_junction = n1;
  intvec->link.end_junction = n2;
  crossover->width = kConnectorWidth;
  // The order follows the path: the line arriving from L, the short link, the line leaving on M,
  // and then the junction they cross.
  crossover->crossover = {LineAtEnd(lEntity.record, lEntity.atStart), intvec,
                          LineAtEnd(mEntity.record, mEntity.atStart), g};
  // At G the crossover takes the place of both pieces, which now end at the new nodes instead.
  V_Replace_topo_references(g, lPiece, crossover);
  V_Replace_topo_references(g, mPiece, crossover);
  // Only the crossover is linked here; the short line is reached through it, and the two nodes
  // through the short line.
  V_Link_record(crossover);
  intvec->flags |= kVrMarkMember;
  // The short line was made from L's end to M's start, so it runs forwards in the ring.
  RingTakes(ring, polyline, intvec, 1, link);
  return true;
}

// A polyline segment across the gap from L's free end to M's, referenced by both blobs.
bool BridgeGap(Ring* ring, VrRecord* polyline, VrRecord* l, int lForward, VrRecord* m,
               int mForward) {
  const Point from = EndPoint(l, lForward ? 0 : 1);
  // M's forward flag serves directly as the end selector: a member running forwards is entered at
  // its start.
  const Point to = EndPoint(m, mForward);
  VrRecord* segment = MakeShortLink(kVrConnector, from, to);
  if (!segment) return false;
  VrListlink* link = V_Create_listlink();
  if (!link) {
    V_Free_record(segment);
    return false;
  }
  segment->link.start_junction = JunctionAt(l, lForward ? 0 : 1);
  segment->link.end_junction = JunctionAt(m, mForward);
  // The added reference means that a blob which had one now has two. It no longer counts as a free
  // end, so a later gap search will not join it again.
  if (segment->link.start_junction) V_Add_topo_ref(segment->link.start_junction, segment);
  if (segment->link.end_junction) V_Add_topo_ref(segment->link.end_junction, segment);
  segment->flags |= kVrMarkMember;
  V_Link_record(segment);
  RingTakes(ring, polyline, segment, 1, link);
  return true;
}

}  // namespace

// Reads up to eight entries and stops at 255, so a shorter list must end with that value: 3, 6,
// 12, 255 loads three entries and answers 3. The previous table is replaced.
int load_width_table(const std::uint8_t* widths) {
  int n = 0;
  while (n < kWidthTableSize && widths[n] != 255) {
    widthTable[n] = widths[n];
    ++n;
  }
  widthCount = static_cast<std::int16_t>(n);
  return n;
}

// Answers the nearest table value, clamped to the first and last entries; with an empty table the
// width comes back unchanged. With 3, 6, 12 a width of 8 gives 6 (distances 2 and 4), and 9 lies
// halfway and goes up to 12.
std::uint16_t snap_val(std::uint16_t w) {
  const int n = widthCount;
  if (n == 0) return w;
  if (w <= widthTable[0]) return widthTable[0];
  if (w >= widthTable[n - 1]) return widthTable[n - 1];
  for (int i = 1; i < n; ++i) {
    if (w < widthTable[i]) {
      const int below = w - widthTable[i - 1];
      const int above = widthTable[i] - w;
      return below < above ? widthTable[i - 1] : widthTable[i];
    }
  }
  Err_Rtn("snap_val()", 57);
  return w;
}

// Answers 1 when two neighbours differ enough in width for the chain to be cut between them. With
// an empty table each width is its own class, so any difference in width / 5 cuts unless the wider
// piece is short.
int Adjacent_snap_values(const VrRecord* a, const VrRecord* b) {
  const std::uint16_t wa = static_cast<std::uint16_t>(a->width / 5);
  const std::uint16_t wb = static_cast<std::uint16_t>(b->width / 5);
  const std::uint16_t sa = snap_val(wa);
  const std::uint16_t sb = snap_val(wb);
  if (sa == sb) return 0;
  const bool aWider = wa > wb;
  const VrRecord* wide = aWider ? a : b;
  const int wW = aWider ? wa : wb, sW = aWider ? sa : sb;
  const int wN = aWider ? wb : wa, sN = aWider ? sb : sa;
  // A short wide piece is a blot on the line, not a change of class.
  if (wide->weight / PixelWidthDivisor(wide) < 10) return 0;
  // A wide piece at or above its class value, or a narrow one at or below its own, lies clear of
  // the range between the classes, so the change is taken as real. Past these two tests both
  // widths lie between the two class values.
  if (wW >= sW) return 1;
  if (wN <= sN) return 1;
  for (int i = 0; i + 1 < widthCount; ++i) {
    if (widthTable[i] != sN) continue;
    if (widthTable[i + 1] != sW) return 1;
    // Neighbouring classes need a real difference of more than half their spacing. With classes 6
    // and 12, widths 7 and 10 differ by 3 and stay together, while 7 and 11 differ by 4 and are
    // cut.
    return static_cast<float>(wW - wN) > static_cast<float>(sW - sN) * 0.5f ? 1 : 0;
  }
  Err_Rtn("Adjacent_snap_values()", 57);
  return 0;
}

// Tells whether the candidate ends before the other record begins, seen from (x, y): its far end
// must be no farther away than the other's near end. Polylines and curves of weight above 10 never
// count as lying in front.
int Lies_in_front(const VrRecord* candidate, int candidate_flag, const VrRecord* other,
                  int other_flag, int x, int y) {
  const int kind = VrKind(candidate);
  if (kind == kVrPolyline || (kind == kVrCurve && candidate->weight > 10)) return 0;
  const Point at{x, y};
  const Point far = EndPoint(candidate, candidate_flag ? 0 : 1);
  const Point near = EndPoint(other, other_flag);
  return Dist2Int(far, at) <= Dist2Int(near, at) ? 1 : 0;
}

int Topological_continuation_ok(VrRecord* junction, VrRecord* current, int current_flag,
                                VrRecord* candidate, int* candidate_flag) {
  // A record with both ends at this junction gives no answer by topology, so the end nearer to the
  // current record is used, and on a tie its end side.
  if (candidate->link.start_junction == junction && candidate->link.end_junction == junction) {
    const Point end = EndPoint(current, current_flag);
    *candidate_flag = Dist2Int(EndPoint(candidate, 1), end) < Dist2Int(EndPoint(candidate, 0), end);
  } else {
    *candidate_flag = candidate->link.start_junction == junction ? 1 : 0;
  }
  std::uint16_t p[4] = {}, q[4] = {};
  Set_direction_vector(current_flag, current, &p[0], &p[1], &p[2], &p[3]);
  Set_direction_vector(*candidate_flag, candidate, &q[0], &q[1], &q[2], &q[3]);
  // Dividing the sum by 10 gives the mean of the two widths on the width / 5 scale. Widths 15 and
  // 25 give 4, so t is 16 and the looser limit 5 * t is 80; both are squared distances.
  const int meanWidth = (current->width + candidate->width) / 10;
  const std::int64_t t = static_cast<std::int64_t>(meanWidth) * meanWidth;
  int x = 0, y = 0;
  const bool crossing = intersect_lines_points(p[2], p[3], p[0], p[1], q[0], q[1], q[2], q[3], &x,
                                               &y) == 1;
  int v = 0, u = 0;
  if (crossing) {
    // Coinciding end points need no further test.
    if (p[0] == q[0] && p[1] == q[1]) return 1;
    v = point_not_strictly_between(x, y, p[0], p[1], p[2], p[3]);
    u = point_not_strictly_between(x, y, q[0], q[1], q[2], q[3]);
    // A crossing beyond the end is still accepted within one mean width of it; only one farther
    // out counts as past.
    const bool pastCurrent = v && dist2_points(x, y, p[0], p[1]) > static_cast<double>(t);
    const bool pastCandidate = u && dist2_points(x, y, q[0], q[1]) > static_cast<double>(t);
    if (!pastCurrent && !pastCandidate) return 1;
  }
  // From here on the lines do not meet near their ends, so they can only continue each other if
  // they run almost straight on.
  if (end_angle_difference(current, current_flag, candidate, *candidate_flag) <= kStraightOnAngle)
    return 0;
  // Squared distances of each record's end from the line through the other: e for the current end,
  // k for the candidate's.
  const auto e = static_cast<std::int64_t>(dist2_to_line_through_points(p[0], p[1], q[0], q[1], q[2], q[3]));
  const auto k = static_cast<std::int64_t>(dist2_to_line_through_points(q[0], q[1], p[0], p[1], p[2], p[3]));
  // Without a crossing either distance may qualify. With one, the end that the crossing lies
  // outside of must be close to the other line; a crossing outside both is refused.
  if (!crossing) return e <= 5 * t || k <= 5 * t ? 1 : 0;
  if (v && !u) return e <= 5 * t ? 1 : 0;
  if (u && !v) return k <= 5 * t ? 1 : 0;
  return 0;
}

// Answers 1 when the candidate qualifies, and then sets its near end and its score, where more is
// straighter. The junction is used only in link mode 0.
int Score_continuation(VrRecord* current, int current_flag, VrRecord* junction,
                       VrRecord* candidate, int link_mode, int angle1, int* score,
                       int* candidate_flag) {
  if (link_mode != 0) {
    const Point p = EndPoint(current, current_flag);
    const int s = current->width + candidate->width;
    const std::int32_t across = s / 5;
    const std::int32_t beside = s / 10 + 2;
    // The larger of two limits, so thin lines keep a minimum reach. Widths 10 and 10 give 16
    // against 32, so 32 holds; widths 50 and 50 give 400 against 288, so 400 holds.
    const std::int32_t reach = std::max(across * across, 2 * beside * beside);
    const std::int32_t toStart = Dist2Int(EndPoint(candidate, 1), p);
    const std::int32_t toEnd = Dist2Int(EndPoint(candidate, 0), p);
    if (toStart <= reach)
      *candidate_flag = toEnd <= reach && toEnd < toStart ? 0 : 1;
    else if (toEnd <= reach)
      *candidate_flag = 0;
    else
      return 0;
    if (!IsFreeEnd(JunctionAt(candidate, *candidate_flag))) return 0;
  } else {
    if (!Topological_continuation_ok(junction, current, current_flag, candidate, candidate_flag))
      return 0;
    // An end that already has a recorded continuation is not offered to another record.
    if (ContinuationAt(candidate, *candidate_flag)) return 0;
    // With only two references at the junction there is no rival to weigh, so angle1 is not
    // applied.
    if (VrKind(junction) == kVrNode ||
        (VrKind(junction) == kVrBlob && VrReferenceCount(junction) == 2)) {
      *score = 0;
      return 1;
    }
  }
  *score = end_angle_difference(current, current_flag, candidate, *candidate_flag);
  return *score >= angle1 ? 1 : 0;
}

// Answers 1 for a clear choice, 2 when there is nothing to choose from, 3 when no candidate
// qualifies or the best already belongs to a polyline, and 4 when the choice is ambiguous. Its
// caller accepts only 1.
int Pick_junction_continuation(VrRecord* junction, int x, int y, int link_mode,
                               const PolyChain* chain, VrRecord* current, int angle1,
                               int angle2, VrRecord** found, int* found_flag) {
  // The end is recognised by its coordinates, so x and y must be exactly those of one end of the
  // current record.
  const int currentFlag = x == current->link.start_x && y == current->link.start_y ? 1 : 0;
  if (link_mode == 0) {
    Open_locational_read(junction, nullptr, 0, 1, 1, nullptr);
  } else {
    if (!IsFreeEnd(junction)) return 2;
    SearchPoint box[4];
    int corners = 0;
    Point_search_box(x, y, box, &corners, (current->width / 5) * 4);
    Open_locational_read(nullptr, box, static_cast<std::int16_t>(corners), 1, 1, nullptr);
  }
  VrRecord* candidates[kCountedCandidates];
  int counted = 0;
  while (counted < kCountedCandidates) {
    VrRecord* record = Next_locational_record();
    if (!record) break;
    if (VrIsMarked(record)) {
      if (link_mode != 0) continue;
      if (!record->link.polyline_owner) {
        // A piece stands for the one compound that owns it and ends here.
        VrRecord* owner = nullptr;
        int owners = 0;
        for (int slot = 0; slot < kVrOwnerSlots; ++slot) {
          VrRecord* o = record->link.owners[slot];
          if (o && (o->link.start_junction == junction || o->link.end_junction == junction)) {
            owner = o;
            ++owners;
          }
        }
        // With no owner ending here, or with several, the piece cannot stand for one compound and
        // is passed over.
        if (owners != 1) continue;
        record = owner;
      }
    }
    if (record == current || InChain(chain, record)) continue;
    candidates[counted++] = record;
  }
  // The read is closed before scoring, as the check from the candidate's side opens a new one.
  Close_locational_read();
  if (counted == 0) return 2;
  VrRecord* best = nullptr;
  int bestFlag = 0, bestScore = 0;
  bool ambiguous = false;
  for (int i = 0; i < counted; ++i) {
    int score = 0, flag = 0;
    if (!Score_continuation(current, currentFlag, junction, candidates[i], link_mode, angle1,
                            &score, &flag))
      continue;
    if (!best) {
      best = candidates[i];
      bestFlag = flag;
      // A record lying in front of the best so far replaces it whatever the scores, because the
      // path reaches it first. Scores decide only when neither lies in front of the other.
      bestScore = score;
    } else if (Lies_in_front(candidates[i], flag, best, bestFlag, x, y)) {
      best = candidates[i];
      bestFlag = flag;
      bestScore = score;
    } else if (!Lies_in_front(best, bestFlag, candidates[i], flag, x, y)) {
      // Two side by side whose scores differ by no more than angle2 cannot be told apart reliably.
      ambiguous = std::abs(score - bestScore) <= angle2;
      if (score > bestScore) {
        best = candidates[i];
        bestFlag = flag;
        bestScore = score;
      }
    }
  }
  if (!best) return 3;
  // An owned winner ends the search; the second best is not taken in its place.
  if (link_mode == 0 && OwnedByPolyline(best)) return 3;
  *found = best;
  *found_flag = bestFlag;
  return ambiguous ? 4 : 1;
}

int Find_polyline_continuation(VrRecord* junction, int from_x, int from_y, int to_x, int to_y,
                               int link_mode, const PolyChain* chain, VrRecord* current,
                               int angle1, int angle2, VrRecord** found, int* found_flag) {
  (void)to_x;
  (void)to_y;
  if (!junction) return 2;
  if (link_mode == 0) {
    const int atStart = from_x == current->link.start_x && from_y == current->link.start_y;
    // A continuation recorded earlier is binding: it is followed without scoring, and if it cannot
    // be used the chain ends here rather than trying another record.
    VrRecord* next = ContinuationAt(current, atStart);
    if (next) {
      if (next == current || InChain(chain, next) || OwnedByPolyline(next)) return 2;
      *found = next;
      *found_flag = next->link.start_junction == junction ? 1 : 0;
      return 1;
    }
  }
  VrRecord* candidate = nullptr;
  int flag = 0;
  if (Pick_junction_continuation(junction, from_x, from_y, link_mode, chain, current, angle1,
                                 angle2, &candidate, &flag) != 1)
    return 2;
  // The choice must hold seen from the candidate too.
  std::uint16_t v[4] = {};
  Set_direction_vector(flag, candidate, &v[0], &v[1], &v[2], &v[3]);
  // The check back uses a chain holding the candidate alone, because the real chain contains the
  // current record and would exclude the very answer that is wanted.
  PolyChain alone;
  alone.count = 1;
  alone.members[0] = candidate;
  VrRecord* back = nullptr;
  int backFlag = 0;
  if (Pick_junction_continuation(JunctionAt(candidate, flag), v[0], v[1], link_mode, &alone,
                                 candidate, angle1, angle2, &back, &backFlag) != 1 ||
      back != current)
    return 2;
  *found = candidate;
  *found_flag = flag;
  return 1;
}

void Build_polyline_chain(VrRecord* seed, PolyChain* chain, int link_mode, int angle1,
                          int angle2) {
  StartChain(seed, chain);
  GrowChain(chain, true, link_mode, angle1, angle2);
  // Marks where the start side ends. A seed S with A and B on its start side and C on its end side
  // is stored as S, A, B, C with a first count of 3; the path order is B, A, S, C.
  chain->first_count = chain->count;
  GrowChain(chain, false, link_mode, angle1, angle2);
}

// Finds the reference by which a record hangs on the blob: the record itself if listed, else a
// piece that names it as an owner. Answers null after a report when neither exists.
VrRecord* Get_blob_ref_corr_to_entity(VrRecord* blob, VrRecord* record) {
  const int n = VrReferenceCount(blob);
  for (int i = 0; i < n; ++i)
    if (V_Get_topo_ref(blob, i) == record) return record;
  for (int i = 0; i < n; ++i) {
    VrRecord* ref = V_Get_topo_ref(blob, i);
    if (!ref || VrKind(ref) == kVrCrossover) continue;
    for (int slot = 0; slot < kVrOwnerSlots; ++slot)
      if (ref->link.owners[slot] == record) return ref;
  }
  Err_Rtn("Get_blob_ref_corr_to_entity()", 63);
  return nullptr;
}

// Leaves the piece to the given owner alone and gives all other owners a copy between the same
// junctions. Does nothing if there are no others, and leaves the piece shared if the copy cannot
// be created.
void Split_shared_piece(VrRecord** junction, VrRecord* piece, VrRecord* owner) {
  VrRecord* others[kVrOwnerSlots] = {};
  int otherCount = 0;
  for (VrRecord* o : piece->link.owners)
    if (o && o != owner) others[otherCount++] = o;
  if (otherCount == 0) return;
  VrRecord* copy = V_Create_record(kVrLine);
  regres* fit = V_Create_regres();
  if (!copy || !fit) {
    V_Free_record(copy);
    JOV_freeOGMM(fit);
    return;
  }
  // Saved before the whole-record copy overwrites it, so the copy stays a line whatever kind the
  // piece has.
  const std::uint16_t kindBits = copy->flags & kVrKindMask;
  *copy = *piece;
  // The copied list pointers are those of the piece and must be cleared before the copy is linked
  // in its own right.
  copy->previous = copy->next = nullptr;
  copy->flags = static_cast<std::uint16_t>((piece->flags & ~kVrKindMask) | kindBits);
  // The fit is copied by value so that the two records do not share one regression.
  if (piece->link.regression) *fit = *piece->link.regression;
  copy->link.regression = fit;
  // Membership in a polyline stays with the original piece, since the ring's link points to that
  // one.
  copy->link.member_link = nullptr;
  copy->link.polyline_owner = nullptr;
  for (int slot = 0; slot < kVrOwnerSlots; ++slot) copy->link.owners[slot] = others[slot];
  V_Link_record(copy);
  for (VrRecord* end : {piece->link.start_junction, piece->link.end_junction}) {
    if (!end) continue;
    // A node holds two references only; the copy needs a third place.
    if (VrKind(end) == kVrNode) V_Node_to_blob(end);
    V_Add_topo_ref(end, copy);
  }
  (void)junction;  // nodes become blobs in place, so the caller's junction stays valid
  piece->link.owners[0] = owner;
  for (int slot = 1; slot < kVrOwnerSlots; ++slot) piece->link.owners[slot] = nullptr;
}

// Builds one polyline from members given in path order with their directions, and answers the
// number of links in its ring, or 0 when there are no members or no record can be created.
int Make_polyline(VrRecord* const* members, int count, const int* forward,
                  const PolylineHeader& header, int link_mode) {
  if (count < 1) return 0;
  VrRecord* polyline = V_Create_record(kVrPolyline);
  if (!polyline) return 0;
  for (int i = 0; i < count; ++i) {
    VrRecord* member = members[i];
    // Member polylines keep their flags, as they are dissolved below and only their links live on.
    if (VrKind(member) != kVrPolyline)
      member->flags = static_cast<std::uint16_t>((member->flags & ~kVrMarkOwned) | kVrMarkMember);
  }
  polyline->width = static_cast<std::uint16_t>(weighted_mean_width(members, count));
  polyline->weight = std::min<std::uint16_t>(header.weight, kVrWeightCap);
  polyline->link.start_junction = header.start_junction;
  polyline->link.end_junction = header.end_junction;
  const Point start = EndPoint(members[0], forward[0]);
  const Point end = EndPoint(members[count - 1], forward[count - 1] ? 0 : 1);
  polyline->link.start_x = start.x;
  polyline->link.start_y = start.y;
  polyline->link.end_x = end.x;
  polyline->link.end_y = end.y;
  V_Link_record(polyline);

  Ring ring;
  AppendMember(&ring, polyline, members[0], forward[0]);
  for (int i = 1; i < count; ++i) {
    VrRecord* l = members[i - 1];
    VrRecord* m = members[i];
    if (link_mode != 0) {
      // The bridge is appended before M, so the ring keeps the order L, bridge, M.
      BridgeGap(&ring, polyline, l, forward[i - 1], m, forward[i]);
    } else {
      const Point lEnd = EndPoint(l, forward[i - 1] ? 0 : 1);
      const Point mStart = EndPoint(m, forward[i]);
      if (lEnd.x != mStart.x || lEnd.y != mStart.y)
        BridgeInsideJunction(&ring, polyline, l, forward[i - 1], m, forward[i]);
    }
    AppendMember(&ring, polyline, m, forward[i]);
  }
  VrQuadTree* tree = link_mode != 0 ? Get_locational_quadtree() : nullptr;
  for (int i = 0; i < count; ++i) {
    VrRecord* member = members[i];
    if (VrKind(member) != kVrPolyline) continue;
    if (tree) {
      // Absorbed polylines are taken out of the quadtree before they are deleted, or the tree
      // would keep references to dead records. When both ends share a code one removal is enough.
      const std::uint32_t a = Quadtree_point_code(tree, member->link.start_x, member->link.start_y);
      const std::uint32_t b = Quadtree_point_code(tree, member->link.end_x, member->link.end_y);
      Quadtree_remove(member, a, tree);
      if (b != a) Quadtree_remove(member, b, tree);
    }
    // Deletion waits until all members are joined, because the loop above still reads each
    // member's ends and junctions when handling the next one.
    V_Delete_record(member);
  }
  if (ring.first) {
    // Closing the ring makes the last link reachable from the first, which EntityAtEnd and the
    // reversed walk in AppendMember depend on.
    ring.first->previous = ring.last;
    ring.last->next = ring.first;
  }
  polyline->link.first_link = ring.first;
  polyline->link.member_count = ring.count;
  return ring.count;
}

void Deseg_polyline_chains(int link_mode, unsigned minimum_seed_ratio, int angle1, int angle2,
                           int seed_kind, std::uint16_t candidate_kinds) {
  Set_locational_kinds(static_cast<std::int16_t>(candidate_kinds));
  V_Start_scan(static_cast<std::uint16_t>(1u << seed_kind), 1);
  PolyChain chain;
  while (VrRecord* seed = V_Next_scan_record()) {
    // Seeds that are short for their width are skipped: width 20 gives divisor 4, so a weight of
    // 30 rates 7. They may still be picked up as members of another chain.
    if (static_cast<unsigned>(seed->weight / PixelWidthDivisor(seed)) < minimum_seed_ratio)
      continue;
    Build_polyline_chain(seed, &chain, link_mode, angle1, angle2);
    const int count = chain.count;
    if (count < 2) continue;
    // Only the seed and the start-side members are turned round; the directions were already
    // stored for this final order.
    reverse_chain(chain.members, chain.forward, chain.first_count);
    VrRecord* members[kPolyChainMembers];
    int forward[kPolyChainMembers];
    std::copy(chain.members, chain.members + count, members);
    std::copy(chain.forward, chain.forward + count, forward);
    bool cut[kPolyChainMembers] = {};
    bool anyCut = false;
    for (int k = 0; k + 1 < count; ++k) {
      // An entry of cut refers to the joint between member k and member k + 1.
      cut[k] = Adjacent_snap_values(members[k], members[k + 1]) == 1;
      anyCut = anyCut || cut[k];
    }
    if (!anyCut) {
      Make_polyline(members, count, forward,
                    {chain.start_junction, chain.end_junction, chain.weight}, link_mode);
      continue;
    }
    int first = 0;
    for (int k = 0; k < count; ++k) {
      // A piece closes at a cut or at the last member. Five members with a cut after index 1 give
      // pieces 0 to 1 and 2 to 4; a piece of one member stays a separate record.
      if (k + 1 < count && !cut[k]) continue;
      const int pieceCount = k - first + 1;
      if (pieceCount >= 2) {
        std::uint16_t weight = 0;
        // The chain's weight and end junctions describe the uncut run, so each piece works out its
        // own.
        for (int i = first; i <= k; ++i) weight = AddCapped(weight, members[i]->weight);
        const PolylineHeader header{JunctionAt(members[first], forward[first]),
                                    JunctionAt(members[k], forward[k] ? 0 : 1), weight};
        Make_polyline(members + first, pieceCount, forward + first, header, link_mode);
      }
      first = k + 1;
    }
  }
  V_End_scan();
}
