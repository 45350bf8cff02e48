// The skew clusters: angle samples gathered into at most 20 slots of agreeing angles, each with a
// mean, a count and a weight. Process-wide, reset at the start of every measurement.
#pragma once

#include <cstdint>

struct SkewCluster {
  double mean;
  std::int32_t count;
  std::int32_t weight;
};

constexpr int kSkewClusterSlots = 20;

// The settings stored beside the slots by the last reset.
struct SkewClusterSettings {
  double maximumAngle;
  double minimumLength;
  std::int32_t columns, rows;
};

void ResetSkewClusters(double maximumAngle, double minimumLength, std::int32_t columns,
                       std::int32_t rows);
// Adds the angle to the first empty slot or the first whose mean lies within the tolerance; when
// all slots are taken by other angles the lightest one (the first of equals) starts again. The
// slot's mean is the mean of its samples weighted by their weights.
void AddSkewSample(double angle, double tolerance, std::int32_t weight);
// The heaviest slot with at least minimumCount samples: its count, with its mean written to
// angle; 0 with angle untouched when there is none.
std::int32_t BestSkewCluster(std::int32_t minimumCount, double* angle);

const SkewCluster* SkewClusterSlots();
const SkewClusterSettings& SkewClusterSetup();
