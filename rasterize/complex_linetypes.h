// Straight segments drawn with a line type whose elements may carry a shape of an SHX shape file
// or a text in an SHX font: the dashes are laid along the segment and each element's shape or
// text is stroked where the pattern has brought the pen.
#pragma once

#include <string>

#include "raster/picture/geometry/geo_records.h"
#include "rasterize/transform_chain.h"

class ZcDbLinetypeTableRecord;

// Lays the line type's pattern (opened for read by the caller; none answers 2) along P1-P2, both
// mapped through the chain first, with the pen width w in pixels (below 1 counts as 1). The
// pattern's lengths are multiplied by the drawing's line-type scale and `entityScale`. A segment
// shorter than one pattern, a pattern without elements and one shorter than a pixel are drawn
// solid. With shapes or texts, half of what the whole patterns leave over is drawn solid before
// the first pattern and half after the last; without them, half lengthens the first element.
// 0 done, 2 failed (a style's font, a shape or a character missing, or a stroke failing); what
// was drawn stays.
int DrawLinetypeSegment(const ZcDbLinetypeTableRecord* record, geoPoint p1, geoPoint p2, double w,
                        double entityScale, const TransformChain* chain);

// The record of an entity's line type (by the by-block and by-layer rules), held open for read
// while the entity is drawn, when `complex` says its elements carry shapes or texts.
class ComplexLinetype {
 public:
  ComplexLinetype(bool complex, const std::wstring& inherited, const std::wstring& layer, const std::wstring& entity);
  ~ComplexLinetype();
  ComplexLinetype(const ComplexLinetype&) = delete;
  ComplexLinetype& operator=(const ComplexLinetype&) = delete;
  // None when the line type is plain or its record cannot be opened.
  const ZcDbLinetypeTableRecord* record() const { return record_; }

 private:
  ZcDbLinetypeTableRecord* record_ = nullptr;
};
