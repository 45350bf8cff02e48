#include "raster/cr2vlib/map_vectoriser.h"

#include <algorithm>
#include <cstdint>

#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/regression_accumulators.h"
#include "raster/cr2vlib/segment_merge.h"
#include "raster/picture/ogmm.h"

namespace {

constexpr std::uint32_t kWeightLimit = 0xFFFF;

// A fit's spread code counts as straight below the limit; a failed fit and the negative codes of
// very wide spreads never do.
bool StraightBelow(const regres* sums, int limit, VrLineFit* fit) {
  int spread = V_Fit_line_regres(sums, kRegresWantSpread, fit);
  return spread >= 0 && spread < limit;
}

void TakeLineFit(VrSegmentRecord* record, const VrLineFit& fit) {
  record->kind = kVrSegmentLine;
  record->centerX = fit.center_x;
  record->centerY = fit.center_y;
  record->dirX = fit.dir_x;
  record->dirY = fit.dir_y;
}

// `into` takes over the pixels and the segment end of `from`, whose slot empties.
void Absorb(VrSegment* segments, VrSegmentRecord** records, int into, int from,
            const regres& sums, const VrLineFit& fit) {
  TakeLineFit(records[into], fit);
  records[into]->accumulator = sums;
  segments[into].x2 = segments[from].x2;
  segments[into].y2 = segments[from].y2;
  JOV_freeOGMM(records[from]);
  records[from] = nullptr;
}

int PreviousRecord(VrSegmentRecord** records, int index) {
  for (--index; index >= 0 && records[index] == nullptr; --index) {
  }
  return index;
}

// Drops the empty slots from the record array and their entries from the segment list.
void Compact(VrVectorizerWork* work, VrSegment* segments, VrSegmentRecord** records) {
  int kept = 0;
  for (int i = 0; i < work->segmentCount; ++i) {
    if (records[i] == nullptr) continue;
    records[kept] = records[i];
    segments[kept] = segments[i];
    ++kept;
  }
  for (int i = kept; i < work->segmentCount; ++i) records[i] = nullptr;
  segments[kept].x1 = kVrListEnd;
  work->segmentCount = kept;
}

void* AllocOrReport(VrVectorizerWork* work, std::uint32_t size, int line) {
  void* block = JOV_callocOGMM(1, size);
  if (block == nullptr) {
    Err_Log(work->hooks->source, line, kErrFatal, kErrCodeNoMemory, work->hooks->noMemory,
            nullptr, 0);
    work->failed = true;
  }
  return block;
}

// The end line of a curve along one of its segments, from (x1, y1) to (x2, y2), with the
// segment record's fit and a copy of its sums.
VrRecord* MakeEndLine(VrVectorizerWork* work, VrRecord* curve, VrRecord* endJunction,
                      const VrSegmentRecord* piece, int x1, int y1, int x2, int y2) {
  VrRecord* line = VrNewRecord(work, kVrLine);
  if (line == nullptr) return nullptr;
  auto* sums = static_cast<regres*>(AllocOrReport(work, sizeof(regres), __LINE__));
  if (sums == nullptr) {
    V_Free_record(line);
    return nullptr;
  }
  *sums = piece->accumulator;
  line->width = static_cast<std::uint16_t>(work->width);
  line->weight = static_cast<std::uint16_t>(std::min(piece->accumulator.n, kWeightLimit));
  line->link.start_junction = curve;
  line->link.end_junction = endJunction;
  line->link.start_x = x1;
  line->link.start_y = y1;
  line->link.end_x = x2;
  line->link.end_y = y2;
  line->link.mid_x = piece->centerX;
  line->link.mid_y = piece->centerY;
  line->link.dir_x = piece->dirX;
  line->link.dir_y = piece->dirY;
  line->link.regression = sums;
  return line;
}

// Stores the curve's points: the start of every segment, then the last segment's end.
bool StoreCurvePoints(VrVectorizerWork* work, VrRecord* curve, const VrSegment* segments,
                      int first, int count) {
  VrPointBlock* block = nullptr;
  for (int i = 0; i <= count; ++i) {
    int slot = i % kVrBlockPoints;
    if (slot == 0) {
      auto* next = static_cast<VrPointBlock*>(AllocOrReport(work, sizeof(VrPointBlock), __LINE__));
      if (next == nullptr) return false;
      if (block == nullptr) {
        next->previous = curve;
        curve->link.point_blocks = next;
      } else {
        next->previous = block;
        block->next = next;
      }
      block = next;
    }
    const VrSegment& s = segments[first + std::min(i, count - 1)];
    block->points[slot] = i < count ? VrPackPoint(s.x1, s.y1) : VrPackPoint(s.x2, s.y2);
  }
  return true;
}

// One curve for the records from `first` to the last one of the part (all non-empty after the
// fit's compaction), linked like a single record that covers the last segment.
bool WriteCurve(VrVectorizerWork* work, int first) {
  VrSegment* segments = work->segments;
  VrSegmentRecord** records = work->records;
  int last = work->segmentCount - 1;
  int count = last - first + 1;
  VrRecord* curve = VrNewRecord(work, kVrCurve);
  if (curve == nullptr) return false;
  std::uint64_t pixels = 0;
  for (int i = first; i <= last; ++i) pixels += records[i]->accumulator.n;
  curve->width = static_cast<std::uint16_t>(work->width);
  curve->weight = static_cast<std::uint16_t>(std::min<std::uint64_t>(pixels, kWeightLimit));
  curve->link.start_x = segments[first].x1;
  curve->link.start_y = segments[first].y1;
  curve->link.point_count = count + 1;
  curve->link.map_work =
      static_cast<std::int64_t>(static_cast<std::uint64_t>(records[first]->accumulator.n) |
                                static_cast<std::uint64_t>(records[last]->accumulator.n) << 32);
  if (!StoreCurvePoints(work, curve, segments, first, count)) {
    V_Free_record(curve);
    return false;
  }
  VrStartRecordAtJunction(work, curve);
  curve->link.line1 = MakeEndLine(work, curve, curve->link.start_junction, records[first],
                                  segments[first].x2, segments[first].y2, segments[first].x1,
                                  segments[first].y1);
  curve->link.end_x = segments[last].x2;
  curve->link.end_y = segments[last].y2;
  bool linked = curve->link.line1 != nullptr && VrEndRecordAtJunction(work, curve, true);
  if (linked) {
    curve->link.line2 = MakeEndLine(work, curve, curve->link.end_junction, records[last],
                                    segments[last].x1, segments[last].y1, segments[last].x2,
                                    segments[last].y2);
  }
  // The junctions already name the curve, so it joins its chain even when an end line is
  // missing; the run ends on the report either way.
  VrAppendToChain(work, curve);
  return linked && curve->link.line2 != nullptr;
}

bool FitMapLinePart(VrVectorizerWork* work) {
  if (work->segmentCount == 0) return !work->failed;
  work->records[0]->multiSegment = 0;
  if (work->small) {
    MapJoinLines(work, work->segments, work->records);
  } else {
    MapFitLinePart(work, work->segments, work->records);
  }
  return !work->failed;
}

bool WriteMapLinePart(VrVectorizerWork* work) {
  VrSegmentRecord** records = work->records;
  for (int i = 0; i < work->segmentCount; ++i) {
    if (records[i] == nullptr) continue;
    int covered = 1;
    while (i + covered < work->segmentCount && records[i + covered] == nullptr) ++covered;
    if (records[i]->multiSegment != 0 && i + covered < work->segmentCount) {
      return WriteCurve(work, i);
    }
    if (!VrWriteSegmentRecord(work, i, covered)) return false;
    i += covered - 1;
  }
  return true;
}

const VrVectorizerHooks kMapHooks = {kMapVectorizerSource, kMapVectorizerNoMemory, FitMapLinePart,
                                     WriteMapLinePart, false};

}  // namespace

void MapJoinLines(VrVectorizerWork* work, VrSegment* segments, VrSegmentRecord** records) {
  VrJoinLineSegments(work, segments, records);
}

void MapFitLinePart(VrVectorizerWork* work, VrSegment* segments, VrSegmentRecord** records) {
  int count = work->segmentCount;
  if (count == 0) return;
  VrLineFit fit{};
  regres whole;
  V_Clear_regres(&whole);
  for (int i = 0; i < count; ++i) {
    V_Fit_line_regres(&records[i]->accumulator, 0, &fit);
    TakeLineFit(records[i], fit);
    V_Add_regres(&whole, &records[i]->accumulator, &whole);
  }
  if (StraightBelow(&whole, kMapWholePartSpread, &fit)) {
    // The first record now holds every pixel of the part, so the others are absorbed as they
    // are: adding their sums again would count their pixels twice.
    for (int i = 1; i < count; ++i) Absorb(segments, records, 0, i, whole, fit);
  } else {
    int q = 1;
    for (; q < count; ++q) {
      regres sums;
      V_Add_regres(&records[0]->accumulator, &records[q]->accumulator, &sums);
      if (!StraightBelow(&sums, kMapJoinSpread, &fit)) break;
      Absorb(segments, records, 0, q, sums, fit);
    }
    if (count - q + 1 > 2) {
      for (int p = count - 1, before; (before = PreviousRecord(records, p)) >= 0; p = before) {
        regres sums;
        V_Add_regres(&records[before]->accumulator, &records[p]->accumulator, &sums);
        if (!StraightBelow(&sums, kMapJoinSpread, &fit)) break;
        Absorb(segments, records, before, p, sums, fit);
      }
    }
  }
  Compact(work, segments, records);
  if (work->segmentCount > 1) records[0]->multiSegment = 1;
}

VrObject* vrMapVectorizer(VrTraceSet* traces, const vrRecogParam* param) {
  if (traces == nullptr) return nullptr;
  int columnSpan = traces->lastColumn - traces->firstColumn;
  int rowSpan = traces->lastRow - traces->firstRow;
  bool small = (columnSpan < param->smallSpan && rowSpan < param->smallSpan) ||
               (columnSpan < kMapSmallObjectSpan && rowSpan < kMapSmallObjectSpan);
  // A tolerance below one pixel would never accept a stretch of two neighbouring corner points.
  int tolerance = small ? 1 : std::max<int>(param->mapTolerance, 1);
  return VrVectorizeTraces(traces, &kMapHooks, tolerance, small);
}
