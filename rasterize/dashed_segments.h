// Straight segments drawn with a line type's dash pattern, in drawing coordinates.
#pragma once

#include <vector>

#include "raster/picture/geometry/geo_records.h"
#include "rasterize/transform_chain.h"

// A line type's dashes in drawing units, the line-type scales already applied: each element
// > 0 a dash, < 0 a gap, exactly 0 a dot. No elements draws solid.
struct LinetypePattern {
  std::vector<double> elements;
  double length = 0;
  // Some element carries a shape or a text of a font, which a plain dash layout cannot draw.
  bool hasShapesOrText = false;
};

// Whether the pattern lays visible dashes: it has elements and a length of one pixel or more.
// Every other pattern draws solid.
bool PatternDrawsAsDashes(const LinetypePattern* pattern);

// Lays the pattern (or none) along P-Q, mapped through the chain, with the pen width w in pixels.
// The leftover of the whole patterns is split between the first element and a solid final piece;
// a segment shorter than one pattern, or a pattern shorter than one pixel, is drawn solid.
// P and Q serve as working storage and hold other points on return. 0 done, 2 failed.
int DrawDashedSegment(const LinetypePattern* pattern, geoPoint& p, geoPoint& q, double w,
                      const TransformChain* chain);
// The same on copies of P and Q.
int DrawDashedSegmentCopy(const LinetypePattern* pattern, const geoPoint& p, const geoPoint& q, double w,
                          const TransformChain* chain);
