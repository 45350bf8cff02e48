// Joining runs of three or more links that lie on one straight line into a joined line whose
// geometry is the least-squares line through all of them. The pieces stay, marked as absorbed and
// owned by the new record, until the topology reset commits it. Topological mode (tolerance 0)
// continues a run only through the junction at its end; spatial mode looks for a suitable link
// in a search area beyond the end, across gaps.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/regres.h"
#include "raster/cr2vlib/regression_accumulators.h"
#include "raster/cr2vlib/vector_records.h"

constexpr int kDesegChainMembers = 100;

// The work record of one run, never linked into the database.
struct DesegChain {
  std::uint16_t kind;
  std::uint16_t width;
  VrRecord* start_junction;
  VrRecord* end_junction;
  std::uint16_t start_x, start_y, end_x, end_y;
  std::int32_t mid_x, mid_y;
  std::int16_t dir_x, dir_y;
  regres accumulator;
  std::int16_t count;
  std::int16_t first_count;  // members found before the run turned to its end side
  VrRecord* members[kDesegChainMembers];
  int end_flags[kDesegChainMembers];  // 1: the member runs in the chain's direction
};

// The largest line-fit spread (1/256 pixel) a continuation may bring.
void Set_regres_error_limit(std::int16_t limit);

void Deseg_collinear_links(int seed_kind, std::uint16_t candidate_kinds, std::uint16_t tolerance,
                           unsigned minimum_chain_ratio, unsigned minimum_seed_ratio,
                           int map_flag);
void Build_collinear_chain(VrRecord* seed, DesegChain* chain, std::uint16_t tolerance);
// The best link continuing the chain at its start (side 1) or end (side 0), with the junction
// point where it meets the chain and the accumulator and fit of chain and link together; null
// when none.
VrRecord* Find_collinear_continuation(DesegChain* chain, int side, std::uint16_t tolerance,
                                      const VrRecord* last_member, int* junction_x,
                                      int* junction_y, regres* combined, VrLineFit* fit);
// The angle test of two Q15 directions, stricter the farther the extrapolation ratio.
int Directions_agree(int ax, int ay, int bx, int by, unsigned extrapolation);
int Ends_near_fitted_line(const VrLineFit& fit, int distance, const VrRecord* record);
int Far_end_off_line(const DesegChain* chain, unsigned extrapolation, int x, int y, int width);
// Spatial mode: neighbours that share a junction are combined into one member.
void Combine_chain_neighbours(DesegChain* chain);
