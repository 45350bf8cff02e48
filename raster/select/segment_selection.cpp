#include "raster/select/segment_selection.h"

#include <algorithm>
#include <cstdlib>

#include "raster/picture/booleans.h"
#include "raster/picture/mirror.h"
#include "raster/picture/row_access.h"
#include "raster/picture/sline.h"
#include "raster/select/segment_tracer.h"

namespace {

// The limit a branch must reach to count as a long stroke, and the tracers every switch starts
// from.
struct Segment {
  SegmentCall call;
  std::int32_t branchLength;
  SegmentTracer* upright;
  SegmentTracer* transposed;
};

enum class Mode { kMain, kExploration };
enum class Way { kBackward, kForward };

constexpr std::int32_t kFarDistance = 1000;
constexpr int kProbeRows = 5;

std::int32_t TraceSegmentDirection(Segment& segment, SegmentTracer** tracer, std::int32_t limit,
                                   Mode mode);

// The search is skipped for a black seed whose row's first run touching it starts at the
// picture's left edge: the seed is the start, as the search would find. A white seed beside such
// a run is left to the search, which starts on the run's nearest pixel; taken as the start, the
// white seed would meet no run across the stroke and select nothing.
bool QuickStart(SegmentTracer* tracer, std::int32_t x, std::int32_t y) {
  tracer->first = x;
  tracer->end = x + 1;
  tracer->row = y;
  tracer->previousEnd = 0;
  bool quick = false;
  if (ReadTracerRow(tracer) != 0) {
    const std::int32_t* run = tracer->current + tracer->cursor;
    quick = run[0] != kSlineEnd && run[0] <= tracer->previousEnd && run[1] > x;
    std::swap(tracer->current, tracer->previous);
  }
  tracer->current[0] = tracer->current[1] = kSlineEnd;
  tracer->previous[0] = tracer->previous[1] = kSlineEnd;
  tracer->cursor = 0;
  return quick;
}

// The tracer's current and previous run become the one-pixel run at the start pixel.
void StandOnStart(SegmentTracer* tracer, std::int32_t column, std::int32_t row) {
  tracer->first = tracer->previousFirst = column;
  tracer->end = tracer->previousEnd = column + 1;
  tracer->width = tracer->previousWidth = 1;
  tracer->row = row;
}

// Upright start tracer on the seed: the nearest black pixel of the search square becomes the
// tracer's one-pixel run.
bool FindSegmentStart(Segment& segment, SegmentTracer* tracer, std::int32_t x, std::int32_t y) {
  const SegmentCall& call = segment.call;
  const PixelWindow& w = call.window;
  const std::int32_t quarter = call.span / 4;
  const std::int32_t half = call.span / 2;
  const std::int32_t from = std::max(std::max(x - quarter, w.left) - half, w.left);
  const std::int32_t to = std::min(std::min(x + quarter, w.right) + half, w.right);
  const std::int32_t firstRow = std::max(y - quarter, w.top);
  const std::int32_t rows = std::min(2 * quarter, w.bottom - firstRow);
  std::int32_t best = kFarDistance;
  std::int32_t bestColumn = -1, bestRow = -1;
  std::int32_t* runs = tracer->current;
  for (std::int32_t row = firstRow; row < firstRow + rows; ++row) {
    GetSlineTPicture(call.source, std::uint32_t(row), runs, std::uint32_t(from), std::uint32_t(to),
                     nullptr);
    for (const std::int32_t* run = runs; run[0] != kSlineEnd; run += 2) {
      const std::int32_t column = run[1] - 1 <= x ? run[1] - 1 : std::max(run[0], x);
      const std::int32_t distance = std::abs(y - row) + std::abs(x - column);
      if (distance < best) {
        best = distance;
        bestColumn = column;
        bestRow = row;
      }
    }
  }
  runs[0] = runs[1] = kSlineEnd;
  if (bestColumn < 0) return false;
  StandOnStart(tracer, bestColumn, bestRow);
  return true;
}

// A tracer of the other orientation standing on the current run's crossing pixel (event 1: its
// last pixel, else its first), walking across the run it came along.
SegmentTracer* SwitchTracerOrientation(Segment& segment, SegmentTracer* tracer,
                                       std::int32_t event) {
  const std::int32_t span = segment.call.span;
  SegmentTracer* next;
  std::int32_t pixel, a, b;
  if (!tracer->transposed) {
    next = CopyTracer(segment.transposed);
    if (next == nullptr) return nullptr;
    const std::int32_t anchor = event == 1 ? tracer->end - 1 : tracer->first;
    if (MakeTracerWindow(next, anchor - span / 2, tracer->row - span / 2) == 0) {
      ReleaseTracer(next);
      return nullptr;
    }
    const std::int32_t ox = next->originColumn, oy = next->originRow;
    pixel = tracer->row - oy;
    next->restrictionFirstRow = tracer->previousFirst - ox;
    next->restrictionLastRow = tracer->previousEnd - ox - 1;
    a = tracer->first - ox;
    b = tracer->end - ox - 1;
  } else {
    next = CopyTracer(segment.upright);
    if (next == nullptr) return nullptr;
    const std::int32_t ox = tracer->originColumn, oy = tracer->originRow;
    pixel = ox + tracer->row;
    next->restrictionFirstRow = oy + tracer->previousFirst;
    next->restrictionLastRow = oy + tracer->previousEnd - 1;
    a = oy + tracer->first;
    b = oy + tracer->end - 1;
  }
  next->previousWidth = tracer->previousWidth;
  next->first = next->previousFirst = pixel;
  next->end = next->previousEnd = pixel + 1;
  next->width = 1;
  next->event = event;
  if (event == 1) {
    next->step = -1;
    next->row = b;
    next->farRow = a;
  } else {
    next->step = 1;
    next->row = a;
    next->farRow = b;
  }
  // Not back along the stroke it came from, on the rows of the run it left.
  if (tracer->step == 1) {
    next->restrictionFirstColumn = pixel;
    next->restrictionLastColumn = next->right;
  } else {
    next->restrictionFirstColumn = next->left;
    next->restrictionLastColumn = pixel;
  }
  return next;
}

// Walks back across the stroke just crossed; refuses the switch when the walk widens by more
// than twice the stroke's width, and accepts it only when the crossed stroke ends within reach.
int VerifyTracerSwitch(SegmentTracer* tracer) {
  const std::int32_t rows = std::abs(tracer->farRow - tracer->row) + 4;
  const std::int32_t bound = tracer->previousWidth * 2 <= 3 ? 3 : 2 * tracer->previousWidth;
  const std::int32_t b0 = tracer->first, e0 = tracer->end;
  std::int32_t f = b0, g = e0, leastF = f, greatestG = g;
  tracer->step = -tracer->step;
  std::int32_t walked = 0;
  int answer = -1;
  for (; walked < rows; ++walked) {
    if (ReadTracerRow(tracer) == 0 || TakeTracerRun(tracer) == 0) break;
    f += tracer->first - tracer->previousFirst;
    g += tracer->end - tracer->previousEnd;
    leastF = std::min(leastF, f);
    greatestG = std::max(greatestG, g);
    if (std::max(0, greatestG - e0) + std::max(0, b0 - leastF) > bound) {
      answer = 0;
      break;
    }
    tracer->row += tracer->step;
  }
  tracer->step = -tracer->step;
  tracer->row += tracer->step;
  if (answer == 0) return 0;
  return walked < rows ? 1 : 0;
}

std::int32_t ClassifyRunWidening(const Segment& segment, const SegmentTracer* tracer) {
  const std::int32_t bound = std::max(segment.branchLength, tracer->previousWidth);
  if (tracer->width - tracer->previousWidth <= bound) return 0;
  const bool left = tracer->first - tracer->previousFirst < -bound;
  const bool right = tracer->end - tracer->previousEnd > bound;
  if (left && right) return 3;
  if (right) return 2;
  if (left) return 1;
  return 0;
}

// Removes, from the cursor on, the runs that start at the given column.
void RemoveRunByFirst(SegmentTracer* tracer, std::int32_t first) {
  std::int32_t* list = tracer->current;
  std::int32_t write = tracer->cursor;
  for (std::int32_t read = tracer->cursor;; read += 2) {
    if (list[read] != first || list[read] == kSlineEnd) {
      list[write] = list[read];
      list[write + 1] = list[read + 1];
      write += 2;
    }
    if (list[read] == kSlineEnd) break;
  }
}

std::int32_t CountTouching(const std::int32_t* list, std::int32_t first, std::int32_t end) {
  std::int32_t count = 0;
  for (std::int32_t i = 0; list[i] != kSlineEnd; i += 2)
    if (RunsTouch(list[i], list[i + 1], first, end)) ++count;
  return count;
}

// Walks every branch leaving the tracer's position (forward: the runs of its row touching its
// previous run, the walked path first; backward: the other runs of the previous row touching
// its run). Answers how many reached the limit, -1 when memory ran out.
std::int32_t ExploreSegmentBranches(Segment& segment, SegmentTracer* tracer, std::int32_t limit,
                                    Mode mode, Way way) {
  SegmentTracer* branchStart = CopyTracer(tracer);
  if (branchStart == nullptr) return -1;
  if (way == Way::kBackward) {
    branchStart->step = -branchStart->step;
    branchStart->row -= tracer->step;
    branchStart->previousFirst = branchStart->first;
    branchStart->previousEnd = branchStart->end;
    branchStart->previousWidth = branchStart->width;
    if (ReadTracerRow(branchStart) == 0) {
      ReleaseTracer(branchStart);
      return 0;
    }
    RemoveRunByFirst(branchStart, tracer->previousFirst);
    if (TakeTracerRun(branchStart) == 0) {
      ReleaseTracer(branchStart);
      return 0;
    }
  }
  std::int32_t longBranches = 0;
  for (;;) {
    SegmentTracer* branch = CopyTracer(branchStart);
    if (branch == nullptr) {
      ReleaseTracer(branchStart);
      return -1;
    }
    if (mode == Mode::kMain) {
      if (PutTracerRun(branch) == 0) {
        ReleaseTracer(branch);
        ReleaseTracer(branchStart);
        return -1;
      }
    } else {
      branch->target = branch->transposed ? segment.call.transposedScratch : segment.call.scratch;
    }
    if (way == Way::kForward) {
      // The sibling runs are not seen as merging into this branch.
      std::int32_t* list = branch->current;
      std::int32_t write = 0;
      for (std::int32_t read = 0;; read += 2) {
        const bool sibling =
            list[read] != kSlineEnd && list[read] != branch->first &&
            RunsTouch(list[read], list[read + 1], branch->previousFirst, branch->previousEnd);
        if (!sibling) {
          list[write] = list[read];
          list[write + 1] = list[read + 1];
          write += 2;
        }
        if (list[read] == kSlineEnd) break;
      }
    }
    branch->row += branch->step;
    const std::int32_t reached = TraceSegmentDirection(segment, &branch, limit, mode);
    ReleaseTracer(branch);
    if (reached < 0) {
      ReleaseTracer(branchStart);
      return -1;
    }
    if (reached >= limit) ++longBranches;
    if (TakeTracerRun(branchStart) == 0) break;
  }
  ReleaseTracer(branchStart);
  return longBranches;
}

// Walks from the tracer's row on in its step direction. Main mode answers 0, or the limit when
// the walk ends at a junction; exploration mode answers the length explored. -1 when a run
// cannot be written. The tracer may be replaced by one of the other orientation.
std::int32_t TraceSegmentDirection(Segment& segment, SegmentTracer** tracerSlot, std::int32_t limit,
                                   Mode mode) {
  SegmentTracer* tracer = *tracerSlot;
  const std::int32_t b0 = tracer->first, e0 = tracer->end;
  std::int32_t f = b0, g = e0, leastF = f, greatestG = g, rows = 0, length = 0;
  for (;;) {
    tracer = *tracerSlot;
    if (ReadTracerRow(tracer) == 0) return segment.call.failed ? -1 : length;
    tracer->previousFirst = tracer->first;
    tracer->previousEnd = tracer->end;
    tracer->previousWidth = tracer->width;
    if (TakeTracerRun(tracer) == 0) return segment.call.failed ? -1 : length;
    if (TestTracerRun(tracer) == 1) return length;
    const std::int32_t event = ClassifyRunWidening(segment, tracer);
    if (mode == Mode::kExploration) {
      f += tracer->first - tracer->previousFirst;
      g += tracer->end - tracer->previousEnd;
      leastF = std::min(leastF, f);
      greatestG = std::max(greatestG, g);
      length = std::max(0, greatestG - e0) + std::max(0, b0 - leastF) + rows;
      if (length >= limit) return length;
      ++rows;
    } else if (event == 3) {
      return limit;
    } else if (event == 1 || event == 2) {
      SegmentTracer* next = SwitchTracerOrientation(segment, tracer, event);
      if (next != nullptr && ReadTracerRow(next) != 0 && TakeTracerRun(next) != 0 &&
          VerifyTracerSwitch(next) != 0 && StartTracerRow(next) != 0) {
        ReleaseTracer(tracer);
        *tracerSlot = next;
        continue;
      }
      ReleaseTracer(next);
      return segment.call.failed ? -1 : length;
    }
    std::int32_t branches = 0;
    const bool merge = CountTouching(tracer->previous, tracer->first, tracer->end) >= 2;
    if (merge) {
      branches = ExploreSegmentBranches(segment, tracer, limit - length, Mode::kExploration,
                                        Way::kBackward);
      if (branches < 0) return -1;
      if (branches > 1) return limit;
    }
    const std::int32_t* next = tracer->current + tracer->cursor;
    const bool fork = next[0] != kSlineEnd && next[0] <= tracer->previousEnd;
    if (branches == 1 || fork) {
      const std::int32_t more = ExploreSegmentBranches(segment, tracer, limit - length,
                                                       Mode::kExploration, Way::kForward);
      if (more < 0) return -1;
      branches += more;
      if (branches > 1) return limit;
    }
    if (mode == Mode::kExploration && branches > 0) return limit;
    if (mode == Mode::kMain && branches == 1) {
      if (merge &&
          ExploreSegmentBranches(segment, tracer, limit, Mode::kMain, Way::kBackward) < 0) {
        return -1;
      }
      if (fork) {
        return ExploreSegmentBranches(segment, tracer, limit, Mode::kMain, Way::kForward) < 0
                   ? -1
                   : length;
      }
    }
    if (PutTracerRun(tracer) == 0) return -1;
    tracer->row += tracer->step;
  }
}

// The probe extent of a tracer in one direction: the runs of up to five rows that hang together
// with its start run.
void ProbeTracerExtent(SegmentTracer* tracer, std::int32_t direction, std::int32_t* least,
                       std::int32_t* greatest) {
  SegmentTracer* probe = CopyTracer(tracer);
  if (probe == nullptr) return;
  std::int32_t referenceEnd = tracer->previousEnd;
  for (int i = 0; i < kProbeRows; ++i) {
    probe->row += direction;
    if (!TracerRowInRange(probe, probe->row)) break;
    ReadTracerRowInto(probe, probe->row, probe->current);
    SetTracerCursor(probe);
    const std::int32_t* run = probe->current + probe->cursor;
    if (run[0] == kSlineEnd) break;
    *least = std::min(*least, run[0]);
    *greatest = std::max(*greatest, run[1]);
    referenceEnd = run[1];
    for (run += 2; run[0] != kSlineEnd && run[0] <= referenceEnd; run += 2) {
      *least = std::min(*least, run[0]);
      *greatest = std::max(*greatest, run[1]);
      referenceEnd = run[1];
    }
  }
  ReleaseTracer(probe);
}

std::int32_t ProbeWidth(SegmentTracer* tracer) {
  std::int32_t least = tracer->first, greatest = tracer->end;
  ProbeTracerExtent(tracer, -1, &least, &greatest);
  ProbeTracerExtent(tracer, 1, &least, &greatest);
  return greatest - least;
}

int TraceSegment(Segment& segment, SegmentTracer* chosen) {
  SegmentTracer* walker = CopyTracer(chosen);
  if (walker == nullptr) return 0;
  if (PutTracerRun(walker) == 0) return 0;
  walker->step = -1;
  walker->row -= 1;
  if (TraceSegmentDirection(segment, &walker, segment.branchLength, Mode::kMain) < 0) return 0;
  ReleaseTracer(walker);
  walker = CopyTracer(chosen);
  if (walker == nullptr) return 0;
  if (chosen->transposed &&
      MakeTracerWindow(walker, chosen->originColumn, chosen->originRow) == 0) {
    return 0;
  }
  walker->step = 1;
  walker->row += 1;
  if (TraceSegmentDirection(segment, &walker, segment.branchLength, Mode::kMain) < 0) return 0;
  ReleaseTracer(walker);
  return segment.call.failed ? 0 : 1;
}

PixelWindow ClipToPicture(PixelWindow window, const TPicture* picture) {
  window.left = std::max(window.left, 0);
  window.top = std::max(window.top, 0);
  window.right =
      std::int32_t(std::min<std::int64_t>(window.right, std::int64_t(picture->columns) - 1));
  window.bottom =
      std::int32_t(std::min<std::int64_t>(window.bottom, std::int64_t(picture->rows) - 1));
  return window;
}

int Select(Segment& segment, std::int32_t x, std::int32_t y) {
  SegmentCall& call = segment.call;
  SegmentTracer* upright = NewTracer(&call);
  SegmentTracer* transposed = NewTracer(&call);
  if (upright == nullptr || transposed == nullptr) return 0;
  upright->picture = call.source;
  upright->target = call.target;
  upright->left = call.window.left;
  upright->top = call.window.top;
  upright->right = call.window.right;
  upright->bottom = call.window.bottom;
  upright->step = 1;
  transposed->target = call.transposedTarget;
  transposed->transposed = true;
  transposed->right = transposed->bottom = call.span;
  transposed->step = 1;
  segment.upright = upright;
  segment.transposed = transposed;
  if (QuickStart(upright, x, y))
    StandOnStart(upright, x, y);
  else if (!FindSegmentStart(segment, upright, x, y))
    return 0;
  SegmentTracer* across = SwitchTracerOrientation(segment, upright, 0);
  if (across == nullptr) return 0;
  across->restrictionFirstRow = across->restrictionLastRow = -1;
  if (StartTracerRow(upright) == 0 || StartTracerRow(across) == 0) return 0;
  SegmentTracer* chosen = ProbeWidth(across) < ProbeWidth(upright) ? across : upright;
  if (call.failed || TraceSegment(segment, chosen) == 0) return 0;
  if (MirrorDiagonalTPicture(call.transposedTarget) == 0 ||
      TPictureOrTPicture(call.target, call.transposedTarget, 1) == 0) {
    return 0;
  }
  return 1;
}

}  // namespace

int SelectSegmentTPicture(TPicture* source, TPicture* target, PixelWindow window,
                          std::int32_t seedColumn, std::int32_t seedRow) {
  window = ClipToPicture(window, source);
  if (seedColumn < window.left || seedColumn > window.right - 1 || seedRow < window.top ||
      seedRow > window.bottom) {
    return 0;
  }
  const std::int32_t dpi =
      source->rowDpi >= 1.0f ? std::int32_t(std::min(source->rowDpi, 1.0e6f)) : kSegmentDefaultDpi;
  const std::int32_t span = std::min({dpi, window.right - window.left, window.bottom - window.top});
  if (span / 4 == 0) return 0;
  Segment segment{};
  segment.branchLength = dpi / 10 > span / 2 ? span / 2 : dpi / 10;
  int answer = 0;
  if (InitSegmentCall(&segment.call, source, target, window, span))
    answer = Select(segment, seedColumn, seedRow);
  ReleaseSegmentCall(&segment.call);
  return answer;
}
