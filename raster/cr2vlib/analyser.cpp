#include "raster/cr2vlib/analyser.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "raster/cr2vlib/chain_steps.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/picture/ogmm.h"

namespace {

constexpr const char* kSource = "cr2vlib\\source\\vranalyz";
constexpr const char* kNoMemory = "VrAnalyzer - Insufficient memory";
constexpr int kHistogramBins = 366;
constexpr int kMediumSpan = 50;

struct HistogramBin {
  std::int16_t bin;
  std::int32_t count;
};

// The mark counter of the trace in hand.
std::int16_t markCount = 0;

int WidthBin(int distance) { return (distance + 5) / 10; }

void SetMark(ChainStep& step) {
  step.code = static_cast<std::int16_t>(static_cast<std::uint16_t>(step.code) | kChainMark);
}
void ClearMark(ChainStep& step) { step.code = static_cast<std::int16_t>(step.code & kChainCodeMask); }
void SetFlag(ChainStep& step) {
  step.value = static_cast<std::int16_t>(static_cast<std::uint16_t>(step.value) | kDistanceFlag);
}
void ClearFlag(ChainStep& step) {
  step.value = static_cast<std::int16_t>(step.value & kDistanceValueMask);
}

// Counts the width bins of `count` steps from `from` on (all of them when count is negative);
// answers the number of bins used.
int CountBins(ChainPosition from, int count, HistogramBin* histogram) {
  int used = 0;
  histogram[0].bin = -1;
  for (ChainPosition at = from; at.valid() && count != 0; at = ChainNext(at), --count) {
    int bin = WidthBin(StepDistance(at.step()));
    int k = 0;
    while (k < used && histogram[k].bin != bin) ++k;
    if (k == used) {
      if (used == kHistogramBins) continue;
      histogram[used++] = {static_cast<std::int16_t>(bin), 0};
      histogram[used].bin = -1;
    }
    ++histogram[k].count;
  }
  return used;
}

// The band around the commonest bin of the steps counted; false when they are no line by their
// commonest width.
bool BandOf(const HistogramBin* histogram, int used, int maxLineWidth, int* lo, int* hi) {
  int mode = 0;
  for (int k = 1; k < used; ++k) {
    if (histogram[k].count > histogram[mode].count) mode = k;
  }
  int h = histogram[mode].bin;
  if (used == 0 || histogram[mode].count < 4 || h > maxLineWidth / 2) return false;
  *lo = std::max(h - 2, 0);
  *hi = h + 1;
  std::int64_t inBand = 0;
  for (int k = 0; k < used; ++k) {
    if (histogram[k].bin >= *lo && histogram[k].bin <= *hi) inBand += histogram[k].count;
  }
  return inBand / 2 >= h;
}

// A stretch of steady width: its first and last step, and the step that closed it (invalid at
// the end of the chain).
struct WidthRun {
  ChainPosition first, last, closing;
  int firstIndex, lastIndex;
};

// The width runs inside the band among `count` steps from `from` (index fromIndex) on, all of
// them when count is negative; the step after the last one counted closes a run still open.
void FindWidthRuns(ChainPosition from, int fromIndex, int count, int lo, int hi,
                   std::vector<WidthRun>& runs) {
  WidthRun run{};
  bool open = false;
  int runLength = 0;
  auto closeRun = [&](ChainPosition closing) {
    open = false;
    if (runLength <= 0) return;
    int change = std::abs(StepDistance(run.first.step()) - StepDistance(run.last.step()));
    if (change * 10 / runLength >= 3) return;
    run.closing = closing;
    runs.push_back(run);
  };
  ChainPosition at = from;
  for (int index = fromIndex; at.valid() && count != 0; at = ChainNext(at), ++index, --count) {
    int bin = WidthBin(StepDistance(at.step()));
    bool inBand = bin >= lo && bin <= hi;
    if (inBand && !open) {
      open = true;
      run.first = run.last = at;
      run.firstIndex = run.lastIndex = index;
      runLength = 0;
    } else if (inBand) {
      runLength += StepLength(at.step());
      run.last = at;
      run.lastIndex = index;
    } else if (open) {
      closeRun(at);
    }
  }
  if (open) closeRun(at);
}

// Where a map road widens or narrows without a junction, the stretch off the trace's commonest
// width is a line of its own: each stretch between the trace's width runs gets the band of its
// own commonest width, by the same rule. As an area it would become a junction point or a
// filled shape, and a map run hands out neither.
void FindOtherWidthRuns(const VrTrace* trace, HistogramBin* histogram, int maxLineWidth,
                        std::vector<WidthRun>& runs) {
  std::vector<WidthRun> found;
  ChainPosition gap = ChainStart(trace);
  int gapIndex = 0;
  auto scanGap = [&](int count) {
    if (count == 0) return;
    int lo = 0, hi = 0;
    if (BandOf(histogram, CountBins(gap, count, histogram), maxLineWidth, &lo, &hi)) {
      FindWidthRuns(gap, gapIndex, count, lo, hi, found);
    }
  };
  for (const WidthRun& run : runs) {
    scanGap(run.firstIndex - gapIndex);
    gap = ChainNext(run.last);
    gapIndex = run.lastIndex + 1;
  }
  if (gap.valid()) scanGap(-1);
  runs.insert(runs.end(), found.begin(), found.end());
  std::sort(runs.begin(), runs.end(),
            [](const WidthRun& a, const WidthRun& b) { return a.firstIndex < b.firstIndex; });
}

// Marks where the width runs begin and end, in chain order.
void MarkWidthRuns(VrTrace* trace, const std::vector<WidthRun>& runs) {
  for (const WidthRun& run : runs) {
    // A run that opens on the end mark of the run before it needs a step for its own start
    // mark and one for its end mark.
    if (StepMarked(run.first.step()) && ChainNext(run.first) == run.last) continue;
    if (run.first.isFirst()) {
      SetTraceClass(trace, kTraceLine);
    } else {
      ChainPosition at = StepMarked(run.first.step()) ? ChainNext(run.first) : run.first;
      if (at.valid()) SetMark(at.step());
      ++markCount;
    }
    if (!run.closing.valid()) continue;
    int code = run.closing.step().code;
    SetMark(code >= 1 && code <= 7 ? run.closing.step() : run.last.step());
    ++markCount;
  }
}

int ZoneLimit(const VrVertex* vertex) { return std::max(vertex->value * 72 / 100, 14); }

// Marks next to a junction are not trusted: those within the zone go, and one comes back at
// the zone's edge when the run structure needs it.
void ClearJunctionZones(VrTrace* trace) {
  if (trace->start->traceCount == 2) return;
  if (trace->start->traceCount != 1) {
    int limit = ZoneLimit(trace->start);
    int length = 0, removed = 0;
    ChainPosition before = ChainStart(trace);
    ChainPosition at = ChainNext(before);
    for (; at.valid(); before = at, at = ChainNext(at)) {
      length += StepLength(at.step());
      if (length > limit) break;
      if (StepMarked(at.step())) {
        ClearMark(at.step());
        --markCount;
        ++removed;
      }
    }
    if (at.valid() && !before.isFirst()) {
      bool marked = TraceClass(trace) == kTraceMarkedLine;
      if (marked ? removed % 2 == 1 : removed % 2 == 0) {
        SetMark(before.step());
        ++markCount;
        if (!marked) SetTraceClass(trace, kTraceMarkedLine);
      }
    }
  }
  if (trace->end->traceCount != 1) {
    int parity = markCount % 2;
    if (parity < 0) parity = -parity;
    int p = TraceClass(trace) == kTraceMarkedLine ? parity : 1 - parity;
    int limit = ZoneLimit(trace->end);
    int length = 0, removed = 0;
    ChainPosition at = ChainLast(trace);
    for (; at.valid() && !at.isFirst(); at = ChainPrevious(at)) {
      length += StepLength(at.step());
      if (length > limit) break;
      if (StepMarked(at.step())) {
        ClearMark(at.step());
        ++removed;
      }
    }
    if (at.valid() && !at.isFirst() &&
        ((p == 1 && removed % 2 == 0) || (p == 0 && removed % 2 == 1))) {
      SetMark(at.step());
    }
  }
}

bool HoldsMark(const VrTrace* trace) {
  for (ChainPosition at = ChainStart(trace); at.valid(); at = ChainNext(at)) {
    if (StepMarked(at.step())) return true;
  }
  return false;
}

void FlagZones(VrTrace* trace) {
  if (TraceClass(trace) == kTraceMarkedLine && !HoldsMark(trace)) SetTraceClass(trace, kTraceArea);
  int traceClass = TraceClass(trace);
  if (traceClass != kTraceMarkedLine && traceClass != kTraceLine) return;
  int ordinal = 0;
  for (ChainPosition at = ChainNext(ChainStart(trace)); at.valid(); at = ChainNext(at)) {
    if (!StepMarked(at.step())) continue;
    ++ordinal;
    bool runStart = (ordinal % 2 == 1) == (traceClass == kTraceMarkedLine);
    if (runStart) {
      MarkRunStartZone(at.block, at.slot);
    } else {
      MarkRunEndZone(at.block, at.slot);
    }
  }
}

void AnalyseLargeTrace(VrTrace* trace, HistogramBin* histogram, int maxLineWidth,
                       bool otherWidths) {
  // Wider than 16 bits: two end widths of a huge blob must not wrap into a small sum.
  std::int32_t ends = std::int32_t{trace->start->value} + trace->end->value;
  if (ends >= 14 * trace->stepCount - 4 * trace->evenCount) {
    SetTraceClass(trace, kTraceArea);
    return;
  }
  int lo = 0, hi = 0;
  SetTraceClass(trace, kTraceMarkedLine);
  markCount = 0;
  if (!BandOf(histogram, CountBins(ChainStart(trace), -1, histogram), maxLineWidth, &lo, &hi)) {
    SetTraceClass(trace, kTraceArea);
    return;
  }
  std::vector<WidthRun> runs;
  FindWidthRuns(ChainStart(trace), 0, -1, lo, hi, runs);
  if (otherWidths) FindOtherWidthRuns(trace, histogram, maxLineWidth, runs);
  MarkWidthRuns(trace, runs);
  ClearJunctionZones(trace);
  FlagZones(trace);
}

}  // namespace

void MarkRunStartZone(ChainBlock* block, int slot) {
  ChainPosition mark{block, slot};
  int reach = StepDistance(mark.step());
  int widest = -1;
  for (ChainPosition at = ChainPrevious(mark); at.valid() && !at.isFirst() && !StepMarked(at.step());
       at = ChainPrevious(at)) {
    widest = std::max(widest, StepDistance(at.step()));
  }
  int length = 0;
  ChainPosition towards = mark;
  for (ChainPosition at = ChainPrevious(mark); at.valid(); towards = at, at = ChainPrevious(at)) {
    length += StepLength(towards.step());
    if (at.isFirst() || StepMarked(at.step())) break;
    if (StepDistance(at.step()) == widest || length > reach) break;
    SetFlag(at.step());
  }
}

void MarkRunEndZone(ChainBlock* block, int slot) {
  ChainPosition mark{block, slot};
  ChainPosition before = ChainPrevious(mark);
  int reach = before.valid() ? StepDistance(before.step()) : 0;
  int widest = StepDistance(mark.step());
  for (ChainPosition at = ChainNext(mark); at.valid() && !StepMarked(at.step()); at = ChainNext(at)) {
    widest = std::max(widest, StepDistance(at.step()));
  }
  if (StepDistance(mark.step()) == widest) return;
  SetFlag(mark.step());
  ChainPosition lastFlagged = mark;
  int length = 0;
  ChainPosition at = ChainNext(mark);
  for (; at.valid() && !StepMarked(at.step()); at = ChainNext(at)) {
    length += StepLength(at.step());
    if (StepDistance(at.step()) == widest || length > reach) return;
    SetFlag(at.step());
    lastFlagged = at;
  }
  // The widest pixel was never reached: the zone ends a step early.
  bool atOtherMark = at.valid();
  if (!atOtherMark || StepDistance(at.step()) != widest) ClearFlag(lastFlagged.step());
}

VrTraceSet* VrAnalyzer(VrTraceSet* traces, const vrRecogParam* param) {
  if (traces == nullptr || traces->firstTrace == nullptr) return traces;
  int columnSpan = traces->lastColumn - traces->firstColumn;
  int rowSpan = traces->lastRow - traces->firstRow;
  if (columnSpan < param->smallSpan && rowSpan < param->smallSpan) {
    for (VrTrace* t = traces->firstTrace; t != nullptr; t = t->next) SetTraceClass(t, kTraceLine);
    return traces;
  }
  if (columnSpan < kMediumSpan && rowSpan < kMediumSpan) {
    for (VrTrace* t = traces->firstTrace; t != nullptr; t = t->next) {
      std::int32_t reach = 10 * t->stepCount;
      bool line = t->start->value < reach && t->end->value < reach;
      SetTraceClass(t, line ? kTraceLine : kTraceArea);
    }
    return traces;
  }
  auto* histogram = static_cast<HistogramBin*>(
      JOV_callocOGMMBlock(kHistogramBins + 1, sizeof(HistogramBin)));
  if (histogram == nullptr) {
    Err_Log(kSource, __LINE__, kErrFatal, kErrCodeNoMemory, kNoMemory, nullptr, 0);
    return nullptr;
  }
  for (VrTrace* t = traces->firstTrace; t != nullptr; t = t->next) {
    AnalyseLargeTrace(t, histogram, param->maxLineWidth, param->kind == kRecogMap);
  }
  JOV_freeOGMMBlock(histogram);
  return traces;
}
