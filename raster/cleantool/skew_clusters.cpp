#include "raster/cleantool/skew_clusters.h"

#include <algorithm>
#include <cmath>

namespace {

SkewCluster slots[kSkewClusterSlots];
SkewClusterSettings settings{3.0, 50.0, 0, 0};

}  // namespace

void ResetSkewClusters(double maximumAngle, double minimumLength, std::int32_t columns,
                       std::int32_t rows) {
  for (SkewCluster& slot : slots) slot = SkewCluster{0.0, 0, 0};
  settings = SkewClusterSettings{maximumAngle, minimumLength, columns, rows};
}

void AddSkewSample(double angle, double tolerance, std::int32_t weight) {
  SkewCluster* chosen = nullptr;
  for (SkewCluster& slot : slots) {
    if (slot.count == 0 || (slot.mean >= angle - tolerance && slot.mean <= angle + tolerance)) {
      chosen = &slot;
      break;
    }
  }
  if (chosen == nullptr) {
    chosen = &slots[0];
    for (SkewCluster& slot : slots) {
      if (slot.weight < chosen->weight) chosen = &slot;
    }
    *chosen = SkewCluster{0.0, 0, 0};
  }
  // The mean weighs each sample by its evidence (row members, segment length), so a short row
  // or segment that happened to come first does not pull the answer more than a long one.
  const double before = double(chosen->weight), added = double(std::max(weight, 1));
  chosen->mean = (before * chosen->mean + added * angle) / (before + added);
  chosen->weight += weight;
  chosen->count += 2;
}

std::int32_t BestSkewCluster(std::int32_t minimumCount, double* angle) {
  const SkewCluster* best = nullptr;
  for (const SkewCluster& slot : slots) {
    if (slot.weight == 0) break;
    if (slot.count >= minimumCount && (best == nullptr || slot.weight > best->weight)) best = &slot;
  }
  if (best == nullptr) return 0;
  *angle = std::fabs(best->mean) < 1e-8 ? 0.0 : best->mean;
  return best->count;
}

const SkewCluster* SkewClusterSlots() { return slots; }

const SkewClusterSettings& SkewClusterSetup() { return settings; }
