// Joining runs of arcs and bent lines that lie on one circle. From a seed arc or bent line a chain
// grows at both ends while the circle fitted to all its pieces stays good, and is covered by a
// compound: a joined arc, a joined circle when the chain closes, or a joined bent line when
// bent-line pieces turn out to be straight. The pieces stay, marked as absorbed and owned by the
// compound, until the topology reset commits it. Topological mode (tolerance 0) continues only
// through the junction at a chain's end; spatial mode reads a curved band beyond the end. All
// coordinates are in pixel form.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/regres.h"
#include "raster/cr2vlib/regression_accumulators.h"
#include "raster/cr2vlib/vector_records.h"

constexpr int kArcChainMembers = 100;

// The circle the current chain is being fitted to, with the bounds derived from it.
struct ArcContext {
  std::int32_t cx, cy, r;
  std::int64_t r_sq;
  double outer_sq;            // (r + 100)^2
  double inner_sq;            // (r - 100)^2 when r > 100, else 0
  std::int64_t max_chord_sq;  // 64 r - 256: the longest squared length of a straight piece
};

// The work record of one chain, never linked into the database.
struct DesegArcChain {
  std::uint16_t kind;
  std::uint16_t width;  // of the seed, 1/5 pixel
  VrRecord* start_junction;
  VrRecord* end_junction;
  std::uint16_t start_x, start_y, end_x, end_y;
  regres accumulator;  // sum of every member's
  std::int32_t center_x, center_y, radius;
  std::int16_t count;
  int doubtful;
  std::int16_t first_count;  // members found before the chain turned to its end side
  VrRecord* members[kArcChainMembers];
  int end_flags[kArcChainMembers];  // 1: the member runs in the chain's direction
};

// Sides of a chain, as in the collinear pass.
constexpr int kArcSideStart = 1;
constexpr int kArcSideEnd = 0;

// Points are packed x | y << 16.
inline std::uint32_t ArcPackPoint(int x, int y) {
  return static_cast<std::uint32_t>(x & 0xffff) | static_cast<std::uint32_t>(y & 0xffff) << 16;
}
inline int ArcPointX(std::uint32_t p) { return static_cast<int>(p & 0xffff); }
inline int ArcPointY(std::uint32_t p) { return static_cast<int>(p >> 16); }

// One pass over the current database with seeds of one kind (arc or bent line).
void Deseg_arc_links(int seed_kind, std::uint16_t candidate_kinds, std::uint16_t tolerance,
                     unsigned minimum_chain_ratio, unsigned minimum_seed_ratio);
// Builds the chain from a seed already set in the chain and context, and its compound when the
// chain qualifies.
void Deseg_arc_chain(VrRecord* seed, DesegArcChain* chain, int seed_kind, std::uint16_t tolerance,
                     unsigned minimum_chain_ratio);
void Build_arc_chain(VrRecord* seed, DesegArcChain* chain, std::uint16_t tolerance);
// The chain reduced to its seed alone.
void Reset_arc_chain(VrRecord* seed, DesegArcChain* chain);
// The circle the current chain is fitted to; its bounds follow from the radius.
void Set_arc_context(std::int32_t cx, std::int32_t cy, std::int32_t r);

// The best piece continuing the chain at one side with the point where it attaches and its far
// point, the accumulator of chain and piece together and their circle; null when none.
VrRecord* Find_arc_continuation(DesegArcChain* chain, int side, std::uint16_t tolerance,
                                const VrRecord* last_member, std::uint32_t* near_point,
                                std::uint32_t* far_point, regres* combined, VrCircleFit* circle);
// Which end of a candidate attaches to the chain's end of that side and which lies beyond; 1 when
// the candidate fits the sweep.
int Get_near_and_far_points(const DesegArcChain* chain, const VrRecord* candidate, int side,
                            std::uint32_t* near_point, std::uint32_t* far_point);
int Case_of_one_point_in_sector(const DesegArcChain* chain, const VrRecord* candidate, int side,
                                int start_in_sector, std::uint32_t* near_point,
                                std::uint32_t* far_point);
// How many of the candidate's end points lie beyond the chain's end, and the first two of them.
int Points_beyond_end(const DesegArcChain* chain, int side, const VrRecord* candidate,
                      std::uint32_t* first, std::uint32_t* second);
// The points of the arc's circle on the line through two points that lie in the arc's sweep.
int arc_intersect_points_line(const VrRecord* arc, int x1, int y1, int x2, int y2,
                              std::uint32_t points[2]);

// The largest circle-fit error (1/256 pixel) a continuation may bring.
int Arc_error_allowance(int side, std::uint32_t far_point, const DesegArcChain* chain,
                        const VrCircleFit& circle);
int Piece_is_radial(const ArcContext& context, const VrRecord* piece);
int Arc_fit_plausible(const ArcContext& context, const regres* chain_accumulator,
                      const VrCircleFit& circle, const regres* combined, int width);
int Rest_fit_plausible(const DesegArcChain* chain);

// The compound over the chain; linked into the work object and named by every member when `link`
// is set. Null when memory ran out.
VrRecord* Create_arc_compound(DesegArcChain* chain, int seed_kind, int link);
// Spatial mode: neighbours that share a junction are combined into one member.
void Combine_arc_neighbours(DesegArcChain* chain);
// Joined lines made only of members of the chain are deleted.
void Drop_superseded_deseg_lines(DesegArcChain* chain);

// Spatial mode: arcs made of three short bent lines that lie on one circle.
void Assemble_short_bent_lines(std::uint16_t tolerance);
