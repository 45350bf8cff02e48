/*
 * Prepares the blobs of the current database for chaining in two scans. The first collapses lines
 * that split a crossing, and the second resolves the four-way blobs, including those the collapses
 * produce, so the two cannot change places. At a four-way blob, regression sums tell which arm
 * pairs form one straight line, and the positions of the arm ends tell which arms face each other.
 * Where these disagree or no pair is straight, a fallback uses the continuation search and the
 * plain end angles. The outcome is kept in the arms themselves, each naming the other.
 */
#include "raster/cr2vlib/map_junctions.h"

#include <cstdint>
#include <utility>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/junction_edits.h"
#include "raster/cr2vlib/locational_read.h"
#include "raster/cr2vlib/map_width_chains.h"
#include "raster/cr2vlib/record_combination.h"
#include "raster/cr2vlib/regression_accumulators.h"
#include "raster/cr2vlib/topology_references.h"

namespace {

constexpr int kStraightThroughCosine = -32268;  // about 170 degrees
constexpr int kStraightPairAngle = 954437176;   // 160 degrees
constexpr int kDivergingAngle = 596523236;      // 100 degrees
constexpr int kStraightPairSpread = 512;        // two pixels in 1/256 pixel
constexpr int kClearlyBetterSpread = 100;

// This table runs parallel to kCloseCosines, entry for entry, so both must keep the same length.
// The last bound exceeds any third of an int weight and so ends the search in Arms_close.
constexpr int kCloseBounds[] = {6,  9,  12, 15, 18, 21,  24,  27,  30,  35,  40,  45,  50,  55,
                                60, 70, 80, 90, 100, 110, 120, 130, 150, 175, 200, 250, 500,
                                2147483647};
constexpr double kCloseCosines[] = {-1.0,  0.61,  0.72,  0.784, 0.853, 0.877, 0.906,
                                    0.908, 0.92,  0.931, 0.931, 0.948, 0.958, 0.958,
                                    0.962, 0.972, 0.976, 0.976, 0.984, 0.985, 0.987,
                                    0.989, 0.989, 0.989, 0.989, 0.994, 0.994, 0.997};

// The heavier the line, the more its arms must lean away from it: the limits are angles of about
// 99, 120 and 130 degrees.
double ForkCosineLimit(int weight) {
  if (weight <= 5) return -0.15;
  if (weight <= 12) return -0.5;
  return -0.65;
}

// Two null junctions also compare equal, so a record tied to no junction counts as a loop.
bool IsLoop(const VrRecord* record) {
  return record->link.start_junction == record->link.end_junction;
}

// Crossovers and junctions are turned away because the callers go on to read the link fields.
bool IsLinkReference(const VrRecord* record) {
  const int kind = VrKind(record);
  return kind != kVrCrossover && !VrIsJunction(record);
}

int AreaPieces(const VrRecord* blob) {
  int n = 0;
  for (const VrShape* shape = blob->junction.segments; shape; shape = shape->next) ++n;
  return n;
}

bool IsFourWay(const VrRecord* junction) {
  return VrKind(junction) == kVrBlob && VrReferenceCount(junction) == 4 && AreaPieces(junction) <= 1;
}

// The point the record's direction at its end at J leads to.
void ToPointAt(VrRecord* record, const VrRecord* junction, int* x, int* y) {
  // The flag tells which end of the record lies at J, 1 for the start; only the second of the two
  // points returned is used.
  std::uint16_t v[4] = {};
  Set_direction_vector(record->link.start_junction == junction ? 1 : 0, record, &v[0], &v[1],
                       &v[2], &v[3]);
  *x = v[2];
  *y = v[3];
}

// The references of the three-way blob J other than the line; false when they are not exactly
// two links without loops.
bool OtherTwo(VrRecord* junction, VrRecord* line, VrRecord* others[2]) {
  if (VrKind(junction) != kVrBlob || VrReferenceCount(junction) != 3) return false;
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    VrRecord* ref = V_Get_topo_ref(junction, i);
    if (!ref || ref == line) continue;
    if (!IsLinkReference(ref) || IsLoop(ref) || n == 2) return false;
    others[n++] = ref;
  }
  return n == 2;
}

// The four arms of a junction being resolved.
struct FourArms {
  VrRecord* junction;
  VrRecord* arm[4];
  int at[4];  // 1 when J is the arm's start junction
};

// A record that is not an arm is logged and gives -1, which callers must test before using it as
// an index.
int IndexOf(const FourArms& arms, const VrRecord* record) {
  for (int k = 0; k < 4; ++k)
    if (arms.arm[k] == record) return k;
  Err_Rtn("Get_index_in_4_junc", 63);
  return -1;
}

// The link is written on both arms, so chaining can cross J from either side. An arm that starts
// at J stores it in start_continuation, one that ends there in partner_link.
void Link(const FourArms& arms, int a, int b) {
  VrRecord* ra = arms.arm[a];
  VrRecord* rb = arms.arm[b];
  (arms.at[a] ? ra->link.start_continuation : ra->link.partner_link) = rb;
  (arms.at[b] ? rb->link.start_continuation : rb->link.partner_link) = ra;
}

VrRecord* Opposite(const FourArms& arms, int k) {
  VrRecord* partner = nullptr;
  int flag = 0;
  return Opposite_at_junction(arms.junction, arms.arm[k], arms.at[k], &partner, &flag) ? partner
                                                                                       : nullptr;
}

// The two indices left over come out in ascending order, for example 1 and 3 for the pair 0 and 2.
// The given indices must differ, as found has room for only two.
void OtherTwoIndices(int a, int b, int* t, int* o) {
  int found[2] = {};
  int n = 0;
  for (int k = 0; k < 4; ++k)
    if (k != a && k != b) found[n++] = k;
  *t = found[0];
  *o = found[1];
}

// At 100 degrees or more, the remaining two arms can pass as a continuation of each other, which
// supports joining a and b.
bool OthersDiverge(const FourArms& arms, int a, int b) {
  int t = 0, o = 0;
  OtherTwoIndices(a, b, &t, &o);
  return end_angle_difference(arms.arm[t], arms.at[t], arms.arm[o], arms.at[o]) >= kDivergingAngle;
}

// The pair (a, b) is linked when the arm facing b is a, or when it is another arm and the
// remaining two diverge. False when neither holds.
bool LinkWhenOpposite(const FourArms& arms, int a, int b) {
  VrRecord* partner = Opposite(arms, b);
  // Without a facing arm the pair is refused, even if the other two diverge.
  if (!partner) return false;
  if (partner == arms.arm[a] || OthersDiverge(arms, a, b)) {
    Link(arms, a, b);
    return true;
  }
  return false;
}

// Tries the continuation search from single arms first and stops at the first pair that the
// geometry confirms. If none is confirmed, the arms are paired purely by which ones face each
// other, and each pair is then judged by its own angle.
void Fallback(const FourArms& arms, int angle1, int angle2) {
  // Arm 3 needs no turn of its own, since every pair has a member among the first three.
  for (int k = 0; k < 3; ++k) {
    std::uint16_t v[4] = {};
    Set_direction_vector(arms.at[k], arms.arm[k], &v[0], &v[1], &v[2], &v[3]);
    // The search expects a chain, so the arm is passed as a chain with one member.
    PolyChain alone;
    alone.count = 1;
    alone.members[0] = arms.arm[k];
    VrRecord* found = nullptr;
    int flag = 0;
    if (Find_polyline_continuation(arms.junction, v[0], v[1], v[2], v[3], 0, &alone, arms.arm[k],
                                   angle1, angle2, &found, &flag) != 1)
      continue;
    const int i = IndexOf(arms, found);
    if (i < 0) return;
    VrRecord* partner = Opposite(arms, k);
    if (partner == arms.arm[i] || (partner && OthersDiverge(arms, k, i))) {
      Link(arms, k, i);
      return;
    }
  }
  VrRecord* partner = Opposite(arms, 0);
  if (!partner) return;
  const int i0 = IndexOf(arms, partner);
  if (i0 < 0) return;
  // i1 and i2 become the two arms left beside 0 and i0: with i0 = 2 they are 1 and 3.
  const int i1 = i0 != 1 ? 1 : 2;
  int i2 = 2;
  while (i2 == i0 || i2 == i1) ++i2;
  // Both pairs have to face each other before either is linked; after that one can pass the angle
  // test without the other.
  if (Opposite(arms, i1) != arms.arm[i2]) return;
  if (end_angle_difference(arms.arm[0], arms.at[0], arms.arm[i0], arms.at[i0]) >= angle1)
    Link(arms, 0, i0);
  if (end_angle_difference(arms.arm[i1], arms.at[i1], arms.arm[i2], arms.at[i2]) >= angle1)
    Link(arms, i1, i2);
}

}  // namespace

// Being left of the line is tested as being right of the reversed line, so both orders of P2 and
// P3 are covered.
int Line_separates(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3) {
  if (point_right_of_line(x2, y2, x0, y0, x1, y1))
    return point_right_of_line(x3, y3, x1, y1, x0, y0) ? 1 : 0;
  return point_right_of_line(x2, y2, x1, y1, x0, y0) && point_right_of_line(x3, y3, x0, y0, x1, y1)
             ? 1
             : 0;
}

// Picks the cosine for the first bound above a third of the weight. A weight of 30 gives 10, which
// passes the bounds 6 and 9 and stops at 12, so the cosine must reach 0.72. Heavier lines need
// arms closer together.
int Arms_close(double arm_cosine, int weight) {
  const int third = weight / 3;
  int i = 0;
  while (kCloseBounds[i] <= third) ++i;
  return arm_cosine >= kCloseCosines[i] ? 1 : 0;
}

int Spur_check(VrRecord* junction, VrRecord* line, int ax, int ay, int bx, int by) {
  VrRecord* others[2] = {};
  if (!OtherTwo(junction, line, others)) return 0;
  int t1x = 0, t1y = 0, t2x = 0, t2y = 0;
  ToPointAt(others[0], junction, &t1x, &t1y);
  ToPointAt(others[1], junction, &t2x, &t2y);
  // The angle is taken at A between the two arms; from about 170 degrees on they form one line
  // that the third merely touches, which is no split crossing.
  if (cos_q15(t1x, t1y, ax, ay, t2x, t2y) < kStraightThroughCosine) return 0;
  int x = 0, y = 0;
  // Arms without a single intersection point with the line give no evidence either way and count
  // as a failure.
  if (intersect_lines_points(ax, ay, bx, by, t1x, t1y, t2x, t2y, &x, &y) != 1) return 0;
  return point_between(x, y, ax, ay, bx, by) ? 0 : 1;
}

// Takes the angles at A, so the caller passes the line's end at J first. The arm cosine is written
// only when the answer is 1.
int Fork_check(VrRecord* junction, VrRecord* line, double limit, int ax, int ay, int bx, int by,
               double* arm_cosine) {
  if (VrKind(junction) != kVrBlob || VrReferenceCount(junction) != 3) return 0;
  int tx[2] = {}, ty[2] = {};
  int arms = 0;
  for (int i = 0; i < 3; ++i) {
    VrRecord* ref = V_Get_topo_ref(junction, i);
    if (!ref || ref == line || !IsLinkReference(ref) || IsLoop(ref)) continue;
    int x = 0, y = 0;
    ToPointAt(ref, junction, &x, &y);
    // A cosine above the limit means the arm leans too far towards the line. The test for two arms
    // keeps the arrays in bounds if the line is not among the three references.
    if (cos_q15(x, y, ax, ay, bx, by) / 32767.0 > limit || arms == 2) continue;
    tx[arms] = x;
    ty[arms] = y;
    ++arms;
  }
  if (arms < 2) return 0;
  *arm_cosine = cos_q15(tx[0], ty[0], ax, ay, tx[1], ty[1]) / 32767.0;
  return 1;
}

// A line passes by one of two routes. A short line between three-way blobs passes when both ends
// satisfy Spur_check; otherwise both ends have to be forks whose arms lie close enough together
// for the line's weight.
int Splits_crossing(VrRecord* line) {
  VrRecord* s = line->link.start_junction;
  VrRecord* e = line->link.end_junction;
  if (!s || !e || s == e) return 0;
  const int ax = line->link.start_x, ay = line->link.start_y;
  const int bx = line->link.end_x, by = line->link.end_y;
  // A line without regression sums has a count of 0 and so is taken as short. Otherwise the width
  // matters: with width 40, a count of 10 gives 1.25 and is short, while 12 gives 1.5 and is not.
  const auto count = line->link.regression ? line->link.regression->n : 0u;
  // A width of 0 would divide by zero; such a line counts as long.
  const bool shortLine =
      count < 5 ||
      (line->width > 0 && static_cast<float>(count) * 5.0f / static_cast<float>(line->width) < 1.5f);
  auto threeWayBlob = [](const VrRecord* j) {
    return VrKind(j) == kVrBlob && VrReferenceCount(j) == 3;
  };
  if (threeWayBlob(s) && threeWayBlob(e) && shortLine && Spur_check(s, line, ax, ay, bx, by) &&
      Spur_check(e, line, bx, by, ax, ay))
    return 1;
  const double limit = ForkCosineLimit(line->weight);
  double cosine = 0.0;
  if (!Fork_check(s, line, limit, ax, ay, bx, by, &cosine) || !Arms_close(cosine, line->weight))
    return 0;
  // A and B are swapped for the end junction, so that the angles are again measured at the end
  // lying on the blob.
  if (!Fork_check(e, line, limit, bx, by, ax, ay, &cosine) || !Arms_close(cosine, line->weight))
    return 0;
  return 1;
}

// Draws a line from the arm's end at J to the end of each other arm in turn and picks the first
// that has the remaining two on opposite sides. For an arm ending at (0,5) and others at (10,5),
// (5,0) and (5,10), the line to (10,5) separates the last two, so that arm is the partner.
int Opposite_at_junction(VrRecord* junction, VrRecord* arm, int arm_flag, VrRecord** partner,
                         int* partner_flag) {
  if (!IsFourWay(junction)) return 0;
  const int x0 = arm_flag ? arm->link.start_x : arm->link.end_x;
  const int y0 = arm_flag ? arm->link.start_y : arm->link.end_y;
  VrRecord* others[3] = {};
  int n = 0;
  for (int i = 0; i < 4 && n < 3; ++i) {
    VrRecord* ref = V_Get_topo_ref(junction, i);
    if (!ref || !IsLinkReference(ref)) return 0;
    if (ref == arm) continue;
    // A marked reference is replaced by its owner. It is skipped if the arm itself is the owner,
    // and with no owner or two owners the junction is given up, as no single arm can stand for it.
    if (VrIsMarked(ref)) {
      if (ref->link.owners[0] == arm) continue;
      if (ref->link.owners[1] || !ref->link.owners[0]) return 0;
      ref = ref->link.owners[0];
    }
    if (IsLoop(ref)) return 0;
    others[n++] = ref;
  }
  if (n < 3) return 0;
  int px[3] = {}, py[3] = {};
  for (int i = 0; i < 3; ++i) {
    const bool atStart = others[i]->link.start_junction == junction;
    px[i] = atStart ? others[i]->link.start_x : others[i]->link.end_x;
    py[i] = atStart ? others[i]->link.start_y : others[i]->link.end_y;
  }
  static constexpr int kOrder[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}};
  for (const auto& order : kOrder) {
    const int p = order[0], q = order[1], r = order[2];
    if (!Line_separates(x0, y0, px[p], py[p], px[q], py[q], px[r], py[r])) continue;
    *partner = others[p];
    *partner_flag = others[p]->link.start_junction == junction ? 1 : 0;
    return 1;
  }
  return 0;
}

// Leaves the junction untouched unless all four references resolve to usable arms. Then it counts
// the pairs that fit one straight line and chooses the links by that count, n, and by how the
// pairs share arms.
void Resolve_four_way_junction(VrRecord* junction, int angle1, int angle2) {
  FourArms arms{junction, {}, {}};
  VrRecord* source[4] = {};
  for (int k = 0; k < 4; ++k) {
    VrRecord* ref = V_Get_topo_ref(junction, k);
    if (!ref || !IsLinkReference(ref) || IsLoop(ref)) return;
    // The owner stands in for a marked record, but it has to end at this junction itself, or its
    // end flag would be meaningless.
    if (VrIsMarked(ref)) {
      ref = ref->link.owners[0];
      if (!ref || (ref->link.start_junction != junction && ref->link.end_junction != junction))
        return;
    }
    const int kind = VrKind(ref);
    // Arms of other kinds have no short direction; such a junction keeps no continuations.
    if (kind != kVrLine && kind != kVrJoinedLine && kind != kVrCurve) return;
    arms.arm[k] = ref;
    arms.at[k] = ref->link.start_junction == junction ? 1 : 0;
    // A curve is judged by its end line on this side, line1 at its start and line2 at its end;
    // other kinds supply their own sums.
    source[k] = kind == kVrCurve ? (arms.at[k] ? ref->link.line1 : ref->link.line2) : ref;
  }

  // Only entries with a < b are filled, so the lambdas below swap the indices where needed.
  int err[4][4] = {};
  bool straight[4][4] = {};
  int cnt[4] = {};
  int n = 0;
  for (int a = 0; a < 4; ++a) {
    for (int b = a + 1; b < 4; ++b) {
      if (short_end_angle_difference(arms.arm[a], arms.at[a], arms.arm[b], arms.at[b]) <=
          kStraightPairAngle)
        continue;
      if (!source[a] || !source[b] || !source[a]->link.regression || !source[b]->link.regression)
        continue;
      regres sum{};
      // Adding the sums fits both arms as one line without going back to their pixels.
      V_Add_regres(source[a]->link.regression, source[b]->link.regression, &sum);
      VrLineFit fit{};
      const auto spread = static_cast<std::int16_t>(V_Fit_line_regres(&sum, kRegresWantSpread, &fit));
      err[a][b] = spread;
      // The unsigned cast turns negative spread codes into large values, -1 into 65535 for
      // instance, so they never count as straight.
      if (static_cast<std::uint16_t>(spread) < kStraightPairSpread) {
        straight[a][b] = true;
        ++cnt[a];
        ++cnt[b];
        ++n;
      }
    }
  }
  auto isStraight = [&](int a, int b) { return a < b ? straight[a][b] : straight[b][a]; };
  auto error = [&](int a, int b) { return a < b ? err[a][b] : err[b][a]; };

  // A single straight pair still needs the arm positions to agree, otherwise the fallback decides.
  if (n == 1) {
    for (int a = 0; a < 4; ++a)
      for (int b = a + 1; b < 4; ++b)
        if (straight[a][b] && !LinkWhenOpposite(arms, a, b)) Fallback(arms, angle1, angle2);
    return;
  }
  if (n == 2) {
    // Two pairs without a common arm cover the whole crossing and are linked without a further
    // test.
    if (cnt[0] == 1 && cnt[1] == 1 && cnt[2] == 1 && cnt[3] == 1) {
      for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
          if (straight[a][b]) Link(arms, a, b);
      return;
    }
    // The two pairs share arm h, which can continue into only one of them.
    int h = 0;
    while (cnt[h] != 2) ++h;
    int partners[2] = {};
    int found = 0;
    for (int k = 0; k < 4; ++k)
      if (k != h && isStraight(h, k)) partners[found++] = k;
    // The first partner is kept unless the second is better by at least 100: spreads of 300 and
    // 180 choose the second, 300 and 250 the first.
    const int u = error(h, partners[0]) >= error(h, partners[1]) + kClearlyBetterSpread
                      ? partners[1]
                      : partners[0];
    if (!LinkWhenOpposite(arms, u, h)) Fallback(arms, angle1, angle2);
    return;
  }
  if (n == 3) {
    // When one arm is straight with all the others, the facing arm decides, and without one
    // nothing is linked.
    for (int h = 0; h < 4; ++h) {
      if (cnt[h] != 3) continue;
      VrRecord* partner = Opposite(arms, h);
      if (!partner) return;
      const int i = IndexOf(arms, partner);
      if (i >= 0) Link(arms, h, i);
      return;
    }
    // Here the pairs form a path or a triangle. On a path a-b-c-d the outer pairs a-b and c-d are
    // linked and b-c is passed over; in a triangle no arm has a count of 1, so nothing is linked.
    for (int a = 0; a < 4; ++a)
      for (int b = a + 1; b < 4; ++b)
        if (straight[a][b] && (cnt[a] == 1 || cnt[b] == 1)) Link(arms, a, b);
    return;
  }
  if (n == 4) {
    VrRecord* partner = Opposite(arms, 0);
    if (!partner) return;
    if (straight[0][1]) {
      if (partner == arms.arm[1])
        Link(arms, 0, straight[0][2] ? 2 : 3);
      else
        Link(arms, 0, 1);
    } else {
      Link(arms, 0, partner == arms.arm[2] ? 3 : 2);
    }
    return;
  }
  // Reached with no straight pair, or with five or six, where straightness cannot tell the arms
  // apart.
  Fallback(arms, angle1, angle2);
}

// The kind mask is process-wide and stays set after the return, so later filtered reads see it
// too.
void Resolve_map_junctions(std::uint16_t candidate_kinds, int angle1, int angle2) {
  Set_locational_kinds(static_cast<std::int16_t>(candidate_kinds));
  V_Start_scan(1u << kVrLine, 0);
  while (VrRecord* line = V_Next_scan_record())
    if (Splits_crossing(line)) V_Collapse_line(line);
  V_End_scan();
  // This scan starts only after the collapses are finished, so crossings made by them are resolved
  // as well.
  V_Start_scan(1u << kVrBlob, 0);
  while (VrRecord* blob = V_Next_scan_record())
    if (IsFourWay(blob)) Resolve_four_way_junction(blob, angle1, angle2);
  V_End_scan();
}
