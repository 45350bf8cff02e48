#include "raster/cr2vlib/segment_merge.h"

#include <cmath>

#include "raster/cr2vlib/regression_accumulators.h"
#include "raster/picture/ogmm.h"

namespace {

constexpr int kLargestArcError = 127;
// Pixels: the largest radius the circle fits hand out.
constexpr double kLargestRadius = 32767;
constexpr int kStraightSpread = 256;
// Pixels: the split's own tolerance, below which it never breaks a chord.
constexpr double kStraightBulge = 2.0;

int NextRecord(const VrVectorizerWork* work, VrSegmentRecord** records, int from) {
  int k = from + 1;
  while (k < work->segmentCount && records[k] == nullptr) ++k;
  return k;
}

bool StraightWithin(const regres* sum, int limit) {
  VrLineFit fit{};
  int spread = V_Fit_line_regres(sum, kRegresWantSpread, &fit);
  return spread >= 0 && spread < limit;
}

void Absorb(VrSegment* segments, VrSegmentRecord** records, int into, int from, const regres& sum) {
  records[into]->accumulator = sum;
  segments[into].x2 = segments[from].x2;
  segments[into].y2 = segments[from].y2;
  JOV_freeOGMM(records[from]);
  records[from] = nullptr;
}

// How far the arc bulges from its chord, in pixels.
double Bulge(const VrSegmentRecord* record, const VrSegment& segment) {
  const double radius = record->radius;
  const double halfChord = std::hypot(double(segment.x2) - segment.x1,
                                      double(segment.y2) - segment.y1) / 2;
  if (halfChord >= radius) return radius;
  return radius - std::sqrt(radius * radius - halfChord * halfChord);
}

// An arc that is straight within a pixel is a stroke. The spread of its pixels about their line
// is a mean, a third or so of the bulge: alone it would take arcs of 30 to 45 degrees bulging by
// three pixels and more for straight, so the bulge of the fitted circle from the chord must stay
// below the split's tolerance as well.
void FinishArc(VrSegmentRecord* record, const VrSegment& segment) {
  if (record->kind == kVrSegmentArc && StraightWithin(&record->accumulator, kStraightSpread) &&
      Bulge(record, segment) < kStraightBulge) {
    record->kind = kVrSegmentStroke;
  }
}

// The arc's circle. The algebraic fit that decides the join draws a short arc's circle too small
// (a 30-degree arc of radius 60 px comes out 45 to 56 px): the arc keeps Taubin's circle from
// the same sums where that fit gives one whose radius stays within the algebraic fit's limit.
void TakeCircle(VrSegmentRecord* record, const VrCircleFit& algebraic, const regres& sum) {
  record->centerX = algebraic.center_x;
  record->centerY = algebraic.center_y;
  record->radius = algebraic.radius;
  VrCircleCentre circle{};
  if (!VrFitCircleTaubin(&sum, &circle) || !(circle.radius < kLargestRadius)) return;
  record->centerX = static_cast<std::int32_t>(std::lround(circle.x));
  record->centerY = static_cast<std::int32_t>(std::lround(circle.y));
  record->radius = static_cast<std::int32_t>(std::lround(circle.radius));
}

}  // namespace

void MergeSegments(VrVectorizerWork* work, VrSegment* segments, VrSegmentRecord** records) {
  int r = NextRecord(work, records, -1);
  while (r < work->segmentCount) {
    int s = NextRecord(work, records, r);
    if (s >= work->segmentCount) break;
    regres sum;
    V_Add_regres(&records[r]->accumulator, &records[s]->accumulator, &sum);
    VrCircleFit circle{};
    int error = V_Fit_circle_regres(&sum, kRegresWantSpread, &circle);
    if (error >= 1 && error <= kLargestArcError) {
      records[r]->kind = kVrSegmentArc;
      TakeCircle(records[r], circle, sum);
      Absorb(segments, records, r, s, sum);
      continue;
    }
    FinishArc(records[r], segments[r]);
    r = s;
  }
  if (r < work->segmentCount) FinishArc(records[r], segments[r]);
  VrJoinLineSegments(work, segments, records);
}

void VrJoinLineSegments(VrVectorizerWork* work, VrSegment* segments, VrSegmentRecord** records) {
  for (int k = 0; k < work->segmentCount; ++k) {
    VrSegmentRecord* record = records[k];
    if (record == nullptr || record->kind != kVrSegmentLine) continue;
    VrLineFit fit{};
    V_Fit_line_regres(&record->accumulator, 0, &fit);
    record->centerX = fit.center_x;
    record->centerY = fit.center_y;
    record->dirX = fit.dir_x;
    record->dirY = fit.dir_y;
  }
  for (int p = NextRecord(work, records, -1); p < work->segmentCount;
       p = NextRecord(work, records, p)) {
    if (records[p]->kind == kVrSegmentArc) continue;
    for (int q = NextRecord(work, records, p); q < work->segmentCount;
         q = NextRecord(work, records, q)) {
      if (records[q]->kind == kVrSegmentArc) break;
      regres sum;
      V_Add_regres(&records[p]->accumulator, &records[q]->accumulator, &sum);
      VrLineFit fit{};
      int spread = V_Fit_line_regres(&sum, kRegresWantSpread, &fit);
      if (spread < 0 || spread >= kStraightSpread) break;
      records[p]->kind = kVrSegmentLine;
      records[p]->centerX = fit.center_x;
      records[p]->centerY = fit.center_y;
      records[p]->dirX = fit.dir_x;
      records[p]->dirY = fit.dir_y;
      Absorb(segments, records, p, q, sum);
    }
  }
}
