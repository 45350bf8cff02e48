#include "raster/cleantool/line_skew.h"

#include <algorithm>
#include <cmath>

#include "raster/cleantool/line_tracks.h"
#include "raster/cleantool/skew_clusters.h"

namespace {

constexpr double kLineMaximumAngle = 0.3490658503988659;  // 20 degrees
constexpr double kSampleTolerance = 0.005;
constexpr std::int64_t kLeastElongation = 100;

// Where along an edge a line is the scan's: within a tenth of the picture of that edge and
// running off the picture.
struct EdgeBands {
  double columns, rows;
};

void AddLineSample(const LineTrack& line, void* context) {
  const auto* bands = static_cast<const EdgeBands*>(context);
  if (line.reachesBorder) {
    const double at = line.horizontal ? line.centreY : line.centreX;
    const double extent = line.horizontal ? bands->rows : bands->columns;
    if (at < extent / 10 || at > extent * 9 / 10) return;
  }
  AddSkewSample(line.angle, kSampleTolerance, line.length);
}

struct Box {
  std::int32_t x0, y0, x1, y1;  // inclusive
  bool Overlaps(const Box& b) const { return x0 <= b.x1 && b.x0 <= x1 && y0 <= b.y1 && b.y0 <= y1; }
  void Take(const Box& b) {
    x0 = std::min(x0, b.x0), y0 = std::min(y0, b.y0), x1 = std::max(x1, b.x1), y1 = std::max(y1, b.y1);
  }
};

// Up to kBoxes boxes; beyond that the first box grows to hold every further one.
struct BoxSet {
  static constexpr std::int32_t kBoxes = 256;
  Box boxes[kBoxes];
  std::int32_t count = 0;
  void Add(const Box& b) {
    if (count < kBoxes) boxes[count++] = b;
    else boxes[0].Take(b);
  }
  // Until no two overlap, each box takes in those that overlap it.
  void Merge() {
    for (bool merged = true; merged;) {
      merged = false;
      for (std::int32_t i = 0; i < count; ++i) {
        for (std::int32_t j = i + 1; j < count;) {
          if (!boxes[i].Overlaps(boxes[j])) {
            ++j;
            continue;
          }
          boxes[i].Take(boxes[j]);
          boxes[j] = boxes[--count];
          merged = true;
        }
      }
    }
  }
};

// Adds the lines of the box to the clusters; false when memory ran out.
bool MeasureBox(TPicture* picture, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                std::int32_t y1, std::int32_t minimumLength, std::int32_t dpi) {
  EdgeBands bands{double(picture->columns), double(picture->rows)};
  // The widest pen of a drawing, and the widest rule or crossing a line is followed across.
  const LineTrackLimits limits{minimumLength, std::max(4, dpi / 20), kLineMaximumAngle};
  return FindLineTracks(picture, x0, y0, x1, y1, limits, AddLineSample, &bands) != 0;
}

// The heaviest cluster as the result, with the weight of the next heaviest; 0 when none.
int Result(int kind, LineSkew* result) {
  double angle = 0.0;
  const std::int32_t count = BestSkewCluster(1, &angle);
  if (count == 0) return 0;
  std::int64_t best = 0, rival = 0;
  for (int i = 0; i < kSkewClusterSlots && SkewClusterSlots()[i].weight > 0; ++i) {
    const std::int64_t weight = SkewClusterSlots()[i].weight;
    if (weight > best) rival = best, best = weight;
    else rival = std::max(rival, weight);
  }
  *result = LineSkew{angle, count / 2, best, rival};
  return kind;
}

}  // namespace

int MeasureLineSkew(scObjectSet* set, LineSkew* result) {
  TPicture* picture = set->picture;
  const std::int32_t dpi = std::int32_t(SetResolution(set));
  const std::int64_t shorter = std::min(picture->columns, picture->rows);
  const std::int32_t least =
      std::max(2 * dpi, std::int32_t(std::min<std::int64_t>(4 * std::int64_t(dpi), shorter / 4)));
  ResetSkewClusters(kLineMaximumAngle, least, std::int32_t(picture->columns),
                    std::int32_t(picture->rows));
  // The lines are looked for in the boxes of the very elongated objects, boxes that overlap
  // merged into one so that no line is counted twice; a rule's box is only a few rows high.
  BoxSet boxes;
  for (scObject* o = set->largeObjects; o != nullptr; o = o->next) {
    if (o->mark != 0 || (o->width <= least && o->height <= least)) continue;
    const std::int64_t longest = std::max(o->width, o->height);
    const std::int64_t elongation = longest / std::max<std::int64_t>(o->mass / longest, 1);
    if (elongation > kLeastElongation) {
      if (o->width > 1 && o->height > 1) boxes.Add(Box{o->xmin, o->ymin, o->xmax, o->ymax});
    } else if (o->mass < 5000 * std::int64_t(dpi) && o->mpRatio < 400 &&
               4 * std::int64_t(o->mass) < std::int64_t(o->width) * o->height) {
      o->mark = 1;
    }
  }
  boxes.Merge();
  for (std::int32_t i = 0; i < boxes.count; ++i) {
    const Box& b = boxes.boxes[i];
    if (!MeasureBox(picture, b.x0, b.y0, b.x1, b.y1, least, dpi)) return kLineSkewNoMemory;
  }
  if (const int kind = Result(kLineSkewFromLines, result)) return kind;
  for (scObject* o = set->largeObjects; o != nullptr; o = o->next) {
    if (o->mark != 1) continue;
    // Each alone: the clusters start from this object's lines only.
    const std::int32_t half = std::max(o->width, o->height) / 2;
    ResetSkewClusters(kLineMaximumAngle, std::min(half, least), std::int32_t(picture->columns),
                      std::int32_t(picture->rows));
    if (!MeasureBox(picture, o->xmin, o->ymin, o->xmax, o->ymax, std::min(half, least), dpi))
      return kLineSkewNoMemory;
    if (const int kind = Result(kLineSkewFromOneObject, result)) return kind;
  }
  return 0;
}
