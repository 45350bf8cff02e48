/*
 * Grows chains of arc and stroke pieces from a seed and turns each good chain into one compound
 * record that the pieces name as owner. For every seed the circle goes into the shared context and
 * the chain is reset. The start side is then extended piece by piece, then the end side, each
 * accepted piece refitting the circle from the summed regression. Chains that pass the length and
 * ownership tests are put in start-to-end order, may have neighbours merged, and are stored. A
 * second entry builds a three-piece chain out of short strokes and feeds it to the same path.
 * Context, sweep and work chain are file-wide, so one chain is handled at a time.
 */
#include "raster/cr2vlib/arc_deseg.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/direction_angles.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/isqrt.h"
#include "raster/cr2vlib/junction_edits.h"
#include "raster/cr2vlib/link_ends.h"
#include "raster/cr2vlib/link_geometry.h"
#include "raster/cr2vlib/locational_read.h"
#include "raster/cr2vlib/record_combination.h"
#include "raster/cr2vlib/record_names.h"
#include "raster/cr2vlib/search_polygons.h"

namespace {

constexpr int kGeometryError = 62;
constexpr int kMaxSeedReferences = 50;
constexpr int kMinSeedRadius = 16;
// Upper limit on the samples of a chain plus a candidate; passing it ends the search at that side
// instead of merely skipping the candidate.
constexpr std::uint32_t kMaxCombinedCount = 0x7fff;
constexpr float kSweepShrinkLimit = 0.8f;
// In radians, about 30 degrees: above this sweep a chain may not take a piece whose fit is
// implausible.
constexpr double kDoubtfulSweepLimit = 0.523;
constexpr int kSupersededTable = 10;
constexpr unsigned kShortPieceMinRatio = 7;
constexpr unsigned kShortPieceMaxRatio = 25;

// The chain's current circle and the bounds derived from it. It must change together with the
// chain's own centre and radius, which TakeCircle sees to; most tests read it from here.
ArcContext context{};
// Sweep of the chain in hand, in radians, as of the last accepted piece. Build_arc_chain sets it
// before either side is extended.
float sweepAngle = 0.0f;

VrLinkPoint Unpack(std::uint32_t p) { return {ArcPointX(p), ArcPointY(p)}; }
std::uint32_t Pack(VrLinkPoint p) { return ArcPackPoint(p.x, p.y); }

// Works in 64 bits because two squared differences of 16-bit coordinates can sum to about 8.6e9,
// past the 32-bit range.
std::int64_t Dist2(VrLinkPoint a, VrLinkPoint b) {
  const std::int64_t dx = static_cast<std::int64_t>(a.x) - b.x;
  const std::int64_t dy = static_cast<std::int64_t>(a.y) - b.y;
  return dx * dx + dy * dy;
}

// The root routine takes 32 bits, so larger squares are clamped first and very long distances
// saturate instead of wrapping to small ones.
std::uint32_t IsqrtWide(std::int64_t value) {
  return V_Isqrt(static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, 0xffffffffLL)));
}

// The number of samples in the record's regression, 0 when it has none; used throughout as the
// weight or length of a piece.
std::uint32_t CountOf(const VrRecord* r) { return r->link.regression ? r->link.regression->n : 0; }

// A divisor of whole pixels from a width in 1/5 pixel, never zero.
int PixelWidth(int width) { return std::max(width / 5, 1); }

VrLinkPoint ChainStart(const DesegArcChain* c) { return {c->start_x, c->start_y}; }
VrLinkPoint ChainEnd(const DesegArcChain* c) { return {c->end_x, c->end_y}; }
VrLinkPoint SideEnd(const DesegArcChain* c, int side) {
  return side == kArcSideStart ? ChainStart(c) : ChainEnd(c);
}
VrLinkPoint Centre(const DesegArcChain* c) { return {c->center_x, c->center_y}; }

// The end point and its junction are set in one step because closure is judged by the junctions
// while the geometry uses the points.
void SetChainStart(DesegArcChain* c, VrLinkPoint p, VrRecord* junction) {
  c->start_x = static_cast<std::uint16_t>(p.x);
  c->start_y = static_cast<std::uint16_t>(p.y);
  c->start_junction = junction;
}
void SetChainEnd(DesegArcChain* c, VrLinkPoint p, VrRecord* junction) {
  c->end_x = static_cast<std::uint16_t>(p.x);
  c->end_y = static_cast<std::uint16_t>(p.y);
  c->end_junction = junction;
}

// The end of a member that lies towards the chain's start or end.
VrLinkPoint MemberStartSide(const DesegArcChain* c, int i) {
  // An end flag of 1 means the member runs the way the chain does, its own start lying towards the
  // chain's start; 0 means it runs against it.
  return c->end_flags[i] ? VrStartOf(c->members[i]) : VrEndOf(c->members[i]);
}
VrRecord* MemberStartJunction(const DesegArcChain* c, int i) {
  return c->end_flags[i] ? c->members[i]->link.start_junction : c->members[i]->link.end_junction;
}
VrLinkPoint MemberEndSide(const DesegArcChain* c, int i) {
  return c->end_flags[i] ? VrEndOf(c->members[i]) : VrStartOf(c->members[i]);
}
VrRecord* MemberEndJunction(const DesegArcChain* c, int i) {
  return c->end_flags[i] ? c->members[i]->link.end_junction : c->members[i]->link.start_junction;
}

// An arc record standing for the chain, for the sweep tests.
VrRecord ChainAsArc(const DesegArcChain* c) {
  // A bare local record holding just the kind, ends and circle. It is never linked into the
  // database and has no junctions or regression.
  VrRecord arc{};
  arc.flags = static_cast<std::uint16_t>(kVrArc << kVrKindShift);
  arc.link.start_x = c->start_x;
  arc.link.start_y = c->start_y;
  arc.link.end_x = c->end_x;
  arc.link.end_y = c->end_y;
  arc.link.center_x = c->center_x;
  arc.link.center_y = c->center_y;
  arc.link.radius = c->radius;
  return arc;
}

bool IsMember(const DesegArcChain* c, const VrRecord* r) {
  return std::find(c->members, c->members + c->count, r) != c->members + c->count;
}

// Closure is a matter of sharing one junction record; the end coordinates are not compared.
bool IsClosed(const DesegArcChain* c) { return c->start_junction == c->end_junction; }

// Measured about the context's centre, not the chain's, so the context must already hold the
// chain's circle.
float ChainSweep(const DesegArcChain* c) {
  return angle_between_directions(context.cx, context.cy, c->start_x, c->start_y, c->end_x,
                                  c->end_y);
}

bool RightOf(VrLinkPoint p, VrLinkPoint from, VrLinkPoint to) {
  return point_right_of_line(p.x, p.y, from.x, from.y, to.x, to.y) == 1;
}
// A point lies beyond the chain's end at that side when the centre is not strictly right of the
// line from the end to it (start side) or from it to the end (end side).
bool BeyondSide(const DesegArcChain* c, int side, VrLinkPoint end, VrLinkPoint p) {
  return side == kArcSideStart ? !RightOf(Centre(c), end, p) : !RightOf(Centre(c), p, end);
}

bool StraightCandidate(int kind) {
  return kind == kVrLine || kind == kVrStroke || kind == kVrJoinedLine;
}

// Samples per unit of fit error, higher being better. The error counts as at least 64, so
// near-perfect fits are ranked by sample count alone. With 300 samples and error 100 the score is
// 300 * 512 / 100 = 1536, and a radial piece keeps a quarter of that, 384.
int Score(std::uint32_t n, int error, bool radial) {
  const int divisor = std::max(error, 64);
  const std::int64_t count = n;
  std::int64_t score = count < 0x400000 ? count * 512 / divisor : count / divisor * 512;
  if (radial) score /= 4;
  return static_cast<int>(score);
}

unsigned MeanWidth(const DesegArcChain* c) { return weighted_mean_width(c->members, c->count); }

}  // namespace

// The bounds depend on the radius alone, so they are simply recomputed with every circle.
void Set_arc_context(std::int32_t cx, std::int32_t cy, std::int32_t r) {
  context.cx = cx;
  context.cy = cy;
  context.r = r;
  context.r_sq = static_cast<std::int64_t>(r) * r;
  context.outer_sq = (static_cast<double>(r) + 100) * (static_cast<double>(r) + 100);
  // For radii up to 100 the band reaches the centre, so there is no inner bound; squaring r - 100
  // there would give a false one.
  context.inner_sq =
      r > 100 ? (static_cast<double>(r) - 100) * (static_cast<double>(r) - 100) : 0.0;
  // The squared chord whose arc rises 8 units above it, from chord² = 8rs - 4s² with s = 8. For r
  // = 100 it is 6144, a chord of about 78; a longer straight line strays too far from the circle
  // to pass for part of it.
  context.max_chord_sq = 64 * static_cast<std::int64_t>(r) - 256;
}

// Makes the seed the only member, with its own direction as the chain's. It leaves the context and
// the sweep alone, so callers must set or restore the context themselves.
void Reset_arc_chain(VrRecord* seed, DesegArcChain* chain) {
  chain->kind = static_cast<std::uint16_t>(kVrArc << kVrKindShift);
  chain->width = seed->width;
  SetChainStart(chain, VrStartOf(seed), seed->link.start_junction);
  SetChainEnd(chain, VrEndOf(seed), seed->link.end_junction);
  // Copied by value: pieces are later added to and subtracted from the chain's sum, and the seed's
  // own regression must stay as it was.
  chain->accumulator = seed->link.regression ? *seed->link.regression : regres{};
  chain->center_x = seed->link.center_x;
  chain->center_y = seed->link.center_y;
  chain->radius = seed->link.radius;
  chain->count = 1;
  chain->first_count = 1;
  chain->doubtful = 0;
  chain->members[0] = seed;
  chain->end_flags[0] = 1;
}

// A straight piece is radial when its ends differ in distance from the centre by at least 0.8 of
// its length. Ends at distances 100 and 140 with a length of 45 give 40 against 36, so it is
// radial.
int Piece_is_radial(const ArcContext& ctx, const VrRecord* piece) {
  const int kind = VrKind(piece);
  if (kind != kVrLine && kind != kVrStroke) return 0;
  const VrLinkPoint centre{ctx.cx, ctx.cy};
  const int g = std::abs(static_cast<int>(IsqrtWide(Dist2(VrStartOf(piece), centre))) -
                         static_cast<int>(IsqrtWide(Dist2(VrEndOf(piece), centre))));
  const double length = IsqrtWide(Dist2(VrStartOf(piece), VrEndOf(piece)));
  // A difference of exactly 1 is discounted, since rounding the two distances to whole numbers can
  // produce it on a very short piece.
  return g != 1 && g >= 0.8 * length ? 1 : 0;
}

// Judges whether a candidate changes the circle acceptably: ctx still holds the circle without it,
// while circle and combined include it. Any one of the tests is enough to pass.
int Arc_fit_plausible(const ArcContext& ctx, const regres* chain_accumulator,
                      const VrCircleFit& circle, const regres* combined, int width) {
  const int g = static_cast<std::int16_t>(std::abs(ctx.r - circle.radius));
  // Small, thick arcs: the radius is at most about five pen widths and changes by less than one.
  // With width 40, which is 8 pixels, radius 40 gives 40 / 8 = 5, and a change of up to 7 passes.
  if (ctx.r / PixelWidth(width) <= 5 && g < width / 5) return 1;
  if (g == 1) return 1;
  const std::int64_t c = chain_accumulator->n;
  // Both values are divisors below; a chain without samples or a circle without radius has failed
  // if the earlier tests did not pass it.
  if (ctx.r != 0 && c != 0) {
    const float grown =
        static_cast<float>(static_cast<std::int64_t>(combined->n) - c) / static_cast<float>(c);
    if (grown * 0.4 >= g / ctx.r) return 1;
  }
  return 0;
}

// Checks a doubtful chain by taking the seed's samples out, refitting the rest and comparing radii
// with the full circle. It relies on members[0] still being the seed, so it must run before the
// chain is reversed.
int Rest_fit_plausible(const DesegArcChain* chain) {
  // With two members only one piece would be left to fit, which proves nothing, so a doubtful pair
  // is refused.
  if (chain->count <= 2) return 0;
  const VrRecord* first = chain->members[0];
  regres rest = chain->accumulator;
  if (first->link.regression) V_Subtract_regres(&rest, first->link.regression, &rest);
  VrCircleFit fit{};
  if (V_Fit_circle_regres(&rest, 0, &fit) < 0) return 0;
  const int a = fit.radius;
  const int d = std::abs(a - context.r);
  const int w = first->width;
  if (a / PixelWidth(w) <= 5 && d < w / 5) return 1;
  if (d == 1) return 1;
  const std::int64_t e = rest.n;
  if (a != 0 && e != 0) {
    const float grown = static_cast<float>(static_cast<std::int64_t>(chain->accumulator.n) - e) /
                        static_cast<float>(e);
    if (grown * 0.4 >= d / a) return 1;
  }
  return 0;
}

// The largest fit error allowed, growing with the length of arc the chain would have once it
// reached the far point. The angle is taken from start to end, so the far point stands in for
// whichever end is being extended.
int Arc_error_allowance(int side, std::uint32_t far_point, const DesegArcChain* chain,
                        const VrCircleFit& circle) {
  const VrLinkPoint far = Unpack(far_point);
  const float a = side == kArcSideStart
                      ? angle_between_directions(circle.center_x, circle.center_y, far.x, far.y,
                                                 chain->end_x, chain->end_y)
                      : angle_between_directions(circle.center_x, circle.center_y, chain->start_x,
                                                 chain->start_y, far.x, far.y);
  const float d = static_cast<float>(circle.radius) * a;
  if (d >= 720) return 512;
  if (d <= 32) return 256;
  // Past half a turn the base rises from 256 by about 51 per radian.
  const int f =
      a <= std::numbers::pi ? 256 : static_cast<int>((a - std::numbers::pi) * 50.92958 + 256);
  // Linear between arc lengths 32 and 720. Radius 100 and sweep 2 give length 200, base 256 and
  // 256 + 168 / 688 * 256, which truncates to 318.
  return f + static_cast<int>((d - 32) / 688 * (512 - f));
}

// Answers how many of the candidate's ends, 0 to 2, lie beyond the chain's end, testing its start
// first. Outputs are written only for the ends found, so callers preset them; either pointer may
// be null.
int Points_beyond_end(const DesegArcChain* chain, int side, const VrRecord* candidate,
                      std::uint32_t* first, std::uint32_t* second) {
  const VrLinkPoint end = SideEnd(chain, side);
  int n = 0;
  for (VrLinkPoint p : {VrStartOf(candidate), VrEndOf(candidate)}) {
    if (!BeyondSide(chain, side, end, p)) continue;
    if (n == 0 && first) *first = Pack(p);
    if (n == 1 && second) *second = Pack(p);
    ++n;
  }
  return n;
}

// Crosses the arc's full circle with the line and keeps the points inside the arc's span. It
// answers how many entries of points were filled and leaves the others untouched.
int arc_intersect_points_line(const VrRecord* arc, int x1, int y1, int x2, int y2,
                              std::uint32_t points[2]) {
  int px[2] = {}, py[2] = {};
  const int code =
      intersect_circle_line_points(arc->link.center_x, arc->link.center_y, arc->link.radius, x1, y1,
                                   x2, y2, &px[0], &py[0], &px[1], &py[1]);
  int found = 0;
  switch (code) {
    case 0:
    case 2:
    case 5:
      return 0;
    case 1:
    case 4:
      if (point_in_arc_span(px[0], py[0], arc)) points[found++] = ArcPackPoint(px[0], py[0]);
      return found;
    case 3:
      for (int i = 0; i < 2; ++i)
        if (point_in_arc_span(px[i], py[i], arc)) points[found++] = ArcPackPoint(px[i], py[i]);
      return found;
    default:
      Err_Rtn("arc_intersect_points_line", kGeometryError);
      return 0;
  }
}

// Decides on a curved candidate with exactly one end inside the chain's sweep. Here c is the end
// being extended and b the opposite one. Some refusals return without writing the two points, so
// they may be read only after an answer of 1.
int Case_of_one_point_in_sector(const DesegArcChain* chain, const VrRecord* candidate, int side,
                                int start_in_sector, std::uint32_t* near_point,
                                std::uint32_t* far_point) {
  const VrLinkPoint c = SideEnd(chain, side);
  const VrLinkPoint b = SideEnd(chain, side == kArcSideStart ? kArcSideEnd : kArcSideStart);
  const VrLinkPoint inside = start_in_sector ? VrStartOf(candidate) : VrEndOf(candidate);
  const VrLinkPoint outside = start_in_sector ? VrEndOf(candidate) : VrStartOf(candidate);
  const bool insideNearerC = Dist2(inside, c) < Dist2(inside, b);
  auto answer = [&](VrLinkPoint nearP, VrLinkPoint farP, int result) {
    *near_point = Pack(nearP);
    *far_point = Pack(farP);
    return result;
  };
  std::uint32_t beyond[2] = {};
  const int n = Points_beyond_end(chain, side, candidate, &beyond[0], &beyond[1]);
  // Neither end passes the chain's end: the candidate counts only if its inside end is closer to
  // the end being extended than to the opposite one.
  if (n == 0) return answer(inside, outside, insideNearerC ? 1 : 0);
  if (n == 2) {
    const VrLinkPoint p = Unpack(beyond[0]), q = Unpack(beyond[1]);
    return Dist2(q, c) < Dist2(p, c) ? answer(q, p, 1) : answer(p, q, 1);
  }
  // One end beyond the chain's end: where the candidate's circle crosses the radii through the
  // chain's two ends decides.
  const VrLinkPoint centre = Centre(chain);
  std::uint32_t throughC[2] = {}, throughB[2] = {};
  const int o = arc_intersect_points_line(candidate, c.x, c.y, centre.x, centre.y, throughC);
  const int l = arc_intersect_points_line(candidate, b.x, b.y, centre.x, centre.y, throughB);
  // Meaningful only when the second crossing count is at least 1; the one case that uses it has
  // exactly one crossing there.
  const VrLinkPoint y = Unpack(throughB[0]);
  auto ordered = [&](int result) {
    return insideNearerC ? answer(inside, outside, result) : answer(outside, inside, result);
  };
  // Both counts run from 0 to 2, so o * 3 + l gives each pair its own case: o = 1 and l = 2 make
  // 5.
  switch (o * 3 + l) {
    case 0:  // o = 0, l = 0
      return answer(inside, outside, insideNearerC ? 1 : 0);
    case 1: {  // o = 0, l = 1
      const bool right = side == kArcSideStart ? RightOf(y, centre, c) : RightOf(y, c, centre);
      return answer(inside, outside, right ? 0 : 1);
    }
    case 2:  // o = 0, l = 2
      return 0;
    case 3: {  // o = 1, l = 0
      // Called for the points it stores; its result is dropped and the answer comes from comparing
      // the distances of those points to c.
      ordered(0);
      const VrLinkPoint nearP = Unpack(*near_point), farP = Unpack(*far_point);
      return Dist2(nearP, c) < Dist2(farP, c) ? 1 : 0;
    }
    case 4:  // o = 1, l = 1
      return ordered(1);
    case 5:  // o = 1, l = 2
      return answer(outside, inside, Dist2(inside, b) < Dist2(inside, c) ? 1 : 0);
    case 6:  // o = 2, l = 0
      return 0;
    case 7:  // o = 2, l = 1
      return answer(inside, outside, insideNearerC ? 1 : 0);
    default:  // o = 2, l = 2
      return ordered(1);
  }
}

// Decides whether a candidate can extend the chain at this side and which of its ends faces the
// chain. Straight kinds are judged by their ends alone, arcs also by how they lie against the
// chain's sweep. The points are packed and valid only when the answer is 1.
int Get_near_and_far_points(const DesegArcChain* chain, const VrRecord* candidate, int side,
                            std::uint32_t* near_point, std::uint32_t* far_point) {
  const int kind = VrKind(candidate);
  const VrLinkPoint c = SideEnd(chain, side);
  const VrLinkPoint s = VrStartOf(candidate), e = VrEndOf(candidate);
  if (StraightCandidate(kind)) {
    // The end closer to the chain is the near one, the start winning a tie; the piece is of use
    // only if its other end lies beyond the chain's end.
    const bool nearIsEnd = Dist2(s, c) > Dist2(e, c);
    const VrLinkPoint nearP = nearIsEnd ? e : s, farP = nearIsEnd ? s : e;
    *near_point = Pack(nearP);
    *far_point = Pack(farP);
    return BeyondSide(chain, side, c, farP) ? 1 : 0;
  }
  if (kind != kVrArc && kind != kVrJoinedArc) {
    Err_Rtn("Get_near_and_far_points()", kGeometryError);
    return 0;
  }
  // The sweep test uses the circle stored in the chain, which must therefore agree with the
  // context.
  const VrRecord sweep = ChainAsArc(chain);
  const bool startIn = point_in_arc_span(s.x, s.y, &sweep) != 0;
  const bool endIn = point_in_arc_span(e.x, e.y, &sweep) != 0;
  if (startIn != endIn)
    return Case_of_one_point_in_sector(chain, candidate, side, startIn ? 1 : 0, near_point,
                                       far_point);
  // Both ends inside the sweep: accepted here with the closer end as near point, leaving the band,
  // attachment and fit tests to decide.
  if (startIn) {
    const bool nearIsEnd = Dist2(e, c) < Dist2(s, c);
    *near_point = Pack(nearIsEnd ? e : s);
    *far_point = Pack(nearIsEnd ? s : e);
    return 1;
  }
  std::uint32_t first = 0, second = 0;
  const int n = Points_beyond_end(chain, side, candidate, &first, &second);
  if (n == 0) return 0;
  if (n == 1) {
    const VrLinkPoint nearP = Unpack(first);
    *near_point = first;
    *far_point = Pack(VrSamePoint(nearP, s) ? e : s);
    return 1;
  }
  const bool secondNearer = Dist2(Unpack(second), c) < Dist2(Unpack(first), c);
  *near_point = secondNearer ? second : first;
  *far_point = secondNearer ? first : second;
  return 1;
}

namespace {

// A candidate and what it would make of the chain.
struct ArcCandidate {
  VrRecord* link = nullptr;
  std::uint32_t near_point = 0, far_point = 0;
  regres combined{};
  VrCircleFit circle{};
  int score = 0;
};

// A rejected candidate is skipped and the search goes on; an overflow abandons the whole search at
// this side, along with any best held so far.
enum class FitOutcome { kRejected, kAccepted, kOverflow };

// Adds the candidate to the chain and fits the circle of both; the candidate is kept when the fit
// is good enough for its sweep and its far point does not stray from the circle.
FitOutcome FitCandidate(const DesegArcChain* chain, int side, const VrRecord* last_member,
                        ArcCandidate* trial) {
  const std::uint32_t own = CountOf(trial->link);
  // The sum is formed in 64 bits so it cannot wrap before being compared; a sum equal to the limit
  // is still allowed.
  if (static_cast<std::uint64_t>(own) + chain->accumulator.n > kMaxCombinedCount)
    return FitOutcome::kOverflow;
  if (trial->link->link.regression)
    V_Add_regres(&chain->accumulator, trial->link->link.regression, &trial->combined);
  else
    trial->combined = chain->accumulator;
  const int error = V_Fit_circle_regres(&trial->combined, kRegresWantSpread, &trial->circle);
  if (error < 0) return FitOutcome::kRejected;
  if (error >= Arc_error_allowance(side, trial->far_point, chain, trial->circle))
    return FitOutcome::kRejected;
  if (chain->accumulator.n != 0) {
    // A piece with less than half the chain's samples hardly moves the fit, so a low error says
    // little about it. Its far point is therefore measured against the circle the chain had before
    // it.
    const float q = static_cast<float>(own) / static_cast<float>(chain->accumulator.n);
    if (q < 0.5f) {
      const VrLinkPoint far = Unpack(trial->far_point);
      const int q2 = std::abs(
          context.r - static_cast<int>(IsqrtWide(Dist2(far, VrLinkPoint{context.cx, context.cy}))));
      // Width is in 1/5 pixel, so width / 5 is one pen width and the plain number five. With width
      // 20 and 400 chain samples, a piece of 30 samples may stray 4 pixels and one of 100 may
      // stray 20; one of 250 is not tested.
      const int limit = q < 0.1f ? last_member->width / 5 : last_member->width;
      if (q2 > limit) return FitOutcome::kRejected;
    }
  }
  trial->score = Score(trial->combined.n, error, Piece_is_radial(context, trial->link) != 0);
  return FitOutcome::kAccepted;
}

// Whether a piece found across a gap beyond the chain's end starts beside the chain's stroke
// rather than on it: its end facing the chain lies off the chain's circle by more than the half
// pens of the chain's last piece and its own, so white lies between the two pens there. Two
// strokes drawn close side by side (concentric arcs, their ragged edges bridging the white
// between them in places) break into pieces of both; a piece of the other stroke fits a circle
// through both nearly as well, and the arc joined of them would cross from one stroke to the
// other, on neither one's ink. Across a gap no junction pulls the facing ends towards each other,
// so they show where each stroke runs.
bool StartsBesideTheCircle(const VrRecord* last_member, const VrRecord* candidate,
                           VrLinkPoint near) {
  if (context.r <= 0) return false;
  const double off = std::hypot(near.x - context.cx, near.y - context.cy) - context.r;
  // Widths are in 1/5 pixel, so a tenth of the sum is both half pens together: 20 and 30 allow 5
  // pixels.
  return std::fabs(off) > (last_member->width + candidate->width) / 10.0;
}

// A best that would run back into an arc compound it already belongs to at its near end.
bool JoinsOwnArcOwner(const VrRecord* best, VrLinkPoint near) {
  for (int slot = 0; slot < kVrOwnerSlots; ++slot) {
    const VrRecord* owner = best->link.owners[slot];
    // Stops at the first empty slot, so owners are expected to stand without gaps.
    if (!owner) break;
    const int kind = VrKind(owner);
    if (kind != kVrJoinedArc && kind != kVrJoinedCircle) continue;
    if (!VrSamePoint(VrStartOf(owner), near) && !VrSamePoint(VrEndOf(owner), near)) continue;
    const std::int64_t ownerRadius = owner->link.radius;
    const std::int64_t smaller = std::min<std::int64_t>(ownerRadius, context.r);
    // Radii count as alike when they differ by less than a quarter of the smaller: 100 and 120
    // pass with 80 < 100, while 100 and 125 do not. The centres must also lie within the smaller
    // radius on each axis.
    if (4 * std::abs(ownerRadius - context.r) >= smaller) continue;
    if (std::abs(static_cast<std::int64_t>(context.cx) - owner->link.center_x) > smaller) continue;
    if (std::abs(static_cast<std::int64_t>(context.cy) - owner->link.center_y) > smaller) continue;
    return true;
  }
  return false;
}

}  // namespace

// Finds the best piece to add at one side, or null. With tolerance 0 it reads the records at the
// end's junction; otherwise it searches a polygon running on along the circle. It may set the
// chain's doubtful mark but adds nothing: the caller appends the piece and takes the circle.
VrRecord* Find_arc_continuation(DesegArcChain* chain, int side, std::uint16_t tolerance,
                                const VrRecord* last_member, std::uint32_t* near_point,
                                std::uint32_t* far_point, regres* combined, VrCircleFit* circle) {
  const VrLinkPoint current = SideEnd(chain, side);
  VrRecord* junction = side == kArcSideStart ? chain->start_junction : chain->end_junction;
  if (tolerance == 0) {
    Open_locational_read(junction, nullptr, 0, 1, 1, nullptr);
  } else {
    chain->center_x = context.cx;
    chain->center_y = context.cy;
    chain->radius = context.r;
    // Leaves before the locational read is opened; every exit after the opening must close it.
    if (context.r <= 0) return nullptr;
    // The search reaches no farther than one and a half radii, so a large tolerance cannot wrap
    // round a small circle: radius 20 with tolerance 50 searches 30.
    const int length = tolerance <= context.r ? tolerance : context.r + context.r / 2;
    SearchPoint polygon[kArcSearchPolygonMaxPoints];
    int count = 0;
    Arc_end_search_polygon(context.cx, context.cy, context.r, current.x, current.y, side, polygon,
                           &count, length);
    Open_locational_read(nullptr, polygon, static_cast<std::int16_t>(count), 1, 1, nullptr);
  }
  const bool closed = IsClosed(chain);
  // Across a gap, or when the chain is closed, candidates may lie one behind another, so their
  // order along the arc counts before their score.
  const bool ordering = tolerance != 0 || closed;
  const VrLinkPoint centre = Centre(chain);

  ArcCandidate best;
  bool haveBest = false;
  while (VrRecord* candidate = Next_locational_record()) {
    if (IsMember(chain, candidate)) continue;
    ArcCandidate trial;
    trial.link = candidate;
    if (!Get_near_and_far_points(chain, candidate, side, &trial.near_point, &trial.far_point))
      continue;
    if (VrKind(candidate) == kVrLine &&
        Dist2(VrStartOf(candidate), VrEndOf(candidate)) > context.max_chord_sq)
      continue;
    bool inBand = true;
    for (VrLinkPoint p : {VrStartOf(candidate), VrEndOf(candidate)}) {
      // Both ends must lie within 100 units of the circle's radius; this cheap test comes before
      // the costlier fit.
      const double d2 = static_cast<double>(Dist2(p, VrLinkPoint{context.cx, context.cy}));
      if (d2 < context.inner_sq || d2 > context.outer_sq) inBand = false;
    }
    if (!inBand) continue;
    const VrLinkPoint nearP = Unpack(trial.near_point), farP = Unpack(trial.far_point);
    // At a junction it is not enough to be listed there: the piece must be attached by the very
    // end that faces the chain.
    if (tolerance == 0 && !link_attached_at(0, junction, candidate, nearP.x, nearP.y)) continue;
    if (tolerance != 0 && StartsBesideTheCircle(last_member, candidate, nearP)) continue;
    // A chain that already closes on one junction accepts only pieces whose own two ends share a
    // junction.
    if (closed && candidate->link.start_junction != candidate->link.end_junction) continue;

    if (haveBest && ordering) {
      const VrLinkPoint bestFar = Unpack(best.far_point);
      // Seen from the centre, the candidate begins past the far end of the best held, so the best
      // comes first along the arc and the candidate is skipped without a fit.
      const bool outside =
          side == kArcSideStart
              ? RightOf(centre, bestFar, current) && !RightOf(centre, bestFar, nearP)
              : RightOf(centre, current, bestFar) && !RightOf(centre, nearP, bestFar);
      if (outside) continue;
    }
    const FitOutcome outcome = FitCandidate(chain, side, last_member, &trial);
    if (outcome == FitOutcome::kOverflow) {
      Close_locational_read();
      return nullptr;
    }
    if (outcome == FitOutcome::kRejected) continue;
    if (!haveBest) {
      best = trial;
      haveBest = true;
      continue;
    }
    if (ordering) {
      const VrLinkPoint bestNear = Unpack(best.near_point);
      // The mirror of the test above: the candidate's far end comes before the near end of the
      // best. It lies wholly between the chain and the best, so it takes over whatever the scores;
      // overlapping pieces fall through to the score.
      const bool reachesFarther =
          side == kArcSideStart
              ? RightOf(centre, farP, current) && !RightOf(centre, farP, bestNear)
              : RightOf(centre, current, farP) && !RightOf(centre, bestNear, farP);
      if (reachesFarther) {
        best = trial;
        continue;
      }
    }
    if (static_cast<std::uint32_t>(trial.score) > static_cast<std::uint32_t>(best.score))
      best = trial;
  }
  Close_locational_read();

  // A winner whose owners[3] is already taken is refused, and the runner-up is not tried in its
  // place.
  if (!haveBest || best.link->link.owners[3]) return nullptr;
  if (JoinsOwnArcOwner(best.link, Unpack(best.near_point))) return nullptr;
  // An implausible change of circle is tolerated while the chain has fewer than three members and
  // a small sweep. The chain is then marked doubtful, and FinishSide has to confirm it without its
  // seed.
  if (!Arc_fit_plausible(context, &chain->accumulator, best.circle, &best.combined,
                         best.link->width)) {
    if (chain->count >= 3 || sweepAngle > kDoubtfulSweepLimit) return nullptr;
    chain->doubtful = 1;
  }
  *near_point = best.near_point;
  *far_point = best.far_point;
  *combined = best.combined;
  *circle = best.circle;
  return best.link;
}

namespace {

// Updates the chain and the context together; changing one alone would let the sweep tests and the
// band tests work from different circles.
void TakeCircle(DesegArcChain* chain, const VrCircleFit& circle) {
  chain->center_x = circle.center_x;
  chain->center_y = circle.center_y;
  chain->radius = circle.radius;
  Set_arc_context(circle.center_x, circle.center_y, circle.radius);
}

// Appends the piece found at one side; its far end becomes the chain's end there.
void Append(DesegArcChain* chain, int side, VrRecord* piece, VrLinkPoint near) {
  const bool startsHere = VrSamePoint(VrStartOf(piece), near);
  int flag;
  if (side == kArcSideStart) {
    flag = startsHere ? 0 : 1;
    SetChainStart(chain, startsHere ? VrEndOf(piece) : VrStartOf(piece),
                  startsHere ? piece->link.end_junction : piece->link.start_junction);
  } else {
    flag = startsHere ? 1 : 0;
    SetChainEnd(chain, startsHere ? VrEndOf(piece) : VrStartOf(piece),
                startsHere ? piece->link.end_junction : piece->link.start_junction);
  }
  chain->end_flags[chain->count] = flag;
  chain->members[chain->count++] = piece;
}

// Only kNothingFound on the start side lets Build_arc_chain go on to the end side.
enum class SideEndReason { kNothingFound, kSweepStop, kFull };

// Adds pieces at one side until none fits, the sweep collapses or the chain is full. The sum,
// ends, circle and sweep change only once a piece has passed every test, so a refused piece leaves
// no trace in them.
SideEndReason ExtendSide(DesegArcChain* chain, int side, VrRecord* seed, std::uint16_t tolerance) {
  const VrRecord* last = seed;
  while (chain->count < kArcChainMembers) {
    std::uint32_t nearPacked = 0, farPacked = 0;
    regres combined{};
    VrCircleFit circle{};
    VrRecord* piece = Find_arc_continuation(chain, side, tolerance, last, &nearPacked, &farPacked,
                                            &combined, &circle);
    if (!piece) return SideEndReason::kNothingFound;
    const VrLinkPoint far = Unpack(farPacked);
    const float sweep = side == kArcSideStart
                            ? angle_between_directions(context.cx, context.cy, far.x, far.y,
                                                       chain->end_x, chain->end_y)
                            : angle_between_directions(context.cx, context.cy, chain->start_x,
                                                       chain->start_y, far.x, far.y);
    // Once a piece carries the arc past the chain's other end, the measured angle drops by a full
    // turn. From a sweep of 5.5, a new reading of 0.3 is below 0.8 * 5.5 = 4.4, so the piece is
    // left out and the side ends.
    if (sweep <= kSweepShrinkLimit * sweepAngle) return SideEndReason::kSweepStop;
    sweepAngle = sweep;
    chain->accumulator = combined;
    Append(chain, side, piece, Unpack(nearPacked));
    TakeCircle(chain, circle);
    last = piece;
  }
  return SideEndReason::kFull;
}

// Drops a radial piece found last at the side, then keeps the chain only when its circle has not
// wandered from the seed's; otherwise the chain falls back to the seed alone.
void FinishSide(DesegArcChain* chain, int side, VrRecord* seed, const ArcContext& seedContext,
                VrLinkPoint endBase, VrRecord* endBaseJunction) {
  // The seed is already counted on the start side; on the end side only members past first_count
  // are new.
  const bool added = side == kArcSideStart ? chain->count > 1 : chain->count > chain->first_count;
  if (added && Piece_is_radial(context, chain->members[chain->count - 1])) {
    VrRecord* radial = chain->members[chain->count - 1];
    if (radial->link.regression)
      V_Subtract_regres(&chain->accumulator, radial->link.regression, &chain->accumulator);
    --chain->count;
    const int last = chain->count - 1;
    if (side == kArcSideStart) {
      // The last remaining member supplies the end. If that is the seed, its flag of 1 gives back
      // the seed's own start.
      SetChainStart(chain, MemberStartSide(chain, last), MemberStartJunction(chain, last));
    } else if (chain->count > chain->first_count) {
      SetChainEnd(chain, MemberEndSide(chain, last), MemberEndJunction(chain, last));
    } else {
      // With no end-side member left, the last member belongs to the start side and cannot tell
      // where the chain ends, so the end saved before this side was extended is put back.
      SetChainEnd(chain, endBase, endBaseJunction);
    }
    // Preset with the present circle and taken over only if the refit succeeds, so a failed fit
    // leaves the circle unchanged.
    VrCircleFit fit{chain->center_x, chain->center_y, chain->radius};
    if (V_Fit_circle_regres(&chain->accumulator, 0, &fit) >= 0) TakeCircle(chain, fit);
    sweepAngle = ChainSweep(chain);
  }
  // From here first_count divides the members: those before it were added outwards from the seed
  // towards the start, those after it towards the end.
  if (side == kArcSideStart)
    chain->first_count = chain->count;
  else if (chain->count == chain->first_count)
    return;
  if (chain->count < 2) return;
  const std::int64_t moved =
      Dist2(VrLinkPoint{context.cx, context.cy}, VrLinkPoint{seedContext.cx, seedContext.cy});
  // An ordinary chain may move its centre by up to the seed's radius: for a seed of radius 100, a
  // shift of 60 and 80 is exactly 100 and stays. A doubtful chain must pass the fit without its
  // seed instead.
  const bool stays = chain->doubtful ? Rest_fit_plausible(chain) != 0 : moved <= seedContext.r_sq;
  if (stays) return;
  // The context goes back first because Reset_arc_chain restores only the chain; both then
  // describe the seed's circle again.
  context = seedContext;
  Reset_arc_chain(seed, chain);
}

}  // namespace

// Grows the chain at both sides. The context must already hold the seed's circle, since the first
// sweep is measured about it and the copy taken here is what a failed side falls back to.
void Build_arc_chain(VrRecord* seed, DesegArcChain* chain, std::uint16_t tolerance) {
  sweepAngle = ChainSweep(chain);
  const ArcContext seedContext = context;
  const SideEndReason startEnd = ExtendSide(chain, kArcSideStart, seed, tolerance);
  FinishSide(chain, kArcSideStart, seed, seedContext, {}, nullptr);
  // If the start side stopped because the sweep collapsed or the chain filled up, the end side is
  // not tried.
  if (startEnd != SideEndReason::kNothingFound) return;
  // Read after the start side is finished, so it is the end to return to if the end side adds
  // nothing that lasts.
  const VrLinkPoint endBase = ChainEnd(chain);
  VrRecord* endBaseJunction = chain->end_junction;
  ExtendSide(chain, kArcSideEnd, seed, tolerance);
  FinishSide(chain, kArcSideEnd, seed, seedContext, endBase, endBaseJunction);
}

// Deletes joined lines made up entirely of pieces now in this chain. Sample counts are summed per
// owning line: pieces of 70 and 50 samples account for a line of 120, which goes, while a line
// with a further piece elsewhere falls short and stays.
void Drop_superseded_deseg_lines(DesegArcChain* chain) {
  struct Entry {
    VrRecord* line;
    std::uint64_t sum;
  };
  int member = 0;
  while (member < chain->count) {
    Entry table[kSupersededTable];
    int entries = 0;
    bool full = false;
    for (; member < chain->count && !full; ++member) {
      VrRecord* piece = chain->members[member];
      for (int slot = 0; slot < kVrOwnerSlots; ++slot) {
        VrRecord* owner = piece->link.owners[slot];
        if (!owner) break;
        if (VrKind(owner) != kVrJoinedLine) continue;
        // Longer lines are left alone: for radius 100 the bound is 12288, a length of about 110.
        if (Dist2(VrStartOf(owner), VrEndOf(owner)) > 2 * context.max_chord_sq) continue;
        Entry* entry = std::find_if(table, table + entries,
                                    [owner](const Entry& e) { return e.line == owner; });
        if (entry == table + entries) {
          if (entries == kSupersededTable) {
            // The table is full: the lines gathered so far are settled, then a fresh table starts
            // from this same member.
            full = true;
            break;
          }
          table[entries++] = {owner, 0};
        }
        entry->sum += CountOf(piece);
      }
      if (full) break;
    }
    for (int i = 0; i < entries; ++i) {
      if (table[i].sum != CountOf(table[i].line)) continue;
      // The members must stop naming the line before it is deleted, or their owner slots would
      // point at a dead record.
      for (int m = 0; m < chain->count; ++m) V_Remove_owner(chain->members[m], table[i].line);
      V_Delete_record(table[i].line);
    }
  }
}

// Merges members that meet at a junction into one record. The chain must already read from start
// to end, because only neighbours in the arrays are compared. The first loop handles a chain that
// closes on itself, folding its last member into its first.
void Combine_arc_neighbours(DesegArcChain* chain) {
  VrRecord* junction = nullptr;
  while (chain->count > 1 &&
         links_meet(chain->members[chain->count - 1], chain->end_flags[chain->count - 1],
                    chain->members[0], chain->end_flags[0], &junction)) {
    if (!Combine_recs(chain->members[0], chain->members[chain->count - 1], junction, kCombineArc,
                      &chain->end_flags[0]))
      break;
    --chain->count;
  }
  int i = 1;
  // After a merge the index stays put: the next member has moved into slot i and must be tried
  // against the record that has just grown.
  while (i < chain->count) {
    VrRecord* previous = chain->members[i - 1];
    VrRecord* current = chain->members[i];
    if (links_meet(previous, chain->end_flags[i - 1], current, chain->end_flags[i], &junction) &&
        Combine_recs(previous, current, junction, kCombineArc, &chain->end_flags[i - 1])) {
      std::copy(chain->members + i + 1, chain->members + chain->count, chain->members + i);
      std::copy(chain->end_flags + i + 1, chain->end_flags + chain->count, chain->end_flags + i);
      --chain->count;
    } else {
      ++i;
    }
  }
  if (chain->count == 1) {
    VrRecord* only = chain->members[0];
    // A single piece that starts and ends at one junction is a full circle and needs no compound.
    // The chain's ends are not refreshed, and the caller stops at a count below 2.
    if (only->link.start_junction == only->link.end_junction) {
      V_Change_record_type(only, kVrCircle);
      return;
    }
  }
  // Merging may have changed the first and last records or their flags, so both ends are read
  // afresh from them.
  SetChainStart(chain, MemberStartSide(chain, 0), MemberStartJunction(chain, 0));
  SetChainEnd(chain, MemberEndSide(chain, chain->count - 1),
              MemberEndJunction(chain, chain->count - 1));
}

// Makes the compound from the chain's sum and ends and from the context's circle, which must
// therefore be current. With link 0 the record stays outside the database, no member names it, and
// the caller has to free it.
VrRecord* Create_arc_compound(DesegArcChain* chain, int seed_kind, int link) {
  int kind = kVrJoinedArc;
  if (IsClosed(chain)) {
    kind = kVrJoinedCircle;
  } else if (seed_kind == kVrStroke) {
    VrLineFit fit{};
    const int spread = V_Fit_line_regres(&chain->accumulator, kRegresWantSpread, &fit);
    // For a stroke seed, samples that also fit a straight line with a spread below 256 make a
    // joined stroke; a failed line fit, which is negative, leaves it a joined arc.
    if (spread >= 0 && spread < 256) kind = kVrJoinedStroke;
  }
  VrRecord* compound = V_Create_record(kind);
  if (!compound) return nullptr;
  compound->link.regression = V_Create_regres();
  if (!compound->link.regression) {
    // Nothing has been linked yet, so freeing the record is all the undoing needed.
    V_Free_record(compound);
    return nullptr;
  }
  *compound->link.regression = chain->accumulator;
  compound->width = static_cast<std::uint16_t>(MeanWidth(chain));
  compound->weight =
      static_cast<std::uint16_t>(std::min<std::uint32_t>(chain->accumulator.n, 0x7fff));
  compound->link.start_x = chain->start_x;
  compound->link.start_y = chain->start_y;
  compound->link.end_x = chain->end_x;
  compound->link.end_y = chain->end_y;
  compound->link.start_junction = chain->start_junction;
  compound->link.end_junction = chain->end_junction;
  compound->link.center_x = context.cx;
  compound->link.center_y = context.cy;
  compound->link.radius = context.r;
  if (!link) return compound;
  V_Link_record(compound);
  for (int i = 0; i < chain->count; ++i) {
    VrRecord** owners = chain->members[i]->link.owners;
    VrRecord** free = std::find(owners, owners + kVrOwnerSlots, nullptr);
    // Takes the first empty owner slot; a member with none left stays in the compound without
    // naming it.
    if (free != owners + kVrOwnerSlots) *free = compound;
  }
  return compound;
}

// Builds the chain, then decides whether it is worth a compound. The order matters: superseded
// lines are dropped while the members are still separate pieces, reversal comes before merging,
// and the count is checked again after it.
void Deseg_arc_chain(VrRecord* seed, DesegArcChain* chain, int seed_kind, std::uint16_t tolerance,
                     unsigned minimum_chain_ratio) {
  Build_arc_chain(seed, chain, tolerance);
  if (chain->count < 2) return;
  if (seed_kind == kVrStroke) {
    bool coveredByLine = false;
    for (int slot = 0; slot < 3; ++slot) {
      const VrRecord* owner = seed->link.owners[slot];
      if (!owner) break;
      if (VrKind(owner) != kVrJoinedLine) continue;
      const VrLinkPoint a = VrStartOf(owner), b = VrEndOf(owner);
      const VrLinkPoint s = ChainStart(chain), e = ChainEnd(chain);
      // The line may run either way, so both pairings of its ends with the chain's are tried.
      if ((VrSamePoint(a, s) && VrSamePoint(b, e)) || (VrSamePoint(a, e) && VrSamePoint(b, s)))
        coveredByLine = true;
    }
    if (!coveredByLine) {
      // A stroke chain whose members all have owners brings nothing new and is dropped, unless a
      // joined line of the seed spans the same two ends.
      bool allOwned = true;
      for (int i = 0; i < chain->count; ++i)
        if (!chain->members[i]->link.owners[0]) allOwned = false;
      if (allOwned) return;
    }
  }
  const unsigned width = std::max(MeanWidth(chain), 1u);
  // The chain's length in pen widths, as width is in 1/5 pixel: 120 samples at width 20 give 30.
  if (chain->accumulator.n * 5 / width < minimum_chain_ratio) return;
  Drop_superseded_deseg_lines(chain);
  // Start-side members were added outwards, so reversing them makes the arrays read from start to
  // end: seed, s1, s2, e1 with first_count 3 becomes s2, s1, seed, e1.
  reverse_chain(chain->members, chain->end_flags, chain->first_count);
  if (tolerance != 0) Combine_arc_neighbours(chain);
  if (chain->count < 2) return;
  if (!Create_arc_compound(chain, seed_kind, 1)) return;
  for (int i = 0; i < chain->count; ++i) {
    mark_absorbed_arc_piece(chain->members[i]);
    chain->members[i]->flags |= kVrMarkMember;
  }
}

namespace {

// One static chain serves both passes, so a caller must fill in everything it relies on for each
// seed.
DesegArcChain& WorkChain() {
  static DesegArcChain chain;
  return chain;
}

// A seed needs a junction at both ends, enough samples for its width and a radius of at least 16.
// Seeds at a blob with 50 or more references are refused, as are those already flagged as straight
// again or as an arc piece.
bool QualifiesAsArcSeed(const VrRecord* seed, unsigned minimum_seed_ratio) {
  for (const VrRecord* junction : {seed->link.start_junction, seed->link.end_junction}) {
    if (!junction || !VrIsJunction(junction)) return false;
    if (VrKind(junction) == kVrBlob && junction->junction.topo_count >= kMaxSeedReferences)
      return false;
  }
  if (seed->flags & (kVrWorkStraightAgain | kVrWorkArcPiece)) return false;
  // Samples against pen width: 40 samples at width 20 give 12. A zero width counts as 1 to keep
  // the division valid.
  const int ratio = static_cast<int>(CountOf(seed) * 6 / std::max<unsigned>(seed->width, 1u));
  if (ratio < static_cast<int>(minimum_seed_ratio)) return false;
  return seed->link.radius >= kMinSeedRadius;
}

}  // namespace

// Runs every qualifying record of the seed kind through the chain builder. The candidate kinds are
// set once here and govern all the locational reads made while chains grow.
void Deseg_arc_links(int seed_kind, std::uint16_t candidate_kinds, std::uint16_t tolerance,
                     unsigned minimum_chain_ratio, unsigned minimum_seed_ratio) {
  Set_locational_kinds(static_cast<std::int16_t>(candidate_kinds));
  DesegArcChain& chain = WorkChain();
  V_Start_scan(static_cast<std::uint16_t>(1u << seed_kind), 0);
  while (VrRecord* seed = V_Next_scan_record()) {
    if (!QualifiesAsArcSeed(seed, minimum_seed_ratio)) continue;
    // The circle must be in place before the chain is built, because the first sweep and the copy
    // kept for falling back are taken from it.
    Set_arc_context(seed->link.center_x, seed->link.center_y, seed->link.radius);
    Reset_arc_chain(seed, &chain);
    Deseg_arc_chain(seed, &chain, seed_kind, tolerance, minimum_chain_ratio);
  }
  V_End_scan();
  // Only a nonzero tolerance merges neighbours; the absorbed records are deleted after the scan
  // has ended.
  if (tolerance != 0) delete_combined_records(candidate_kinds);
  assert(VrDanglingNames().empty() && "an arc compound or a junction names a deleted record");
}

namespace {

unsigned ShortPieceRatio(const VrRecord* piece) {
  return CountOf(piece) / static_cast<unsigned>(PixelWidth(piece->width));
}

// Short means 7 to 25 samples per pixel of pen width: 80 samples at width 40, which is 8 pixels,
// give 10.
bool IsShortPiece(const VrRecord* piece) {
  const unsigned ratio = ShortPieceRatio(piece);
  return ratio >= kShortPieceMinRatio && ratio <= kShortPieceMaxRatio;
}

// The unowned short bent line nearest the seed's end at that side inside the band beyond it.
VrRecord* NearestShortPiece(VrRecord* seed, int side, VrRecord* const* taken, int takenCount) {
  SearchPoint polygon[4];
  int count = 0;
  Line_end_search_polygon(seed, side, polygon, &count, static_cast<int>(2 * CountOf(seed)));
  Open_locational_read(nullptr, polygon, static_cast<std::int16_t>(count), 1, 0, nullptr);
  const VrLinkPoint end = side == kArcSideStart ? VrStartOf(seed) : VrEndOf(seed);
  // Widths may differ by half the seed's or by 20, which is 4 pixels, whichever is more.
  const int widthSlack = std::max(seed->width / 2, 20);
  VrRecord* best = nullptr;
  double bestD2 = 0;
  while (VrRecord* candidate = Next_locational_record()) {
    if (std::find(taken, taken + takenCount, candidate) != taken + takenCount) continue;
    if (!IsShortPiece(candidate)) continue;
    if (std::abs(candidate->width - seed->width) > widthSlack) continue;
    if (candidate->link.owners[0]) continue;
    const double d2 = min_end_dist2(end.x, end.y, candidate);
    if (!best || d2 < bestD2) {
      best = candidate;
      bestD2 = d2;
    }
  }
  Close_locational_read();
  return best;
}

// The end of an outer piece farther from the seed end it faces.
VrLinkPoint OuterEnd(const VrRecord* piece, VrLinkPoint facing) {
  return Dist2(VrStartOf(piece), facing) >= Dist2(VrEndOf(piece), facing) ? VrStartOf(piece)
                                                                          : VrEndOf(piece);
}
VrRecord* OuterJunction(const VrRecord* piece, VrLinkPoint outer) {
  return VrSamePoint(VrStartOf(piece), outer) ? piece->link.start_junction
                                              : piece->link.end_junction;
}

// The start, the stored centre point and the end must all lie near the circle. For these strokes
// the centre point is treated as a point on the curve, not as the middle of a circle.
bool PieceOnCircle(const VrRecord* piece, int cx, int cy, int r, std::int64_t slack2) {
  for (VrLinkPoint p : {VrStartOf(piece), VrLinkPoint{piece->link.center_x, piece->link.center_y},
                        VrEndOf(piece)}) {
    const auto d2 = static_cast<std::int64_t>(dist2_to_circle(p.x, p.y, cx, cy, r));
    if (d2 > slack2) return false;
  }
  return Dist2(VrStartOf(piece), VrEndOf(piece)) <= 64 * static_cast<std::int64_t>(r) - 256;
}

// Takes the seed and the nearest short piece beyond each of its ends, and goes on only if one
// circle runs through all three. The trio then becomes a ready-made chain that Deseg_arc_chain can
// extend further.
void AssembleFromSeed(VrRecord* seed, std::uint16_t tolerance) {
  VrRecord* pieces[3] = {nullptr, seed, nullptr};
  pieces[0] = NearestShortPiece(seed, kArcSideStart, pieces, 3);
  if (!pieces[0]) return;
  pieces[2] = NearestShortPiece(seed, kArcSideEnd, pieces, 3);
  if (!pieces[2]) return;
  const VrLinkPoint seedStart = VrStartOf(seed), seedEnd = VrEndOf(seed);
  const std::int64_t ax = seedStart.x - pieces[0]->link.start_x;
  const std::int64_t ay = seedStart.y - pieces[0]->link.start_y;
  const std::int64_t bx = pieces[2]->link.start_x - seedStart.x;
  const std::int64_t by = pieces[2]->link.start_y - seedStart.y;
  // The sign of the cross product tells which way the three pieces turn; swapping the outer two
  // when it is negative gives every trio the same turning direction.
  if (ax * by - ay * bx < 0) std::swap(pieces[0], pieces[2]);
  const VrLinkPoint firstOuter = OuterEnd(pieces[0], seedStart);
  const VrLinkPoint lastOuter = OuterEnd(pieces[2], seedEnd);

  int cx = 0, cy = 0, r = 0;
  if (!circle_through_points(firstOuter.x, firstOuter.y, seed->link.center_x, seed->link.center_y,
                             lastOuter.x, lastOuter.y, &cx, &cy, &r))
    return;
  // Half a pen width in whole pixels, rounded: width 40 gives 4, so points may lie up to 4 pixels
  // off the circle.
  const std::int64_t u = (pieces[0]->width + 5) / 10;
  for (const VrRecord* piece : pieces)
    if (!PieceOnCircle(piece, cx, cy, r, u * u)) return;

  DesegArcChain& chain = WorkChain();
  chain.kind = static_cast<std::uint16_t>(kVrArc << kVrKindShift);
  chain.width = pieces[0]->width;
  // Cleared because the static chain still holds the sums of the seed before.
  chain.accumulator = regres{};
  for (const VrRecord* piece : pieces)
    if (piece->link.regression)
      V_Add_regres(&chain.accumulator, piece->link.regression, &chain.accumulator);
  chain.center_x = cx;
  chain.center_y = cy;
  chain.radius = r;
  SetChainStart(&chain, firstOuter, OuterJunction(pieces[0], firstOuter));
  SetChainEnd(&chain, lastOuter, OuterJunction(pieces[2], lastOuter));
  // Listed from the end towards the start, as start-side members are, so that the chain reads
  // from its start to its end once they are reversed.
  chain.count = 3;
  chain.first_count = 3;
  chain.doubtful = 0;
  chain.members[0] = pieces[2];
  chain.members[1] = seed;
  chain.members[2] = pieces[0];
  chain.end_flags[0] = VrSamePoint(VrEndOf(pieces[2]), lastOuter) ? 1 : 0;
  // The swap above may have exchanged the outer pieces, so the seed's direction is judged by which
  // of its ends is closer to the chain's start.
  chain.end_flags[1] = Dist2(seedStart, firstOuter) <= Dist2(seedEnd, firstOuter) ? 1 : 0;
  chain.end_flags[2] = VrSamePoint(VrStartOf(pieces[0]), firstOuter) ? 1 : 0;
  // Needed before the next call, which takes the compound's circle from the context.
  Set_arc_context(cx, cy, r);

  // A stand-alone seed carrying the trio's sum, width and circle, made unlinked so that the pieces
  // do not name it. Passing the arc kind skips the tests meant for stroke seeds.
  VrRecord* temporary = Create_arc_compound(&chain, kVrArc, 0);
  if (!temporary) return;
  Deseg_arc_chain(temporary, &chain, kVrArc, tolerance, 10);
  V_Free_record(temporary);
}

}  // namespace

// Tries every unowned-neighbour trio around short strokes. Both the scan and the locational reads
// are limited to strokes, so the pieces found beyond a seed, and those added later, are strokes
// too.
void Assemble_short_bent_lines(std::uint16_t tolerance) {
  Set_locational_kinds(static_cast<std::int16_t>(1u << kVrStroke));
  V_Start_scan(static_cast<std::uint16_t>(1u << kVrStroke), 1);
  while (VrRecord* seed = V_Next_scan_record()) {
    if (!IsShortPiece(seed)) continue;
    AssembleFromSeed(seed, tolerance);
  }
  V_End_scan();
  // Pieces combined into their neighbours leave the database here too, as after the arc pass,
  // so that no junction-less record stays behind.
  delete_combined_records(static_cast<std::uint16_t>(1u << kVrStroke | 1u << kVrArc));
  assert(VrDanglingNames().empty() && "an arc compound or a junction names a deleted record");
}
