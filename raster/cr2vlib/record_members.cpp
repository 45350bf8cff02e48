/*
 * Finds members of polylines and linestyles, and points of curves, by position from either end.
 * Members hang on linked rings entered at first_link and followed by next or previous; points lie
 * in a chain of fixed-size blocks. Each lookup walks its list from the beginning, so its cost
 * grows with the index.
 */
#include "raster/cr2vlib/record_members.h"

#include "raster/cr2vlib/error_log.h"

namespace {

VrListlink* ForwardLink(VrRecord* ring, int i) {
  VrListlink* link = ring->link.first_link;
  for (int step = 0; link && step < i; ++step) link = link->next;
  return link;
}

VrListlink* BackwardLink(VrRecord* ring, int i) {
  VrListlink* link = ring->link.first_link;
  // The link before the first is the last one, so index 0 counted backwards is the last member;
  // this needs a closed ring.
  if (link) link = link->previous;
  for (int step = 0; link && step < i; ++step) link = link->previous;
  return link;
}

// The direction is bit 0 on the member's own member_link, not on the ring's link. A missing link
// also answers 0.
int MemberDirection(const VrListlink* link) {
  if (!link || !link->member || !link->member->link.member_link) return 0;
  return static_cast<int>(link->member->link.member_link->flags & 1u);
}

// The slot of point i, or null when the curve has no block for it.
std::uint32_t* PointSlot(VrRecord* curve, int i, int forward) {
  // In a curve of 5 points, point 1 from the back is index 3. Upwards only the blocks limit the
  // index, so callers must keep i below point_count.
  int index = forward ? i : curve->link.point_count - i - 1;
  if (index < 0) return nullptr;
  VrPointBlock* block = V_Get_curve_block(curve, index / kVrBlockPoints);
  return block ? &block->points[index % kVrBlockPoints] : nullptr;
}

}  // namespace

VrRecord* V_Get_polyline_member(VrRecord* ring, int i) {
  VrListlink* link = ForwardLink(ring, i);
  return link ? link->member : nullptr;
}

VrRecord* V_Get_linestyle_member(VrRecord* ring, int i) { return V_Get_polyline_member(ring, i); }

VrRecord* V_Get_polyline_member_back(VrRecord* ring, int i) {
  VrListlink* link = BackwardLink(ring, i);
  return link ? link->member : nullptr;
}

VrRecord* V_Get_linestyle_member_back(VrRecord* ring, int i) {
  return V_Get_polyline_member_back(ring, i);
}

int V_Get_polyline_member_dir(VrRecord* ring, int i) { return MemberDirection(ForwardLink(ring, i)); }

int V_Get_polyline_member_dir_back(VrRecord* ring, int i) {
  return MemberDirection(BackwardLink(ring, i));
}

// A missing point answers 0, which looks the same as a stored point (0, 0).
std::uint32_t V_Get_curve_point(VrRecord* curve, int i, int forward) {
  std::uint32_t* slot = PointSlot(curve, i, forward);
  return slot ? *slot : 0;
}

void V_Set_lnpoints_pnt(VrRecord* curve, int i, int forward, std::uint32_t point) {
  int index = forward ? i : curve->link.point_count - i - 1;
  if (index < 0) {
    Err_Rtn("V_Set_lnpoints_pnt()", 58);
    return;
  }
  // A negative index was reported above, but a missing block drops the point silently.
  if (std::uint32_t* slot = PointSlot(curve, i, forward)) *slot = point;
}

VrPointBlock* V_Get_curve_block(VrRecord* curve, int i) {
  VrPointBlock* block = curve->link.point_blocks;
  for (int step = 0; block && step < i; ++step) block = block->next;
  return block;
}
