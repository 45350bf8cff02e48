// The tracer: turns the skeleton a thinned frame holds into a graph of vertices (end points,
// junctions and one vertex on every closed loop) joined by traces, each a chain of unit steps
// carrying the distance value of every pixel it reaches. Short spurs are pruned and traces that
// meet at two-way vertices are joined.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/frames.h"

// Direction codes of a step: 0 east, then clockwise on the screen (rows grow downwards): 1 south-
// east, 2 south, 3 south-west, 4 west, 5 north-west, 6 north, 7 north-east. -1 opens a chain.
constexpr int kChainStepsPerBlock = 18;

struct ChainStep {
  std::int16_t code;
  std::int16_t value;  // distance value of the pixel reached; 0 marks a free slot
};

struct ChainBlock {
  ChainStep steps[kChainStepsPerBlock];
  ChainBlock* previous;
  ChainBlock* next;
};

struct VrVertex;

struct VrTrace {
  VrTrace* previous;
  VrTrace* next;
  std::uint16_t flags;  // bits 12-15 the class the analyser gives; bits 0-9 work bits
  VrVertex* start;
  VrVertex* end;
  std::int32_t stepCount;  // n
  std::int32_t evenCount;  // e: steps with an even direction code
  ChainBlock* firstBlock;
  ChainBlock* lastBlock;   // where the next step goes
};

constexpr int kVertexSlots = 12;

struct VrVertex {
  VrVertex* previous;
  VrVertex* next;
  std::uint16_t flags;  // bits 0-9 work bits; bit 0: lost a spur
  std::int32_t x, y;
  std::int16_t value;
  std::int16_t traceCount;
  // The attached traces, compact; the slot after the last is
  // empty. A vertex holding one trace twice is the vertex of a closed loop.
  VrTrace* traces[kVertexSlots];
};

struct VrTraceSet {
  VrTrace* firstTrace;
  VrVertex* firstVertex;
  std::uint32_t pixelCount;
  std::uint16_t firstColumn, lastColumn, firstRow, lastRow;
};

// Builds the graph of the frame's skeleton and releases the frame with everything hanging from
// it. Null after a level-6 report when memory runs out (the frame and the partial graph are
// released first).
VrTraceSet* VrTracer(VrFrame* frame);

// Removes the trace from the slots of its start and end vertices; a vertex left without traces
// is unlinked from the vertex list whose head is *firstVertex and released.
void DetachTrace(VrTrace* trace, VrVertex** firstVertex);
