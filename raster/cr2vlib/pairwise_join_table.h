// The decision table of the pairwise joins at a crossover junction: for a pair of links A
// (earlier in the link list) and B (later) whose intersection is usable at the junction, whether
// both join there, one ends on the other's body as a T-junction, or nothing happens.
#pragma once

enum class PairOutcome {
  kNone,
  kJoin,        // both ends to the point, a two-link junction there
  kBOnA,        // B's end to the point, a T-junction on A
  kAOnB,
  kJoinPassB,   // join, B passing through the new junction that references it once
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

struct PairDecision {
  int row;  // 1-based row of the table that decided; the last row is the catch-all
  PairOutcome outcome;
};

constexpr int kPairwiseJoinRows = 28;
// The first row whose conditions the pair meets.
PairDecision PairwiseJoinOutcome(const PairState& state);
