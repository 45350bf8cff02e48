// The analyser: classes every trace of a traced frame as area or line from the distance values
// along it, and marks in the chain where stretches of steady width (width runs) begin and end.
// The vectorisers turn width runs into line records and everything else into areas.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/recog_param.h"
#include "raster/cr2vlib/tracer.h"

// Trace classes, in bits 12 to 15 of a trace's flag word.
constexpr std::uint16_t kTraceClassMask = 0xF000;
constexpr int kTraceClassShift = 12;
constexpr int kTraceArea = 0;        // no line: the whole trace becomes area
constexpr int kTraceMarkedLine = 1;  // starts outside a width run; marks: start, end, start, ...
constexpr int kTraceLine = 2;        // starts inside a width run; marks: end, start, end, ...

// A chain mark is bit 15 of a step's direction code; the distance flag is bit 15 of its
// distance value and marks the transition zone next to a width-run boundary.
constexpr std::uint16_t kChainMark = 0x8000;
constexpr std::uint16_t kDistanceFlag = 0x8000;
constexpr std::int16_t kChainCodeMask = 0x7FFF;
constexpr std::int16_t kDistanceValueMask = 0x7FFF;

inline int TraceClass(const VrTrace* trace) { return trace->flags >> kTraceClassShift; }
inline void SetTraceClass(VrTrace* trace, int traceClass) {
  trace->flags = static_cast<std::uint16_t>((trace->flags & ~kTraceClassMask) |
                                            ((traceClass & 0xF) << kTraceClassShift));
}
// A marked step; the opening step {-1, ...} is negative by itself and is never a mark.
inline bool StepMarked(const ChainStep& step) {
  return step.code != -1 && (static_cast<std::uint16_t>(step.code) & kChainMark) != 0;
}
inline int StepCode(const ChainStep& step) { return step.code & kChainCodeMask; }
inline bool StepFlagged(const ChainStep& step) {
  return (static_cast<std::uint16_t>(step.value) & kDistanceFlag) != 0;
}
inline int StepDistance(const ChainStep& step) { return step.value & kDistanceValueMask; }

// Classes and marks every trace in place and answers the same set (an empty or null set
// unchanged). Reads smallSpan, maxLineWidth and kind of the parameters: in map runs a stretch of
// a trace off its commonest width gets width runs of its own width. Null after a level-6 report
// when the histogram cannot be had; the set then stays the caller's, unchanged.
VrTraceSet* VrAnalyzer(VrTraceSet* traces, const vrRecogParam* param);

// The transition zones of one width-run boundary, given the block and slot of its mark: before
// a run start, and from a run end on, the steps whose distance is still settling get the
// distance flag.
void MarkRunStartZone(ChainBlock* block, int slot);
void MarkRunEndZone(ChainBlock* block, int slot);
