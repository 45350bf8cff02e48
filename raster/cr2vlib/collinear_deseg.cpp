#include "raster/cr2vlib/collinear_deseg.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/isqrt.h"
#include "raster/cr2vlib/junction_edits.h"
#include "raster/cr2vlib/link_ends.h"
#include "raster/cr2vlib/locational_read.h"
#include "raster/cr2vlib/record_combination.h"
#include "raster/cr2vlib/record_names.h"
#include "raster/cr2vlib/search_polygons.h"
#include "raster/cr2vlib/topology_references.h"

namespace {

constexpr int kMaxSeedReferences = 50;
constexpr double kMaxCandidateDist2 = 2500.0;
constexpr int kRescueSpreadLimit = 800;
constexpr int kRescueSpreadWithBest = 255;
constexpr std::uint32_t kLargeLength2 = 0x800000;
constexpr std::uint16_t kWorkSeenInMap = 0x20;
constexpr double kPairMinCosine = 0.9962;  // 5 degrees
constexpr double kPairMaxSlack = 0.035;     // 2 degrees, for whole-pixel ends
constexpr std::int64_t kPairMaxGap = 4;       // pixels, beyond the pen's width
constexpr double kPairStubOffset = 1.5;       // pixels: whole-pixel ends on both pieces
constexpr double kPairStubLongerFactor = 4;   // a stub is at most a quarter of the other piece
constexpr double kParallelCosine = 0.94;      // 20 degrees: the chord of a short ragged piece

std::int16_t errorLimit = 0;

std::int64_t Dist2(VrLinkPoint a, VrLinkPoint b) {
  const std::int64_t dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

bool IsJunction(const VrRecord* r) { return r && VrIsJunction(r); }

// The junction at the end of a member that lies towards the chain's end side.
VrRecord* DownstreamJunction(const DesegChain* chain, int i) {
  return chain->end_flags[i] ? chain->members[i]->link.end_junction
                             : chain->members[i]->link.start_junction;
}

unsigned MeanWidth(const DesegChain* chain) {
  return weighted_mean_width(chain->members, chain->count);
}

// Half the chain's pen and a pixel, at least a pixel and a half: how far off its line a point
// may lie and still be on it.
double ChainLineReach(const DesegChain* chain) {
  return std::max(1.5, MeanWidth(chain) / 20.0 + 1.0);
}

// Whether a point lies off the chain's line by more than half the pen and a pixel.
bool OffChainLine(const DesegChain* chain, VrLinkPoint p) {
  const double limit = ChainLineReach(chain);
  return dist2_to_line(p.x, p.y, chain->mid_x, chain->mid_y, chain->dir_x, chain->dir_y) >
         limit * limit;
}

// A link record standing for the chain: its ends and its fitted direction.
VrRecord ChainAsLink(const DesegChain* chain) {
  VrRecord link{};
  link.flags = static_cast<std::uint16_t>(kVrJoinedLine << kVrKindShift);
  link.link.start_x = chain->start_x;
  link.link.start_y = chain->start_y;
  link.link.end_x = chain->end_x;
  link.link.end_y = chain->end_y;
  link.link.mid_x = chain->mid_x;
  link.link.mid_y = chain->mid_y;
  link.link.dir_x = chain->dir_x;
  link.link.dir_y = chain->dir_y;
  return link;
}

bool IsMember(const DesegChain* chain, const VrRecord* record) {
  return std::find(chain->members, chain->members + chain->count, record) !=
         chain->members + chain->count;
}

void SetFit(DesegChain* chain, const VrLineFit& fit) {
  chain->mid_x = fit.center_x;
  chain->mid_y = fit.center_y;
  chain->dir_x = fit.dir_x;
  chain->dir_y = fit.dir_y;
}

unsigned LengthRatio(unsigned length, unsigned width) { return length * 5 / std::max(width, 1u); }

bool QualifiesAsSeed(const VrRecord* seed, unsigned minimum_seed_ratio) {
  for (VrRecord* junction : {seed->link.start_junction, seed->link.end_junction}) {
    if (!IsJunction(junction)) return false;
    if (VrKind(junction) == kVrBlob && junction->junction.topo_count >= kMaxSeedReferences)
      return false;
  }
  if (LengthRatio(seed->weight, seed->width) < minimum_seed_ratio) return false;
  return (seed->flags & kWorkSeenInMap) == 0;
}

bool AllJunctionsPassThrough(const DesegChain* chain) {
  auto twoWay = [](const VrRecord* j) { return IsJunction(j) && VrReferenceCount(j) == 2; };
  if (!twoWay(chain->members[0]->link.start_junction)) return false;
  for (int i = 0; i < chain->count; ++i)
    if (!twoWay(DownstreamJunction(chain, i))) return false;
  return true;
}

// How long the chain is: the points its members hold, or the distance between its ends when that
// is longer. A ragged stroke loses pixels to the gaps between its pieces; the gaps the chain
// bridges still belong to the stroke's length.
unsigned ChainLength(const DesegChain* chain) {
  const VrLinkPoint start{chain->start_x, chain->start_y}, end{chain->end_x, chain->end_y};
  const auto span = static_cast<unsigned>(std::sqrt(static_cast<double>(Dist2(start, end))));
  return std::max<unsigned>(chain->accumulator.n, span);
}

// Whether the short piece lies on the long piece's line: both its ends within 1.5 px of it. The
// chord of a piece a few pixels long has whole-pixel ends, so its direction can stray by more
// than the pair's angle limit (the tip of a line that ends in an arrowhead); its ends cannot.
// Only a stub at least as wide as the line: the head widens the shaft's tip, while a thinner
// piece inside the line's pen is a ragged edge's notch, which the in-pen clean-up removes.
bool StubInLine(const VrRecord* longer, const VrRecord* stub) {
  if (stub->width < longer->width) return false;
  const double ux = longer->link.end_x - longer->link.start_x;
  const double uy = longer->link.end_y - longer->link.start_y;
  const double length = std::hypot(ux, uy);
  if (length < kPairStubLongerFactor * std::hypot(stub->link.end_x - stub->link.start_x,
                                                  stub->link.end_y - stub->link.start_y))
    return false;
  for (VrLinkPoint p : {VrStartOf(stub), VrEndOf(stub)}) {
    const double across = ((p.x - longer->link.start_x) * uy - (p.y - longer->link.start_y) * ux) /
                          length;
    if (std::fabs(across) > kPairStubOffset) return false;
  }
  return true;
}

// Whether another piece at the junction carries the longer piece's line on: then the stub is
// not the line's tip but a bump beside its continuation.
bool ContinuesThrough(VrRecord* junction, const VrRecord* longer, const VrRecord* stub) {
  const double lx = longer->link.end_x - longer->link.start_x;
  const double ly = longer->link.end_y - longer->link.start_y;
  const double ll = std::hypot(lx, ly);
  for (int i = 0; i < VrReferenceCount(junction); ++i) {
    const VrRecord* other = V_Get_topo_ref(junction, i);
    if (!other || other == longer || other == stub ||
        (VrKind(other) != kVrLine && VrKind(other) != kVrStroke))
      continue;
    const double ox = other->link.end_x - other->link.start_x;
    const double oy = other->link.end_y - other->link.start_y;
    if (std::fabs(lx * ox + ly * oy) >= kPairMinCosine * ll * std::hypot(ox, oy)) return true;
  }
  return false;
}

// The squared distance between the nearest ends of two pieces, and those ends.
std::int64_t NearestEnds(const VrRecord* a, const VrRecord* b, VrLinkPoint* p, VrLinkPoint* q) {
  std::int64_t gap2 = INT64_MAX;
  for (VrLinkPoint u : {VrStartOf(a), VrEndOf(a)}) {
    for (VrLinkPoint v : {VrStartOf(b), VrEndOf(b)}) {
      if (Dist2(u, v) < gap2) gap2 = Dist2(u, v), *p = u, *q = v;
    }
  }
  return gap2;
}

// Whether the ends by which two pieces face each other each lie within a pen and a pixel and a
// half of the other piece's fitted line.
bool NearEndsOnFittedLines(const VrRecord* a, const VrRecord* b) {
  VrLinkPoint p{}, q{};
  NearestEnds(a, b, &p, &q);
  const double limit = std::max(a->width, b->width) / 10.0 + 1.5;
  const VrLinkBody& la = a->link;
  const VrLinkBody& lb = b->link;
  return dist2_to_line(q.x, q.y, la.mid_x, la.mid_y, la.dir_x, la.dir_y) <= limit * limit &&
         dist2_to_line(p.x, p.y, lb.mid_x, lb.mid_y, lb.dir_x, lb.dir_y) <= limit * limit;
}

// The distance between the segments p0-p1 and q0-q1: 0 where they cross.
double SegmentDistance(VrLinkPoint p0, VrLinkPoint p1, VrLinkPoint q0, VrLinkPoint q1) {
  const auto side = [](VrLinkPoint a, VrLinkPoint b, VrLinkPoint c) {
    return static_cast<std::int64_t>(b.x - a.x) * (c.y - a.y) -
           static_cast<std::int64_t>(b.y - a.y) * (c.x - a.x);
  };
  const std::int64_t s0 = side(p0, p1, q0), s1 = side(p0, p1, q1);
  const std::int64_t s2 = side(q0, q1, p0), s3 = side(q0, q1, p1);
  if (((s0 < 0 && s1 > 0) || (s0 > 0 && s1 < 0)) && ((s2 < 0 && s3 > 0) || (s2 > 0 && s3 < 0)))
    return 0;
  const auto toSegment = [](VrLinkPoint p, VrLinkPoint a, VrLinkPoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
  };
  return std::min({toSegment(p0, q0, q1), toSegment(p1, q0, q1), toSegment(q0, p0, p1),
                   toSegment(q1, p0, p1)});
}

// Whether two pieces of one line face each other across a crossing: each one's near end lies on
// the other's line, and another stroke's pen covers the gap between them. A ragged thin line
// loses a few pixels on each side of the stroke crossing it (the crossing's blob takes them), so
// the gap may reach three times the pair gap beyond the crossing pen's width. The crossing stroke may be
// a long piece passing through, filed by its far ends: the search reaches as far as the longer
// piece is long, which covers a crossing of strokes of comparable length.
bool GapCrossed(const VrRecord* a, const VrRecord* b, std::int64_t reach) {
  VrLinkPoint p{}, q{};
  const std::int64_t gap2 = NearestEnds(a, b, &p, &q);
  const double gap = std::sqrt(static_cast<double>(gap2));
  const double halfPen = std::max(a->width, b->width) / 20.0;
  if (dist2_to_line_through_points(q.x, q.y, a->link.start_x, a->link.start_y, a->link.end_x,
                                   a->link.end_y) > (halfPen + 1.5) * (halfPen + 1.5) ||
      dist2_to_line_through_points(p.x, p.y, b->link.start_x, b->link.start_y, b->link.end_x,
                                   b->link.end_y) > (halfPen + 1.5) * (halfPen + 1.5))
    return false;
  const std::int64_t longer2 =
      std::max(Dist2(VrStartOf(a), VrEndOf(a)), Dist2(VrStartOf(b), VrEndOf(b)));
  const int radius = static_cast<int>(std::sqrt(static_cast<double>(longer2)) + gap);
  SearchPoint box[4];
  int count = 0;
  Point_search_box((p.x + q.x) / 2, (p.y + q.y) / 2, box, &count, radius);
  Open_locational_read(nullptr, box, static_cast<std::int16_t>(count), 1, 1, nullptr);
  bool crossed = false;
  while (VrRecord* other = Next_locational_record()) {
    if (other == a || other == b) continue;
    const double otherPen = other->width / 10.0;
    if (gap <= 3.0 * static_cast<double>(reach) + otherPen &&
        SegmentDistance(p, q, VrStartOf(other), VrEndOf(other)) <= otherPen / 2 + 1) {
      crossed = true;
      break;
    }
  }
  Close_locational_read();
  return crossed;
}

// Whether a chain of only two pieces is joined: when they meet at one junction (at a node, where
// a ragged edge broke the vectoriser's line, or at a junction that also holds some other stroke:
// a bar cut by the stem of a T, a line cut by the one crossing it), and, when joining across gaps,
// when they face each other across a gap of a few pixels beyond the pen's width (a ragged stroke
// broken by its scan, a thin line through a crossing that recognition made two junctions).
// Either way their chords must agree within a few degrees: the fit of two pieces says little on
// its own, and a bend, or an arm of a narrow Y, must never pass for a continuation.
bool PairJoins(const DesegChain* chain, std::uint16_t tolerance) {
  const VrRecord* a = chain->members[0];
  const VrRecord* b = chain->members[1];
  const double ax = a->link.end_x - a->link.start_x, ay = a->link.end_y - a->link.start_y;
  const double bx = b->link.end_x - b->link.start_x, by = b->link.end_y - b->link.start_y;
  const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  if (la == 0 || lb == 0) return false;
  const VrRecord* longer = la >= lb ? a : b;
  // Whole-pixel ends turn the chord of a short piece by up to a pixel over its length: two pieces
  // of one pen (a ragged stroke broken by its scan) may differ by that much more, up to a limit
  // that keeps the arms of a narrow Y apart.
  const bool onePen = 4 * std::max(a->width, b->width) <= 5 * std::min(a->width, b->width);
  const double slack = onePen ? std::min(std::atan(1.0 / std::min(la, lb)), kPairMaxSlack) : 0;
  const double minCosine = std::cos(std::acos(kPairMinCosine) + slack);
  // A junction pulls the end of a ragged piece's skeleton towards the stroke meeting it there,
  // turning the chord by more than the whole-pixel slack; the fitted line of all its pixels
  // keeps the stroke's direction.
  const double fitDot = static_cast<double>(a->link.dir_x) * b->link.dir_x +
                        static_cast<double>(a->link.dir_y) * b->link.dir_y;
  const double fitLengths = std::hypot(a->link.dir_x, a->link.dir_y) *
                            std::hypot(b->link.dir_x, b->link.dir_y);
  const bool fitsAgree = onePen && fitLengths > 0 &&
                         std::fabs(fitDot) >= kPairMinCosine * fitLengths &&
                         NearEndsOnFittedLines(a, b);
  const bool stubOnly = std::fabs(ax * bx + ay * by) < minCosine * la * lb && !fitsAgree;
  if (stubOnly && !StubInLine(longer, la >= lb ? b : a)) return false;
  for (VrRecord* junction : {a->link.start_junction, a->link.end_junction}) {
    if (IsJunction(junction) &&
        (junction == b->link.start_junction || junction == b->link.end_junction))
      return !stubOnly || !ContinuesThrough(junction, longer, a == longer ? b : a);
  }
  if (tolerance == 0) return false;
  VrLinkPoint p{}, q{};
  const std::int64_t gap2 = NearestEnds(a, b, &p, &q);
  // A thin line through a crossing that recognition made two junctions leaves a gap of about the
  // other pen's width between its pieces.
  const std::int64_t reach = kPairMaxGap + (std::max(a->width, b->width) + 4) / 5;
  if (gap2 <= reach * reach) return true;
  return onePen && !stubOnly && GapCrossed(a, b, reach);
}

// A candidate and what it would make of the chain.
struct Continuation {
  VrRecord* link = nullptr;
  std::int64_t near_d2 = 0, far_d2 = 0;
  VrLinkPoint near{};
  regres combined{};
  VrLineFit fit{};
  std::uint32_t score = 0;
};

bool ChainEndsNearLine(const DesegChain* chain, const VrLineFit& fit, int distance) {
  const VrRecord asLink = ChainAsLink(chain);
  return Ends_near_fitted_line(fit, distance, &asLink) != 0;
}

// Where a piece lies along the joined line (0 at its start, 1 at its end) when both its ends lie
// within half the pen of the line's axis and between `from` and `to` (in the same measure).
struct Along {
  bool inside;
  double low, high;
};

Along PieceAlong(const VrRecord* line, const VrRecord* piece, double from, double to) {
  const VrLinkBody& l = line->link;
  const double halfPen = std::max(1.0, line->width / 10.0);
  const double ax = l.end_x - l.start_x, ay = l.end_y - l.start_y;
  const double length2 = ax * ax + ay * ay;
  Along along{length2 > 0, 1, 0};
  for (VrLinkPoint p : {VrStartOf(piece), VrEndOf(piece)}) {
    if (!along.inside) break;
    const double at = ((p.x - l.start_x) * ax + (p.y - l.start_y) * ay) / length2;
    along.low = std::min(along.low, at);
    along.high = std::max(along.high, at);
    along.inside = at >= from && at <= to &&
                   dist2_to_line(p.x, p.y, l.mid_x, l.mid_y, l.dir_x, l.dir_y) <= halfPen * halfPen;
  }
  return along;
}

// The junctions inside a piece, where the pieces combined into it met: they name it as their
// link although it neither starts nor ends there.
std::vector<VrRecord*> InnerJunctionsNaming(const VrRecord* piece) {
  std::vector<VrRecord*> found;
  for (VrObject* object = V_Get_scan_state()->next; object; object = object->next) {
    for (int kind : {kVrBlob, kVrNode}) {
      for (VrRecord* junction = object->object.chains[kind]; junction; junction = junction->next) {
        if (junction == piece->link.start_junction || junction == piece->link.end_junction) continue;
        for (int r = 0; r < VrReferenceCount(junction); ++r) {
          if (V_Get_topo_ref(junction, r) != piece) continue;
          found.push_back(junction);
          break;
        }
      }
    }
  }
  return found;
}

// The piece goes: its pixels to its junctions, and a junction it alone held goes with it. The
// junctions inside it forget it too.
void DropPiece(VrRecord* piece) {
  for (VrRecord* junction : InnerJunctionsNaming(piece)) {
    if (VrKind(junction) == kVrNode) V_Node_to_blob(junction);
    V_Remove_topo_references(junction, piece);
  }
  VrRecord* const start = piece->link.start_junction;
  VrRecord* const end = piece->link.end_junction;
  for (VrRecord* junction : {start, end == start ? nullptr : end}) {
    if (!IsJunction(junction)) continue;
    if (VrKind(junction) == kVrNode) V_Node_to_blob(junction);
    V_Remove_topo_references(junction, piece);
    junction->weight = static_cast<std::uint16_t>(std::min<long long>(
        junction->weight + static_cast<long long>(piece->width) * piece->weight, kVrWeightCap));
    if (VrReferenceCount(junction) == 0) V_Delete_record(junction);
  }
  V_Delete_record(piece);
}

// A ragged edge narrows a thick stroke for a few pixels: the narrow stretch comes out as a thin
// piece (or a thin loop) beside the chain's members at a junction the chain passes, its chord
// pointing anywhere; a ragged cap leaves such pieces at the chain's ends, reaching a little
// beyond them. A free piece no wider than the joined line, lying inside its pen, is part of the
// stroke: it goes, and the line reaches as far as a piece at one of its ends did, by no more than
// a pen width and a pixel.
void DropPiecesInsidePen(const DesegChain* chain, VrRecord* line) {
  VrLinkBody& l = line->link;
  const double length = std::hypot(l.end_x - l.start_x, l.end_y - l.start_y);
  if (length == 0) return;
  const double overshoot = (line->width / 5.0 + 1) / length;
  VrRecord* inside[2 * kDesegChainMembers] = {};
  int found = 0;
  double low = 0, high = 1;
  for (int i = 0; i < chain->count; ++i) {
    for (VrRecord* junction :
         {chain->members[i]->link.start_junction, chain->members[i]->link.end_junction}) {
      if (!IsJunction(junction)) continue;
      const double from = junction == chain->start_junction ? -overshoot : 0;
      const double to = junction == chain->end_junction ? 1 + overshoot : 1;
      const int count = VrReferenceCount(junction);
      for (int r = 0; r < count && found < 2 * kDesegChainMembers; ++r) {
        VrRecord* piece = V_Get_topo_ref(junction, r);
        if (!piece || (VrKind(piece) != kVrLine && VrKind(piece) != kVrStroke) ||
            VrIsMarked(piece) || piece->link.owners[0] || piece->width > line->width ||
            std::find(inside, inside + found, piece) != inside + found)
          continue;
        const Along along = PieceAlong(line, piece, from, to);
        if (!along.inside) continue;
        inside[found++] = piece;
        low = std::min(low, along.low);
        high = std::max(high, along.high);
      }
    }
  }
  for (int i = 0; i < found; ++i) DropPiece(inside[i]);
  const double ax = l.end_x - l.start_x, ay = l.end_y - l.start_y;
  const int startX = l.start_x, startY = l.start_y;
  if (low < 0) {
    l.start_x = startX + static_cast<int>(std::lround(ax * low));
    l.start_y = startY + static_cast<int>(std::lround(ay * low));
  }
  if (high > 1) {
    l.end_x = startX + static_cast<int>(std::lround(ax * high));
    l.end_y = startY + static_cast<int>(std::lround(ay * high));
  }
}

void JoinChain(DesegChain* chain, std::uint16_t tolerance, int map_flag) {
  reverse_chain(chain->members, chain->end_flags, chain->first_count);
  if (tolerance != 0) {
    Combine_chain_neighbours(chain);
    if (chain->count < 2) return;
  }
  VrRecord* line = V_Create_record(kVrJoinedLine);
  if (!line) return;
  line->link.regression = V_Create_regres();
  if (!line->link.regression) {
    V_Free_record(line);
    return;
  }
  *line->link.regression = chain->accumulator;
  V_Link_record(line);
  line->width = static_cast<std::uint16_t>(MeanWidth(chain));
  line->weight = static_cast<std::uint16_t>(std::min<std::uint32_t>(chain->accumulator.n, 0x7fff));
  line->link.start_x = chain->start_x;
  line->link.start_y = chain->start_y;
  line->link.end_x = chain->end_x;
  line->link.end_y = chain->end_y;
  line->link.start_junction = chain->start_junction;
  line->link.end_junction = chain->end_junction;
  line->link.mid_x = chain->mid_x;
  line->link.mid_y = chain->mid_y;
  line->link.dir_x = chain->dir_x;
  line->link.dir_y = chain->dir_y;
  for (int i = 0; i < chain->count; ++i) {
    VrRecord** owners = chain->members[i]->link.owners;
    VrRecord** free = std::find(owners, owners + kVrOwnerSlots, nullptr);
    if (free != owners + kVrOwnerSlots) *free = line;
  }
  for (int i = 0; i < chain->count; ++i) {
    mark_absorbed_line_piece(chain->members[i]);
    chain->members[i]->flags |= kVrMarkMember;
  }
  // CAD runs only: the map runs keep every piece for their width-snapped polylines.
  if (tolerance == 0 && !map_flag) DropPiecesInsidePen(chain, line);
}

}  // namespace

void Set_regres_error_limit(std::int16_t limit) { errorLimit = limit; }

int Directions_agree(int ax, int ay, int bx, int by, unsigned extrapolation) {
  if (ax >= 0x7fff || ay >= 0x7fff || bx >= 0x7fff || by >= 0x7fff) return 1;
  if (extrapolation <= 10) return 1;
  const std::int64_t x1 = ax, y1 = ay, x2 = bx, y2 = by;
  const float dot = std::fabs(static_cast<float>(x1 * x2 + y1 * y2));
  const float lengths = std::sqrt(static_cast<float>(x1 * x1 + y1 * y1)) *
                        std::sqrt(static_cast<float>(x2 * x2 + y2 * y2));
  const float r = dot / lengths;
  float threshold;
  if (extrapolation <= 20)
    threshold = 0.999847f;
  else if (extrapolation <= 40)
    threshold = 0.999986f;
  else if (extrapolation <= 100)
    threshold = 0.9999999f;
  else
    threshold = 0.999999999f;
  return r >= threshold ? 1 : 0;
}

int Ends_near_fitted_line(const VrLineFit& fit, int distance, const VrRecord* record) {
  const std::int64_t limit = static_cast<std::int64_t>(distance) * distance;
  for (VrLinkPoint p : {VrStartOf(record), VrEndOf(record)}) {
    const auto d2 = static_cast<std::int64_t>(
        dist2_to_line(p.x, p.y, fit.center_x, fit.center_y, fit.dir_x, fit.dir_y));
    if (d2 > limit) return 0;
  }
  return 1;
}

int Far_end_off_line(const DesegChain* chain, unsigned extrapolation, int x, int y, int width) {
  if (extrapolation <= 10) return 0;
  const double d2 = dist2_to_line(x, y, chain->mid_x, chain->mid_y, chain->dir_x, chain->dir_y);
  const auto truncated = static_cast<std::uint32_t>(std::min(d2, 4294967295.0));
  return static_cast<int>(V_Isqrt(truncated)) > width / 5 ? 1 : 0;
}

VrRecord* Find_collinear_continuation(DesegChain* chain, int side, std::uint16_t tolerance,
                                      const VrRecord* last_member, int* junction_x,
                                      int* junction_y, regres* combined, VrLineFit* fit) {
  const VrLinkPoint current =
      side ? VrLinkPoint{chain->start_x, chain->start_y} : VrLinkPoint{chain->end_x, chain->end_y};
  VrRecord* junction = side ? chain->start_junction : chain->end_junction;
  const VrLinkPoint farEnd =
      side ? VrLinkPoint{chain->end_x, chain->end_y} : VrLinkPoint{chain->start_x, chain->start_y};
  if (VrSamePoint(current, farEnd)) return nullptr;
  const bool dominantX = std::abs(farEnd.x - current.x) > std::abs(farEnd.y - current.y);
  const int limit = errorLimit;

  if (tolerance == 0) {
    Open_locational_read(junction, nullptr, 0, 1, 1, nullptr);
  } else {
    const VrRecord asLink = ChainAsLink(chain);
    SearchPoint polygon[4];
    int count = 0;
    Line_end_search_polygon(&asLink, side, polygon, &count, tolerance);
    Open_locational_read(nullptr, polygon, static_cast<std::int16_t>(count), 1, 1, nullptr);
  }

  Continuation best;
  bool haveBest = false;
  while (VrRecord* candidate = Next_locational_record()) {
    if (IsMember(chain, candidate)) continue;
    const VrLinkPoint start = VrStartOf(candidate), end = VrEndOf(candidate);
    const bool nearIsStart = Dist2(start, current) <= Dist2(end, current);
    const VrLinkPoint nearPoint = nearIsStart ? start : end;
    const VrLinkPoint farPoint = nearIsStart ? end : start;
    const std::int64_t d = Dist2(nearPoint, current), e = Dist2(farPoint, current);

    std::uint16_t px = 0, py = 0;
    foot_on_chord_line(farPoint.x, farPoint.y, current.x, current.y, farEnd.x, farEnd.y, &px, &py);
    const int projected = dominantX ? px : py;
    const int here = dominantX ? current.x : current.y;
    const int away = dominantX ? farEnd.x : farEnd.y;
    if (away > here ? projected >= here : projected <= here) continue;
    if (dist2_to_line_through_points(farPoint.x, farPoint.y, current.x, current.y, farEnd.x,
                                     farEnd.y) >= kMaxCandidateDist2)
      continue;
    if (tolerance == 0 && !link_attached_at(0, junction, candidate, nearPoint.x, nearPoint.y))
      continue;
    if (haveBest && d >= best.far_d2) continue;

    Continuation trial;
    trial.link = candidate;
    trial.near_d2 = d;
    trial.far_d2 = e;
    trial.near = nearPoint;
    if (candidate->link.regression)
      V_Add_regres(&chain->accumulator, candidate->link.regression, &trial.combined);
    else
      trial.combined = chain->accumulator;
    int spread = V_Fit_line_regres(&trial.combined, kRegresWantSpread, &trial.fit);

    if (spread > limit && spread < kRescueSpreadLimit) {
      VrLineFit own{};
      V_Fit_line_regres(&chain->accumulator, 0, &own);
      const int w = std::max(static_cast<int>(MeanWidth(chain) / 5), 1);
      if (chain->accumulator.n / static_cast<unsigned>(w) > 20 &&
          Ends_near_fitted_line(own, w, candidate) &&
          Ends_near_fitted_line(trial.fit, w, candidate) &&
          ChainEndsNearLine(chain, trial.fit, w))
        spread = haveBest ? kRescueSpreadWithBest : limit;
    }
    const std::uint32_t manhattan = static_cast<std::uint32_t>(
        std::abs(nearPoint.x - farPoint.x) + std::abs(nearPoint.y - farPoint.y));
    if (manhattan == 0 || spread < 0) continue;
    if (haveBest ? spread >= limit : spread > limit) continue;
    const std::uint32_t extrapolation =
        static_cast<std::uint32_t>(std::abs(farEnd.x - farPoint.x) +
                                   std::abs(farEnd.y - farPoint.y)) /
        manhattan;
    if (!Directions_agree(chain->dir_x, chain->dir_y, trial.fit.dir_x, trial.fit.dir_y,
                          extrapolation))
      continue;
    if (Far_end_off_line(chain, extrapolation, farPoint.x, farPoint.y, last_member->width))
      continue;
    const std::uint64_t length2 = static_cast<std::uint64_t>(Dist2(start, end));
    const std::uint64_t divisor = static_cast<std::uint64_t>(std::max(spread, 64));
    const std::uint64_t score = length2 > kLargeLength2
                                    ? length2 / divisor * static_cast<std::uint64_t>(limit)
                                    : length2 * static_cast<std::uint64_t>(limit) / divisor;
    trial.score = static_cast<std::uint32_t>(score);

    if (!haveBest || best.score < trial.score || e <= best.near_d2) {
      best = trial;
      haveBest = true;
    }
  }
  Close_locational_read();

  if (!haveBest || best.link->link.owners[2]) return nullptr;
  for (VrRecord* owner : best.link->link.owners) {
    if (owner &&
        (VrSamePoint(VrStartOf(owner), best.near) || VrSamePoint(VrEndOf(owner), best.near)))
      return nullptr;
  }
  *junction_x = best.near.x;
  *junction_y = best.near.y;
  *combined = best.combined;
  *fit = best.fit;
  return best.link;
}

void Build_collinear_chain(VrRecord* seed, DesegChain* chain, std::uint16_t tolerance) {
  chain->kind = static_cast<std::uint16_t>(kVrJoinedLine << kVrKindShift);
  chain->width = seed->width;
  chain->start_junction = seed->link.start_junction;
  chain->end_junction = seed->link.end_junction;
  chain->start_x = static_cast<std::uint16_t>(seed->link.start_x);
  chain->start_y = static_cast<std::uint16_t>(seed->link.start_y);
  chain->end_x = static_cast<std::uint16_t>(seed->link.end_x);
  chain->end_y = static_cast<std::uint16_t>(seed->link.end_y);
  chain->accumulator = seed->link.regression ? *seed->link.regression : regres{};
  if (VrKind(seed) == kVrLine || VrKind(seed) == kVrJoinedLine) {
    chain->mid_x = seed->link.mid_x;
    chain->mid_y = seed->link.mid_y;
    chain->dir_x = seed->link.dir_x;
    chain->dir_y = seed->link.dir_y;
  } else {
    VrLineFit fit{};
    V_Fit_line_regres(&chain->accumulator, 0, &fit);
    SetFit(chain, fit);
  }
  chain->count = 1;
  chain->first_count = 1;
  chain->members[0] = seed;
  chain->end_flags[0] = 1;

  for (int side = 1; side >= 0; --side) {
    const VrRecord* last = seed;
    while (chain->count < kDesegChainMembers) {
      int jx = 0, jy = 0;
      regres combined{};
      VrLineFit fit{};
      VrRecord* link =
          Find_collinear_continuation(chain, side, tolerance, last, &jx, &jy, &combined, &fit);
      if (!link) break;
      chain->accumulator = combined;
      SetFit(chain, fit);
      const bool startsHere = link->link.start_x == jx && link->link.start_y == jy;
      // The link's far end becomes the chain's end on this side.
      const bool useEnd = startsHere;
      const int fx = useEnd ? link->link.end_x : link->link.start_x;
      const int fy = useEnd ? link->link.end_y : link->link.start_y;
      VrRecord* fj = useEnd ? link->link.end_junction : link->link.start_junction;
      if (side) {
        chain->start_x = static_cast<std::uint16_t>(fx);
        chain->start_y = static_cast<std::uint16_t>(fy);
        chain->start_junction = fj;
        chain->end_flags[chain->count] = startsHere ? 0 : 1;
      } else {
        chain->end_x = static_cast<std::uint16_t>(fx);
        chain->end_y = static_cast<std::uint16_t>(fy);
        chain->end_junction = fj;
        chain->end_flags[chain->count] = startsHere ? 1 : 0;
      }
      chain->members[chain->count++] = link;
      last = link;
    }
    if (side) chain->first_count = chain->count;
  }
}

// The chain's fit and ends taken again from its members, after pieces were dropped from its ends.
void RefitChain(DesegChain* chain) {
  const VrRecord* seed = chain->members[0];
  chain->accumulator = seed->link.regression ? *seed->link.regression : regres{};
  for (int i = 1; i < chain->count; ++i) {
    if (!chain->members[i]->link.regression) continue;
    regres sum{};
    V_Add_regres(&chain->accumulator, chain->members[i]->link.regression, &sum);
    chain->accumulator = sum;
  }
  if (chain->count > 1 || !(VrKind(seed) == kVrLine || VrKind(seed) == kVrJoinedLine)) {
    VrLineFit fit{};
    V_Fit_line_regres(&chain->accumulator, 0, &fit);
    SetFit(chain, fit);
  } else {
    chain->mid_x = seed->link.mid_x;
    chain->mid_y = seed->link.mid_y;
    chain->dir_x = seed->link.dir_x;
    chain->dir_y = seed->link.dir_y;
  }
  // The start side's pieces follow the seed up to first_count, the end side's after it; each
  // one's flag says which of its ends faces away from the seed.
  const VrRecord* first = chain->members[chain->first_count - 1];
  const bool fromStart = chain->first_count == 1 || chain->end_flags[chain->first_count - 1];
  chain->start_x = static_cast<std::uint16_t>(fromStart ? first->link.start_x : first->link.end_x);
  chain->start_y = static_cast<std::uint16_t>(fromStart ? first->link.start_y : first->link.end_y);
  chain->start_junction = fromStart ? first->link.start_junction : first->link.end_junction;
  const bool seedLast = chain->count == chain->first_count;
  const VrRecord* last = seedLast ? seed : chain->members[chain->count - 1];
  const bool toEnd = seedLast || chain->end_flags[chain->count - 1];
  chain->end_x = static_cast<std::uint16_t>(toEnd ? last->link.end_x : last->link.start_x);
  chain->end_y = static_cast<std::uint16_t>(toEnd ? last->link.end_y : last->link.start_y);
  chain->end_junction = toEnd ? last->link.end_junction : last->link.start_junction;
}

// Whether the junction holds, besides the chain's own pieces, a piece running nearly the chain's
// way wholly off its line: a stroke drawn close beside this one, which the scan links to it.
bool ParallelStrokeAt(const DesegChain* chain, VrRecord* junction) {
  if (!IsJunction(junction)) return false;
  const double cx = chain->dir_x, cy = chain->dir_y, cl = std::hypot(cx, cy);
  for (int i = 0; i < VrReferenceCount(junction); ++i) {
    const VrRecord* other = V_Get_topo_ref(junction, i);
    if (!other || IsMember(chain, other) ||
        (VrKind(other) != kVrLine && VrKind(other) != kVrStroke))
      continue;
    const double ox = other->link.end_x - other->link.start_x;
    const double oy = other->link.end_y - other->link.start_y;
    const double ol = std::hypot(ox, oy);
    if (ol == 0 || cl == 0 || std::fabs(cx * ox + cy * oy) < kParallelCosine * cl * ol) continue;
    if (OffChainLine(chain, VrStartOf(other)) && OffChainLine(chain, VrEndOf(other))) return true;
  }
  return false;
}

// Whether at least half the chain's pixels lie in pieces that joined lines along its own axis
// already own (their fitted line passes within half the chain's pen and a pixel of its middle). A
// chain grown from a free piece may run on into a line joined before it (the line passes the
// junction where the piece forks off: a serif at a letter's stem, a ragged edge's spur) and along
// that line's pieces: it adds little of its own, and the stroke would come out twice. A chain
// that only takes a short piece another line took at its end (a bar line's stub a staff line ran
// into) is its own stroke, and so is one along a stroke close beside the owner's, whose pieces
// the owner took where the scan bridged the two.
bool MostlyOtherLinesPieces(const DesegChain* chain) {
  const double limit = ChainLineReach(chain);
  auto alongChain = [&](const VrRecord* owner) {
    return owner && VrKind(owner) == kVrJoinedLine &&
           dist2_to_line(chain->mid_x, chain->mid_y, owner->link.mid_x, owner->link.mid_y,
                         owner->link.dir_x, owner->link.dir_y) <= limit * limit;
  };
  std::uint64_t owned = 0, all = 0;
  for (int i = 0; i < chain->count; ++i) {
    const VrRecord* piece = chain->members[i];
    const std::uint64_t points = piece->link.regression ? piece->link.regression->n : 0;
    all += points;
    if (std::any_of(piece->link.owners, piece->link.owners + kVrOwnerSlots, alongChain))
      owned += points;
  }
  return owned > 0 && 2 * owned >= all;
}

// Drops from the chain's ends the pieces that veer off its line to a node where a stroke close
// beside it runs on: the scan's bridge or rung across the white between the two, whose end would
// pull the written line off its stroke. False when the seed itself is such a piece: another seed
// along the stroke makes its line.
bool TrimBridgesToParallelStroke(DesegChain* chain) {
  // A piece twice as wide as the chain's narrowest is a stretch where the scan merged the two
  // strokes into one: a chain through it runs from one stroke to the other whatever its ends, so
  // it is left whole rather than cut into a wedge at the bridged end.
  unsigned narrowest = 0xffff, widest = 0;
  for (int i = 0; i < chain->count; ++i) {
    narrowest = std::min<unsigned>(narrowest, chain->members[i]->width);
    widest = std::max<unsigned>(widest, chain->members[i]->width);
  }
  if (widest > 2 * narrowest) return true;
  for (;;) {
    const bool startOff = OffChainLine(chain, {chain->start_x, chain->start_y}) &&
                          ParallelStrokeAt(chain, chain->start_junction);
    const bool endOff = OffChainLine(chain, {chain->end_x, chain->end_y}) &&
                        ParallelStrokeAt(chain, chain->end_junction);
    if (!startOff && !endOff) return true;
    if ((startOff && chain->first_count == 1) || (endOff && chain->count == chain->first_count))
      return false;
    if (startOff) {
      const int drop = chain->first_count - 1;
      std::copy(chain->members + drop + 1, chain->members + chain->count, chain->members + drop);
      std::copy(chain->end_flags + drop + 1, chain->end_flags + chain->count,
                chain->end_flags + drop);
      --chain->first_count;
    }
    --chain->count;
    RefitChain(chain);
  }
}

void Combine_chain_neighbours(DesegChain* chain) {
  int i = 1;
  while (i < chain->count) {
    VrRecord* junction = nullptr;
    VrRecord* previous = chain->members[i - 1];
    VrRecord* current = chain->members[i];
    if (links_meet(previous, chain->end_flags[i - 1], current, chain->end_flags[i], &junction) &&
        Combine_recs(previous, current, junction, kCombineStraight, nullptr)) {
      std::copy(chain->members + i + 1, chain->members + chain->count, chain->members + i);
      std::copy(chain->end_flags + i + 1, chain->end_flags + chain->count, chain->end_flags + i);
      --chain->count;
    } else {
      ++i;
    }
  }
  if (chain->count < 2) return;
  const VrRecord* first = chain->members[0];
  const bool firstForwards = chain->end_flags[0] != 0;
  chain->start_junction = firstForwards ? first->link.start_junction : first->link.end_junction;
  const VrLinkBody& head = first->link;
  chain->start_x = static_cast<std::uint16_t>(firstForwards ? head.start_x : head.end_x);
  chain->start_y = static_cast<std::uint16_t>(firstForwards ? head.start_y : head.end_y);
  const VrRecord* last = chain->members[chain->count - 1];
  const bool lastForwards = chain->end_flags[chain->count - 1] != 0;
  chain->end_junction = lastForwards ? last->link.end_junction : last->link.start_junction;
  chain->end_x = static_cast<std::uint16_t>(lastForwards ? last->link.end_x : last->link.start_x);
  chain->end_y = static_cast<std::uint16_t>(lastForwards ? last->link.end_y : last->link.start_y);
}

void Deseg_collinear_links(int seed_kind, std::uint16_t candidate_kinds, std::uint16_t tolerance,
                           unsigned minimum_chain_ratio, unsigned minimum_seed_ratio,
                           int map_flag) {
  Set_locational_kinds(static_cast<std::int16_t>(candidate_kinds));
  static DesegChain chain;
  V_Start_scan(static_cast<std::uint16_t>(1u << seed_kind), 1);
  while (VrRecord* seed = V_Next_scan_record()) {
    if (!QualifiesAsSeed(seed, minimum_seed_ratio)) continue;
    Build_collinear_chain(seed, &chain, tolerance);
    // A lone seed makes no line, trimmed or not.
    if (chain.count < 2) continue;
    if (tolerance == 0 && !map_flag && !TrimBridgesToParallelStroke(&chain)) continue;
    // The map runs keep their chains of three or more, measured by their points.
    if (chain.count < 2 || (chain.count == 2 && (map_flag || !PairJoins(&chain, tolerance)))) continue;
    if (chain.start_junction == chain.end_junction) continue;
    const unsigned length = map_flag ? chain.accumulator.n : ChainLength(&chain);
    if (LengthRatio(length, MeanWidth(&chain)) < minimum_chain_ratio) continue;
    if (map_flag && tolerance == 0 && AllJunctionsPassThrough(&chain)) {
      for (int i = 0; i < chain.count; ++i) chain.members[i]->flags |= kWorkSeenInMap;
      continue;
    }
    if (tolerance == 0 && !map_flag && MostlyOtherLinesPieces(&chain)) continue;
    JoinChain(&chain, tolerance, map_flag);
  }
  V_End_scan();
  if (tolerance != 0) delete_combined_records(candidate_kinds);
  assert(VrDanglingNames().empty() && "a joined record or a junction names a deleted record");
}
