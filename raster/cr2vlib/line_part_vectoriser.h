// What the CAD and the map vectoriser share: the work state of one frame, the walk that cuts
// every classed trace into line parts and area parts, the records written for fitted segments
// and their junctions, and the driver that runs the whole frame (line parts, areas, junction
// blobs). Each vectoriser passes in how it fits and writes a line part.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/regres.h"
#include "raster/cr2vlib/tracer.h"
#include "raster/cr2vlib/vector_records.h"

// Source names and the driver's shortage message of the two vectorisers.
constexpr const char* kCadVectorizerSource = "cr2vlib\\source\\vrcadvtr";
constexpr const char* kCadVectorizerNoMemory = "vrCadVectorizer - Insufficient memory";
constexpr const char* kMapVectorizerSource = "cr2vlib\\source\\vrmapvtr";
constexpr const char* kMapVectorizerNoMemory = "vrMapVectorizer - Insufficient memory";

// Lists of points and segments end with this value.
constexpr std::uint16_t kVrListEnd = 0xFFFF;
// A walk stops at this many corner points and the line part goes on in a continuation walk.
constexpr int kVrWalkCornerLimit = 998;
constexpr int kVrCornerCapacity = 999;

// One straight piece between two kept corner points; a list ends with x1 == kVrListEnd.
struct VrSegment {
  std::uint16_t x1, y1, x2, y2;
};

enum VrSegmentKind : std::int32_t {
  kVrSegmentLine = 1,
  kVrSegmentStroke = 2,
  kVrSegmentArc = 3,
};

// The fit of one segment (or of the segments it absorbed) with the exact sums of its pixels.
struct VrSegmentRecord {
  std::int32_t kind;
  std::int32_t centerX, centerY;  // a line's mean point, a circle's centre (pixels)
  std::int32_t radius;            // circle kinds
  std::int16_t dirX, dirY;        // line kinds, Q15
  regres accumulator;
  std::int32_t multiSegment;      // map runs: the fitted part has more than one segment
};

struct VrVectorizerWork;

// How one vectoriser differs from the other.
struct VrVectorizerHooks {
  const char* source;    // source name of every report of the driver and its area phase
  const char* noMemory;  // the driver's own shortage message
  // Fits the segment records of the line part in hand (joins included); false after a report.
  bool (*fit)(VrVectorizerWork* work);
  // Writes the records of the line part in hand; false after a report.
  bool (*write)(VrVectorizerWork* work);
  // Whether single arcs that close on one junction become circles after the area phase.
  bool closedArcs;
};

struct VrVectorizerWork {
  const VrVectorizerHooks* hooks;
  VrTraceSet* traces;
  VrObject* object;
  VrRecord* chainTail[kVrChainCount];  // last record of each of the object's chains
  int tolerance;                        // of the split, pixels
  bool small;

  // Corner points of the walk in hand, each list ended by kVrListEnd.
  std::uint16_t cornerX[kVrCornerCapacity + 1];
  std::uint16_t cornerY[kVrCornerCapacity + 1];
  int cornerCount;
  // Segments of the walk in hand (ended by an entry whose x1 is kVrListEnd) and one record per
  // segment; an absorbed record's slot is null.
  VrSegment* segments;
  int segmentCount;
  VrSegmentRecord** records;

  // The line part in hand.
  VrTrace* trace;          // the trace being taken apart
  VrVertex* jVertex;       // where the next record starts: a vertex ...
  VrRecord* jNode;         // ... or a node (one of the two is set)
  VrVertex* endVertex;     // where the part ends, when this walk reaches its end
  std::int64_t distanceSum;
  std::int32_t pixelCount;
  int width;               // the part's mean distance value
  bool failed;

  // The corner indices the split kept, ended by -1.
  std::int16_t breaks[kVrCornerCapacity + 1];
};

// The slots of a vertex hold its traces and, once the vectorisers link them, its records; a
// record's slot entry carries bit 0 so the two can be told apart.
inline VrTrace* VrSlotOfRecord(VrRecord* record) {
  return reinterpret_cast<VrTrace*>(reinterpret_cast<std::uintptr_t>(record) | 1);
}
inline VrRecord* VrSlotRecord(VrTrace* slot) {
  auto bits = reinterpret_cast<std::uintptr_t>(slot);
  return (bits & 1) != 0 ? reinterpret_cast<VrRecord*>(bits & ~std::uintptr_t{1}) : nullptr;
}
inline bool VrSlotIsTrace(VrTrace* slot) {
  return slot != nullptr && (reinterpret_cast<std::uintptr_t>(slot) & 1) == 0;
}
// Until the junction blobs are made, a record's start or end junction may name a vertex.
inline VrRecord* VrVertexAsJunction(VrVertex* vertex) {
  return reinterpret_cast<VrRecord*>(vertex);
}

// The whole vectorising of one analysed frame: line parts of classed traces are walked, split,
// fitted and written through the hooks, area parts become plain traces, the area phase rebuilds
// the plain traces, the remaining vertices become junction blobs. The trace set is consumed.
// Answers the new object (not linked into any database), or null after a level-6 report.
VrObject* VrVectorizeTraces(VrTraceSet* traces, const VrVectorizerHooks* hooks, int tolerance,
                            bool small);

// Douglas-Peucker split of count points at the tolerance, without recursion: writes the indices
// of the kept points (0 first, count - 1 last), ended by -1, into out (room for count + 2). 0
// after a level-6 report under the source name when the stack cannot be had, else 1.
int PRTITION(std::int16_t* out, const std::uint16_t* x, const std::uint16_t* y, int count,
             std::int16_t tolerance, const char* source = kCadVectorizerSource);
// PRTITION at the work's tolerance, then one segment between every two consecutive kept points
// into segments (room for count entries), ended by the list end. Answers the segment count, or
// -1 after a report.
int PartitionSegments(VrVectorizerWork* work, VrSegment* segments, const std::uint16_t* x,
                      const std::uint16_t* y, int count);

// A zero-filled record of the kind straight from the heap; null after the work's report.
VrRecord* VrNewRecord(VrVectorizerWork* work, int kind);
// Appends a record to the end of the object's chain of its kind.
void VrAppendToChain(VrVectorizerWork* work, VrRecord* record);
// The junction in hand (the part's vertex or node) gains the record, which replaces the trace
// being taken apart there; the record's start junction names it.
void VrStartRecordAtJunction(VrVectorizerWork* work, VrRecord* record);
// Ends the record: at the part's end vertex when coversLast and the walk reached the part's end,
// otherwise at a new node at the record's end point, which becomes the junction in hand. False
// after a report.
bool VrEndRecordAtJunction(VrVectorizerWork* work, VrRecord* record, bool coversLast);
// Writes the line-type record for the non-empty segment record `index`, which covers itself and
// the `covered - 1` empty slots after it: the record with its fit and a copy of its sums, linked
// at both ends, oriented (circle kinds) and chained by kind. False after a report.
bool VrWriteSegmentRecord(VrVectorizerWork* work, int index, int covered);
// A record's start or end junction that names `from` names `to` instead; for a curve, also the
// end junction of the end line at that end.
void VrRenameJunction(VrRecord* record, VrRecord* from, VrRecord* to);
// The blob gains the record as a reference, and the record's junction that named the vertex
// names the blob. False when the reference could not be stored (after a report).
bool VrBlobTakesRecord(VrVectorizerWork* work, VrRecord* blob, VrRecord* record, VrVertex* vertex);
// The writer of the CAD vectoriser: VrWriteSegmentRecord for every non-empty segment record.
bool VrWriteLinePartRecords(VrVectorizerWork* work);
