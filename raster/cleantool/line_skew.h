// The skew of a drawing measured from its long lines: very elongated large objects are vectorised
// one by one and every long segment close to horizontal or vertical adds its angle, weighed by
// its length, to the skew clusters.
#pragma once

#include <cstdint>

#include "raster/cleantool/object_sets.h"
#include "raster/picture/tpicture.h"

// The answer of MeasureLineSkew and MeasureObjectSkew when memory ran out on the way.
constexpr int kLineSkewNoMemory = -1;

// The answers of MeasureLineSkew with an angle: from the long lines of the page together, or from
// one thick object alone when no line was long and thin enough.
constexpr int kLineSkewFromLines = 1;
constexpr int kLineSkewFromOneObject = 2;

// On the level-0 set after the row passes (its large-object list as the last cell grid left
// it): kLineSkewFromLines or kLineSkewFromOneObject with the angle written when the lines give
// one, 0 when they do not, kLineSkewNoMemory. The skew clusters are reset first, so an answer
// never comes from the row passes. Needs the pooled heap.
int MeasureLineSkew(scObjectSet* set, double* angle);

// Vectorises the object and answers the count of the best cluster (angle written), or 0; keep 0
// resets the clusters first, any other value adds to them. kLineSkewNoMemory when memory ran out.
std::int32_t MeasureObjectSkew(TPicture* picture, const scObject* object, double maximumAngle,
                               double minimumLength, std::int32_t minimumCount, int keep,
                               double* angle);

// The primitive callback of the measurement: a straight segment (kind 1, {x1, y1, x2, y2,
// width} in 1/1024 pixel) longer than the minimum length and within the maximum angle of an axis
// adds its angle, unless it runs along the picture border. Answers 1.
int SkewSegmentCallback(int kind, void* record);
