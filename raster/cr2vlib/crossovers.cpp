/*
 * Decides where the links gathered around one junction end: on another record, in a junction
 * shared with other links, or in a junction of their own. The functions pass their results through
 * the work area behind JunctionWork(), with its lists of links, other records, T junction entries
 * and new junctions, and through flag bits on the records. CrossingPairs splits the other records
 * where they cross, and CrossoverJunctionStep then runs the link steps in a fixed order that
 * finishes with PairwiseJoins. TreatRemainingJunction is a separate path that refills the lists
 * itself, picks a treatment by link count and hands the new junctions to MakeTJunctionsAndReplace.
 */
#include "raster/cr2vlib/crossovers.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/junction_points.h"
#include "raster/cr2vlib/junction_processing.h"
#include "raster/cr2vlib/junction_work_area.h"
#include "raster/cr2vlib/link_geometry.h"
#include "raster/cr2vlib/pairwise_join_table.h"
#include "raster/cr2vlib/split_lines.h"
#include "raster/cr2vlib/topology_references.h"

namespace {

// Starting value for the nearest searches: any finite distance beats it, so the first candidate
// that passes the other tests is taken.
constexpr double kNoDistance = std::numeric_limits<double>::infinity();

bool IsCrossover(const VrRecord* record) { return VrKind(record) == kVrCrossover; }
bool Has(const VrRecord* link, std::uint16_t bit) { return (link->flags & bit) != 0; }
bool EndsAt(const VrRecord* link, const VrRecord* junction) {
  return link->link.start_junction == junction || link->link.end_junction == junction;
}
double Squared(double value) { return value * value; }

// The bound on how far a link end may travel to another record: 20 of the link's half widths,
// squared (400 times the squared half width).
double HalfWidthReach2(const VrRecord* link) {
  // With a half width of 3 the reach is 60 pixels: (3 * 1024) squared * 400 = 3774873600, which is
  // 61440 squared. The result is a squared distance and may only be compared with other squared
  // distances.
  return Squared(static_cast<double>(LinkHalfWidth(link)) * 1024) * 400;
}
// The link's width in whole pixels in extended units, squared.
double Width2(const VrRecord* link) { return Squared(static_cast<double>(link->width / 5) * 1024); }
// The limit is 20 whole widths and is strict: at width 25 a link of length 100 is not long, one of
// 101 is.
bool IsLong(const VrRecord* link) { return LinkLength(link) > 20 * (link->width / 5); }

// The point where a link of the junction meets a record of the other list, and the record hit:
// a crossover's own line or link, or the other link when the point lies on it. 0 when none.
int PointTowardsOther(VrRecord* junction, VrRecord* link, VrRecord* other, int* x, int* y,
                      VrRecord** hit) {
  // For a crossover the callee fills in the hit, which can be one of the crossover's links instead
  // of the crossover itself.
  if (IsCrossover(other)) return intersect_link_with_crossover(junction, link, other, x, y, hit);
  *hit = other;
  // The hit is set before the outcome is known, so a caller must test the return value first.
  // Whether the point lies on the other link is not tested here; NearestOtherPoint does that.
  return intersect_links_at_junction(junction, link, other, x, y);
}

// A point the link's end at J can move to: in range and nearer J than the link's other end.
bool UsableAt(VrRecord* junction, const VrRecord* link, int x, int y) {
  return InRange(x, y) && nearer_end_junction(x, y, link) == junction;
}

// A junction of its own at the point, referencing the link once.
void MakeJunctionAtPoint(VrRecord* link, int x, int y) {
  VrRecord* blob = MakeNewBlob(x, y);
  if (!blob) return;
  V_Add_topo_ref(blob, link);
  // The blob is only queued here; unlike the node in GiveLoopCircleJunction it is not put into the
  // database with V_Link_record at this point.
  JunctionWork().new_junctions.push_back(blob);
}

// A loop circle takes a junction of its own on its circle, next to its start point, at once; the
// circle then starts and ends there, so nothing names the junction being replaced, and a later
// junction on it splits it.
void GiveLoopCircleJunction(VrRecord* circle) {
  const VrLinkBody& body = circle->link;
  int x = body.start_x, y = body.start_y;
  if (point_at_distance_towards(body.start_x, body.start_y, body.center_x, body.center_y,
                                body.radius, &x, &y) != 1 ||
      !WithinPicture(x, y)) {
    // Without a usable point on the circle the node goes on the start point itself. The reset is
    // needed because the failed attempt may have left other values in x and y.
    x = body.start_x;
    y = body.start_y;
  }
  VrRecord* node = MakeNewBlob(x, y);
  if (!node) return;
  node->width = 10;
  // The circle is referenced twice because it both starts and ends at this node, one reference for
  // each end.
  V_Add_topo_ref(node, circle);
  V_Add_topo_ref(node, circle);
  V_Link_record(node);
  SplitLinkAt(circle, node);
}

// The nearest point, within the bound and the link's reach of its end at J, where the link meets
// a record of the other list: on a crossover's line or links, or on another link's body. With
// stand_in, a point off the other link is replaced by that link's nearest end when it lies
// within the moving link's width of it, and the move is pending.
struct OtherPoint {
  int x = 0, y = 0;
  VrRecord* hit = nullptr;
  bool pending = false;
};

// Walks the other records and keeps the candidate with the smallest squared distance from the
// link's end at the junction. A null hit in the result means nothing qualified, so callers test
// hit before using x and y.
OtherPoint NearestOtherPoint(VrRecord* junction, VrRecord* link, double bound, bool stand_in) {
  const JunctionWorkArea& work = JunctionWork();
  OtherPoint best;
  double best_d = kNoDistance;
  for (int k = 0; k < work.other_count; ++k) {
    VrRecord* other = work.others[k];
    OtherPoint candidate;
    if (!PointTowardsOther(junction, link, other, &candidate.x, &candidate.y, &candidate.hit) ||
        !candidate.hit || !UsableAt(junction, link, candidate.x, candidate.y))
      continue;
    if (!IsCrossover(other) && !point_on_link(candidate.x, candidate.y, other)) {
      if (!stand_in) continue;
      int ex = 0, ey = 0;
      nearer_end_point(candidate.x, candidate.y, other, &ex, &ey);
      if (dist2_to_link(ex, ey, link) > Width2(link)) continue;
      candidate.x = ex;
      candidate.y = ey;
      candidate.pending = true;
    }
    const double d = end_dist2_at_junction(candidate.x, candidate.y, link, junction);
    if (d > bound || d > Reach2(link, other) || d >= best_d ||
        !EndMayMoveTo(link, junction, candidate.x, candidate.y))
      continue;
    best_d = d;
    best = candidate;
  }
  return best;
}

// Carries out the outcome chosen for a pair. A join moves both ends to the point and gives the two
// links one junction; an "on" outcome moves a single end onto the other link, whose own end stays
// where it is. The "pass" variants also call PassLinkThrough on the named link.
void ApplyOutcome(VrRecord* junction, VrRecord* a, VrRecord* b, int x, int y,
                  PairOutcome outcome) {
  // Clearing kJunctionExcluded matters to later pairs: DescribePair reads that bit as "fixed
  // before the pairwise pass", which no longer describes a link that was moved during it.
  auto settle = [](VrRecord* link) {
    link->flags |= kJunctionJoined;
    link->flags &= static_cast<std::uint16_t>(~kJunctionExcluded);
  };
  auto join = [&](VrRecord* passing) {
    SetLinkEnd(a, junction, x, y, false);
    SetLinkEnd(b, junction, x, y, false);
    if (passing) PassLinkThrough(passing);
    MakeTwoLinkJunction(a, b, x, y);
    settle(a);
    settle(b);
  };
  auto on = [&](VrRecord* moving, VrRecord* target, bool pass) {
    SetLinkEnd(moving, junction, x, y, false, target);
    if (pass) PassLinkThrough(moving);
    settle(moving);
  };
  switch (outcome) {
    case PairOutcome::kNone: break;
    case PairOutcome::kJoin: join(nullptr); break;
    case PairOutcome::kJoinPassA: join(a); break;
    case PairOutcome::kJoinPassB: join(b); break;
    case PairOutcome::kBOnA: on(b, a, false); break;
    case PairOutcome::kBOnAPassB: on(b, a, true); break;
    case PairOutcome::kAOnB: on(a, b, false); break;
    case PairOutcome::kAOnBPassA: on(a, b, true); break;
  }
}

// Whether the ends the outcome moves to the point may move there.
bool OutcomeMovesWithinBound(VrRecord* junction, VrRecord* a, VrRecord* b, int x, int y,
                             PairOutcome outcome) {
  // Only ends that move are tested: both for the three joins, b alone for the kBOnA outcomes, a
  // alone for the kAOnB ones. For kNone neither is tested and the answer is true, which is
  // harmless because ApplyOutcome then does nothing.
  const bool aMoves = outcome != PairOutcome::kNone && outcome != PairOutcome::kBOnA &&
                      outcome != PairOutcome::kBOnAPassB;
  const bool bMoves = outcome != PairOutcome::kNone && outcome != PairOutcome::kAOnB &&
                      outcome != PairOutcome::kAOnBPassA;
  return (!aMoves || EndMayMoveTo(a, junction, x, y)) &&
         (!bMoves || EndMayMoveTo(b, junction, x, y));
}

void JoinAtMeetingPoint(VrRecord* junction, VrRecord* a, VrRecord* b, int x, int y) {
  SetLinkEnd(a, junction, x, y, true);
  SetLinkEnd(b, junction, x, y, true);
  MakeTwoLinkJunction(a, b, x, y);
}

// A link that found nothing to meet keeps its own line and gets a junction of its own.
void EndOnItsOwn(VrRecord* link, VrRecord* junction) {
  MoveToOwnFootUnfixed(link, junction);
  MakeEndJunction(link, junction);
}

void FixEveryLink() {
  const JunctionWorkArea& work = JunctionWork();
  for (int i = 0; i < work.link_count; ++i) FixLinkEnds(work.links[i]);
}

}  // namespace

// First makes a four-way junction wherever two of the other records cross and splits both there,
// then gives junctions to crossover links that end at the junction and to links that start and end
// at it. The records handled are flagged kJunctionRefitted, which later steps read through
// LinkRefitted.
void CrossingPairs(VrRecord* junction) {
  JunctionWorkArea& work = JunctionWork();
  const int count = work.other_count;
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      VrRecord* first = work.others[i];
      VrRecord* second = work.others[j];
      // The hits start as the records themselves, because the plain link cases below do not fill
      // them in; only a crossover's hit can be replaced by one of its links.
      VrRecord* first_hit = first;
      VrRecord* second_hit = second;
      int x = 0, y = 0, code = 0;
      if (IsCrossover(first) && IsCrossover(second)) {
        code = intersect_crossovers_at_junction(junction, first, second, &x, &y, &first_hit,
                                                &second_hit);
      } else if (IsCrossover(first)) {
        code = intersect_link_with_crossover(junction, second, first, &x, &y, &first_hit);
      } else if (IsCrossover(second)) {
        code = intersect_link_with_crossover(junction, first, second, &x, &y, &second_hit);
      } else {
        code = intersect_links_at_junction(junction, first, second, &x, &y);
        // The intersection of two plain links may lie beyond the drawn part of either, and only a
        // point on both bodies is a real crossing.
        if (code && !(point_on_link(x, y, first) && point_on_link(x, y, second))) code = 0;
      }
      if (!code || !InRange(x, y) || !WithinPicture(x, y) || !first_hit || !second_hit) continue;
      VrRecord* crossing = MakeFourWayJunction(first_hit, second_hit, x, y);
      // Without a junction there is nothing to split at, and the whole function ends, including
      // the loop over loops and crossover links below.
      if (!crossing) return;
      SplitLinkAt(first_hit, crossing);
      SplitLinkAt(second_hit, crossing);
      // The flag goes on the listed records, while the split is applied to the hits, which can be
      // different records for a crossover.
      first->flags |= kJunctionRefitted;
      second->flags |= kJunctionRefitted;
    }
  }
  for (int i = 0; i < count; ++i) {
    VrRecord* other = work.others[i];
    if (IsCrossover(other)) {
      for (VrRecord* link : {other->crossover.link1, other->crossover.link2})
        if (link && EndsAt(link, junction)) MakeEndJunction(link, junction);
      continue;
    }
    // Only a link with both ends at this junction goes on; it needs a new junction for each end,
    // or a single one when it is a full circle.
    if (other->link.start_junction != junction || other->link.end_junction != junction) continue;
    if (VrIsFullCircle(other)) {
      GiveLoopCircleJunction(other);
    } else {
      MakeJunctionAtPoint(other, other->link.start_x, other->link.start_y);
      MakeJunctionAtPoint(other, other->link.end_x, other->link.end_y);
    }
    other->flags |= kJunctionRefitted;
  }
}

void RefittedLinksTowardsCrossovers(VrRecord* junction) {
  JunctionWorkArea& work = JunctionWork();
  for (int i = 0; i < work.link_count; ++i) {
    VrRecord* link = work.links[i];
    if (!LinkRefitted(link) || LinkEndFixed(link, junction)) continue;
    const OtherPoint best = NearestOtherPoint(junction, link, HalfWidthReach2(link), false);
    if (best.hit) SetLinkEnd(link, junction, best.x, best.y, false, best.hit);
  }
}

// Snaps a link that is neither refitted nor fixed to the T junction point closest to its line.
// Closeness is measured from the point to the link, within one half width, while EndMayMoveTo
// separately limits how far the end travels.
void LinksTowardsTJunctionPoints(VrRecord* junction) {
  JunctionWorkArea& work = JunctionWork();
  for (int i = 0; i < work.link_count; ++i) {
    VrRecord* link = work.links[i];
    if (LinkRefitted(link) || LinkEndFixed(link, junction)) continue;
    const double bound = Squared(static_cast<double>(LinkHalfWidth(link)) * 1024);
    const TJunctionEntry* nearest = nullptr;
    double best = kNoDistance;
    for (int k = 0; k < work.tjunction_count; ++k) {
      const TJunctionEntry& entry = work.tjunctions[k];
      if (!entry.target || entry.link == link ||
          !EndMayMoveTo(link, junction, entry.x, entry.y))
        continue;
      const double d = dist2_to_link(entry.x, entry.y, link);
      if (d < best) {
        best = d;
        nearest = &entry;
      }
    }
    if (!nearest || best >= bound) continue;
    // The entry is copied out of the table because its link is still needed after SetLinkEnd has
    // run.
    const TJunctionEntry chosen = *nearest;
    SetLinkEnd(link, junction, chosen.x, chosen.y, true, chosen.target);
    // Both links at the point are marked, so SharedTJunctionPoints leaves them alone and
    // PairwiseJoins does not start a pair from them.
    link->flags |= kJunctionSnapped;
    chosen.link->flags |= kJunctionSnapped;
  }
}

void LinksTowardsCrossovers(VrRecord* junction) {
  JunctionWorkArea& work = JunctionWork();
  for (int i = 0; i < work.link_count; ++i) {
    VrRecord* link = work.links[i];
    if (LinkEndFixed(link, junction)) continue;
    const OtherPoint best =
        NearestOtherPoint(junction, link, Width2(link) * 400, !LinkRefitted(link));
    if (best.hit) SetLinkEnd(link, junction, best.x, best.y, best.pending, best.hit);
  }
}

// Pulls links that meet the same target at slightly different points to one common point. For each
// distinct target it averages the link ends, drops links whose line misses the average, and
// averages again until the rest agree.
void SharedTJunctionPoints(VrRecord* junction) {
  JunctionWorkArea& work = JunctionWork();
  std::vector<VrRecord*> targets;
  for (int k = 0; k < work.tjunction_count; ++k) {
    VrRecord* target = work.tjunctions[k].target;
    if (!target) continue;
    bool seen = false;
    for (VrRecord* known : targets) seen = seen || known == target;
    if (!seen) targets.push_back(target);
  }
  for (VrRecord* target : targets) {
    std::vector<VrRecord*> links;
    for (int k = 0; k < work.tjunction_count; ++k) {
      const TJunctionEntry& entry = work.tjunctions[k];
      VrRecord* link = entry.link;
      if (entry.target != target || LinkRefitted(link) || Has(link, kJunctionSnapped) ||
          !LinkEndFixed(link, junction))
        continue;
      links.push_back(link);
    }
    std::vector<bool> excluded(links.size(), false);
    double mean_x = 0, mean_y = 0, weight = 0;
    std::size_t left = 0;
    // Ends because each further round needs at least one newly excluded link; once all are
    // excluded the weight is 0 and the loop breaks before dividing.
    for (;;) {
      double sum_x = 0, sum_y = 0;
      weight = 0;
      left = 0;
      for (std::size_t n = 0; n < links.size(); ++n) {
        if (excluded[n]) continue;
        int x = 0, y = 0;
        LinkEndAt(links[n], junction, &x, &y);
        // Long links dominate the average: lengths 30 and 10 weigh 9 to 1, so ends at x = 1000 and
        // x = 2000 average to 1100.
        const double w = Squared(static_cast<double>(LinkLength(links[n])) * 1024);
        sum_x += w * x;
        sum_y += w * y;
        weight += w;
        ++left;
      }
      if (weight == 0) break;
      mean_x = sum_x / weight;
      mean_y = sum_y / weight;
      bool dropped = false;
      for (std::size_t n = 0; n < links.size(); ++n) {
        if (excluded[n]) continue;
        if (dist2_to_link(static_cast<int>(mean_x), static_cast<int>(mean_y), links[n]) >
            SnapTolerance2(links[n])) {
          excluded[n] = true;
          dropped = true;
        }
      }
      if (!dropped) break;
    }
    // One remaining link has nobody to share a point with, so its end stays as it is.
    if (left < 2 || weight == 0) continue;
    const int x = static_cast<int>(mean_x);
    const int y = static_cast<int>(mean_y);
    // Runs over the whole list, including excluded links: one dropped against an early average
    // still moves if the final point is within its tolerance.
    for (VrRecord* link : links) {
      if (dist2_to_link(x, y, link) > SnapTolerance2(link) || !EndMayMoveTo(link, junction, x, y))
        continue;
      SetLinkEnd(link, junction, x, y, true, target);
      link->flags |= kJunctionSnapped;
    }
  }
}

// Collects the facts PairwiseJoinOutcome decides on. The snapped state is recorded for b only,
// since PairwiseJoins leaves the row before this call when a is snapped.
PairState DescribePair(VrRecord* junction, VrRecord* a, VrRecord* b, int x, int y) {
  PairState state{};
  state.a_fixed = LinkEndFixed(a, junction);
  state.b_fixed = LinkEndFixed(b, junction);
  state.a_fixed_before = Has(a, kJunctionExcluded);
  state.b_fixed_before = Has(b, kJunctionExcluded);
  state.on_a = point_on_link(x, y, a) != 0;
  state.on_b = point_on_link(x, y, b) != 0;
  state.a_joined = Has(a, kJunctionJoined);
  state.b_joined = Has(b, kJunctionJoined);
  state.b_snapped = Has(b, kJunctionSnapped);
  state.a_long = IsLong(a);
  state.b_long = IsLong(b);
  // True when the point is farther from b's nearest end than from a's; equal distances give false.
  state.b_farther = min_end_dist2(x, y, b) > min_end_dist2(x, y, a);
  return state;
}

// Works in passes, each dealing with what the previous one left: joins at real intersections,
// joins at substitute meeting points, and finally an own junction for each link still not fixed.
// The last loop clears the working flags.
void PairwiseJoins(VrRecord* junction) {
  JunctionWorkArea& work = JunctionWork();
  const int count = work.link_count;
  // Records which ends were fixed before any pair is handled, because ends fixed during the loop
  // below must be told apart from them.
  for (int i = 0; i < count; ++i)
    if (LinkEndFixed(work.links[i], junction)) work.links[i]->flags |= kJunctionExcluded;

  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      VrRecord* a = work.links[i];
      VrRecord* b = work.links[j];
      if (Has(a, kJunctionSnapped)) break;
      int x = 0, y = 0;
      const int code = intersect_links_at_junction(junction, a, b, &x, &y);
      if (!code || !InRange(x, y)) {
        // Only a lone pair with an arc gets a substitute point this early; other pairs without an
        // intersection wait for the second pass.
        const bool arc = V_Get_basic_line_type(a) == 6 || V_Get_basic_line_type(b) == 6;
        if (count == 2 && arc && !Has(b, kJunctionSnapped) && !LinkRefitted(a) &&
            !LinkRefitted(b) && MeetingPoint(junction, a, b, &x, &y))
          JoinAtMeetingPoint(junction, a, b, x, y);
        continue;
      }
      // Both links must have their nearer end at this junction, otherwise the join would drag an
      // end past the middle of its link.
      if (nearer_end_junction(x, y, a) != junction || nearer_end_junction(x, y, b) != junction)
        continue;
      const PairOutcome outcome = PairwiseJoinOutcome(DescribePair(junction, a, b, x, y)).outcome;
      if (OutcomeMovesWithinBound(junction, a, b, x, y, outcome))
        ApplyOutcome(junction, a, b, x, y, outcome);
    }
  }

  const int cx = junction->junction.center_x;
  const int cy = junction->junction.center_y;
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      VrRecord* a = work.links[i];
      VrRecord* b = work.links[j];
      // A fixed or refitted a rules out its whole row, while the same state in b rules out only
      // that pair.
      if (LinkEndFixed(a, junction) || LinkRefitted(a)) break;
      if (LinkEndFixed(b, junction) || LinkRefitted(b)) continue;
      int x = 0, y = 0, ax = 0, ay = 0, bx = 0, by = 0;
      LinkEndAt(a, junction, &ax, &ay);
      LinkEndAt(b, junction, &bx, &by);
      // The sum is formed in 64 bits, since two large int coordinates could overflow before the
      // halving.
      const int middle_x = static_cast<int>((static_cast<std::int64_t>(ax) + bx) / 2);
      const int middle_y = static_cast<int>((static_cast<std::int64_t>(ay) + by) / 2);
      // The order is a preference: the direct meeting point first, then one derived from the
      // junction centre, then one from the midpoint of the two ends. The later calls run only when
      // the earlier ones fail.
      if (MeetingPoint(junction, a, b, &x, &y) || FeetMeetingPoint(junction, a, b, cx, cy, &x, &y) ||
          FeetMeetingPoint(junction, a, b, middle_x, middle_y, &x, &y)) {
        JoinAtMeetingPoint(junction, a, b, x, y);
        break;
      }
    }
  }

  for (int i = 0; i < count; ++i) {
    VrRecord* link = work.links[i];
    if (!LinkEndFixed(link, junction)) EndOnItsOwn(link, junction);
  }
  for (int i = 0; i < count; ++i) {
    VrRecord* link = work.links[i];
    // These three bits are valid for one junction only; left set, they would steer the pair
    // decisions at the link's other junction. kJunctionRefitted is not cleared here.
    link->flags &= static_cast<std::uint16_t>(
        ~(kJunctionJoined | kJunctionSnapped | kJunctionExcluded));
    FixLinkEnds(link);
  }
}

void CrossoverJunctionStep(VrRecord* junction) {
  JunctionWorkArea& work = JunctionWork();
  // With two other records and exactly one new junction, that junction is taken as their crossing,
  // and links passing close to it are attached to it directly instead of being matched one by one.
  if (work.other_count == 2 && work.new_junctions.size() == 1) {
    VrRecord* crossing = work.new_junctions.front();
    const int x = crossing->junction.center_x;
    const int y = crossing->junction.center_y;
    for (int i = 0; i < work.link_count; ++i) {
      VrRecord* link = work.links[i];
      if (LinkRefitted(link) || dist2_to_link(x, y, link) > SnapTolerance2(link) ||
          !EndMayMoveTo(link, junction, x, y))
        continue;
      SetLinkEnd(link, junction, x, y, true);
      V_Add_topo_ref(crossing, link);
      link->flags |= kJunctionSnapped | kJunctionJoined;
    }
  }
  // The order matters: the first three steps skip ends that are already fixed, so earlier ones
  // take precedence, while SharedTJunctionPoints needs fixed ends to average. FixEveryLink comes
  // before PairwiseJoins, which begins by reading which ends are fixed.
  RefittedLinksTowardsCrossovers(junction);
  LinksTowardsTJunctionPoints(junction);
  LinksTowardsCrossovers(junction);
  SharedTJunctionPoints(junction);
  FixEveryLink();
  PairwiseJoins(junction);
}

// Needs at least one collected link, as links[0] is read unchecked; TreatRemainingJunction calls
// it only with exactly one link and one other record.
void SingleLinkStep(VrRecord* junction) {
  VrRecord* link = JunctionWork().links[0];
  const OtherPoint best = NearestOtherPoint(junction, link, HalfWidthReach2(link), false);
  if (best.hit) SetLinkEnd(link, junction, best.x, best.y, false, best.hit);
  if (!LinkEndFixed(link, junction)) EndOnItsOwn(link, junction);
}

// Handles several links with no other record at the junction. Links already fixed share one blob,
// placed at the end of the last fixed link in the list; each remaining link then looks among the
// others for one to meet, and ends on its own if there is none.
void GatherRemainingLinks(VrRecord* junction) {
  JunctionWorkArea& work = JunctionWork();
  const int count = work.link_count;
  VrRecord* shared = nullptr;
  for (int i = count - 1; i >= 0 && !shared; --i) {
    if (!LinkEndFixed(work.links[i], junction)) continue;
    int x = 0, y = 0;
    LinkEndAt(work.links[i], junction, &x, &y);
    shared = MakeNewBlob(x, y);
    if (!shared) return;
    for (int k = 0; k < count; ++k)
      if (LinkEndFixed(work.links[k], junction)) V_Add_topo_ref(shared, work.links[k]);
    work.new_junctions.push_back(shared);
  }

  for (int i = 0; i < count; ++i) {
    VrRecord* link = work.links[i];
    // Tested afresh for each link, because an earlier turn may already have moved this one as the
    // partner of another.
    if (LinkEndFixed(link, junction)) continue;
    VrRecord* best = nullptr;
    bool best_on = false;
    double best_d = 0;
    int best_x = 0, best_y = 0;
    for (int k = 0; k < count; ++k) {
      VrRecord* other = work.links[k];
      if (other == link) continue;
      int x = 0, y = 0;
      if (!intersect_links_at_junction(junction, link, other, &x, &y)) continue;
      if (!UsableAt(junction, link, x, y)) continue;
      // Four whole widths of the other link, squared: at width 25 that is 5 * 4096 = 20480 units,
      // or 20 pixels.
      const double bound = Squared(static_cast<double>(other->width / 5) * 4096);
      const double d = min_end_dist2(x, y, link);
      if (d >= bound) continue;
      const bool on = point_on_link(x, y, other) != 0;
      // A point off the other link can only be reached by moving that link's end as well, so its
      // move must be allowed too.
      if (!EndMayMoveTo(link, junction, x, y) || (!on && !EndMayMoveTo(other, junction, x, y)))
        continue;
      bool take;
      if (!best) {
        take = min_end_dist2(x, y, other) < 2 * bound;
      } else {
        take = (on && !best_on) || (on && best_on && d < best_d) || (!on && !best_on && d < best_d);
      }
      if (!take) continue;
      best_on = best ? on : false;
      best = other;
      best_d = d;
      best_x = x;
      best_y = y;
    }
    if (!best) {
      EndOnItsOwn(link, junction);
    } else if (best_on) {
      SetLinkEnd(link, junction, best_x, best_y, false, best);
    } else {
      SetLinkEnd(link, junction, best_x, best_y, false);
      SetLinkEnd(best, junction, best_x, best_y, false);
      PassLinkThrough(best);
      MakeTwoLinkJunction(link, best, best_x, best_y);
    }
  }
}

// Rebuilds the lists and chooses by the number of links and other records. The cases that return
// early keep the existing junction; the rest create new ones and fall through to the replacement
// at the end.
void TreatRemainingJunction(VrRecord* junction) {
  ClearJunctionLists();
  if (!CollectJunctionLinks(junction)) {
    for (int i = 0; i < VrReferenceCount(junction);) {
      VrRecord* record = V_Get_topo_ref(junction, i);
      if (record && IsCrossover(record) && VrKind(junction) == kVrBlob) {
        V_Remove_topo_references(junction, record);
        // Removal shifts the reference list and changes its count, so the scan starts again from
        // 0; going on from i could skip a reference.
        i = 0;
      } else {
        ++i;
      }
    }
    return;
  }
  JunctionWorkArea& work = JunctionWork();
  const int links = work.link_count;
  if (links >= 7) {
    for (int i = 0; i < links; ++i) MakeEndJunction(work.links[i], junction);
    CrossingPairs(junction);
  } else if (work.other_count > 0) {
    CrossingPairs(junction);
    if (work.other_count == 1 && links == 1) SingleLinkStep(junction);
  } else if (links == 0) {
    return;
  } else if (links == 1) {
    int x = 0, y = 0;
    LinkEndAt(work.links[0], junction, &x, &y);
    // A single link needs no new junction: the existing one is moved onto the link's end and kept.
    junction->junction.center_x = x;
    junction->junction.center_y = y;
    junction->width = 10;
    return;
  } else if (links == 2) {
    int ax = 0, ay = 0, bx = 0, by = 0;
    LinkEndAt(work.links[0], junction, &ax, &ay);
    LinkEndAt(work.links[1], junction, &bx, &by);
    // Two ends at exactly the same point already meet, so the junction is kept there; any
    // difference gives each link its own end junction.
    if (ax == bx && ay == by) {
      junction->junction.center_x = ax;
      junction->junction.center_y = ay;
      junction->width = 10;
      return;
    }
    MakeEndJunction(work.links[0], junction);
    MakeEndJunction(work.links[1], junction);
  } else {
    // Reached with 3 to 6 links and no other record.
    GatherRemainingLinks(junction);
  }
  MakeTJunctionsAndReplace(junction);
}
