/*
 * Merges neighbouring links and supplies the geometric tests for judging such merges. Combine_recs
 * extends one record over another and leaves the absorbed one in the database, flagged and with
 * the survivor as its first owner. delete_combined_records later follows these owner links to
 * redirect junctions and then deletes the flagged records, so it has to run after the merging. The
 * direction functions reduce a record's end to two points, from which the angle differences are
 * taken. Quadtree and record scan are shared state reached through global calls.
 */
#include "raster/cr2vlib/record_combination.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/link_quadtree.h"
#include "raster/cr2vlib/locational_read.h"
#include "raster/cr2vlib/record_members.h"
#include "raster/cr2vlib/regression_accumulators.h"
#include "raster/cr2vlib/topology_references.h"

namespace {

constexpr int kNoDirectionError = 213;
constexpr int kCombineKindError = 57;

// Junctions are swapped together with the coordinates, so each junction stays with its own end.
void Reverse(VrRecord* record) {
  VrLinkBody& body = record->link;
  std::swap(body.start_junction, body.end_junction);
  std::swap(body.start_x, body.end_x);
  std::swap(body.start_y, body.end_y);
}

// Takes out every owner that ends at J, keeping the rest packed from the first slot.
void PurgeOwnersAt(VrRecord* a, const VrRecord* j) {
  int kept = 0;
  for (int slot = 0; slot < kVrOwnerSlots; ++slot) {
    // The slot is read and emptied before anything is written back, and kept never passes slot, so
    // packing in place loses nothing. Owners P, Q, R with Q ending at J become P, R and an empty
    // slot.
    VrRecord* owner = a->link.owners[slot];
    a->link.owners[slot] = nullptr;
    if (owner && owner->link.start_junction != j && owner->link.end_junction != j)
      a->link.owners[kept++] = owner;
  }
  if (kept == 0) a->flags &= static_cast<std::uint16_t>(~kVrMarks);
}

// The present values are passed in with the fit, so whatever the regression call leaves alone is
// written back unchanged.
void Refit(VrRecord* a, int kind) {
  VrLinkBody& body = a->link;
  if (kind == kCombineStraight) {
    VrLineFit fit{body.mid_x, body.mid_y, body.dir_x, body.dir_y};
    V_Fit_line_regres(body.regression, 0, &fit);
    body.mid_x = fit.center_x;
    body.mid_y = fit.center_y;
    body.dir_x = fit.dir_x;
    body.dir_y = fit.dir_y;
  } else {
    VrCircleFit fit{body.center_x, body.center_y, body.radius};
    V_Fit_circle_regres(body.regression, 0, &fit);
    body.center_x = fit.center_x;
    body.center_y = fit.center_y;
    body.radius = fit.radius;
  }
}

// The point stays where it is when point_at_distance_towards answers 0.
void OntoCircle(const VrLinkBody& body, std::int32_t* x, std::int32_t* y) {
  int nx = *x, ny = *y;
  if (point_at_distance_towards(*x, *y, body.center_x, body.center_y, body.radius, &nx, &ny)) {
    *x = nx;
    *y = ny;
  }
}

std::uint32_t CodeOf(const VrQuadTree* tree, int x, int y) {
  return tree ? Quadtree_point_code(tree, x, y) : kQuadOutside;
}

// Polylines and linestyles pass the direction question on to their first or last member.
VrRecord* EndMember(int* flag, VrRecord* record, bool linestyles) {
  // The flag is rewritten at each level to name the end of the member reached, and the limit stops
  // the descent if records contain each other in a circle.
  for (int guard = 0; record && guard < 1000; ++guard) {
    const int kind = VrKind(record);
    if (kind == kVrPolyline) {
      // The flag must be exactly 1 or 0. It is read from the ring before record moves on to the
      // member. Leaving at the start, a first member with direction 0 turns the flag to 0, because
      // that member's own end lies there; leaving at the end, a last member with direction 0 turns
      // it to 1.
      if (*flag == 1) {
        *flag = V_Get_polyline_member_dir(record, 0);
        record = V_Get_polyline_member(record, 0);
      } else {
        *flag = V_Get_polyline_member_dir_back(record, 0) ? 0 : 1;
        record = V_Get_polyline_member_back(record, 0);
      }
    } else if (kind == kVrLinestyle && linestyles) {
      // No direction bit is used for linestyles, so the member's end is found by comparing its
      // coordinates with those of the ring, which is kept for that.
      VrRecord* ring = record;
      if (*flag == 1) {
        record = V_Get_linestyle_member(ring, 0);
        if (!record) break;
        *flag = ring->link.start_x == record->link.start_x &&
                ring->link.start_y == record->link.start_y;
      } else {
        record = V_Get_linestyle_member_back(ring, 0);
        if (!record) break;
        *flag = !(ring->link.end_x == record->link.end_x && ring->link.end_y == record->link.end_y);
      }
    } else {
      break;
    }
  }
  return record;
}

void UnpackPoint(std::uint32_t packed, std::uint16_t* x, std::uint16_t* y) {
  *x = static_cast<std::uint16_t>(packed & 0xFFFF);
  *y = static_cast<std::uint16_t>(packed >> 16);
}

void DirectionVector(int flag, VrRecord* record, bool shortForm, std::uint16_t* fx,
                     std::uint16_t* fy, std::uint16_t* tx, std::uint16_t* ty) {
  const char* name = shortForm ? "Set_short_direction_vector()" : "Set_direction_vector()";
  record = EndMember(&flag, record, !shortForm);
  // A missing end member gets kind -1 and so ends in the error below.
  const int kind = record ? VrKind(record) : -1;
  const bool straight =
      kind == kVrLine || kind == kVrJoinedLine || (!shortForm && kind == kVrStroke);
  if (straight) {
    const VrLinkBody& b = record->link;
    const int sx = flag ? b.start_x : b.end_x, sy = flag ? b.start_y : b.end_y;
    const int ex = flag ? b.end_x : b.start_x, ey = flag ? b.end_y : b.start_y;
    *fx = static_cast<std::uint16_t>(sx);
    *fy = static_cast<std::uint16_t>(sy);
    *tx = static_cast<std::uint16_t>(ex);
    *ty = static_cast<std::uint16_t>(ey);
    return;
  }
  if (kind != kVrCurve) {
    Err_Rtn(name, kNoDirectionError);
    return;
  }
  const VrLinkBody& b = record->link;
  const std::uint16_t sx = static_cast<std::uint16_t>(flag ? b.start_x : b.end_x);
  const std::uint16_t sy = static_cast<std::uint16_t>(flag ? b.start_y : b.end_y);
  std::uint16_t px, py;
  UnpackPoint(V_Get_curve_point(record, 1, flag), &px, &py);
  if (!shortForm) {
    const std::int64_t dx = px - sx, dy = py - sy;
    // A first point close to the end, measured against the line width, gives a poor direction, so
    // the second is taken. Width 20 gives w = 4: offsets 8 and 4 make 80 / 16 = 5 and move on, 9
    // and 4 make 97 / 16 = 6 and stay. The minimum of 1 prevents a division by zero for widths
    // below 5.
    const std::int64_t w = std::max(record->width / 5, 1);
    if ((dx * dx + dy * dy) / (w * w) <= 5)
      UnpackPoint(V_Get_curve_point(record, 2, flag), &px, &py);
  }
  *fx = sx;
  *fy = sy;
  *tx = px;
  *ty = py;
}

// Expects angles from 0 to 0x7fffffff for a full turn. 0x70000000 and 0x10000000 differ by
// 0x60000000, which folds to 0x1fffffff, the short way round.
int FoldedDifference(int a1, int a2) {
  int d = std::abs(a1 - a2);
  if (d >= 0x40000000) d = 0x7fffffff - d;
  return d;
}

// Unsigned, so that offsets of 40000 and 40000 with their sum of 3200000000 still fit; the squared
// distance must stay below 2 to the power 32.
std::uint32_t Dist2u(int x1, int y1, int x2, int y2) {
  const std::int64_t dx = x2 - x1, dy = y2 - y1;
  return static_cast<std::uint32_t>(dx * dx + dy * dy);
}

}  // namespace

// J must be an end of both records: whenever it is not the start junction, it is taken to be the
// end without a check. A wrong kind returns before anything is changed.
int Combine_recs(VrRecord* a, VrRecord* b, VrRecord* j, int kind, int* orientation) {
  if (kind != kCombineStraight && kind != kCombineArc) {
    Err_Rtn("Combine_recs()", kCombineKindError);
    return 0;
  }
  // A will run on past J, so an owner that ends there can no longer hold it.
  PurgeOwnersAt(a, j);
  if (kind == kCombineArc) {
    // A running against the arc's sense is turned first, so the flag can be 1 from here on. A null
    // pointer means no orientation is tracked.
    if (orientation && *orientation == 0) {
      Reverse(a);
      *orientation = 1;
    }
    if (VrKind(a) != kVrArc) V_Change_record_type(a, kVrArc);
  } else if (VrKind(a) != kVrLine) {
    V_Change_record_type(a, kVrLine);
  }
  VrLinkBody& body = a->link;
  // B's sums go into A's before the refit, which then covers the points of both. If B has none,
  // the refit rests on A's alone.
  if (body.regression && b->link.regression)
    V_Add_regres(body.regression, b->link.regression, body.regression);
  if (body.regression) Refit(a, kind);

  VrQuadTree* tree = Get_locational_quadtree();
  const bool atStart = body.start_junction == j;
  // The old end is saved before it is overwritten: the quadtree entry is found by it, and for arcs
  // it later serves as a point between the new ends.
  const int ex = atStart ? body.start_x : body.end_x;
  const int ey = atStart ? body.start_y : body.end_y;
  const bool bStartsAtJ = b->link.start_junction == j;
  VrRecord* k = bStartsAtJ ? b->link.end_junction : b->link.start_junction;
  const int kx = bStartsAtJ ? b->link.end_x : b->link.start_x;
  const int ky = bStartsAtJ ? b->link.end_y : b->link.start_y;
  // A must leave the quadtree under the code of its old end before the coordinates change, and
  // enter again under the new one; its other end keeps its entry.
  Quadtree_remove(a, CodeOf(tree, ex, ey), tree);
  if (atStart) {
    body.start_junction = k;
    body.start_x = kx;
    body.start_y = ky;
  } else {
    body.end_junction = k;
    body.end_x = kx;
    body.end_y = ky;
  }
  Quadtree_insert(a, CodeOf(tree, kx, ky), tree);

  if (k) V_Replace_all_topo_references(k, b, a);
  if (j) V_Replace_all_topo_references(j, b, a);

  // Both values contain kVrWorkCombined (0x10), which delete_combined_records looks for, plus the
  // straight bit 0x1 or the arc bit 0x4.
  b->flags |= kind == kCombineStraight ? 0x411 : 0x414;
  // The survivor must stand in slot 0, the only one followed when absorbed records are resolved.
  b->link.owners[0] = a;
  for (int slot = 1; slot < kVrOwnerSlots; ++slot) b->link.owners[slot] = nullptr;

  if (kind == kCombineArc) {
    std::int32_t mx = ex, my = ey;
    OntoCircle(body, &body.start_x, &body.start_y);
    OntoCircle(body, &body.end_x, &body.end_y);
    OntoCircle(body, &mx, &my);
    // The former junction point shows on which side of the chord the arc lies. If it is on the
    // right, A is turned and the flag set to 0, so that the next call with this flag turns A back
    // first.
    if (point_right_of_line(mx, my, body.start_x, body.start_y, body.end_x, body.end_y) == 1) {
      Reverse(a);
      if (orientation) *orientation = 0;
    }
  }
  // B's coordinates were not touched above, so they still give the codes of its two ends.
  Quadtree_remove(b, CodeOf(tree, b->link.start_x, b->link.start_y), tree);
  Quadtree_remove(b, CodeOf(tree, b->link.end_x, b->link.end_y), tree);
  return 1;
}

void Set_direction_vector(int flag, VrRecord* record, std::uint16_t* from_x,
                          std::uint16_t* from_y, std::uint16_t* to_x, std::uint16_t* to_y) {
  DirectionVector(flag, record, false, from_x, from_y, to_x, to_y);
}

void Set_short_direction_vector(int flag, VrRecord* record, std::uint16_t* from_x,
                                std::uint16_t* from_y, std::uint16_t* to_x,
                                std::uint16_t* to_y) {
  DirectionVector(flag, record, true, from_x, from_y, to_x, to_y);
}

int end_angle_difference(VrRecord* a, int flag_a, VrRecord* b, int flag_b) {
  // Zeroed because a record without a direction leaves its four values unwritten.
  std::uint16_t v[8] = {};
  Set_direction_vector(flag_a, a, &v[0], &v[1], &v[2], &v[3]);
  Set_direction_vector(flag_b, b, &v[4], &v[5], &v[6], &v[7]);
  return FoldedDifference(direction_angle(v[0], v[1], v[2], v[3]),
                          direction_angle(v[4], v[5], v[6], v[7]));
}

int short_end_angle_difference(VrRecord* a, int flag_a, VrRecord* b, int flag_b) {
  std::uint16_t v[8] = {};
  Set_short_direction_vector(flag_a, a, &v[0], &v[1], &v[2], &v[3]);
  Set_short_direction_vector(flag_b, b, &v[4], &v[5], &v[6], &v[7]);
  return FoldedDifference(direction_angle(v[0], v[1], v[2], v[3]),
                          direction_angle(v[4], v[5], v[6], v[7]));
}

int cos_q15(int ax, int ay, int vx, int vy, int bx, int by) {
  const std::int64_t ux = ax - vx, uy = ay - vy, wx = bx - vx, wy = by - vy;
  const double lengths = std::sqrt(static_cast<double>(ux * ux + uy * uy)) *
                         std::sqrt(static_cast<double>(wx * wx + wy * wy));
  // A zero arm has no angle and would divide by zero. The 0 returned is also the answer for a
  // right angle. For a = (1, 0), v = (0, 0), b = (1, 1) the result is 23169.
  if (lengths == 0.0) return 0;
  return static_cast<int>(32767.0 * static_cast<double>(ux * wx + uy * wy) / lengths);
}

// Squared distances order like the distances themselves, so no roots are needed. With Q = (0, 0)
// and R = (10, 0), the point (5, 8) gives 89 against 100 and counts as between, though off the
// line; (5, 9) gives 106 and does not.
int point_between(int px, int py, int qx, int qy, int rx, int ry) {
  const std::uint32_t qr = Dist2u(qx, qy, rx, ry);
  return Dist2u(px, py, qx, qy) <= qr && Dist2u(px, py, rx, ry) <= qr ? 1 : 0;
}

// Equality counts as outside, so Q on P or on R answers 1.
int point_not_strictly_between(int px, int py, int qx, int qy, int rx, int ry) {
  const std::uint32_t pr = Dist2u(px, py, rx, ry);
  return Dist2u(qx, qy, rx, ry) >= pr || Dist2u(px, py, qx, qy) >= pr ? 1 : 0;
}

void foot_on_chord_line(int px, int py, int qx, int qy, int rx, int ry, std::uint16_t* x,
                        std::uint16_t* y) {
  // Without this exit a zero vector would be passed on as the line's direction.
  if (qx == rx && qy == ry) {
    *x = static_cast<std::uint16_t>(px);
    *y = static_cast<std::uint16_t>(py);
    return;
  }
  std::int16_t ux, uy;
  q15_direction(qx - rx, qy - ry, &ux, &uy);
  int fx, fy;
  foot_on_line(px, py, (qx + rx) >> 1, (qy + ry) >> 1, ux, uy, &fx, &fy);
  *x = static_cast<std::uint16_t>(fx);
  *y = static_cast<std::uint16_t>(fy);
}

int link_attached_at(int force, const VrRecord* j, const VrRecord* link, int x, int y) {
  const VrLinkBody& b = link->link;
  if (force || (b.start_junction == j && b.end_junction == j)) return 1;
  // A point that is not the start is taken for the end without comparing. Links closed on J were
  // answered before, where the position makes no difference.
  if (x == b.start_x && y == b.start_y) return b.start_junction == j ? 1 : 0;
  return b.end_junction == j ? 1 : 0;
}

int links_meet(const VrRecord* a, int flag_a, const VrRecord* b, int flag_b, VrRecord** junction) {
  VrRecord* down = flag_a ? a->link.end_junction : a->link.start_junction;
  const VrRecord* up = flag_b ? b->link.start_junction : b->link.end_junction;
  // The junction is handed out even when the answer is 0.
  if (junction) *junction = down;
  return down == up ? 1 : 0;
}

// The flags change places but not values, so each stays with its record.
void reverse_chain(VrRecord** records, int* flags, int count) {
  std::reverse(records, records + count);
  std::reverse(flags, flags + count);
}

unsigned weighted_mean_width(VrRecord* const* records, int count) {
  std::uint64_t sum = 0, weights = 0;
  for (int i = 0; i < count; ++i) {
    // Widening before the multiplication keeps the product in 64 bits. Widths 10 and 20 with
    // weights 3 and 1 give 50 / 4 = 12.
    sum += static_cast<std::uint64_t>(records[i]->width) * records[i]->weight;
    weights += records[i]->weight;
  }
  return weights ? static_cast<unsigned>(sum / weights) : 0;
}

void mark_absorbed_line_piece(VrRecord* record) {
  // Earlier bits are kept. Only a piece without any kVrLowFlags bit also receives kVrMarkMember
  // here.
  record->flags |= (record->flags & kVrLowFlags) ? kVrWorkStraightAgain
                                                 : (kVrMarkMember | kVrWorkStraightPiece);
}

void mark_absorbed_arc_piece(VrRecord* record) {
  record->flags |= (record->flags & kVrLowFlags) ? kVrWorkArcAgain
                                                 : (kVrMarkMember | kVrWorkArcPiece);
}

void delete_combined_records(std::uint16_t mask) {
  V_Start_scan(1u << kVrBlob | 1u << kVrNode, 0);
  while (VrRecord* blob = V_Next_scan_record()) {
    for (int i = 0; i < VrReferenceCount(blob); ++i) {
      VrRecord* ref = V_Get_topo_ref(blob, i);
      if (!ref || !(ref->flags & kVrWorkCombined)) continue;
      VrRecord* survivor = ref->link.owners[0];
      // Survivors can have been absorbed in turn: if A took B and C then took A, B leads over A to
      // C. The limit ends the walk should owners form a circle.
      for (int guard = 0; survivor && (survivor->flags & kVrWorkCombined) && guard < 100000;
           ++guard)
        survivor = survivor->link.owners[0];
      if (survivor) V_Replace_all_topo_references(blob, ref, survivor);
    }
  }
  V_End_scan();
  // Deleting comes second because the pass above still reads flags and owners of the absorbed
  // records. Kinds outside the mask are left in place.
  V_Start_scan(mask, 0);
  while (VrRecord* record = V_Next_scan_record())
    if (record->flags & kVrWorkCombined) V_Delete_record(record);
  V_End_scan();
}
