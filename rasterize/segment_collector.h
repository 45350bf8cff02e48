// The strokes of an outline-font text, gathered while the text is drawn and then sent to the
// engine as one filled glyph outline instead of as separate lines.
#pragma once

#include <vector>

#include "raster/picture/geometry/geo_records.h"

struct SegmentCollector {
  int mode = 0;  // 1 gathers the segments DrawRasterSegment is given; anything else draws them
  std::vector<geoPoint> points;  // two per segment, in pixels; the storage is kept between texts
};

// The one collector the text drawers switch on and the stroke primitive feeds.
extern SegmentCollector TextSegmentCollector;

// Appends both ends, growing the storage by 48 points at a time. 0, or 1 when memory ran out
// (the collector then stays as it was).
int AppendSegmentPair(const geoPoint& p1, const geoPoint& p2, SegmentCollector& collector);

// In gathering mode sends the gathered points to the engine as one outline (REDIT_FONT); else
// nothing. Neither the mode nor the points are reset. 0 done, 2 failed (shown).
int FlushSegmentCollector(const SegmentCollector& collector);
