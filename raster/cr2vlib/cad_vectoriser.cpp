/*
 * Turns a trace set into one vector object by passing the shared vectoriser a hook table, whose
 * fit step picks joining or merging of segments by the object's size.
 */
#include "raster/cr2vlib/cad_vectoriser.h"

#include "raster/cr2vlib/line_part_vectoriser.h"
#include "raster/cr2vlib/segment_merge.h"

namespace {

constexpr int kDefaultSmallSpan = 5;

// Tiny objects get no arcs: a handful of pixels fits any circle.
bool CadFit(VrVectorizerWork* work) {
  if (work->small) {
    VrJoinLineSegments(work, work->segments, work->records);
  } else {
    MergeSegments(work, work->segments, work->records);
  }
  return true;
}

constexpr VrVectorizerHooks kCadHooks{kCadVectorizerSource, kCadVectorizerNoMemory, CadFit,
                                      VrWriteLinePartRecords, true};

}  // namespace

VrObject* vrCadVectorizer(VrTraceSet* traces, const vrRecogParam* param) {
  if (traces == nullptr) return nullptr;
  int span = param->smallSpan != 0 ? param->smallSpan : kDefaultSmallSpan;
  // Bounds are inclusive and both sides must be under the span: with 5, columns 10 to 13 make 4
  // and pass, but a 4 by 5 box is not small.
  bool small = traces->lastColumn - traces->firstColumn + 1 < span &&
               traces->lastRow - traces->firstRow + 1 < span;
  return VrVectorizeTraces(traces, &kCadHooks, small ? 1 : 2, small);
}
