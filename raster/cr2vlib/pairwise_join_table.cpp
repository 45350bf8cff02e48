#include "raster/cr2vlib/pairwise_join_table.h"

#include <array>
#include <cstdint>

namespace {

// A condition of a row: the fact must hold, must not hold, or does not matter.
enum Need : std::uint8_t { o, Y, N };

// When the row's outcome gives way to no outcome.
enum Unless : std::uint8_t {
  kAlways,
  kUnlessBSnapped,
  kUnlessALong,
  kUnlessBLongOrSnapped,
};

struct JoinRow {
  Need a_fixed, b_fixed, on_a, on_b;
  Need a_joined, b_joined, a_joined_or_long, b_joined_or_long;
  Need a_long, b_long, b_snapped, a_before, b_before, b_farther;
  PairOutcome outcome;
  Unless unless;
};

constexpr PairOutcome kNone = PairOutcome::kNone;
constexpr PairOutcome kJoin = PairOutcome::kJoin;
constexpr PairOutcome kBOnA = PairOutcome::kBOnA;
constexpr PairOutcome kAOnB = PairOutcome::kAOnB;

// Rows are tried in order; the first that matches decides.
// clang-format off
constexpr std::array<JoinRow, kPairwiseJoinRows> kRows = {{
  // a fixed, b fixed, on a, on b; a joined, b joined, a joined or long, b joined or long;
  // a long, b long, b snapped, a fixed before, b fixed before, b farther.
  // A's end free, B's end free.
  {N, N, Y, Y,  o, o, o, o,  o, o, N, o, o, o,  kJoin, kAlways},
  {N, N, o, o,  o, o, o, o,  o, o, o, o, o, o,  kNone, kAlways},
  // A's end free, B's end fixed.
  {N, Y, o, N,  o, o, o, o,  o, o, o, o, o, o,  kNone, kAlways},
  {N, Y, Y, Y,  o, o, o, N,  o, o, N, o, o, o,  kJoin, kAlways},
  {N, Y, Y, Y,  o, o, o, N,  o, o, Y, o, o, o,  kNone, kAlways},
  {N, Y, Y, Y,  o, o, o, Y,  o, o, o, o, o, o,  kAOnB, kAlways},
  {N, Y, N, Y,  o, o, o, N,  o, o, o, o, o, o,  kJoin, kAlways},
  {N, Y, N, Y,  o, o, o, Y,  o, o, o, o, o, o,  kAOnB, kAlways},
  // A's end fixed, B's end free.
  {Y, N, N, o,  o, o, o, o,  o, o, o, o, o, o,  kNone, kAlways},
  {Y, N, Y, Y,  o, o, N, o,  o, o, N, o, o, o,  kJoin, kAlways},
  {Y, N, Y, N,  o, o, N, o,  o, o, o, o, o, o,  kJoin, kAlways},
  {Y, N, Y, o,  o, o, o, o,  o, o, N, o, o, o,  kBOnA, kAlways},
  {Y, N, Y, o,  o, o, o, o,  o, o, Y, o, o, o,  kNone, kAlways},
  // Both ends fixed, the point on both links, neither joined.
  {Y, Y, Y, Y,  N, N, o, o,  N, N, N, o, o, o,  kJoin, kAlways},
  {Y, Y, Y, Y,  N, N, o, o,  N, N, Y, o, o, o,  kNone, kAlways},
  {Y, Y, Y, Y,  N, N, o, o,  N, Y, o, o, o, o,  kAOnB, kAlways},
  {Y, Y, Y, Y,  N, N, o, o,  Y, N, o, o, o, o,  kBOnA, kUnlessBSnapped},
  {Y, Y, Y, Y,  N, N, o, o,  Y, Y, o, o, o, Y,  kBOnA, kUnlessBSnapped},
  {Y, Y, Y, Y,  N, N, o, o,  Y, Y, o, o, o, o,  kAOnB, kAlways},
  // Both ends fixed, the point on A.
  {Y, Y, Y, Y,  N, Y, o, o,  o, o, o, o, o, o,  kAOnB, kUnlessALong},
  {Y, Y, Y, N,  N, o, o, o,  o, o, o, o, Y, o,  kNone, kAlways},
  {Y, Y, Y, N,  N, o, o, o,  N, o, o, o, N, o,  PairOutcome::kJoinPassB, kAlways},
  {Y, Y, Y, N,  N, o, o, o,  Y, o, o, o, N, o,  PairOutcome::kBOnAPassB, kUnlessBSnapped},
  // Both ends fixed, the point on B.
  {Y, Y, Y, Y,  Y, N, o, o,  o, o, o, o, o, o,  kBOnA, kUnlessBLongOrSnapped},
  {Y, Y, N, Y,  o, N, o, o,  o, o, o, Y, o, o,  kNone, kAlways},
  {Y, Y, N, Y,  o, N, o, o,  o, N, o, N, o, o,  PairOutcome::kJoinPassA, kAlways},
  {Y, Y, N, Y,  o, N, o, o,  o, Y, o, N, o, o,  PairOutcome::kAOnBPassA, kAlways},
  // Any other case.
  {o, o, o, o,  o, o, o, o,  o, o, o, o, o, o,  kNone, kAlways},
}};
// clang-format on

bool Meets(Need need, bool fact) { return need == o || (need == Y) == fact; }

bool Matches(const JoinRow& row, const PairState& s) {
  return Meets(row.a_fixed, s.a_fixed) && Meets(row.b_fixed, s.b_fixed) &&
         Meets(row.on_a, s.on_a) && Meets(row.on_b, s.on_b) &&
         Meets(row.a_joined, s.a_joined) && Meets(row.b_joined, s.b_joined) &&
         Meets(row.a_joined_or_long, s.a_joined || s.a_long) &&
         Meets(row.b_joined_or_long, s.b_joined || s.b_long) && Meets(row.a_long, s.a_long) &&
         Meets(row.b_long, s.b_long) && Meets(row.b_snapped, s.b_snapped) &&
         Meets(row.a_before, s.a_fixed_before) && Meets(row.b_before, s.b_fixed_before) &&
         Meets(row.b_farther, s.b_farther);
}

bool GivesWay(Unless unless, const PairState& s) {
  switch (unless) {
    case kAlways: return false;
    case kUnlessBSnapped: return s.b_snapped;
    case kUnlessALong: return s.a_long;
    case kUnlessBLongOrSnapped: return s.b_long || s.b_snapped;
  }
  return false;
}

}  // namespace

PairDecision PairwiseJoinOutcome(const PairState& state) {
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    const JoinRow& row = kRows[i];
    if (!Matches(row, state)) continue;
    return {static_cast<int>(i) + 1, GivesWay(row.unless, state) ? kNone : row.outcome};
  }
  return {kPairwiseJoinRows, kNone};
}
