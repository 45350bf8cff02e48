/*
 * Turns the traces of one object into vector records: line parts become fitted segments, and area
 * parts are cut out as plain traces for the area phase. VrVectorizeTraces runs the whole course:
 * TakeApart alternates between line walks and area copies, each line walk is split at its corners,
 * accumulated, fitted and written through the hooks, and the remaining vertices finally become
 * blobs. One work record carries the corners, breaks, segments, running width and current junction
 * from step to step. Until the blobs exist, records name vertices as their junctions, so the
 * vertices must outlive all writing. Failures set a flag in the work record, and everything built
 * so far is then released.
 */
#include "raster/cr2vlib/line_part_vectoriser.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "raster/cr2vlib/analyser.h"
#include "raster/cr2vlib/area_phase.h"
#include "raster/cr2vlib/chain_steps.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/regression_accumulators.h"
#include "raster/cr2vlib/topology_references.h"
#include "raster/picture/ogmm.h"

namespace {

constexpr const char* kSplitNoMemory = "PRTITION - Insufficient memory";

// TakeApart assigns the result of TraceClass directly to a state, so the area and line values must
// agree with the trace classes.
enum PartState { kPartDone = -1, kAreaPart = 1, kLinePart = 2 };

// Logging and setting the flag belong together: the loops and the final return of TakeApart look
// at the flag, not at the log.
void Report(VrVectorizerWork* work, int line, const char* message) {
  Err_Log(work->hooks->source, line, kErrFatal, kErrCodeNoMemory, message, nullptr, 0);
  work->failed = true;
}

// Where the walk of a trace stands: the next step to read and the pixel reached so far.
struct Walk {
  ChainPosition at;
  int x, y;
};

void ReleaseTrace(VrTrace* trace) {
  // Follows only the trace's own blocks; the trace must already be out of the trace list, and no
  // vertex may still need it.
  for (ChainBlock* block = trace->firstBlock; block != nullptr;) {
    ChainBlock* next = block->next;
    JOV_freeOGMMBlock(block);
    block = next;
  }
  JOV_freeOGMMBlock(trace);
}

void UnlinkTrace(VrTraceSet* set, VrTrace* trace) {
  if (trace->previous != nullptr) {
    trace->previous->next = trace->next;
  } else {
    set->firstTrace = trace->next;
  }
  if (trace->next != nullptr) trace->next->previous = trace->previous;
  trace->previous = trace->next = nullptr;
}

// The vertex gains an item: it takes the place of `replaced` there, or is appended.
void VertexGain(VrVertex* vertex, VrTrace* item, const VrTrace* replaced) {
  // Only the first matching slot is taken. If a closed trace holds two slots of one vertex, its
  // first successor takes one and the next successor the other.
  for (int k = 0; k < vertex->traceCount; ++k) {
    if (vertex->traces[k] == replaced) {
      vertex->traces[k] = item;
      return;
    }
  }
  if (vertex->traceCount < kVertexSlots) vertex->traces[vertex->traceCount++] = item;
}

VrVertex* NewVertex(VrVectorizerWork* work, int x, int y, int value) {
  auto* vertex = static_cast<VrVertex*>(JOV_callocOGMMBlock(1, sizeof(VrVertex)));
  if (vertex == nullptr) {
    Report(work, __LINE__, work->hooks->noMemory);
    return nullptr;
  }
  vertex->x = x;
  vertex->y = y;
  vertex->value = static_cast<std::int16_t>(value);
  // The vertex goes to the head of the list, which owns it until MakeJunctionBlobs or the cleanup
  // frees it.
  vertex->next = work->traces->firstVertex;
  if (vertex->next != nullptr) vertex->next->previous = vertex;
  work->traces->firstVertex = vertex;
  return vertex;
}

// A plain trace at the head of the trace list, starting at the vertex, with its opening step.
VrTrace* NewAreaTrace(VrVectorizerWork* work, VrVertex* start) {
  auto* trace = static_cast<VrTrace*>(JOV_callocOGMMBlock(1, sizeof(VrTrace)));
  auto* block = static_cast<ChainBlock*>(JOV_callocOGMMBlock(1, sizeof(ChainBlock)));
  // Either allocation may have failed alone, so the one that succeeded is freed before reporting.
  if (trace == nullptr || block == nullptr) {
    if (trace != nullptr) JOV_freeOGMMBlock(trace);
    if (block != nullptr) JOV_freeOGMMBlock(block);
    Report(work, __LINE__, work->hooks->noMemory);
    return nullptr;
  }
  trace->firstBlock = trace->lastBlock = block;
  block->steps[0] = {-1, start->value};
  trace->start = start;
  // Insertion at the head also keeps the new trace out of the loop in VrVectorizeTraces, which
  // only moves forward from the trace being taken apart.
  trace->next = work->traces->firstTrace;
  if (trace->next != nullptr) trace->next->previous = trace;
  work->traces->firstTrace = trace;
  return trace;
}

// The caller's counter tells how many steps the last block holds. It starts again from zero with
// each new block, so it must belong to this trace alone.
bool AppendStep(VrVectorizerWork* work, VrTrace* trace, int* used, ChainStep step) {
  if (*used == kChainStepsPerBlock) {
    auto* block = static_cast<ChainBlock*>(JOV_callocOGMMBlock(1, sizeof(ChainBlock)));
    if (block == nullptr) {
      Report(work, __LINE__, work->hooks->noMemory);
      return false;
    }
    block->previous = trace->lastBlock;
    trace->lastBlock->next = block;
    trace->lastBlock = block;
    *used = 0;
  }
  trace->lastBlock->steps[(*used)++] = step;
  return true;
}

// An area part: the steps up to the next mark are copied into a new plain trace from t to a new
// vertex after the mark (or to the trace's end vertex).
int CopyAreaPart(VrVectorizerWork* work, VrVertex* t, Walk* walk, VrVertex** next) {
  // Returns the line state with the walk placed behind the mark, or done when the area runs to the
  // end of the chain. If a step cannot be stored, the partly built trace is already in the list
  // and is released with it.
  VrTrace* trace = work->trace;
  VrTrace* area = NewAreaTrace(work, t);
  if (area == nullptr) return kPartDone;
  VertexGain(t, area, trace);
  // The opening step already fills the first place of the block.
  int used = 1;
  ChainPosition at = walk->at;
  // The marked step is not copied; it only leads to the pixel of the vertex that separates the two
  // parts.
  for (; at.valid() && !StepMarked(at.step()); at = ChainNext(at)) {
    ChainStep step = at.step();
    if (!AppendStep(work, area, &used, step)) return kPartDone;
    int code = StepCode(step) & 7;
    ++area->stepCount;
    if (code % 2 == 0) ++area->evenCount;
    walk->x += kStepDx[code];
    walk->y += kStepDy[code];
  }
  // A mark on the very last step has no line part behind it, so the area then runs on to the
  // trace's own end vertex.
  if (at.valid() && ChainNext(at).valid()) {
    int code = StepCode(at.step()) & 7;
    walk->x += kStepDx[code];
    walk->y += kStepDy[code];
    VrVertex* vertex = NewVertex(work, walk->x, walk->y, StepDistance(at.step()));
    if (vertex == nullptr) return kPartDone;
    area->end = vertex;
    // The new vertex has no slots in use yet, so the area is appended there.
    VertexGain(vertex, area, trace);
    walk->at = ChainNext(at);
    *next = vertex;
    return kLinePart;
  }
  // The area takes over the trace's slot at the end vertex before TakeApart removes the trace.
  area->end = trace->end;
  VertexGain(trace->end, area, trace);
  return kPartDone;
}

// The list is terminated after every corner, so the arrays need one place more than the number of
// corners.
void AppendCorner(VrVectorizerWork* work, int x, int y) {
  work->cornerX[work->cornerCount] = static_cast<std::uint16_t>(x);
  work->cornerY[work->cornerCount] = static_cast<std::uint16_t>(y);
  ++work->cornerCount;
  work->cornerX[work->cornerCount] = work->cornerY[work->cornerCount] = kVrListEnd;
}

// One walk of a line part: its corner points, up to a mark, the chain's end or 998 corners.
int WalkLinePart(VrVectorizerWork* work, Walk* walk, VrVertex** next) {
  // Corners start afresh with each walk, but the distance sum and pixel count run on, so a part
  // split over several walks still gets one mean.
  work->cornerCount = 0;
  // No step code is negative, so the first step always records the starting pixel. Codes 0 0 0 2 2
  // give three corners: the start, the pixel where the direction changes, and the last pixel,
  // added after the loop.
  int previousCode = -1;
  int previousX = walk->x, previousY = walk->y;
  int state = kLinePart;
  while (true) {
    if (!walk->at.valid()) {
      // A trace without steps beyond its opening one.
      state = kPartDone;
      work->endVertex = work->trace->end;
      break;
    }
    const ChainStep& step = walk->at.step();
    ++work->pixelCount;
    work->distanceSum += StepDistance(step);
    int code = StepCode(step) & 7;
    if (code != previousCode) AppendCorner(work, walk->x, walk->y);
    previousCode = code;
    previousX = walk->x;
    previousY = walk->y;
    walk->x += kStepDx[code];
    walk->y += kStepDy[code];
    ChainPosition following = ChainNext(walk->at);
    // The mark is tested before the end of the chain, so a mark on the last step still makes a
    // vertex and an area state.
    if (StepMarked(step)) {
      state = kAreaPart;
      VrVertex* vertex = NewVertex(work, walk->x, walk->y, StepDistance(step));
      if (vertex == nullptr) return kPartDone;
      work->endVertex = vertex;
      *next = vertex;
      walk->at = following;
      break;
    }
    if (!following.valid()) {
      state = kPartDone;
      work->endVertex = work->trace->end;
      walk->at = following;
      break;
    }
    walk->at = following;
    // Stopping here leaves the state at line and the end vertex null, so the last record ends on a
    // node from which the next walk goes on.
    if (work->cornerCount == kVrWalkCornerLimit) break;
  }
  // The width is final once the part is complete: a start value of 20 and steps of 24 and 28 give
  // 72 / 3 = 24.
  if (state != kLinePart) work->width = static_cast<int>(work->distanceSum / work->pixelCount);
  // A walk returning to its first corner ends one pixel earlier. With equal first and last corners
  // the chord would have no length, and PRTITION would accept the whole loop as one segment.
  if (walk->x == work->cornerX[0] && walk->y == work->cornerY[0]) {
    AppendCorner(work, previousX, previousY);
  } else {
    AppendCorner(work, walk->x, walk->y);
  }
  return state;
}

int Sign(int v) { return (v > 0) - (v < 0); }

// Every pixel of the chain from the segment's first corner to its last, once.
void AccumulateSegment(const VrVectorizerWork* work, int from, int to, regres* accumulator) {
  // Neighbouring corners are joined by steps of one direction, so unit steps by sign retrace the
  // chain. From (2, 2) to (5, 5) it adds (2, 2), (3, 3) and (4, 4); the target corner is added by
  // the next stretch or by the last line, so no corner counts twice.
  V_Clear_regres(accumulator);
  for (int k = from; k < to; ++k) {
    int x = work->cornerX[k], y = work->cornerY[k];
    int tx = work->cornerX[k + 1], ty = work->cornerY[k + 1];
    while (x != tx || y != ty) {
      V_Add_point_regres(accumulator, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
      x += Sign(tx - x);
      y += Sign(ty - y);
    }
  }
  V_Add_point_regres(accumulator, work->cornerX[to], work->cornerY[to]);
}

void ReleaseSegments(VrVectorizerWork* work) {
  // Entries may be null, either not reached yet or covered by a neighbour. Clearing the pointers
  // lets the final cleanup call this again without freeing twice.
  if (work->records != nullptr) {
    for (int k = 0; k < work->segmentCount; ++k) {
      if (work->records[k] != nullptr) JOV_freeOGMM(work->records[k]);
    }
    JOV_freeOGMM(work->records);
  }
  if (work->segments != nullptr) JOV_freeOGMM(work->segments);
  work->records = nullptr;
  work->segments = nullptr;
  work->segmentCount = 0;
}

// Split, accumulate, fit and write the walk in hand. The segment arrays live for one walk only:
// direct blocks, so the heap reuses them for the next walk.
bool VectoriseWalk(VrVectorizerWork* work) {
  // One entry more than the corners leaves room for the terminator even for a single corner, which
  // still gives one segment.
  work->segments = static_cast<VrSegment*>(
      JOV_callocOGMM(static_cast<std::uint32_t>(work->cornerCount + 1), sizeof(VrSegment)));
  if (work->segments == nullptr) {
    Report(work, __LINE__, work->hooks->noMemory);
    return false;
  }
  int count = PartitionSegments(work, work->segments, work->cornerX, work->cornerY,
                                work->cornerCount);
  if (count < 0) return false;
  // A walk cut off at the corner limit has no width yet and takes the mean so far. Later walks of
  // the same part keep that value until the part is complete.
  if (work->width == 0) work->width = static_cast<int>(work->distanceSum / work->pixelCount);
  work->segmentCount = count;
  work->records = static_cast<VrSegmentRecord**>(
      JOV_callocOGMM(static_cast<std::uint32_t>(std::max(count, 1)), sizeof(VrSegmentRecord*)));
  if (work->records == nullptr) {
    Report(work, __LINE__, work->hooks->noMemory);
    return false;
  }
  for (int k = 0; k < count; ++k) {
    auto* record = static_cast<VrSegmentRecord*>(JOV_callocOGMM(1, sizeof(VrSegmentRecord)));
    if (record == nullptr) {
      Report(work, __LINE__, work->hooks->noMemory);
      return false;
    }
    record->kind = kVrSegmentLine;
    // Neighbouring segments share their break corner, so its point enters both accumulators.
    AccumulateSegment(work, work->breaks[k], work->breaks[k + 1], &record->accumulator);
    work->records[k] = record;
  }
  // Fitting comes first because writing reads the fitted kind and geometry from the records.
  return work->hooks->fit(work) && work->hooks->write(work);
}

// Takes one classed trace apart into line parts (records) and area parts (plain traces).
bool TakeApart(VrVectorizerWork* work, VrTrace* trace) {
  work->trace = trace;
  VrVertex* t = trace->start;
  // The walk begins at the start vertex's pixel and skips the opening step, which moves nowhere.
  Walk walk{ChainNext(ChainStart(trace)), t->x, t->y};
  int state = TraceClass(trace);
  bool continuation = false;
  while (state != kPartDone && !work->failed) {
    VrVertex* next = nullptr;
    if (state == kAreaPart) {
      state = CopyAreaPart(work, t, &walk, &next);
      t = next;
      continue;
    }
    // A continuation keeps the junction node, the sum and the width of the walk before it;
    // resetting them would break the chain of records at the corner limit.
    if (!continuation) {
      work->jVertex = t;
      work->jNode = nullptr;
      work->endVertex = nullptr;
      work->width = 0;
      // The part's first pixel is the vertex, which no step brings in, so its distance and a count
      // of one are put in beforehand.
      work->distanceSum = t->value & kDistanceValueMask;
      work->pixelCount = 1;
    }
    state = WalkLinePart(work, &walk, &next);
    if (work->failed) break;
    bool written = VectoriseWalk(work);
    // Runs whether or not the writing succeeded, so the next walk starts without segment arrays.
    ReleaseSegments(work);
    if (!written) break;
    continuation = state == kLinePart;
    if (state == kAreaPart) t = next;
  }
  // No vertex may keep naming the trace once it is gone.
  for (VrVertex* v : {trace->start, trace->end}) {
    // The remaining entries keep their order and the freed slots are cleared. When start and end
    // are the same vertex, the second round finds nothing more to remove.
    int kept = 0;
    for (int k = 0; k < v->traceCount; ++k) {
      if (v->traces[k] != trace) v->traces[kept++] = v->traces[k];
    }
    for (int k = kept; k < v->traceCount; ++k) v->traces[k] = nullptr;
    v->traceCount = static_cast<std::int16_t>(kept);
  }
  UnlinkTrace(work->traces, trace);
  ReleaseTrace(trace);
  return !work->failed;
}

// Every vertex left becomes a blob holding the records attached to it.
bool MakeJunctionBlobs(VrVectorizerWork* work) {
  while (VrVertex* vertex = work->traces->firstVertex) {
    // The blob is chained before it takes records, so the object already owns it if a later step
    // fails.
    VrRecord* blob = VrNewRecord(work, kVrBlob);
    if (blob == nullptr) return false;
    VrAppendToChain(work, blob);
    blob->junction.center_x = vertex->x;
    blob->junction.center_y = vertex->y;
    blob->width = static_cast<std::uint16_t>(vertex->value);
    for (int k = 0; k < vertex->traceCount; ++k) {
      VrRecord* record = VrSlotRecord(vertex->traces[k]);
      // A slot may still hold something other than a record; it is passed over.
      if (record == nullptr) continue;
      if (!VrBlobTakesRecord(work, blob, record, vertex)) return false;
    }
    // Values are in tenths and rounded to the nearest whole: 14 gives 1 and no disc, 15 gives 2
    // and a disc. Only a blob without any records gets one, as it would otherwise have nothing to
    // show.
    int rounded = ((vertex->value & kDistanceValueMask) + 5) / 10;
    if (blob->junction.topo_count == 0 && rounded > 1) {
      auto* disc = static_cast<VrShape*>(JOV_callocOGMM(1, sizeof(VrShape) + 3 * sizeof(std::uint16_t)));
      if (disc == nullptr) {
        Report(work, __LINE__, work->hooks->noMemory);
        return false;
      }
      disc->kind = kVrShapeDiscA;
      disc->values[0] = static_cast<std::uint16_t>(vertex->x);
      disc->values[1] = static_cast<std::uint16_t>(vertex->y);
      disc->values[2] = static_cast<std::uint16_t>(rounded);
      disc->next = blob->junction.segments;
      blob->junction.segments = disc;
    }
    // The vertex leaves the list only after its records were renamed to the blob, since they
    // pointed at the vertex until then.
    work->traces->firstVertex = vertex->next;
    if (vertex->next != nullptr) vertex->next->previous = nullptr;
    JOV_freeOGMMBlock(vertex);
  }
  return true;
}

void UnlinkFromChain(VrVectorizerWork* work, VrRecord* record) {
  // The chain is chosen by the kind in the flags, so a record must be unlinked before its kind
  // changes.
  int kind = VrKind(record);
  VrRecord*& head = work->object->object.chains[kind];
  if (record->previous != nullptr) {
    record->previous->next = record->next;
  } else {
    head = record->next;
  }
  if (record->next != nullptr) {
    record->next->previous = record->previous;
  } else {
    work->chainTail[kind] = record->previous;
  }
  record->previous = record->next = nullptr;
}

// Arcs that close on one junction with their centre on the negative side of the chord from end
// to start are whole circles.
void CloseArcs(VrVectorizerWork* work) {
  for (VrRecord* arc = work->object->object.chains[kVrArc]; arc != nullptr;) {
    // Appending the arc to the circles clears its next pointer, so the successor is read first.
    VrRecord* next = arc->next;
    const VrLinkBody& l = arc->link;
    if (l.start_junction == l.end_junction &&
        point_right_of_line(l.center_x, l.center_y, l.end_x, l.end_y, l.start_x, l.start_y) == 1) {
      UnlinkFromChain(work, arc);
      arc->flags = static_cast<std::uint16_t>((arc->flags & ~kVrKindMask) | (kVrCircle << kVrKindShift));
      VrAppendToChain(work, arc);
    }
    arc = next;
  }
}

void ReleaseEverything(VrVectorizerWork* work) {
  ReleaseSegments(work);
  VrTraceSet* set = work->traces;
  while (VrTrace* trace = set->firstTrace) {
    set->firstTrace = trace->next;
    ReleaseTrace(trace);
  }
  while (VrVertex* vertex = set->firstVertex) {
    set->firstVertex = vertex->next;
    JOV_freeOGMMBlock(vertex);
  }
  if (work->object != nullptr) {
    // Each head is cleared after its chain is freed, so the object record goes without pointers to
    // freed records.
    for (VrRecord*& chain : work->object->object.chains) {
      VrFreeChain(chain);
      chain = nullptr;
    }
    V_Free_record(work->object);
  }
}

}  // namespace

// Splits a point chain as Douglas and Peucker do, with a stack instead of recursion, and writes
// the indices of the kept points in rising order, closed by -1. The output needs count + 1 places,
// or three for a single point, which gives 0, 0, -1. Indices are stored in 16 bits, so count must
// not pass 32768.
int PRTITION(std::int16_t* out, const std::uint16_t* x, const std::uint16_t* y, int count,
             std::int16_t tolerance, const char* source) {
  if (count <= 0) {
    out[0] = -1;
    return 1;
  }
  // The ends waiting on the stack are different indices, so count entries are enough.
  auto* pending = static_cast<std::int16_t*>(
      JOV_allocOGMMBlock(static_cast<std::uint32_t>(count) * sizeof(std::int16_t)));
  if (pending == nullptr) {
    Err_Log(source, __LINE__, kErrFatal, kErrCodeNoMemory, kSplitNoMemory, nullptr, 0);
    return 0;
  }
  int depth = 0, written = 0;
  int a = 0, b = count - 1;
  while (true) {
    // Products of two 16-bit differences can pass 32 bits, so the arithmetic is done in 64.
    std::int64_t ax = x[a], ay = y[a], bx = x[b], by = y[b];
    std::int64_t farthest = -1;
    int c = a;
    for (int i = a; i <= b; ++i) {
      std::int64_t d = (y[i] - ay) * (bx - ax) - (x[i] - ax) * (by - ay);
      if (d < 0) d = -d;
      // Among equally distant points the last one wins. On a straight run every distance is 0 and
      // the choice falls on the chord's end, which stops the splitting.
      if (d >= farthest) {
        farthest = d;
        c = i;
      }
    }
    double length = std::sqrt(static_cast<double>((bx - ax) * (bx - ax) + (by - ay) * (by - ay)));
    // The cross product over the chord length is the distance, cut to a whole number. For the
    // chord (0, 0) to (10, 0) the point (5, 2) gives 20 / 10 = 2: tolerance 3 keeps the chord,
    // tolerance 2 splits it there. A chord without length is accepted before the division, and a
    // split at either end would make no progress.
    bool accepted = length == 0.0 ||
                    static_cast<std::int64_t>(static_cast<double>(farthest) / length) < tolerance ||
                    c == a || c == b;
    if (accepted) {
      // Only the start of each accepted chord is written, as its end is the start of the next; the
      // very last end is written once at the close.
      out[written++] = static_cast<std::int16_t>(a);
      if (depth == 0) {
        out[written++] = static_cast<std::int16_t>(b);
        out[written] = -1;
        break;
      }
      a = b;
      b = pending[--depth];
    } else {
      pending[depth++] = static_cast<std::int16_t>(b);
      b = c;
    }
  }
  JOV_freeOGMMBlock(pending);
  return 1;
}

// Each neighbouring pair of breaks becomes one segment: breaks 0, 4, 9, -1 give two, from corner 0
// to 4 and from 4 to 9. The breaks stay in the work record because VectoriseWalk accumulates
// between them afterwards. Returns -1 on failure.
int PartitionSegments(VrVectorizerWork* work, VrSegment* segments, const std::uint16_t* x,
                      const std::uint16_t* y, int count) {
  if (PRTITION(work->breaks, x, y, count, static_cast<std::int16_t>(work->tolerance),
               work->hooks->source) == 0) {
    work->failed = true;
    return -1;
  }
  int n = 0;
  for (; work->breaks[n] >= 0 && work->breaks[n + 1] >= 0; ++n) {
    int from = work->breaks[n], to = work->breaks[n + 1];
    segments[n] = {x[from], y[from], x[to], y[to]};
  }
  segments[n] = {kVrListEnd, 0, 0, 0};
  return n;
}

// The record belongs to no chain yet; the caller has to append or free it.
VrRecord* VrNewRecord(VrVectorizerWork* work, int kind) {
  auto* record = static_cast<VrRecord*>(JOV_callocOGMM(1, sizeof(VrRecord)));
  if (record == nullptr) {
    Report(work, __LINE__, work->hooks->noMemory);
    return nullptr;
  }
  record->flags = static_cast<std::uint16_t>((kind & 0xF) << kVrKindShift);
  return record;
}

// The kind in the flags selects the chain, so it must be settled beforehand. The kept tail makes
// appending independent of the chain's length and preserves the order of writing.
void VrAppendToChain(VrVectorizerWork* work, VrRecord* record) {
  int kind = VrKind(record);
  VrRecord*& tail = work->chainTail[kind];
  record->next = nullptr;
  record->previous = tail;
  if (tail != nullptr) {
    tail->next = record;
  } else {
    work->object->object.chains[kind] = record;
  }
  tail = record;
}

// The first record of a part takes the trace's slot at the start vertex, and each later one joins
// the node left by the record before it. The vertex stands in as a junction until
// VrBlobTakesRecord puts the blob in its place.
void VrStartRecordAtJunction(VrVectorizerWork* work, VrRecord* record) {
  if (work->jVertex != nullptr) {
    VertexGain(work->jVertex, VrSlotOfRecord(record), work->trace);
    record->link.start_junction = VrVertexAsJunction(work->jVertex);
    return;
  }
  VrRecord* node = work->jNode;
  record->link.start_junction = node;
  // A node's weight counts its references, of which it holds two at most: the record ending there
  // and the one starting there.
  if (node->weight < 2) node->junction.refs[node->weight++] = record;
}

bool VrEndRecordAtJunction(VrVectorizerWork* work, VrRecord* record, bool coversLast) {
  // The end vertex is null when the walk stopped at the corner limit; then even the last segment
  // ends on a node.
  if (coversLast && work->endVertex != nullptr) {
    VertexGain(work->endVertex, VrSlotOfRecord(record), work->trace);
    record->link.end_junction = VrVertexAsJunction(work->endVertex);
    return true;
  }
  VrRecord* node = VrNewRecord(work, kVrNode);
  if (node == nullptr) return false;
  node->width = static_cast<std::uint16_t>(work->width);
  node->weight = 1;
  node->junction.center_x = record->link.end_x;
  node->junction.center_y = record->link.end_y;
  node->junction.refs[0] = record;
  VrAppendToChain(work, node);
  record->link.end_junction = node;
  // Clearing the vertex makes the next record start at this node.
  work->jVertex = nullptr;
  work->jNode = node;
  return true;
}

namespace {

// The point at the radius from the centre towards (x, y), clamped to 16 bits. A point on the
// centre itself has no direction; it then stands for itself.
void OnCircle(const VrRecord* record, int x, int y, std::int64_t* px, std::int64_t* py) {
  int ox = x, oy = y;
  point_at_distance_towards(x, y, record->link.center_x, record->link.center_y,
                            record->link.radius, &ox, &oy);
  *px = std::clamp(ox, 0, 65535);
  *py = std::clamp(oy, 0, 65535);
}

// Circle kinds run so that start, middle and end turn the fitted way.
void OrientCircleKind(const VrVectorizerWork* work, VrRecord* record, int index, int covered) {
  VrLinkBody& l = record->link;
  // The middle is the start of a segment about halfway: three covered segments from index 0 use
  // segment 2. A single segment has no inner point, so the end stands for the middle; both
  // products are then equal and nothing is swapped.
  int middle = index + (covered + 1) / 2;
  int mx = l.end_x, my = l.end_y;
  if (middle < index + covered) {
    mx = work->segments[middle].x1;
    my = work->segments[middle].y1;
  }
  std::int64_t x1, y1, x2, y2, x3, y3;
  OnCircle(record, l.start_x, l.start_y, &x1, &y1);
  OnCircle(record, l.end_x, l.end_y, &x2, &y2);
  OnCircle(record, mx, my, &x3, &y3);
  // Compares the side of the chord on which the middle lies. For start (0, 0) and end (10, 0) a
  // middle of (5, -3) gives -30 < 0 and swaps the ends, while (5, 3) gives 30 and keeps them. Each
  // junction moves together with its point.
  if ((x2 - x1) * (y3 - y1) < (x3 - x1) * (y2 - y1)) {
    std::swap(l.start_junction, l.end_junction);
    std::swap(l.start_x, l.end_x);
    std::swap(l.start_y, l.end_y);
  }
}

}  // namespace

// Writes one fitted segment that stands for the given number of split segments. The ends are read
// from the entry at the index alone, and the count decides whether the record reaches the walk's
// end and where an arc's middle is sought.
bool VrWriteSegmentRecord(VrVectorizerWork* work, int index, int covered) {
  const VrSegmentRecord* segment = work->records[index];
  const VrSegment& points = work->segments[index];
  auto* record = static_cast<VrRecord*>(JOV_callocOGMM(1, sizeof(VrRecord)));
  auto* copy = static_cast<regres*>(JOV_callocOGMM(1, sizeof(regres)));
  if (record == nullptr || copy == nullptr) {
    if (record != nullptr) JOV_freeOGMM(record);
    if (copy != nullptr) JOV_freeOGMM(copy);
    Err_Log(work->hooks->source, __LINE__, kErrFatal, kErrCodeNoMemory, kCadVectorizerNoMemory,
            nullptr, 0);
    work->failed = true;
    return false;
  }
  int kind = segment->kind;
  record->flags = static_cast<std::uint16_t>(kind << kVrKindShift);
  record->width = static_cast<std::uint16_t>(work->width);
  // The point count is held to 65535 so that a very long segment does not wrap to a small weight.
  record->weight = static_cast<std::uint16_t>(std::min<std::uint32_t>(segment->accumulator.n, 0xFFFF));
  VrLinkBody& l = record->link;
  l.start_x = points.x1;
  l.start_y = points.y1;
  l.end_x = points.x2;
  l.end_y = points.y2;
  l.center_x = segment->centerX;
  l.center_y = segment->centerY;
  if (kind == kVrLine) {
    l.dir_x = segment->dirX;
    l.dir_y = segment->dirY;
  } else {
    l.radius = segment->radius;
  }
  *copy = segment->accumulator;
  // The record owns its own copy of the accumulator, because the segment's one is freed at the end
  // of the walk.
  l.regression = copy;
  VrStartRecordAtJunction(work, record);
  if (!VrEndRecordAtJunction(work, record, index + covered == work->segmentCount)) {
    V_Free_record(record);
    return false;
  }
  // The ends are turned only after both junctions are attached: a new node takes its centre from
  // the record's end, and the next record must start there.
  if (kind != kVrLine) OrientCircleKind(work, record, index, covered);
  // Must come before the record is appended, as the kind chooses the chain.
  if (kind == kVrArc && l.start_junction == l.end_junction) {
    record->flags = static_cast<std::uint16_t>(kVrCircle << kVrKindShift);
  }
  VrAppendToChain(work, record);
  return true;
}

// Both ends are tested separately, so a loop is renamed at both. A curve's end lines carry the
// junction at their own end and must follow it too.
void VrRenameJunction(VrRecord* record, VrRecord* from, VrRecord* to) {
  if (record->link.start_junction == from) record->link.start_junction = to;
  if (record->link.end_junction == from) record->link.end_junction = to;
  if (VrKind(record) != kVrCurve) return;
  for (VrRecord* endLine : {record->link.line1, record->link.line2}) {
    if (endLine != nullptr && endLine->link.end_junction == from) endLine->link.end_junction = to;
  }
}

// Adds the record to the blob's references and then renames its junction from the vertex to the
// blob. A failure sets the flag of the work record.
bool VrBlobTakesRecord(VrVectorizerWork* work, VrRecord* blob, VrRecord* record, VrVertex* vertex) {
  int before = blob->junction.topo_count;
  // A full blob gets its next reference block here, so a shortage is reported as the
  // vectoriser's own.
  if (before >= kVrBlobInlineRefs + kVrContinuationRefs * VrContinuationCount(blob)) {
    auto* more = static_cast<VrContinuation*>(JOV_callocOGMM(1, sizeof(VrContinuation)));
    if (more == nullptr) {
      Report(work, __LINE__, work->hooks->noMemory);
      return false;
    }
    VrContinuation** tail = &blob->junction.continuation;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = more;
  }
  V_Add_topo_ref(blob, record);
  // An unchanged count shows that the reference was not taken; the record must not be renamed to a
  // blob that does not list it.
  if (blob->junction.topo_count == before) {
    work->failed = true;
    return false;
  }
  VrRenameJunction(record, VrVertexAsJunction(vertex), blob);
  return true;
}

// The trace is detached from its vertices while it still names them, then unlinked, and freed
// last.
void RemoveTrace(VrTraceSet* traces, VrTrace* trace) {
  DetachTrace(trace, &traces->firstVertex);
  UnlinkTrace(traces, trace);
  ReleaseTrace(trace);
}

// A null entry counts as covered by the record before it. Entries record, null, null, record give
// one write covering three segments and one covering a single segment.
bool VrWriteLinePartRecords(VrVectorizerWork* work) {
  for (int k = 0; k < work->segmentCount;) {
    int covered = 1;
    while (k + covered < work->segmentCount && work->records[k + covered] == nullptr) ++covered;
    if (work->records[k] != nullptr && !VrWriteSegmentRecord(work, k, covered)) return false;
    k += covered;
  }
  return true;
}

// Takes over the trace set and frees it whether it succeeds or not, so the caller must not use it
// afterwards. Returns the finished object, or null after a failure.
VrObject* VrVectorizeTraces(VrTraceSet* traces, const VrVectorizerHooks* hooks, int tolerance,
                            bool small) {
  // The work record (corner and break arrays included) dies with the object: a direct block, so
  // the next object reuses it.
  auto* work = static_cast<VrVectorizerWork*>(JOV_callocOGMM(1, sizeof(VrVectorizerWork)));
  VrObject* object = static_cast<VrObject*>(JOV_callocOGMM(1, sizeof(VrRecord)));
  if (work == nullptr || object == nullptr) {
    if (object != nullptr) JOV_freeOGMM(object);
    Err_Log(hooks->source, __LINE__, kErrFatal, kErrCodeNoMemory, hooks->noMemory, nullptr, 0);
    if (work != nullptr) {
      work->hooks = hooks;
      work->traces = traces;
      ReleaseEverything(work);
      JOV_freeOGMM(work);
    }
    JOV_freeOGMMBlock(traces);
    return nullptr;
  }
  object->flags = static_cast<std::uint16_t>(kVrObject << kVrKindShift);
  object->object.first_column = traces->firstColumn;
  object->object.first_row = traces->firstRow;
  object->object.last_column = traces->lastColumn;
  object->object.last_row = traces->lastRow;
  work->hooks = hooks;
  work->traces = traces;
  work->object = object;
  work->tolerance = tolerance;
  work->small = small;

  bool ok = true;
  for (VrTrace* trace = traces->firstTrace; trace != nullptr && ok;) {
    // Read beforehand, because TakeApart frees the trace.
    VrTrace* next = trace->next;
    if (TraceClass(trace) != kTraceArea) ok = TakeApart(work, trace);
    trace = next;
  }
  // The area phase must run before the blobs are made, since that step frees the vertices. Arcs
  // are closed last, when both ends of a loop name the same blob.
  ok = ok && VrAreaPhase(work) && MakeJunctionBlobs(work);
  if (ok && hooks->closedArcs) CloseArcs(work);
  if (!ok) {
    ReleaseEverything(work);
    object = nullptr;
  }
  JOV_freeOGMM(work);
  JOV_freeOGMMBlock(traces);
  return object;
}
