/*
 * Sorts the references of one junction into links that end there and records that pass through,
 * then decides whether a link's end may move and records the move. CollectJunctionLinks fills both
 * lists of one static work area; the move tests read the records themselves, and SetLinkEnd stores
 * an accepted point with its work bits and T-junction entry. New blobs gather in the same area
 * until ClearJunctionLists empties their list. The picture bounds are a second shared state and
 * hold until they are set again or cleared. Coordinates are extended units, 1024 to a pixel, and a
 * record's width / 10 is its half width in pixels.
 */
#include "raster/cr2vlib/junction_work_area.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/isqrt.h"
#include "raster/cr2vlib/link_geometry.h"
#include "raster/cr2vlib/topology_references.h"

namespace {

JunctionWorkArea workArea;

// The picture the ends may move in, in extended units; without one the coordinate range.
struct MovePicture {
  std::int64_t left = 0, top = 0, right = kGeomRangeLimit, bottom = kGeomRangeLimit;
};
MovePicture picture;

// Removes the record from a list, keeping the others' order; false when it was not there.
bool RemoveFrom(VrRecord** list, int* count, const VrRecord* record) {
  // Takes out the first match only and closes the gap, so a caller looping by index must look at
  // the same index again after a removal.
  VrRecord** end = list + *count;
  VrRecord** at = std::find(list, end, record);
  if (at == end) return false;
  std::copy(at + 1, end, at);
  --*count;
  return true;
}

bool Contains(VrRecord* const* list, int count, const VrRecord* record) {
  return std::find(list, list + count, record) != list + count;
}

bool AppendLink(VrRecord* record) {
  if (workArea.link_count == kJunctionMaxLinks) return false;
  workArea.links[workArea.link_count++] = record;
  return true;
}

bool AppendOther(VrRecord* record) {
  if (workArea.other_count == kJunctionMaxOthers) return false;
  workArea.others[workArea.other_count++] = record;
  return true;
}

// The private line of a curve that ends at the junction, the first line preferred.
VrRecord* CurveLineAt(const VrRecord* curve, const VrRecord* junction) {
  // When neither line ends at the junction the first one that exists is returned, so a result does
  // not prove that it ends there. The result is null only for a curve without lines.
  VrRecord* line1 = curve->link.line1;
  VrRecord* line2 = curve->link.line2;
  if (line1 && line1->link.end_junction == junction) return line1;
  if (line2 && line2->link.end_junction == junction) return line2;
  return line1 ? line1 : line2;
}

// A link with both ends at the junction counts as being there with its start, so the end bit of
// such a loop is not reached through this junction.
std::uint16_t FixedBit(const VrRecord* link, const VrRecord* junction) {
  return LinkEndIsStart(link, junction) ? kJunctionStartFixed : kJunctionEndFixed;
}

double Squared(double value) { return value * value; }

// Whether a straight link whose end at (from_x, from_y) moves to (x, y) still runs through the
// middle of its own stroke, within half its pen of its fitted middle, or at least no farther from
// it than before; its other end taken where its junction fixed it, or else where it will stand,
// on the fitted line. Both ends of a short link moved aside to the points of the junctions at its
// two ends (a hatch line cut short in a box's corner) would draw it beside its stroke, over white
// paper.
bool KeepsMiddleOnInk(const VrRecord* link, int from_x, int from_y, int x, int y) {
  const VrLinkBody& body = link->link;
  // Only straight links with a direction have a fitted line to stay on; all others pass.
  if (V_Get_basic_line_type(link) != 1 || (body.dir_x == 0 && body.dir_y == 0)) return true;
  const bool fromStart = from_x == body.start_x && from_y == body.start_y;
  int other_x = fromStart ? body.end_x : body.start_x;
  int other_y = fromStart ? body.end_y : body.start_y;
  const std::uint16_t otherFixed = fromStart ? kJunctionEndFixed : kJunctionStartFixed;
  // An end not fixed yet will be put on the fitted line later, so its foot is used here instead of
  // its present raw position.
  if ((link->flags & otherFixed) == 0)
    foot_on_line(other_x, other_y, body.mid_x, body.mid_y, body.dir_x, body.dir_y, &other_x,
                 &other_y);
  // Two equal ends span no line, so there is no distance to measure.
  if (other_x == x && other_y == y) return true;
  // With a width of 30 the half pen is 3 pixels, 3072 units; the line through the new ends may
  // pass the fitted middle at that distance at most, unless the old line was no nearer.
  const double half = link->width / 10.0 * 1024;
  const double after = dist2_to_line_through_points(body.mid_x, body.mid_y, other_x, other_y, x, y);
  return after <= half * half ||
         (!(other_x == from_x && other_y == from_y) &&
          after <= dist2_to_line_through_points(body.mid_x, body.mid_y, other_x, other_y, from_x,
                                                from_y));
}

}  // namespace

JunctionWorkArea& JunctionWork() { return workArea; }

void ClearJunctionLists() {
  // The link and other lists are not touched here; CollectJunctionLinks resets those itself.
  workArea.tjunction_count = 0;
  workArea.new_junctions.clear();
}

// Works in passes whose order matters: references are sorted by how often they occur, links that
// do not end here go to the others, curves are replaced by their end lines, and links that take
// part in a crossover are dropped last. The curve test needs the curve records still in place, so
// the replacement cannot come earlier.
int CollectJunctionLinks(VrRecord* junction) {
  workArea.link_count = 0;
  workArea.other_count = 0;
  bool curves = false;
  bool crossovers = false;
  const int count = VrReferenceCount(junction);
  for (int i = 0; i < count; ++i) {
    VrRecord* record = V_Get_topo_ref(junction, i);
    if (!record) continue;
    if (VrKind(record) == kVrCrossover) {
      crossovers = true;
      // A crossover is listed once however often it is referenced, and the pairing of double
      // references below does not apply to it.
      if (!Contains(workArea.others, workArea.other_count, record) && !AppendOther(record))
        return 0;
      continue;
    }
    if (VrKind(record) == kVrCurve) curves = true;
    // A record referenced twice (a loop) ends up among the others, a third time back among the
    // links, and so on.
    if (RemoveFrom(workArea.links, &workArea.link_count, record)) {
      if (!AppendOther(record)) return 0;
    } else if (RemoveFrom(workArea.others, &workArea.other_count, record)) {
      if (!AppendLink(record)) return 0;
    } else if (!AppendLink(record)) {
      return 0;
    }
  }
  // A link referenced once but naming this junction at neither end only passes through. The index
  // stays put after a removal because the next link has moved into its place.
  for (int i = 0; i < workArea.link_count;) {
    VrRecord* link = workArea.links[i];
    if (link->link.start_junction != junction && link->link.end_junction != junction) {
      RemoveFrom(workArea.links, &workArea.link_count, link);
      if (!AppendOther(link)) return 0;
    } else {
      ++i;
    }
  }
  if (curves) {
    for (int i = 0; i < workArea.link_count; ++i)
      if (VrKind(workArea.links[i]) == kVrCurve)
        workArea.links[i] = CurveLineAt(workArea.links[i], junction);
    // A curve among the others, such as one looping here, gives both of its lines to the links,
    // since each line is treated as a link of its own.
    for (int i = 0; i < workArea.other_count;) {
      VrRecord* curve = workArea.others[i];
      if (VrKind(curve) != kVrCurve) {
        ++i;
        continue;
      }
      RemoveFrom(workArea.others, &workArea.other_count, curve);
      for (VrRecord* line : {curve->link.line1, curve->link.line2})
        if (line && !AppendLink(line)) return 0;
    }
  }
  if (crossovers) {
    // The crossover stays among the others; only its two links leave the link list, so they are
    // not treated as ending here.
    for (int i = 0; i < workArea.other_count; ++i) {
      const VrRecord* crossover = workArea.others[i];
      if (VrKind(crossover) != kVrCrossover) continue;
      RemoveFrom(workArea.links, &workArea.link_count, crossover->crossover.link1);
      RemoveFrom(workArea.links, &workArea.link_count, crossover->crossover.link2);
    }
  }
  return 1;
}

bool LinkEndIsStart(const VrRecord* link, const VrRecord* junction) {
  return link->link.start_junction == junction;
}

void LinkEndAt(const VrRecord* link, const VrRecord* junction, int* x, int* y) {
  const bool start = LinkEndIsStart(link, junction);
  *x = start ? link->link.start_x : link->link.end_x;
  *y = start ? link->link.start_y : link->link.end_y;
}

bool LinkEndFixed(const VrRecord* link, const VrRecord* junction) {
  return (link->flags & FixedBit(link, junction)) != 0;
}

void ClearLinkEndFixed(VrRecord* link, const VrRecord* junction) {
  link->flags &= static_cast<std::uint16_t>(~FixedBit(link, junction));
}

bool LinkRefitted(const VrRecord* link) { return (link->flags & kJunctionRefitted) != 0; }

bool InRange(int x, int y) {
  return static_cast<std::uint32_t>(x) <= kGeomRangeLimit &&
         static_cast<std::uint32_t>(y) <= kGeomRangeLimit;
}

int MiddleOf(int a, int b) { return static_cast<int>((static_cast<std::int64_t>(a) + b) / 2); }

// The source depends on the link: a curve's end line, known by its start junction being a curve,
// has its length in the weight; a connector is measured between its ends; other links count the
// points in their accumulator, 0 without one. A connector from (0, 0) to (3072, 4096) gives
// differences of 3 and 4 pixels and a length of 5.
int LinkLength(const VrRecord* link) {
  const VrRecord* start = link->link.start_junction;
  if (start && VrKind(start) == kVrCurve) return link->weight;
  if (VrKind(link) == kVrConnector) {
    // Whole-pixel differences; their squares can pass 32 bits on the widest pictures.
    const std::int64_t dx = (static_cast<std::int64_t>(link->link.end_x) - link->link.start_x) / 1024;
    const std::int64_t dy = (static_cast<std::int64_t>(link->link.end_y) - link->link.start_y) / 1024;
    const std::uint64_t sum = static_cast<std::uint64_t>(dx * dx + dy * dy);
    if (sum <= std::numeric_limits<std::uint32_t>::max())
      return static_cast<int>(V_Isqrt(static_cast<std::uint32_t>(sum)));
    return static_cast<int>(std::llround(std::sqrt(static_cast<double>(sum))));
  }
  const regres* accumulator = link->link.regression;
  return accumulator ? static_cast<int>(std::min<std::uint32_t>(
                           accumulator->n, std::numeric_limits<std::int32_t>::max()))
                     : 0;
}

int LinkHalfWidth(const VrRecord* link) { return link->width / 10; }

// Short links get a wider tolerance, judged by length over half width. With width 30 and length 20
// the ratio is 6, so 3 becomes 5 pixels; with length 5 the ratio is 1, and all three additions
// give 7 pixels. The ratio is taken before the additions and is not changed by them.
double SnapTolerance2(const VrRecord* link) {
  double h = link->width / 10.0;
  const int length = LinkLength(link);
  // A link without width has no tolerance to compare its length with: it counts as long.
  std::int64_t q = std::numeric_limits<std::int64_t>::max();
  if (h > 0)
    q = static_cast<std::int64_t>(length / h);
  else if (length == 0)
    q = 0;
  if (q < 10) h += 2;
  if (q < 6) h += 1;
  const double tolerance = (q > 2 ? h : h + 1) * 1024;
  return tolerance * tolerance;
}

// A link reaches as far as it is long, and twice as far towards a straight link that crosses it
// steeply: the cross product over both lengths is the sine of the angle. A link 20 pixels long
// reaches 40 pixels towards a perpendicular one.
double Reach2(const VrRecord* link, const VrRecord* towards) {
  double reach = LinkLength(link);
  if (V_Get_basic_line_type(link) == 1 && V_Get_basic_line_type(towards) == 1) {
    const double ax = link->link.dir_x, ay = link->link.dir_y;
    const double bx = towards->link.dir_x, by = towards->link.dir_y;
    const double norms = std::sqrt((ax * ax + ay * ay) * (bx * bx + by * by));
    // The test on norms keeps a line without direction from dividing by zero.
    if (norms > 0 && std::fabs(ax * by - ay * bx) / norms > 0.766044443) reach *= 2;
  }
  return Squared(reach * 1024);
}

bool NearJunction(VrRecord* junction, int x, int y) {
  // The integer division drops part pixels: a width of 25 gives a radius of 2 pixels.
  const double radius = static_cast<double>(junction->width / 10) * 1024;
  if (dist2_points(junction->junction.center_x, junction->junction.center_y, x, y) <=
      radius * radius)
    return true;
  const int count = VrReferenceCount(junction);
  for (int i = 0; i < count; ++i) {
    const VrRecord* link = V_Get_topo_ref(junction, i);
    if (!link || VrKind(link) == kVrCrossover) continue;
    if (VrKind(link) == kVrCurve) link = CurveLineAt(link, junction);
    if (!link) continue;
    if (dist2_to_link(x, y, link) <= SnapTolerance2(link) && point_on_link(x, y, link))
      return true;
  }
  return false;
}

void SetMovePicture(int first_column, int first_row, int last_column, int last_row) {
  // Resetting first means that bad or empty bounds leave the full coordinate range, not the
  // previous picture.
  picture = {};
  if (first_column < 0 || first_row < 0 || last_column < first_column || last_row < first_row)
    return;
  // A pixel's ink reaches to the next pixel's coordinate.
  picture.left = std::int64_t{first_column} * 1024;
  picture.top = std::int64_t{first_row} * 1024;
  // Columns 0 to 99 give a right limit of 100 * 1024 = 102400. The sum is formed in 64 bits and
  // then held to the coordinate range.
  picture.right = std::min<std::int64_t>((std::int64_t{last_column} + 1) * 1024, kGeomRangeLimit);
  picture.bottom = std::min<std::int64_t>((std::int64_t{last_row} + 1) * 1024, kGeomRangeLimit);
}

void ClearMovePicture() { picture = {}; }

bool WithinPicture(int x, int y) {
  return x >= picture.left && x <= picture.right && y >= picture.top && y <= picture.bottom;
}

bool EndMayMoveFrom(const VrRecord* link, VrRecord* junction, int from_x, int from_y, int x,
                    int y) {
  // The picture and the stroke's middle are hard conditions; after them either nearness to the
  // junction or a short enough move suffices.
  if (!WithinPicture(x, y)) return false;
  if (!KeepsMiddleOnInk(link, from_x, from_y, x, y)) return false;
  if (junction && VrIsJunction(junction) && NearJunction(junction, x, y)) return true;
  // A width of 30 is a pen of 6 pixels and allows 18; a width of 5 would allow 3 and is raised to
  // 4.
  const double reach = static_cast<double>(std::max(3 * (link->width / 5), 4)) * 1024;
  return dist2_points(from_x, from_y, x, y) <= reach * reach;
}

bool EndMayMoveTo(const VrRecord* link, VrRecord* junction, int x, int y) {
  // The distance is measured from where the end lies now, so an earlier SetLinkEnd shifts the
  // starting point of this test.
  int ex = 0, ey = 0;
  LinkEndAt(link, junction, &ex, &ey);
  return EndMayMoveFrom(link, junction, ex, ey, x, y);
}

TJunctionEntry* FindTJunction(const VrRecord* link) {
  for (int i = 0; i < workArea.tjunction_count; ++i)
    if (workArea.tjunctions[i].link == link) return &workArea.tjunctions[i];
  return nullptr;
}

void SetLinkEnd(VrRecord* link, VrRecord* junction, int x, int y, bool pending,
                VrRecord* target) {
  // For a loop only the start is moved.
  const bool start = LinkEndIsStart(link, junction);
  (start ? link->link.start_x : link->link.end_x) = x;
  (start ? link->link.start_y : link->link.end_y) = y;
  link->flags |= start ? kJunctionStartFixed : kJunctionEndFixed;
  // Pending is only added here; a call without it leaves a bit set earlier in place.
  if (pending) link->flags |= start ? kJunctionStartPending : kJunctionEndPending;
  TJunctionEntry* entry = FindTJunction(link);
  if (!entry && target && workArea.tjunction_count < kJunctionMaxLinks)
    entry = &workArea.tjunctions[workArea.tjunction_count++];
  // Without an entry there is nothing to update. An existing entry is overwritten even by a null
  // target, and then keeps its slot with no target.
  if (!entry) return;
  *entry = {x, y, link, target};
}

VrRecord* MakeNewBlob(int x, int y) {
  VrRecord* blob = V_Create_record(kVrBlob);
  if (!blob) return nullptr;
  // The bits are added to the flags, which already hold the kind.
  blob->flags |= kVrExtended | kJunctionNew;
  blob->junction.center_x = x;
  blob->junction.center_y = y;
  return blob;
}

namespace {

VrRecord* NewJunction(int x, int y, std::initializer_list<VrRecord*> references) {
  VrRecord* blob = MakeNewBlob(x, y);
  if (!blob) return nullptr;
  for (VrRecord* record : references) V_Add_topo_ref(blob, record);
  // The list does not own the blobs, so they must be put into a chain or freed before the list is
  // cleared.
  workArea.new_junctions.push_back(blob);
  return blob;
}

}  // namespace

VrRecord* MakeEndJunction(VrRecord* link, VrRecord* junction) {
  int x = 0, y = 0;
  LinkEndAt(link, junction, &x, &y);
  return NewJunction(x, y, {link});
}

VrRecord* MakeTwoLinkJunction(VrRecord* a, VrRecord* b, int x, int y) {
  return NewJunction(x, y, {a, b});
}

// Referencing each record twice makes CollectJunctionLinks place an ordinary link among those
// passing through, not among those ending here.
VrRecord* MakeFourWayJunction(VrRecord* first, VrRecord* second, int x, int y) {
  return NewJunction(x, y, {first, first, second, second});
}

int LinkFoot(int x, int y, const VrRecord* link, int* fx, int* fy) {
  // In this case the output point is left as it was.
  if (V_Get_basic_line_type(link) == 1 && link->link.dir_x == 0 && link->link.dir_y == 0)
    return 0;
  return foot_on_link(x, y, link, fx, fy);
}
