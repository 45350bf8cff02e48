/*
 * Reads a thinned frame row by row and builds a graph of vertices and traces from its skeleton
 * pixels. Run keeps three rows in hand, and TraceRun decides from the rows above and below where
 * vertices go and which steps enter or cross a run. Cell states carry the result from one row to
 * the next: a step leaving a vertex opens a trace, and a step leaving a traced cell extends that
 * cell's trace. Once the rows are used up, PruneSpurs removes short free ends, and JoinTraces then
 * merges the traces that meet at two-way vertices. A failed allocation sets failed_, which stops
 * the work and leads to Fail.
 */
#include "raster/cr2vlib/tracer.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "raster/cr2vlib/error_log.h"
#include "raster/picture/ogmm.h"

namespace {

constexpr const char* kSource = "cr2vlib\\source\\vrtracer";
constexpr const char* kNoMemory = "VrTracer - Insufficient memory";
constexpr std::uint16_t kWorkBits = 0x3FF;
constexpr std::uint16_t kLostSpur = 0x1;

enum CellState : std::uint8_t { kNoPixel = 0, kPlain = 1, kVertexCell = 2, kTraced = 3 };

// One skeleton pixel of a row in hand. The distance stays with the cell whatever its state.
struct Cell {
  CellState state;
  std::int16_t distance;
  VrVertex* vertex;
  VrTrace* trace;
};

struct SkeletonRun {
  std::uint16_t first, last;
  Cell* cell;  // the cell of the first column
};

// Closes a run list in place of a stored count, so no real run may start at this column.
constexpr std::uint16_t kRunListEnd = 0xFFFF;

// A row in hand: its cells by column (index 0 = the frame's first column) and its skeleton runs.
struct RowInHand {
  Cell* cells;
  SkeletonRun* runs;
};

template <typename T>
T* TakeZeroed(std::uint32_t count = 1) {
  return static_cast<T*>(JOV_callocOGMMBlock(count, sizeof(T)));
}

class Tracer {
 public:
  explicit Tracer(VrFrame* frame) : frame_(frame) {}
  VrTraceSet* Run();

 private:
  bool TakeWorkArrays();
  void LoadRow(RowInHand& row, FrameRecd* record);
  void ClearRow(RowInHand& row);
  void TraceRow(int y);
  void TraceRun(const SkeletonRun& run, int y);
  Cell* CellAt(const RowInHand& row, int column) const;
  bool Present(const RowInHand& row, int column) const { return CellAt(row, column) != nullptr; }
  void MakeVertex(int column, int y);
  void TraceStep(Cell* source, Cell* target, int code);
  void Link(const RowInHand& from, int fromColumn, int toColumn, int code) {
    TraceStep(CellAt(from, fromColumn), CellAt(current_, toColumn), code);
  }
  void PruneSpurs(const VrTraceSet* set);
  void JoinTraces();
  void Merge(VrTrace** collected, int count, VrVertex* start);
  bool AppendStep(VrTrace* trace, int code, int value);
  VrTrace* NewTrace(bool atHead);
  void ReleaseTrace(VrTrace* trace);
  void ReleaseFrame();
  VrTraceSet* Fail();

  VrFrame* frame_;
  int width_ = 0;
  bool failed_ = false;
  VrTrace* firstTrace_ = nullptr;
  VrTrace* lastTrace_ = nullptr;
  VrVertex* firstVertex_ = nullptr;
  VrVertex* lastVertex_ = nullptr;
  RowInHand above_{}, current_{}, below_{};
  void* work_[6] = {};
};

// The row arrays die with the object, so they are direct blocks: freed, they go back to the heap
// for the next object instead of staying in the pool's chunks until the run ends.
bool Tracer::TakeWorkArrays() {
  // Runs are separated by at least one empty column, so width + 1 entries also leave room for the
  // end mark: a width of 5 gives at most three runs and the mark, a width of 1 one run and the
  // mark.
  std::uint32_t entries = std::uint32_t(width_) + 1;
  for (int k = 0; k < 3; ++k) work_[k] = JOV_callocOGMM(entries, sizeof(Cell));
  for (int k = 3; k < 6; ++k) work_[k] = JOV_callocOGMM(entries, sizeof(SkeletonRun));
  // The check waits until the six requests are made; Fail releases those that succeeded.
  for (void* array : work_) {
    if (array == nullptr) return false;
  }
  RowInHand* rows[3] = {&above_, &current_, &below_};
  for (int k = 0; k < 3; ++k) {
    rows[k]->cells = static_cast<Cell*>(work_[k]);
    rows[k]->runs = static_cast<SkeletonRun*>(work_[k + 3]);
    rows[k]->runs[0] = SkeletonRun{kRunListEnd, kRunListEnd, nullptr};
  }
  return true;
}

Cell* Tracer::CellAt(const RowInHand& row, int column) const {
  // Columns outside the frame count as empty, so TraceRun can ask for p - 1 and s + 1 at the
  // frame's edges without a test of its own.
  int index = column - frame_->firstColumn;
  if (index < 0 || index >= width_) return nullptr;
  Cell* cell = &row.cells[index];
  return cell->state == kNoPixel ? nullptr : cell;
}

void Tracer::ClearRow(RowInHand& row) {
  // Only cells named by the run list are reset, so the list must still describe the old row at
  // this point. Rolling the rows keeps this true because cells and runs move together.
  for (SkeletonRun* run = row.runs; run->first != kRunListEnd; ++run) {
    for (int k = 0; k <= run->last - run->first; ++k) run->cell[k] = Cell{};
  }
  row.runs[0] = SkeletonRun{kRunListEnd, kRunListEnd, nullptr};
}

// Splits each frame run into runs of skeleton pixels, gives them plain cells and releases the
// run's value array: the row is read once.
void Tracer::LoadRow(RowInHand& row, FrameRecd* record) {
  ClearRow(row);
  if (record == nullptr) return;
  int count = 0;
  ForEachFrameSlot(record, [&](FrameRunSlot& slot) {
    if (slot.length == 0 || slot.values == nullptr) return;
    for (int k = 0; k < slot.length; ++k) {
      // Only positive values are skeleton pixels. AppendStep depends on this, because a zero value
      // marks a free chain slot.
      if (slot.values[k] <= 0) continue;
      int column = slot.first + k;
      Cell* cell = &row.cells[column - frame_->firstColumn];
      *cell = Cell{kPlain, slot.values[k], nullptr, nullptr};
      // Runs that touch across two frame slots become one: a slot ending at column 7 and the next
      // starting at 8 give a single run. This needs the slots to come in column order.
      if (count > 0 && row.runs[count - 1].last + 1 == column) {
        row.runs[count - 1].last = std::uint16_t(column);
      } else {
        row.runs[count++] = SkeletonRun{std::uint16_t(column), std::uint16_t(column), cell};
      }
    }
    JOV_freeOGMM(slot.values);
    slot.values = nullptr;
  });
  row.runs[count] = SkeletonRun{kRunListEnd, kRunListEnd, nullptr};
}

void Tracer::MakeVertex(int column, int y) {
  Cell* cell = CellAt(current_, column);
  // Only a plain cell can become a vertex. A repeated call for the same pixel is therefore
  // harmless, but the call must come before the first step into the pixel, since a traced cell
  // stays traced.
  if (failed_ || cell == nullptr || cell->state != kPlain) return;
  VrVertex* vertex = TakeZeroed<VrVertex>();
  if (vertex == nullptr) {
    failed_ = true;
    return;
  }
  vertex->x = column;
  vertex->y = y;
  vertex->value = cell->distance;
  vertex->previous = lastVertex_;
  if (lastVertex_ == nullptr) {
    firstVertex_ = vertex;
  } else {
    lastVertex_->next = vertex;
  }
  lastVertex_ = vertex;
  cell->state = kVertexCell;
  cell->vertex = vertex;
}

void Attach(VrVertex* vertex, VrTrace* trace) {
  // A skeleton pixel has at most eight neighbours, so a vertex never fills its slots.
  if (vertex->traceCount < kVertexSlots - 1) vertex->traces[vertex->traceCount++] = trace;
}

// The trace and its first block are obtained together or not at all, so a listed trace has a block
// to append to. Merged traces go to the head, behind the walk in JoinTraces, so that they are not
// visited again.
VrTrace* Tracer::NewTrace(bool atHead) {
  VrTrace* trace = TakeZeroed<VrTrace>();
  ChainBlock* block = trace != nullptr ? TakeZeroed<ChainBlock>() : nullptr;
  if (block == nullptr) {
    if (trace != nullptr) JOV_freeOGMMBlock(trace);
    failed_ = true;
    return nullptr;
  }
  trace->firstBlock = trace->lastBlock = block;
  if (atHead) {
    trace->next = firstTrace_;
    if (firstTrace_ != nullptr) firstTrace_->previous = trace;
    firstTrace_ = trace;
    if (lastTrace_ == nullptr) lastTrace_ = trace;
  } else {
    trace->previous = lastTrace_;
    if (lastTrace_ == nullptr) {
      firstTrace_ = trace;
    } else {
      lastTrace_->next = trace;
    }
    lastTrace_ = trace;
  }
  return trace;
}

// The first zero value in the last block is the next free place. With 18 places per block, the
// opening entry and 17 steps fill the first block, and the 18th step starts a second one. A new
// block receives its step at once, so only the last block can be partly filled.
bool Tracer::AppendStep(VrTrace* trace, int code, int value) {
  ChainBlock* block = trace->lastBlock;
  int slot = 0;
  while (slot < kChainStepsPerBlock && block->steps[slot].value != 0) ++slot;
  if (slot == kChainStepsPerBlock) {
    ChainBlock* added = TakeZeroed<ChainBlock>();
    if (added == nullptr) {
      failed_ = true;
      return false;
    }
    added->previous = block;
    block->next = added;
    trace->lastBlock = block = added;
    slot = 0;
  }
  block->steps[slot] = ChainStep{std::int16_t(code), std::int16_t(value)};
  return true;
}

void Tracer::TraceStep(Cell* source, Cell* target, int code) {
  if (failed_ || source == nullptr || target == nullptr) return;
  VrTrace* trace = nullptr;
  // A vertex opens a new trace for a step leaving it, and the opening entry holds the vertex's own
  // value with code -1. If the trace later ends at the same vertex, it is attached there a second
  // time.
  if (source->state == kVertexCell) {
    trace = NewTrace(false);
    if (trace == nullptr) return;
    trace->start = source->vertex;
    Attach(source->vertex, trace);
    if (!AppendStep(trace, -1, source->vertex->value)) return;
  } else if (source->state == kTraced) {
    trace = source->trace;
  } else {
    return;  // the case tables never step from a pixel nobody reached
  }
  ++trace->stepCount;
  // Even codes are the horizontal and vertical steps, odd ones the diagonals; PruneSpurs needs the
  // two apart to weigh a trace.
  if (code % 2 == 0) ++trace->evenCount;
  int value;
  if (target->state == kVertexCell) {
    trace->end = target->vertex;
    Attach(target->vertex, trace);
    value = target->vertex->value;
  } else {
    // The pixel now belongs to this trace, so a later step out of it continues the same chain. A
    // trace that never reaches a vertex keeps a null end and is passed over when pruning and
    // joining.
    value = target->distance;
    target->state = kTraced;
    target->trace = trace;
  }
  AppendStep(trace, code, value);
}

// The decisions for one skeleton run [P, S] of row y, from its neighbours in the rows above and
// below: where vertices go and which steps enter and cross the run.
void Tracer::TraceRun(const SkeletonRun& run, int y) {
  // Steps come only from the row above or from within the run. Pixels below affect where vertices
  // go, but they are linked when their own row becomes the current one. A vertex must be made
  // before any step enters its pixel, and the pixel a walk starts from must already be a vertex or
  // traced, or TraceStep ignores the step.
  const int p = run.first, s = run.last;
  auto leftmost = [&](const RowInHand& row) {
    for (int x = p; x <= s; ++x) {
      if (Present(row, x)) return x;
    }
    return -1;
  };
  const bool ul = Present(above_, p - 1), ur = Present(above_, s + 1);
  const bool dl = Present(below_, p - 1), dr = Present(below_, s + 1);
  const int uColumn = leftmost(above_);
  const bool u = uColumn >= 0, d = leftmost(below_) >= 0;

  if (p == s) {
    // Two diagonal arrivals with nothing straight above meet in this pixel, so both traces end at
    // a vertex here.
    if (ul && ur && !u) {
      MakeVertex(p, y);
      Link(above_, p - 1, p, 1);
      Link(above_, p + 1, p, 3);
    } else if (!ul && !u && !ur) {
      MakeVertex(p, y);
    } else {
      // With a pixel above, a vertex is needed only where the line stops or forks to both lower
      // diagonals. Otherwise the pixel stays plain and the step from above carries its trace
      // through.
      if ((!dl && !d && !dr) || (dl && dr && !d)) MakeVertex(p, y);
      // When the pixel straight above exists, its horizontal neighbours are already linked to it
      // by their own row, so a diagonal step as well would add a false small loop.
      if (u) {
        Link(above_, p, p, 2);
      } else if (ul) {
        Link(above_, p - 1, p, 1);
      } else {
        Link(above_, p + 1, p, 3);
      }
    }
    return;
  }

  // The run has a pixel directly above or below, and is walked from p to s. With p = 3, s = 6, a
  // single pixel above at 5 and no other neighbours, vertices go to 3, 5 and 6; the trace from
  // above and the one from 3 end at 5, and a new one runs from 5 to 6.
  if (u || d) {
    if (Present(above_, p)) {
      MakeVertex(p, y);
      Link(above_, p, p, 2);
    } else if (Present(below_, p)) {
      MakeVertex(p, y);
      if (ul) Link(above_, p - 1, p, 1);
    } else if (ul && dl) {
      MakeVertex(p, y);
      Link(above_, p - 1, p, 1);
    } else if (ul) {
      // Only here does p go without a vertex: the trace from the upper left simply goes on along
      // the run. In the last case p becomes a vertex because the eastward walk needs a source.
      Link(above_, p - 1, p, 1);
    } else {
      MakeVertex(p, y);
    }
    if (Present(above_, s)) {
      // The step from above into s is left to the loop below, which also covers j = s.
      MakeVertex(s, y);
    } else if (Present(below_, s)) {
      MakeVertex(s, y);
      if (ur) Link(above_, s + 1, s, 3);
    } else if (ur && dr) {
      MakeVertex(s, y);
      Link(above_, s + 1, s, 3);
    } else if (!ur && !dr) {
      MakeVertex(s, y);
    } else if (ur) {
      // The walk also arrives at s, so a trace from the upper right has to end there. With only a
      // lower right neighbour none of these cases applies, and the trace leaves the run without a
      // vertex.
      MakeVertex(s, y);
      Link(above_, s + 1, s, 3);
    }
    for (int j = p + 1; j <= s; ++j) {
      if (Present(above_, j)) {
        MakeVertex(j, y);
        Link(above_, j, j, 2);
      } else if (Present(below_, j)) {
        MakeVertex(j, y);
      }
      Link(current_, j - 1, j, 0);
    }
    return;
  }

  // The run now touches other rows only diagonally past its ends. An end becomes a vertex if it
  // has no outer neighbour or two of them. The last condition covers a run whose two outer
  // neighbours lie on the same side: a trough gets its vertex at p, an arch at s.
  if ((!ul && !dl) || (ul && dl) || (ul && ur && !dl && !dr)) MakeVertex(p, y);
  if ((!ur && !dr) || (ur && dr) || (dl && dr && !ul && !ur)) MakeVertex(s, y);
  // The walk must start at an end that is a vertex or was just entered from above. With only an
  // upper right and a lower left neighbour, p = 4 and s = 6, the trace enters 6 with code 3, takes
  // two steps of code 4 and leaves downwards from 4, with no vertex at all.
  bool westwards;
  if (!ul && !ur) {
    westwards = dl;
  } else if (!ul) {
    Link(above_, s + 1, s, 3);
    westwards = true;
  } else {
    Link(above_, p - 1, p, 1);
    if (ur) Link(above_, s + 1, s, 3);
    westwards = ur && !dr;
  }
  if (westwards) {
    for (int j = s; j > p; --j) Link(current_, j, j - 1, 4);
  } else {
    for (int j = p; j < s; ++j) Link(current_, j, j + 1, 0);
  }
}

void Tracer::TraceRow(int y) {
  for (const SkeletonRun* run = current_.runs; run->first != kRunListEnd && !failed_; ++run) {
    TraceRun(*run, y);
  }
}

// Vertices are not touched, so where they live on, DetachTrace or Replace must already have taken
// the trace out of their slots.
void Tracer::ReleaseTrace(VrTrace* trace) {
  if (trace->previous != nullptr) {
    trace->previous->next = trace->next;
  } else {
    firstTrace_ = trace->next;
  }
  if (trace->next != nullptr) {
    trace->next->previous = trace->previous;
  } else {
    lastTrace_ = trace->previous;
  }
  for (ChainBlock* block = trace->firstBlock; block != nullptr;) {
    ChainBlock* next = block->next;
    JOV_freeOGMMBlock(block);
    block = next;
  }
  JOV_freeOGMMBlock(trace);
}

void Tracer::PruneSpurs(const VrTraceSet* set) {
  const bool small = set->lastColumn - set->firstColumn < 50 && set->lastRow - set->firstRow < 50;
  const int limit = small ? 10 : 20;
  // A vertex that has lost a spur no longer counts as a free end. Together with the count tests
  // this keeps the last trace of a junction whose other spurs have gone.
  auto freeEnd = [](const VrVertex* v) { return v->traceCount == 1 && (v->flags & kWorkBits) == 0; };
  for (VrTrace* trace = firstTrace_; trace != nullptr;) {
    VrTrace* next = trace->next;
    VrVertex* a = trace->start;
    VrVertex* b = trace->end;
    if (a != nullptr && b != nullptr &&
        ((freeEnd(a) && b->traceCount != 1) || (freeEnd(b) && a->traceCount != 1))) {
      // Diagonal steps weigh 14 and straight ones 10, less the difference between the end values.
      // Three steps, two of them straight, give 42 - 8 = 34; with end values 15 apart the length
      // is 19, which is pruned under the limit of 20 but kept under 10.
      int length = 14 * trace->stepCount - 4 * trace->evenCount - std::abs(a->value - b->value);
      if (length <= limit) {
        // The marks are set before detaching, because DetachTrace may release either vertex.
        for (VrVertex* v : {a, b}) v->flags = std::uint16_t((v->flags & ~kWorkBits) | kLostSpur);
        VrVertex* head = firstVertex_;
        DetachTrace(trace, &head);
        firstVertex_ = head;
        ReleaseTrace(trace);
      }
    }
    trace = next;
  }
  // DetachTrace maintains only the head of the vertex list, so the tail is found again here.
  lastVertex_ = nullptr;
  for (VrVertex* v = firstVertex_; v != nullptr; v = v->next) lastVertex_ = v;
}

// The far vertex of a trace entered at `from`.
VrVertex* FarVertex(const VrTrace* trace, const VrVertex* from) {
  return trace->start == from ? trace->end : trace->start;
}

// The trace of a two-way vertex that is not `from`.
VrTrace* OtherTrace(const VrVertex* vertex, const VrTrace* from) {
  // On a closed loop's vertex both slots hold the same trace, so this returns `from` itself; the
  // callers stop when they get their starting trace back.
  return vertex->traces[0] != from ? vertex->traces[0] : vertex->traces[1];
}

void Replace(VrVertex* vertex, const VrTrace* old, VrTrace* by) {
  for (int k = 0; k < vertex->traceCount; ++k) {
    if (vertex->traces[k] == old) {
      vertex->traces[k] = by;
      return;
    }
  }
}

// The steps of a chain after its opening one, visited last to first with the value of the step
// before each.
template <typename Visit>
void ForEachStepBackwards(const VrTrace* trace, Visit visit) {
  // Reversing a step needs the value of the pixel it came from, which is stored one entry earlier,
  // possibly as the last entry of the previous block.
  const ChainBlock* block = trace->lastBlock;
  int slot = kChainStepsPerBlock - 1;
  while (slot >= 0 && block->steps[slot].value == 0) --slot;
  for (;;) {
    const ChainBlock* before = block;
    int beforeSlot = slot - 1;
    if (beforeSlot < 0) {
      before = block->previous;
      beforeSlot = kChainStepsPerBlock - 1;
      if (before == nullptr) return;  // the opening step
    }
    visit(block->steps[slot], before->steps[beforeSlot].value);
    block = before;
    slot = beforeSlot;
  }
}

void Tracer::Merge(VrTrace** collected, int count, VrVertex* start) {
  VrTrace* merged = NewTrace(true);
  if (merged == nullptr) return;
  merged->start = start;
  // Handing over the end slots before the pieces are detached keeps both end vertices alive,
  // because DetachTrace no longer finds the pieces there. The vertices in between lose both their
  // traces and are released.
  Replace(start, collected[0], merged);
  if (!AppendStep(merged, -1, start->value)) return;
  VrVertex* at = start;
  for (int k = 0; k < count; ++k) {
    VrTrace* piece = collected[k];
    merged->stepCount += piece->stepCount;
    merged->evenCount += piece->evenCount;
    if (piece->start == at) {
      bool opening = true;
      for (const ChainBlock* block = piece->firstBlock; block != nullptr; block = block->next) {
        for (const ChainStep& step : block->steps) {
          if (step.value == 0) break;
          // The opening entry of a piece repeats the pixel the merged chain has already reached,
          // so it is skipped.
          if (!opening && !AppendStep(merged, step.code, step.value)) return;
          opening = false;
        }
      }
      at = piece->end;
    } else {
      bool ok = true;
      ForEachStepBackwards(piece, [&](const ChainStep& step, int valueBefore) {
        // A piece entered at its end is turned round. If it opens with value 5 and takes a step of
        // code 1 to a pixel of value 7, the reversed step has code 5 and value 5.
        if (ok) ok = AppendStep(merged, (step.code + 4) % 8, valueBefore);
      });
      if (!ok) return;
      at = piece->start;
    }
  }
  merged->end = at;
  // If the pieces close a ring, this is the start vertex again. Its two slots held the first and
  // last pieces, so it now holds the merged trace twice, as a closed loop's vertex does.
  Replace(at, collected[count - 1], merged);
}

void Tracer::JoinTraces() {
  int traceCount = 0;
  for (VrTrace* t = firstTrace_; t != nullptr; t = t->next) ++traceCount;
  if (traceCount == 0) return;
  auto** collected = static_cast<VrTrace**>(
      JOV_allocOGMMBlock(std::uint32_t(traceCount + 1) * sizeof(VrTrace*)));
  if (collected == nullptr) {
    failed_ = true;
    return;
  }
  for (VrTrace* trace = firstTrace_; trace != nullptr && !failed_;) {
    VrTrace* next = trace->next;
    if (trace->start == nullptr || trace->end == nullptr) {
      trace = next;
      continue;
    }
    int count = 0;
    VrVertex* v = trace->start;
    const VrTrace* from = trace;
    // Walks back from the start while vertices are two-way, stopping at an unfinished trace or on
    // coming round to the first one.
    while (v->traceCount == 2 && count < traceCount) {
      VrTrace* x = OtherTrace(v, from);
      if (x == trace || x->end == nullptr) break;
      collected[count++] = x;
      v = FarVertex(x, v);
      from = x;
    }
    // Pieces were gathered moving away from the trace, so reversing them gives the order from v
    // towards it, as Merge expects.
    std::reverse(collected, collected + count);
    collected[count++] = trace;
    // If the backward walk came round to the trace's own end, the ring is complete, and a second
    // walk would collect the same pieces again.
    if (trace->end != v) {
      VrVertex* w = trace->end;
      from = trace;
      while (w->traceCount == 2 && count < traceCount) {
        VrTrace* y = OtherTrace(w, from);
        if (y == trace || y->end == nullptr) break;
        collected[count++] = y;
        w = FarVertex(y, w);
        from = y;
      }
    }
    if (count > 1) {
      // The order matters: Merge reads the pieces, `next` is then moved past them while their
      // links are still valid, and only after that are they released.
      Merge(collected, count, v);
      if (failed_) break;
      auto isCollected = [&](const VrTrace* t) {
        return std::find(collected, collected + count, t) != collected + count;
      };
      while (next != nullptr && isCollected(next)) next = next->next;
      for (int k = 0; k < count; ++k) {
        VrVertex* head = firstVertex_;
        DetachTrace(collected[k], &head);
        firstVertex_ = head;
        ReleaseTrace(collected[k]);
      }
    }
    trace = next;
  }
  JOV_freeOGMMBlock(collected);
}

void Tracer::ReleaseFrame() {
  if (frame_ == nullptr) return;
  VrFreeFrame(frame_);
  frame_ = nullptr;
}

// Expects the caller to have released the trace set. Traces can go without being detached, since
// the whole vertex list is released right after them.
VrTraceSet* Tracer::Fail() {
  for (void* array : work_) {
    if (array != nullptr) JOV_freeOGMM(array);
  }
  while (firstTrace_ != nullptr) ReleaseTrace(firstTrace_);
  for (VrVertex* v = firstVertex_; v != nullptr;) {
    VrVertex* next = v->next;
    JOV_freeOGMMBlock(v);
    v = next;
  }
  firstVertex_ = lastVertex_ = nullptr;
  ReleaseFrame();
  Err_Log(kSource, __LINE__, kErrFatal, kErrCodeNoMemory, kNoMemory, nullptr, 0);
  return nullptr;
}

VrTraceSet* Tracer::Run() {
  auto* set = TakeZeroed<VrTraceSet>();
  if (set == nullptr) return Fail();
  set->pixelCount = std::uint32_t(frame_->pixelCount);
  set->firstColumn = frame_->firstColumn;
  set->lastColumn = frame_->lastColumn;
  set->firstRow = frame_->firstRow;
  set->lastRow = frame_->lastRow;
  width_ = frame_->lastColumn - frame_->firstColumn + 1;
  if (!TakeWorkArrays()) {
    JOV_freeOGMMBlock(set);
    return Fail();
  }
  FrameRecd* record = frame_->firstRecord;
  LoadRow(current_, record);
  LoadRow(below_, record != nullptr ? record->next : nullptr);
  // Row numbers come from counting records, so the records must follow one another without a gap
  // from firstRow on.
  for (int y = frame_->firstRow; record != nullptr; ++y) {
    TraceRow(y);
    if (failed_) {
      JOV_freeOGMMBlock(set);
      return Fail();
    }
    // The row is read: its record goes, and the rows roll on.
    FrameRecd* next = record->next;
    // The frame lets go of the record before it is released, so a later Fail can free the frame
    // without meeting it again.
    frame_->firstRecord = next;
    if (next != nullptr) {
      next->previous = nullptr;
    } else {
      frame_->lastRecord = nullptr;
    }
    VrFreeFrameRecd(record);
    record = next;
    // The oldest row's arrays are reused for the row coming in; LoadRow clears them through their
    // run list first.
    RowInHand spare = above_;
    above_ = current_;
    current_ = below_;
    below_ = spare;
    LoadRow(below_, record != nullptr ? record->next : nullptr);
  }
  for (void*& array : work_) {
    JOV_freeOGMM(array);
    // Pruning and joining can still end in Fail, which skips null entries and so does not free
    // these arrays twice.
    array = nullptr;
  }
  ReleaseFrame();
  PruneSpurs(set);
  JoinTraces();
  if (failed_) {
    JOV_freeOGMMBlock(set);
    return Fail();
  }
  set->firstTrace = firstTrace_;
  set->firstVertex = firstVertex_;
  return set;
}

}  // namespace

// A loop's vertex holds the trace twice; the first visit takes out one entry and the second the
// other, after which an empty vertex is released. A vertex that does not hold the trace is left
// alone.
void DetachTrace(VrTrace* trace, VrVertex** firstVertex) {
  bool startReleased = false;
  for (VrVertex* vertex : {trace->start, trace->end}) {
    // A loop's vertex is visited twice; once released it is gone.
    if (vertex == nullptr || (startReleased && vertex == trace->start)) continue;
    int k = 0;
    while (k < vertex->traceCount && vertex->traces[k] != trace) ++k;
    if (k == vertex->traceCount) continue;
    // Later entries move down to keep the slots compact, which OtherTrace relies on when it reads
    // slots 0 and 1.
    for (; k + 1 < vertex->traceCount; ++k) vertex->traces[k] = vertex->traces[k + 1];
    vertex->traces[--vertex->traceCount] = nullptr;
    if (vertex->traceCount > 0) continue;
    if (vertex->previous != nullptr) {
      vertex->previous->next = vertex->next;
    } else {
      *firstVertex = vertex->next;
    }
    if (vertex->next != nullptr) vertex->next->previous = vertex->previous;
    startReleased = startReleased || vertex == trace->start;
    JOV_freeOGMMBlock(vertex);
  }
}

VrTraceSet* VrTracer(VrFrame* frame) { return Tracer(frame).Run(); }
