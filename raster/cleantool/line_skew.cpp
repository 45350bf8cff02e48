#include "raster/cleantool/line_skew.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "raster/cleantool/object_r2v.h"
#include "raster/cleantool/skew_clusters.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/picture/ogmm.h"
#include "raster/r2vtool/r2v_runs.h"

namespace {

constexpr double kLineMaximumAngle = 0.3490658503988659;  // 20 degrees
constexpr double kAxisAngle = 0.01;
constexpr double kSampleTolerance = 0.005;
constexpr double kQuarterPi = 0.7853981633974483;
constexpr double kHalfPi = 1.5707963267948966;
constexpr std::int64_t kLeastElongation = 100;
constexpr std::int32_t kBorderMargin = 5;

// Every vectorisation gives its pooled blocks back; when the pool already held blocks of an outer
// user they must stay, so then nothing is given back until the pool ends.
bool PoolHoldsChunks() { return JOV_allocOGMMBlock(0) != nullptr; }

}  // namespace

int SkewSegmentCallback(int kind, void* record) {
  if (kind != 1) return 1;
  const auto* data = static_cast<const std::int32_t*>(record);
  const std::int64_t x1 = data[0] / 1024, y1 = data[1] / 1024;
  const std::int64_t x2 = data[2] / 1024, y2 = data[3] / 1024;
  const std::int64_t hw = data[4] / 2048;
  const std::int64_t dx = x1 - x2, dy = y1 - y2;
  const std::int64_t length = std::max(std::llabs(dx), std::llabs(dy));
  const SkewClusterSettings& setup = SkewClusterSetup();
  if (double(length) <= setup.minimumLength) return 1;
  // The angle from the end points as the run gives them, to 1/1024 pixel: whole pixels would
  // limit a long segment's angle to about one pixel over its length. A vertical segment is
  // upright: its angle from the axis is 0.
  const double fineDx = double(data[0]) - double(data[2]), fineDy = double(data[1]) - double(data[3]);
  double angle = fineDx == 0 ? 0.0 : std::atan(fineDy / fineDx);
  if (angle > kQuarterPi) angle -= kHalfPi;
  if (angle < -kQuarterPi) angle += kHalfPi;
  if (std::fabs(angle) > setup.maximumAngle) return 1;
  if (std::fabs(angle) < kAxisAngle) {
    // Segments along the picture border are the scan's edges, not the drawing's.
    const bool horizontal = std::llabs(dx) > std::llabs(dy);
    const std::int64_t at = horizontal ? y1 : x1;
    const std::int64_t extent = horizontal ? setup.rows : setup.columns;
    if (!(at - hw - kBorderMargin > 0 && at + hw + kBorderMargin < extent)) return 1;
  }
  AddSkewSample(angle, kSampleTolerance, std::int32_t(length));
  return 1;
}

std::int32_t MeasureObjectSkew(TPicture* picture, const scObject* object, double maximumAngle,
                               double minimumLength, std::int32_t minimumCount, int keep,
                               double* angle) {
  if (keep == 0) {
    ResetSkewClusters(maximumAngle, minimumLength, std::int32_t(picture->columns),
                      std::int32_t(picture->rows));
  }
  const bool release = !PoolHoldsChunks();
  Err_Clear_last_code();
  const int code = ObjectR2v(picture, object, 0, SkewSegmentCallback);
  if (release) JOV_freeOGMMTag(0);
  if (code == kR2vNoMemory || Err_Last_code() == kErrCodeNoMemory) return kLineSkewNoMemory;
  if (code != kR2vDone) return 0;
  return BestSkewCluster(minimumCount, angle);
}

int MeasureLineSkew(scObjectSet* set, double* angle) {
  TPicture* picture = set->picture;
  const std::int32_t dpi = std::int32_t(SetResolution(set));
  const std::int64_t shorter = std::min(picture->columns, picture->rows);
  const std::int32_t least =
      std::max(2 * dpi, std::int32_t(std::min<std::int64_t>(4 * std::int64_t(dpi), shorter / 4)));
  bool noMemory = false;
  ResetSkewClusters(kLineMaximumAngle, least, std::int32_t(picture->columns),
                    std::int32_t(picture->rows));
  int keep = 0;
  for (scObject* o = set->largeObjects; o != nullptr && !noMemory; o = o->next) {
    if (o->mark != 0 || (o->width <= least && o->height <= least)) continue;
    const std::int64_t longest = std::max(o->width, o->height);
    const std::int64_t elongation = longest / std::max<std::int64_t>(o->mass / longest, 1);
    if (elongation > kLeastElongation) {
      if (o->width <= 1 || o->height <= 1) continue;
      double ignored = 0.0;
      const std::int32_t count =
          MeasureObjectSkew(picture, o, kLineMaximumAngle, least, 1, keep++, &ignored);
      if (count == kLineSkewNoMemory) noMemory = true;
    } else if (o->mass < 5000 * std::int64_t(dpi) && o->mpRatio < 400 &&
               4 * std::int64_t(o->mass) < std::int64_t(o->width) * o->height) {
      o->mark = 1;
    }
  }
  if (noMemory) return kLineSkewNoMemory;
  if (BestSkewCluster(1, angle) > 0) return kLineSkewFromLines;
  for (scObject* o = set->largeObjects; o != nullptr; o = o->next) {
    if (o->mark != 1) continue;
    // Each alone: the clusters start from this object's segments only.
    const std::int32_t half = std::max(o->width, o->height) / 2;
    const std::int32_t count = MeasureObjectSkew(picture, o, kLineMaximumAngle,
                                                 std::min(half, least), 1, 0, angle);
    if (count == kLineSkewNoMemory) return kLineSkewNoMemory;
    if (count > 0) return kLineSkewFromOneObject;
  }
  return 0;
}
