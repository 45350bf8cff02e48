// Polylines for maps: runs of links and curves that continue each other, through junctions or
// across small gaps, become one polyline record each, cut wherever the line width moves from one
// standard width to another. Everything here works on the pixel form of the database.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/vector_records.h"

constexpr int kPolyChainMembers = 100;

// The chain being gathered; never linked into the database.
struct PolyChain {
  std::uint16_t kind;
  std::uint16_t width;   // the seed's, 1/5 pixel
  std::uint16_t weight;  // capped sum of the members' weights
  VrRecord* start_junction;
  VrRecord* end_junction;
  std::uint16_t start_x, start_y, end_x, end_y;  // the seed's end points
  std::int16_t count;
  std::int16_t first_count;  // gathered before the chain turned to its end side, seed included
  VrRecord* members[kPolyChainMembers];
  int forward[kPolyChainMembers];  // 1 when the member's start is its upstream end
};

// The head of a polyline about to be made from a run of members.
struct PolylineHeader {
  VrRecord* start_junction;
  VrRecord* end_junction;
  std::uint16_t weight;
};

// The process-wide table of standard widths in whole pixels, ascending: bytes are taken until the
// byte 255 or until eight are taken. Answers the count.
int load_width_table(const std::uint8_t* widths);
// The standard width nearest to w; halfway goes to the wider one.
std::uint16_t snap_val(std::uint16_t w);
// 1 when a polyline must not run on from a to b because their widths snap apart.
int Adjacent_snap_values(const VrRecord* a, const VrRecord* b);

// Turns every chain grown from a seed of the kind into polylines. Link mode 0 follows junctions;
// any other mode bridges gaps between free ends through the installed locational quadtree.
void Deseg_polyline_chains(int link_mode, unsigned minimum_seed_ratio, int angle1, int angle2,
                           int seed_kind, std::uint16_t candidate_kinds);
void Build_polyline_chain(VrRecord* seed, PolyChain* chain, int link_mode, int angle1, int angle2);
// 1 with the record continuing `current` beyond junction J, entered at the direction (from, to),
// and its end flag (1 = its start lies at J); 2 when none.
int Find_polyline_continuation(VrRecord* junction, int from_x, int from_y, int to_x, int to_y,
                               int link_mode, const PolyChain* chain, VrRecord* current,
                               int angle1, int angle2, VrRecord** found, int* found_flag);
// 1 found, 4 ambiguous, 3 none acceptable, 2 no search possible.
int Pick_junction_continuation(VrRecord* junction, int x, int y, int link_mode,
                               const PolyChain* chain, VrRecord* current, int angle1,
                               int angle2, VrRecord** found, int* found_flag);
int Score_continuation(VrRecord* current, int current_flag, VrRecord* junction,
                       VrRecord* candidate, int link_mode, int angle1, int* score,
                       int* candidate_flag);
int Topological_continuation_ok(VrRecord* junction, VrRecord* current, int current_flag,
                                VrRecord* candidate, int* candidate_flag);
int Lies_in_front(const VrRecord* candidate, int candidate_flag, const VrRecord* other,
                  int other_flag, int x, int y);
// Makes one polyline of the members in order; answers its member count.
int Make_polyline(VrRecord* const* members, int count, const int* forward,
                  const PolylineHeader& header, int link_mode);
// The reference of the blob that is the record or a piece the record owns; null after internal
// error 63.
VrRecord* Get_blob_ref_corr_to_entity(VrRecord* blob, VrRecord* record);
// Leaves the piece owned by `owner` alone; its other owners get a copy of it.
void Split_shared_piece(VrRecord** junction, VrRecord* piece, VrRecord* owner);
