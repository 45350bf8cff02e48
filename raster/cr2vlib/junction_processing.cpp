/*
 * Keeps the geometry of links in step with their ends while junction points are worked out. A pass
 * that moves an end can mark it pending, and FixPendingEnds later refits the link, a straight one
 * from its two ends and an arc through them. OwnerJunctionPoints places the ends of compounds
 * first, TakeOwnerGeometryOfPieces then hands their geometry to the pieces and frees them, and
 * PlainJunctionPoints works on the pieces. The junction passes share one work area, refilled for
 * each junction.
 */
#include "raster/cr2vlib/junction_processing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/junction_edits.h"
#include "raster/cr2vlib/junction_points.h"
#include "raster/cr2vlib/junction_work_area.h"
#include "raster/cr2vlib/regression_accumulators.h"

namespace {

constexpr std::uint16_t kPendingBits = kJunctionStartPending | kJunctionEndPending;

// The object a running scan stands in, or else the work object: where a record that changes
// kind goes.
VrObject* ObjectForNewKind() {
  VrObject* object = V_Get_scan_object();
  if (V_Scan_active() && object && object != V_Get_scan_state()) return object;
  return V_Get_work_object();
}

void ChangeKind(VrRecord* record, int kind) {
  VrObject* saved = V_Get_work_object();
  V_Set_work_object(ObjectForNewKind());
  V_Change_record_type(record, kind);
  V_Set_work_object(saved);
}

int RegresCount(const regres* accumulator) {
  return accumulator ? static_cast<int>(accumulator->n) : 0;
}

// Cuts extended units, 1024 to a pixel, down to whole pixels: 2560 gives 2, and a negative
// coordinate gives 0 instead of wrapping in the unsigned result.
std::uint16_t WholePixel(int value) {
  return static_cast<std::uint16_t>(std::clamp(value / 1024, 0, 65535));
}

// The free end goes onto the link's line or circle, unless that lies beyond the bound on moves.
void MoveFreeEnd(VrRecord* link, int (*place)(const VrRecord*, int, int, int*, int*)) {
  VrLinkBody& body = link->link;
  const bool startFixed = (link->flags & kJunctionStartFixed) != 0;
  const bool endFixed = (link->flags & kJunctionEndFixed) != 0;
  auto move = [&](std::int32_t& ex, std::int32_t& ey, VrRecord* junction) {
    int x = 0, y = 0;
    if (!place(link, ex, ey, &x, &y) || !EndMayMoveFrom(link, junction, ex, ey, x, y)) return;
    ex = x;
    ey = y;
  };
  // At most one end moves: with both free it is the start, and with both fixed neither does.
  if (startFixed && !endFixed)
    move(body.end_x, body.end_y, body.end_junction);
  else if (!startFixed)
    move(body.start_x, body.start_y, body.start_junction);
}

int FootOnOwnLine(const VrRecord* link, int px, int py, int* x, int* y) {
  if (link->link.dir_x == 0 && link->link.dir_y == 0) return 0;  // no line to stand on
  return foot_on_line(px, py, link->link.mid_x, link->link.mid_y, link->link.dir_x,
                      link->link.dir_y, x, y);
}

int PointOnOwnCircle(const VrRecord* link, int px, int py, int* x, int* y) {
  return point_at_distance_towards(px, py, link->link.center_x, link->link.center_y,
                                   link->link.radius, x, y);
}

void StraightGeometryFromEnds(VrRecord* link) {
  VrLinkBody& body = link->link;
  body.mid_x = MiddleOf(body.start_x, body.end_x);
  body.mid_y = MiddleOf(body.start_y, body.end_y);
  q15_direction(body.start_x - body.end_x, body.start_y - body.end_y, &body.dir_x, &body.dir_y);
}

// The circle of radius r through both ends whose centre lies nearer the fitted centre (the
// second on a tie); false when the two circles about the ends do not meet.
bool CentreThroughEnds(const VrLinkBody& body, const VrCircleFit& fit, int* cx, int* cy) {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!intersect_circles(body.start_x, body.start_y, fit.radius, body.end_x, body.end_y,
                         fit.radius, &x1, &y1, &x2, &y2))
    return false;
  const bool firstNearer = dist2_points(x1, y1, fit.center_x, fit.center_y) <
                           dist2_points(x2, y2, fit.center_x, fit.center_y);
  *cx = firstNearer ? x1 : x2;
  *cy = firstNearer ? y1 : y2;
  return true;
}

// Refits an arc through its two (moved) ends: the ends weigh as much as the rest of the
// accumulator together. False when the link was straightened.
bool RefitArcThroughEnds(VrRecord* link) {
  VrLinkBody& body = link->link;
  // 767 points leave (32767 - 767) / 2 = 16000 for each end, so the total just fits the range;
  // 40000 points would make the quotient negative and give 0.
  const int count = RegresCount(body.regression);
  // More points than the weight range leaves the ends no weight rather than a wrapped one.
  const int w = std::max((0x7fff - count) / 2, 0);
  regres sum{}, end{};
  V_Accumulate_regres(WholePixel(body.start_x), WholePixel(body.start_y),
                      static_cast<std::uint16_t>(w), &sum);
  V_Accumulate_regres(WholePixel(body.end_x), WholePixel(body.end_y),
                      static_cast<std::uint16_t>(w), &end);
  V_Add_regres(&sum, &end, &sum);
  if (body.regression) V_Add_regres(&sum, body.regression, &sum);
  VrCircleFit fit{};
  if (V_Fit_circle_regres(&sum, kRegresExtendedUnits, &fit) == kRegresFitFailed) {
    StraightenLink(link);
    return false;
  }
  const int oldX = body.center_x, oldY = body.center_y;
  const double chord2 = dist2_points(body.start_x, body.start_y, body.end_x, body.end_y);
  const double diameter = 2.0 * fit.radius;
  int cx = fit.center_x, cy = fit.center_y, radius = fit.radius;
  // A chord of 6000 fits a fitted radius of 5000, so that radius is kept and only the centre
  // shifts; if the circles still do not meet, the fitted centre stays. A chord of 12000 exceeds
  // the diameter, so the circle is centred on its middle with radius 6000.
  if (chord2 <= diameter * diameter) {
    CentreThroughEnds(body, fit, &cx, &cy);
  } else {
    cx = static_cast<int>((static_cast<std::int64_t>(body.start_x) + body.end_x + 1) / 2);
    cy = static_cast<int>((static_cast<std::int64_t>(body.start_y) + body.end_y + 1) / 2);
    // The circle through both ends about the chord's middle.
    radius = static_cast<int>(std::lround(std::sqrt(chord2) / 2));
  }
  body.center_x = cx;
  body.center_y = cy;
  body.radius = radius;
  link->flags &= static_cast<std::uint16_t>(~kPendingBits);
  const double r = radius;
  // A centre that moved by the radius or more no longer describes the same arc: with radius 5000 a
  // shift of 3000 is accepted, while one of 5000 makes the link straight.
  if (dist2_points(cx, cy, oldX, oldY) >= r * r) {
    StraightenLink(link);
    return false;
  }
  return true;
}

// A piece takes its compound's geometry, or keeps its own when it is a small arc of a large
// circle.
void TakeOwnerGeometry(VrRecord* piece) {
  VrRecord* owner = piece->link.owners[0];
  // Detached before anything else, so that even a piece that returns early below no longer names a
  // compound about to be freed.
  piece->link.owners[0] = nullptr;
  piece->flags &= static_cast<std::uint16_t>(~kVrMarks);
  const int ownerKind = VrKind(owner);
  if (VrKind(piece) == kVrArc && (ownerKind == kVrJoinedArc || ownerKind == kVrJoinedCircle) &&
      piece->link.radius < owner->link.radius / 10)
    return;
  if (ownerKind == kVrJoinedLine) {
    if (VrKind(piece) != kVrLine) ChangeKind(piece, kVrLine);
  } else if (ownerKind == kVrJoinedStroke) {
    if (VrKind(piece) != kVrStroke) ChangeKind(piece, kVrStroke);
  } else {
    // The piece's own ends serve as the directed line, so the owner's centre decides whether it is
    // reversed. The sense matters later, when ArcFix tests on which side of the chord the centre
    // lies.
    V_Orient_line(piece, owner->link.center_x, owner->link.center_y, piece->link.start_x,
                  piece->link.start_y, piece->link.end_x, piece->link.end_y);
    if (VrKind(piece) != kVrArc) ChangeKind(piece, kVrArc);
  }
  piece->link.center_x = owner->link.center_x;  // the mid point of straight kinds
  piece->link.center_y = owner->link.center_y;
  piece->link.radius = owner->link.radius;
  piece->link.dir_x = owner->link.dir_x;
  piece->link.dir_y = owner->link.dir_y;
  // The sums are copied, not shared, because the owner is freed while the piece still needs them
  // for later refits.
  if (owner->link.regression) {
    if (!piece->link.regression) piece->link.regression = V_Create_regres();
    if (piece->link.regression) *piece->link.regression = *owner->link.regression;
  }
  piece->flags |= kJunctionRefitted;
}

bool IsCompound(const VrRecord* record) {
  const int kind = VrKind(record);
  return kind == kVrJoinedLine || kind == kVrJoinedStroke || kind == kVrJoinedArc ||
         kind == kVrJoinedCircle;
}

}  // namespace

// Leaves a marked piece that has several owners with the one whose accumulator holds the most
// points, moved to slot 0, which the later steps read. The search stops at the first null slot,
// and on a tie the earlier slot wins: counts of 40, 90 and 90 keep the second owner.
void keep_largest_owner() {
  for (int kind : {kVrLine, kVrStroke, kVrArc}) {
    V_Start_scan(static_cast<std::uint16_t>(1u << kind), 0);
    while (VrRecord* record = V_Next_scan_record()) {
      if (!VrIsMarked(record) || VrIsExtended(record) || !record->link.owners[1]) continue;
      VrRecord** owners = record->link.owners;
      int best = 0;
      for (int slot = 1; slot < kVrOwnerSlots && owners[slot]; ++slot)
        if (RegresCount(owners[slot]->link.regression) >
            RegresCount(owners[best]->link.regression))
          best = slot;
      owners[0] = owners[best];
      std::fill(owners + 1, owners + kVrOwnerSlots, nullptr);
    }
    V_End_scan();
  }
}

void StraightenLink(VrRecord* link) {
  StraightGeometryFromEnds(link);
  link->link.radius = 0;
  if (VrKind(link) == kVrArc)
    ChangeKind(link, kVrLine);
  else if (VrKind(link) == kVrJoinedArc)
    ChangeKind(link, kVrJoinedLine);
}

void StraightFix(VrRecord* link) {
  if (!(link->flags & kPendingBits)) return;
  // The free end drops to its foot on the old line before the line is redrawn through both ends.
  // On the line y = 0 with the start now fixed at (0, 1024), an end at (10240, 300) first goes to
  // (10240, 0), and the new middle is (5120, 512). In the other order the end would already lie on
  // the new line and keep its offset.
  MoveFreeEnd(link, FootOnOwnLine);
  StraightGeometryFromEnds(link);
  link->flags &= static_cast<std::uint16_t>(~kPendingBits);
}

void ArcFix(VrRecord* link) {
  if (link->flags & kPendingBits) {
    MoveFreeEnd(link, PointOnOwnCircle);
    if (!RefitArcThroughEnds(link)) return;
  }
  const VrLinkBody& body = link->link;
  // Reached by arcs with nothing pending too. When the centre is not to the right of the chord
  // from start to end, a radius of 20 pixels straightens a link of weight 12 but leaves one of
  // weight 30 an arc.
  if (!point_right_of_line(body.center_x, body.center_y, body.start_x, body.start_y, body.end_x,
                           body.end_y) &&
      body.radius / 1024 > link->weight)
    StraightenLink(link);
}

void FixLinkEnds(VrRecord* link) {
  if (V_Get_basic_line_type(link) == 6)
    ArcFix(link);
  else
    StraightFix(link);
}

// Can be repeated after each pass: a straight link without pending bits is skipped, and an arc
// without them only gets the centre test in ArcFix. A curve is settled through its two lines,
// either of which may be absent.
void FixPendingEnds() {
  constexpr std::uint16_t mask = 1u << kVrLine | 1u << kVrStroke | 1u << kVrArc |
                                 1u << kVrCurve | 1u << kVrJoinedLine | 1u << kVrJoinedStroke |
                                 1u << kVrJoinedArc;
  V_Start_scan(mask, 0);
  while (VrRecord* record = V_Next_scan_record()) {
    switch (VrKind(record)) {
      case kVrArc:
      case kVrJoinedArc:
        ArcFix(record);
        break;
      case kVrCurve:
        for (VrRecord* line : {record->link.line1, record->link.line2})
          if (line) StraightFix(line);
        break;
      default:
        StraightFix(record);
        break;
    }
  }
  V_End_scan();
}

void TakeOwnerGeometryOfPieces() {
  for (int kind : {kVrLine, kVrStroke, kVrArc}) {
    V_Start_scan(static_cast<std::uint16_t>(1u << kind), 0);
    // A piece that changes kind here may turn up again in a later scan of this loop; with its
    // marks and first owner already cleared, it is then passed over.
    while (VrRecord* record = V_Next_scan_record())
      if (VrIsMarked(record) && record->link.owners[0] && IsCompound(record->link.owners[0]))
        TakeOwnerGeometry(record);
    V_End_scan();
  }
  // Pieces of other kinds (a circle under a joined circle) keep their geometry but must not
  // name the compounds freed next.
  V_Start_scan(static_cast<std::uint16_t>(1u << kVrCircle | 1u << kVrConnector), 0);
  while (VrRecord* record = V_Next_scan_record()) {
    VrRecord* owner = record->link.owners[0];
    if (!owner || !IsCompound(owner)) continue;
    record->link.owners[0] = nullptr;
    record->flags &= static_cast<std::uint16_t>(~kVrMarks);
  }
  V_End_scan();
  for (int kind : {kVrJoinedLine, kVrJoinedStroke, kVrJoinedArc, kVrJoinedCircle})
    V_Free_records_of_type(kind);
}

// Gives strokes the line fitted to their sums, or the one through their ends when there is no fit.
// The ends themselves do not move, so they may lie off the fitted line until a later pass places
// them.
void StraightenStrokes() {
  V_Start_scan(static_cast<std::uint16_t>(1u << kVrStroke | 1u << kVrJoinedStroke), 0);
  while (VrRecord* record = V_Next_scan_record()) {
    VrLineFit fit{};
    record->link.radius = 0;
    if (!record->link.regression ||
        V_Fit_line_regres(record->link.regression, kRegresExtendedUnits, &fit) ==
            kRegresFitFailed) {
      // No line in the sums: the one through the ends still reads as a straight link.
      StraightGeometryFromEnds(record);
      continue;
    }
    record->link.mid_x = fit.center_x;
    record->link.mid_y = fit.center_y;
    record->link.dir_x = fit.dir_x;
    record->link.dir_y = fit.dir_y;
  }
  V_End_scan();
}

void FixCrossoverEnds() {
  V_Start_scan(static_cast<std::uint16_t>(1u << kVrCrossover), 0);
  while (VrRecord* record = V_Next_scan_record()) {
    const VrCrossoverBody& crossover = record->crossover;
    VrRecord* intvec = crossover.intvec;
    if (!intvec) continue;
    intvec->flags |= kJunctionStartFixed | kJunctionEndFixed;
    // The pairing is by position: link1 meets the intvec's start junction and link2 its end
    // junction. The link's end there is fixed where it stands, and the pending bit makes the next
    // FixPendingEnds run the link's line through it.
    const VrRecord* nodes[2] = {intvec->link.start_junction, intvec->link.end_junction};
    VrRecord* links[2] = {crossover.link1, crossover.link2};
    for (int i = 0; i < 2; ++i) {
      if (!links[i]) continue;
      links[i]->flags |= links[i]->link.start_junction == nodes[i]
                             ? kJunctionStartFixed | kJunctionStartPending
                             : kJunctionEndFixed | kJunctionEndPending;
    }
  }
  V_End_scan();
}

namespace {

constexpr std::uint16_t kJunctionKinds = 1u << kVrBlob | 1u << kVrNode;

// Replaces the links by their compounds when every compound met ends at the junction; false
// when one passes through, or no link has a compound.
bool LinksByOwners(const VrRecord* junction) {
  JunctionWorkArea& work = JunctionWork();
  bool replaced = false;
  for (int i = 0; i < work.link_count; ++i) {
    VrRecord* owner = VrOwner(work.links[i], 0);
    if (!owner) continue;
    // Leaves the list partly replaced, so the caller must not use it after false.
    if (owner->link.start_junction != junction && owner->link.end_junction != junction)
      return false;
    work.links[i] = owner;
    replaced = true;
  }
  return replaced;
}

}  // namespace

void OwnerJunctionPoints() {
  // The crossover links fixed earlier may still be pending; refitting them first means the points
  // below are measured against lines that run through their fixed ends.
  FixPendingEnds();
  JunctionWorkArea& work = JunctionWork();
  V_Start_scan(kJunctionKinds, 0);
  while (VrRecord* junction = V_Next_scan_record()) {
    ClearJunctionLists();
    if (!CollectJunctionLinks(junction) || work.other_count != 0 || work.link_count == 0) continue;
    if (!LinksByOwners(junction)) continue;
    if (work.link_count == 2)
      JunctionPointOfTwo(junction, work.links[0], work.links[1]);
    else if (work.link_count >= 3)
      JunctionPointOfMany(junction);
  }
  V_End_scan();
}

void PlainJunctionPoints() {
  JunctionWorkArea& work = JunctionWork();
  V_Start_scan(kJunctionKinds, 0);
  while (VrRecord* junction = V_Next_scan_record()) {
    ClearJunctionLists();
    if (!CollectJunctionLinks(junction)) continue;
    // More than six links get no common point: each end goes to its own foot and stays unfixed.
    // With six or fewer, a junction that has other entries is left for the crossover passes.
    if (work.link_count > 6) {
      for (int i = 0; i < work.link_count; ++i) MoveToOwnFootUnfixed(work.links[i], junction);
    } else if (work.other_count == 0) {
      ComputeJunctionPoint(junction);
    }
  }
  V_End_scan();
}

void StraightenSmallArcs() {
  V_Start_scan(static_cast<std::uint16_t>(1u << kVrArc | 1u << kVrJoinedArc), 0);
  while (VrRecord* record = V_Next_scan_record()) {
    const VrLinkBody& body = record->link;
    // Only the offset between the ends counts, at most one pixel on each axis: 900 and 1024 make a
    // line, while 900 and 1025 leave an arc. The difference is taken in 64 bits so that it cannot
    // overflow.
    if (std::llabs(static_cast<std::int64_t>(body.end_x) - body.start_x) <= 1024 &&
        std::llabs(static_cast<std::int64_t>(body.end_y) - body.start_y) <= 1024)
      StraightenLink(record);
  }
  V_End_scan();
}
