// Junctions that cannot simply move their links to one point: crossovers, loops and links passing
// through become four-way junctions where they cross, links that end on another link's body
// become T-junctions, and links that meet nobody get junctions of their own. Every rule works on
// the junction work area filled for the junction being processed.
#pragma once

#include "raster/cr2vlib/vector_records.h"

// The rules of a junction with crossovers, loops or links passing through (its links collected),
// in the order junction processing runs them.
void CrossingPairs(VrRecord* junction);
void RefittedLinksTowardsCrossovers(VrRecord* junction);
void LinksTowardsTJunctionPoints(VrRecord* junction);
void LinksTowardsCrossovers(VrRecord* junction);
void SharedTJunctionPoints(VrRecord* junction);
void PairwiseJoins(VrRecord* junction);
// With more than one other record: a link near the one new junction of two others joins it, then
// the rules above as for one other, with the ends fixed before the pairwise joins.
void CrossoverJunctionStep(VrRecord* junction);
// A junction the earlier steps did not treat (lists empty, links not yet collected): whole
// treatment including the replacement. A junction whose links do not fit the work lists loses
// its crossover references and is otherwise left alone.
void TreatRemainingJunction(VrRecord* junction);

// The outcome of one pair (A earlier, B later in the link list) of the pairwise joins, from their
// ends at the junction and where their intersection lies. A not snapped is the caller's test.
enum class PairOutcome {
  kNone,
  kJoin,        // both ends to the point, a two-link junction there
  kBOnA,        // B's end to the point, a T-junction on A
  kAOnB,
  kJoinPassB,   // join, then B passes through the new junction that references it once
  kBOnAPassB,
  kJoinPassA,
  kAOnBPassA,
};
struct PairState {
  bool a_fixed, b_fixed;                // the end at the junction is fixed
  bool a_fixed_before, b_fixed_before;  // fixed before the pairwise joins began
  bool on_a, on_b;                      // the point lies on the link
  bool a_joined, b_joined, b_snapped;
  bool a_long, b_long;                  // longer than 20 times its width
  bool b_farther;                       // B's nearest end is farther from the point than A's
};
// The row of the join table that decides, first match, and its outcome.
struct PairDecision {
  int row;  // 1-based; the last row is the catch-all
  PairOutcome outcome;
};
PairDecision PairwiseJoinOutcome(const PairState& state);
