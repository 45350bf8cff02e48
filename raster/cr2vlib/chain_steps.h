// A position in a trace's chain of steps and the moves along it, across block boundaries.
#pragma once

#include "raster/cr2vlib/tracer.h"

struct ChainPosition {
  ChainBlock* block;
  int slot;

  bool valid() const { return block != nullptr; }
  ChainStep& step() const { return block->steps[slot]; }
  // The trace's opening step {-1, ...}.
  bool isFirst() const { return block->previous == nullptr && slot == 0; }
  bool operator==(const ChainPosition&) const = default;
};

inline ChainPosition ChainStart(const VrTrace* trace) { return {trace->firstBlock, 0}; }

// The following used slot, or an invalid position at the end of the chain.
inline ChainPosition ChainNext(ChainPosition at) {
  if (at.slot + 1 < kChainStepsPerBlock) {
    if (at.block->steps[at.slot + 1].value != 0) return {at.block, at.slot + 1};
    return {nullptr, 0};
  }
  ChainBlock* next = at.block->next;
  if (next != nullptr && next->steps[0].value != 0) return {next, 0};
  return {nullptr, 0};
}

// The preceding slot, or an invalid position before the opening step.
inline ChainPosition ChainPrevious(ChainPosition at) {
  if (at.slot > 0) return {at.block, at.slot - 1};
  if (at.block->previous != nullptr) return {at.block->previous, kChainStepsPerBlock - 1};
  return {nullptr, 0};
}

// The last used slot of the chain.
inline ChainPosition ChainLast(const VrTrace* trace) {
  ChainPosition at = ChainStart(trace);
  for (ChainPosition next = ChainNext(at); next.valid(); next = ChainNext(next)) at = next;
  return at;
}

// Chamfer length of a step: 10 straight, 14 diagonal; bit 0 of the code decides.
inline int StepLength(const ChainStep& step) { return (step.code & 1) != 0 ? 14 : 10; }

// Column and row offsets of the direction codes 0 to 7.
constexpr int kStepDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kStepDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
